// The slideshow's sound tracks: prepared from the document, played in order
// and looped, at the volume of the settings, silent when they cannot play,
// and their files removed when the scene goes.

#include <gtest/gtest.h>

#include <chrono>

#include "document/Utf.h"
#include "platform/sound/SoundPlayer.h"
#include "runtime/SlideShow.h"
#include "tests/platform/SoundFixture.h"

namespace gd {
namespace {

namespace fs = std::filesystem;

class SoundTracksTest : public testing::Test {
 protected:
  void AddTrack(const std::string& stored, std::vector<uint8_t> bytes) {
    auto track = std::make_shared<DS_AudioFile>();
    track->Name() = u"track";
    track->File().name = FromUtf8(stored);
    track->File().data = std::move(bytes);
    show_->Tracks().push_back(track);
  }
  const std::string& PlayPath(size_t i) { return show_->Tracks()[i]->PlayPath(); }
  std::string Uri() const { return show_->Sound() ? show_->Sound()->CurrentUri() : ""; }
  // The index of the track whose file plays, -1 for none.
  int Playing() {
    const std::string uri = Uri();
    for (size_t i = 0; i < show_->Tracks().size(); ++i) {
      const std::string& path = PlayPath(i);
      if (!path.empty() && uri.ends_with(fs::path(path).filename().string())) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // Serves the sound descriptor as the player's event loop does, until the
  // track playing changes; answers the new one (-1 when none came in time).
  int NextTrackStarted(int timeoutMs = 5000) {
    const std::string before = Uri();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (Readable(show_->SoundEventFd(), 50)) show_->HandleSoundEvents();
      if (Uri() != before) return Playing();
    }
    return -1;
  }

  ScratchFolder folder_;
  std::unique_ptr<DS_SlideShow_Light> show_ = std::make_unique<DS_SlideShow_Light>();
};

TEST_F(SoundTracksTest, ThreeTracksPlayInOrderAndStartOver) {
  AddTrack("C:\\Sounds\\one.wav", Tone(400, 300));
  AddTrack("C:\\Sounds\\two.wav", Tone(600, 500));
  AddTrack("C:\\Sounds\\three.wav", Tone(800, 700));
  ASSERT_TRUE(show_->CreateSoundGraph("fakesink sync=false"));
  show_->BuildTracks();
  std::vector<int> order = {Playing()};
  for (int i = 0; i < 6; ++i) order.push_back(NextTrackStarted());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(SoundTracksTest, TheFirstTrackIsSilentUntilTheVolumeIsApplied) {
  AddTrack("one.wav", Tone(400, 300));
  ASSERT_TRUE(show_->CreateSoundGraph("fakesink sync=false"));
  show_->BuildTracks();
  EXPECT_EQ(show_->Sound()->Volume(), 0.0);
  show_->SetSoundVolume(50, false);
  EXPECT_NEAR(show_->Sound()->Volume(), 0.1, 1e-9);
  show_->SetSoundVolume(50, true);
  EXPECT_EQ(show_->Sound()->Volume(), 0.0);
}

TEST_F(SoundTracksTest, APausedSlideshowHoldsItsSoundAcrossATrackChange) {
  AddTrack("one.wav", Tone(400, 300));
  AddTrack("two.wav", Tone(400, 500));
  ASSERT_TRUE(show_->CreateSoundGraph("fakesink sync=false"));
  show_->BuildTracks();
  show_->PauseSound(true);
  // A track that ended just as the pause came: the next one starts held.
  show_->OnTrackComplete();
  EXPECT_EQ(Playing(), 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (show_->Sound()->State() != SoundState::kPaused && std::chrono::steady_clock::now() < end) {
    if (Readable(show_->SoundEventFd(), 20)) show_->HandleSoundEvents();
  }
  EXPECT_EQ(show_->Sound()->State(), SoundState::kPaused);
  EXPECT_EQ(Playing(), 1);
  // Let go, it plays to its end and the loop goes on.
  show_->PauseSound(false);
  EXPECT_EQ(NextTrackStarted(), 0);
}

// The output hears every track's samples, appended; the settings are applied
// right after the scene is built, as the player does.
TEST_F(SoundTracksTest, MuteIsSilenceAndTheVolumeScalesTheSound) {
  struct Case {
    int32_t volume;
    bool mute;
    int peak;  // of the second track, which starts after the settings
  };
  for (const Case& c : {Case{100, true, 0}, Case{100, false, kTonePeak}, Case{50, false, kTonePeak / 10}}) {
    SCOPED_TRACE(testing::Message() << c.volume << (c.mute ? " muted" : ""));
    show_ = std::make_unique<DS_SlideShow_Light>();
    AddTrack("first.wav", Tone(800, 440));
    AddTrack("second.wav", Tone(1600, 660));
    const std::string out = folder_ / ("heard-" + std::to_string(c.volume) + (c.mute ? "m" : "") + ".raw");
    ASSERT_TRUE(show_->CreateSoundGraph(RawFileSink(out)));
    show_->BuildTracks();
    show_->SetSoundVolume(c.volume, c.mute);
    ASSERT_EQ(NextTrackStarted(), 1);
    ASSERT_EQ(NextTrackStarted(), 0);
    show_->ReleaseSound();
    const std::vector<int16_t> samples = ReadSamples(out);
    ASSERT_GE(samples.size(), 2400u);
    EXPECT_NEAR(Peak(samples, 800, 2400), c.peak, kTonePeak / 50 + 1);
    if (c.mute) {
      EXPECT_EQ(Peak(samples), 0);
    }
  }
}

TEST_F(SoundTracksTest, TracksThatCannotPlayAreSkipped) {
  AddTrack("bad.wav", std::vector<uint8_t>(3000, 0x5A));
  AddTrack("good.wav", Tone(400, 440));
  AddTrack("missing.wav", {});  // nothing carried and no such file
  ASSERT_TRUE(show_->CreateSoundGraph("fakesink sync=false"));
  show_->BuildTracks();
  int good = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (good < 3 && std::chrono::steady_clock::now() < end) {
    if (NextTrackStarted(500) == 1) ++good;
  }
  EXPECT_EQ(good, 3);
}

TEST_F(SoundTracksTest, WhenNoTrackCanPlayThePlayerRunsOnSilent) {
  AddTrack("bad.wav", std::vector<uint8_t>(3000, 0x5A));
  AddTrack("missing.wav", {});
  ASSERT_TRUE(show_->CreateSoundGraph("fakesink sync=false"));
  show_->BuildTracks();
  // News is served until none has come for a second.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end && Readable(show_->SoundEventFd(), 1000)) show_->HandleSoundEvents();
  // Every track failed once: the graph has stopped and has no more news.
  EXPECT_FALSE(Readable(show_->SoundEventFd(), 300));
  // Turning the sound up later is taken, and starts no track again.
  const std::string uri = Uri();
  show_->SetSoundVolume(100, false);
  show_->HandleSoundEvents();
  ASSERT_NE(show_->Sound(), nullptr);
  EXPECT_DOUBLE_EQ(show_->Sound()->Volume(), 1.0);
  EXPECT_EQ(Uri(), uri);
  EXPECT_FALSE(Readable(show_->SoundEventFd(), 300));
}

TEST_F(SoundTracksTest, WithoutAGraphNothingPlaysAndNothingFails) {
  AddTrack("one.wav", Tone(400, 440));
  EXPECT_FALSE(show_->CreateSoundGraph("no_such_sound_output_element"));
  EXPECT_EQ(show_->Sound(), nullptr);
  EXPECT_EQ(show_->SoundEventFd(), -1);
  show_->BuildTracks();
  show_->SetSoundVolume(100, false);
  show_->OnTrackComplete();
  show_->HandleSoundEvents();
  show_->ReleaseSound();
  // The track is prepared all the same.
  EXPECT_TRUE(fs::is_regular_file(PlayPath(0)));
}

TEST_F(SoundTracksTest, TracksArePreparedInsideTheTrackDirectoryOrPlayedFromWhereTheyAre) {
  const std::string existing = folder_ / "here.wav";
  WriteBytes(existing, Tone(100, 440));
  fs::create_directories(folder_.Path() / "adir");
  const std::vector<std::string> hostile = {"../../etc/x.wav", "/abs/dir/..", "a/b\\c.wav", "", folder_ / "adir"};
  for (const std::string& stored : hostile) AddTrack(stored, {1, 2, 3});
  AddTrack(existing, {9, 9});  // a file is there: played from there, nothing written
  AddTrack(folder_ / "absent.wav", {});  // nothing carried: keeps its stored path
  show_->BuildTracks();

  const fs::path directory = show_->TrackDirectoryPath();
  ASSERT_FALSE(directory.empty());
  for (size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    EXPECT_EQ(fs::path(PlayPath(i)).parent_path(), directory);
    EXPECT_EQ(ReadBytes(PlayPath(i)), (std::vector<uint8_t>{1, 2, 3}));
  }
  EXPECT_EQ(PlayPath(hostile.size()), existing);
  EXPECT_EQ(ReadBytes(existing), Tone(100, 440));
  EXPECT_EQ(PlayPath(hostile.size() + 1), folder_ / "absent.wav");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(hostile.size()));
  // The stored tracks are left as they were read.
  EXPECT_EQ(show_->Tracks()[0]->File().data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(show_->Tracks()[0]->File().name, u"../../etc/x.wav");

  show_.reset();
  EXPECT_FALSE(fs::exists(directory));
}

}  // namespace
}  // namespace gd
