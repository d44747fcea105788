// The scenes' previews: made once per document content in a child process,
// kept in the cache under the content's hash with the freedesktop keys, made
// again when a file changes; a damaged scene or a failed child gives the
// placeholder picture.

#include <QImage>

#include "host/SceneClasses.h"
#include "host/Thumbnail.h"
#include "host/ThumbnailQueue.h"
#include "runtime/SceneDocument.h"
#include "tests/host/UiTestFixture.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

class ThumbnailTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterSceneClasses();
    cache_ = home_ / "cache" / "glimmerdeck" / "thumbnails";
  }

  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = home_ / "in" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A queue that runs this test program as its child and records what it hands over.
  std::unique_ptr<ThumbnailQueue> Queue(QString program = QCoreApplication::applicationFilePath(),
                                        std::chrono::milliseconds timeLimit = std::chrono::minutes(1)) {
    return std::make_unique<ThumbnailQueue>(
        cache_, [this](const std::filesystem::path& scene, const QImage& picture) { made_[scene] = picture; },
        std::move(program), timeLimit);
  }

  size_t CachedPictures() {
    size_t count = 0;
    std::error_code ec;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cache_, ec)) ++count;
    return count;
  }

  static bool IsPlaceholder(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32) == PlaceholderThumbnail();
  }

  std::filesystem::path cache_;
  std::map<std::filesystem::path, QImage> made_;
};

TEST_F(ThumbnailTest, APreviewIsMadeOncePerContentAndAgainWhenTheFileChanges) {
  const auto bytes = WriteDocument(MakeSampleDocument());
  const auto rain = Write("rain.kvr", bytes);
  const auto sameBytes = Write("copy.kvr", bytes);

  auto queue = Queue();
  EXPECT_TRUE(queue->Request(rain).isNull());  // made in the background
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }));
  ASSERT_EQ(made_.count(rain), 1u);
  const QImage picture = made_[rain];
  EXPECT_EQ(picture.size(), QSize(kThumbnailWidth, kThumbnailHeight));
  EXPECT_FALSE(IsPlaceholder(picture));
  // Not one colour: the scene's picture is there.
  EXPECT_NE(picture.pixel(10, 10), picture.pixel(kThumbnailWidth / 2, kThumbnailHeight / 2));
  const auto file = ThumbnailFile(cache_, ContentHash(rain));
  ASSERT_TRUE(std::filesystem::exists(file));
  const QImage kept(QString::fromStdString(file.string()));
  EXPECT_EQ(kept.text("Thumb::URI").toStdString(), "file://" + rain.string());
  EXPECT_FALSE(kept.text("Thumb::MTime").isEmpty());
  std::ifstream png(file, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(png), {}};
  EXPECT_NE(written.find("tEXtThumb::URI"), std::string::npos);  // plain text chunks, as the convention has them

  // The same content under another name, and the same file again in a new
  // queue: the kept picture, at once, with no child started.
  EXPECT_FALSE(queue->Request(sameBytes).isNull());
  EXPECT_EQ(queue->Started(), 1);
  auto again = Queue();
  EXPECT_EQ(again->Request(rain).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(again->Started(), 0);

  // A changed file is a new content: a new picture beside the old one.
  SceneDocument changed = MakeSampleDocument();
  changed.root->Slides().resize(1);
  Write("rain.kvr", WriteDocument(changed));
  made_.clear();
  EXPECT_TRUE(again->Request(rain).isNull());
  ASSERT_TRUE(WaitUntil([&] { return again->Idle(); }));
  EXPECT_EQ(again->Started(), 1);
  EXPECT_EQ(made_.count(rain), 1u);
  EXPECT_EQ(CachedPictures(), 2u);
  EXPECT_TRUE(std::filesystem::exists(ThumbnailFile(cache_, ContentHash(rain))));
}

TEST_F(ThumbnailTest, ADamagedSceneOrAFailedChildGivesThePlaceholder) {
  const auto damaged = Write("damaged.kvr", {'K', 'V', 'R', ' ', 'v'});
  const auto good = Write("good.kvr", WriteDocument(MakeSampleDocument()));
  auto queue = Queue();
  queue->Request(damaged);
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }));
  ASSERT_EQ(made_.count(damaged), 1u);
  EXPECT_TRUE(IsPlaceholder(made_[damaged]));
  // Kept like any other picture: the same bytes stay damaged.
  EXPECT_TRUE(IsPlaceholder(QImage(QString::fromStdString(ThumbnailFile(cache_, ContentHash(damaged)).string()))));

  // A missing file has nothing to show; a child that cannot start leaves
  // nothing in the cache.
  EXPECT_TRUE(IsPlaceholder(queue->Request(home_ / "in" / "missing.kvr")));
  auto broken = Queue(QString::fromStdString((home_ / "no-such-program").string()));
  broken->Request(good);
  ASSERT_TRUE(WaitUntil([&] { return broken->Idle(); }));
  EXPECT_TRUE(IsPlaceholder(made_[good]));
  EXPECT_FALSE(std::filesystem::exists(ThumbnailFile(cache_, ContentHash(good))));

  // A child that never finishes is ended; the next scene's turn comes.
  const auto stuck = home_ / "stuck";
  std::ofstream(stuck) << "#!/bin/sh\nexec sleep 600\n";
  std::filesystem::permissions(stuck, std::filesystem::perms::owner_all);
  made_.clear();
  auto hanging = Queue(QString::fromStdString(stuck.string()), std::chrono::milliseconds(300));
  hanging->Request(good);
  const auto other = Write("other.kvr", {'K', 'V', 'R'});
  hanging->Request(other);
  ASSERT_TRUE(WaitUntil([&] { return hanging->Idle(); }));
  EXPECT_EQ(hanging->Started(), 2);
  EXPECT_TRUE(IsPlaceholder(made_[good]));
  EXPECT_TRUE(IsPlaceholder(made_[other]));
}

}  // namespace
}  // namespace gd
