// Files dropped onto the desktop by other applications, on real files: which
// lists are taken, and where the files go in the folder and on the grid.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/icons/DS_Desktop.h"
#include "desktop/icons/DroppedFiles.h"
#include "tests/desktop/icons/TempFolder.h"

namespace gd {
namespace {

constexpr int kWidth = 600, kHeight = 400;

// Gives the whole content, or an empty string if the file can't be opened, so a missing file fails
// the comparison with its expected text.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DroppedFilesTest, OnlyListsOfThisComputersFilesAreTaken) {
  struct Case {
    const char* list;
    std::vector<std::filesystem::path> paths;  // empty: refused
  };
  // The host may be empty, localhost or the name passed in. Escapes are decoded byte by byte:
  // %C3%A9 becomes the two UTF-8 bytes of é. Comment and blank lines are skipped, but a list left
  // with no file is refused.
  const Case cases[] = {
      {"file:///home/me/notes.txt\r\n", {"/home/me/notes.txt"}},
      {"file:///home/me/My%20Photos/caf%C3%A9.png\r\nfile:///tmp/a\r\n",
       {"/home/me/My Photos/café.png", "/tmp/a"}},
      {"file://localhost/srv/x\r\n", {"/srv/x"}},
      {"file://thishost/srv/y", {"/srv/y"}},  // no line end after the last
      {"# dragged from a file manager\r\nfile:///etc/hosts\r\n\r\n", {"/etc/hosts"}},
      {"http://example.org/page.html\r\n", {}},
      {"file://otherhost/srv/x\r\n", {}},
      {"sftp://thishost/srv/x\r\n", {}},
      {"file:///tmp/a\r\nhttps://example.org/b\r\n", {}},  // refused whole, the local one too
      {"just some text", {}},
      {"", {}},
      {"# nothing but a comment\r\n", {}},
  };
  for (const Case& c : cases) {
    const DroppedFiles files = ReadDroppedFiles(c.list, "thishost");
    EXPECT_EQ(files.paths, c.paths) << c.list;
    // An error text comes exactly with an empty path list, so callers can test either.
    EXPECT_EQ(files.error.empty(), !c.paths.empty()) << c.list << ": " << files.error;
  }
}

TEST(DroppedFilesTest, TheFileSystemOfTheFolderIsTold) {
  TempFolder folder;
  const auto here = folder.Write("here.txt", "x");
  EXPECT_TRUE(OnFileSystemOf({here}, folder.Desktop()));
  EXPECT_FALSE(OnFileSystemOf({here, "/proc/version"}, folder.Desktop()));  // another file system
  // A file that doesn't exist can't be placed on any file system, and the answer is no.
  EXPECT_FALSE(OnFileSystemOf({folder.Root() / "missing"}, folder.Desktop()));

  // The test makes no "sub" folder, so the ".." has to be folded away without it. An empty list
  // counts as not in the folder, unlike the usual "all of nothing".
  EXPECT_TRUE(AllInFolder({here, folder.Desktop() / "sub" / ".." / "here.txt"}, folder.Desktop()));
  EXPECT_FALSE(AllInFolder({here, folder.Root() / "there.txt"}, folder.Desktop()));
  EXPECT_FALSE(AllInFolder({}, folder.Desktop()));
}

// Works on a desktop holding a.txt and b.txt, with two more files in a folder outside it. Expected
// places are counted in cells from a.txt, so the tests don't depend on the margins or the cell
// size.
class IconDropTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("a.txt", "alpha");
    folder_.Write("b.txt", "beta");
    elsewhere_ = folder_.Root() / "elsewhere";
    std::filesystem::create_directories(elsewhere_);
    std::ofstream(elsewhere_ / "one.txt") << "one";
    std::ofstream(elsewhere_ / "two.txt") << "two";
    desktop_ = std::make_unique<DS_Desktop>(folder_.Desktop(), folder_.Places());
    desktop_->Attach(nullptr, kWidth, kHeight);
    // The items have to be placed before the next lines can measure the grid from them.
    desktop_->Sync();
    origin_ = PositionOf("a.txt");  // the first cell
    cell_ = QSize(View().Metrics().cellWidth, View().Metrics().cellHeight);
  }

  IconView& View() { return desktop_->View(); }
  // An unknown label gives (-1, -1), so a missing item shows up as a failed comparison and not as
  // a null pointer being read.
  QPoint PositionOf(const std::string& label) {
    const IconView::Item* item = View().Find(label);
    return item ? item->position : QPoint(-1, -1);
  }
  // The top left of the cell `column` cells right and `row` cells down of the first.
  QPoint Cell(int column, int row) const {
    return origin_ + QPoint(column * cell_.width(), row * cell_.height());
  }
  // A point inside that cell, off its centre.
  QPoint Inside(int column, int row) const {
    // A third across and half down, so a drop has to be rounded to its cell and can't match by
    // hitting the corner exactly.
    return Cell(column, row) + QPoint(cell_.width() / 3, cell_.height() / 2);
  }
  bool DropAt(const std::vector<std::filesystem::path>& files, bool move, QPoint at) {
    return View().BringIn(files, move, at.x(), at.y());
  }

  TempFolder folder_;
  std::filesystem::path elsewhere_;
  std::unique_ptr<DS_Desktop> desktop_;
  QPoint origin_;
  QSize cell_;
};

TEST_F(IconDropTest, MovedFilesTakeTheCellAtTheDropPointAndTheNearestFreeOnes) {
  ASSERT_TRUE(DropAt({elsewhere_ / "one.txt", elsewhere_ / "two.txt"}, true, Inside(3, 1)));
  EXPECT_FALSE(std::filesystem::exists(elsewhere_ / "one.txt"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere_ / "two.txt"));
  EXPECT_EQ(Read(folder_.Desktop() / "one.txt"), "one");
  EXPECT_EQ(Read(folder_.Desktop() / "two.txt"), "two");
  // Shown at once, not only on the next tick.
  EXPECT_EQ(PositionOf("one.txt"), Cell(3, 1));
  const QPoint second = PositionOf("two.txt");
  const QPoint step = second - Cell(3, 1);
  // Counts whole cells from the first file: a neighbour beside, above or below gives 1, a diagonal
  // one or one two cells away gives 2.
  EXPECT_EQ(std::abs(step.x()) / cell_.width() + std::abs(step.y()) / cell_.height(), 1)
      << "a neighbour of the first, not " << second.x() << "," << second.y();
  // The items already there keep their cells, and the places are kept for the next start.
  EXPECT_EQ(PositionOf("a.txt"), Cell(0, 0));
  EXPECT_EQ(PositionOf("b.txt"), Cell(0, 1));
  // A second desktop on the same folder and places file stands for the next start; it can know the
  // cell only from what the drop saved.
  DS_Desktop again(folder_.Desktop(), folder_.Places());
  again.Attach(nullptr, kWidth, kHeight);
  again.Sync();
  ASSERT_NE(again.View().Find("one.txt"), nullptr);
  EXPECT_EQ(again.View().Find("one.txt")->position, Cell(3, 1));
}

TEST_F(IconDropTest, ACopyKeepsTheSourceAndAnOccupiedCellSendsItToTheNearestFree) {
  ASSERT_TRUE(DropAt({elsewhere_ / "one.txt"}, false, Inside(0, 1)));  // b.txt's cell
  EXPECT_EQ(Read(elsewhere_ / "one.txt"), "one");
  EXPECT_EQ(Read(folder_.Desktop() / "one.txt"), "one");
  EXPECT_EQ(PositionOf("b.txt"), Cell(0, 1));
  const QPoint at = PositionOf("one.txt");
  EXPECT_NE(at, Cell(0, 0));
  EXPECT_NE(at, Cell(0, 1));
  // At most one cell across plus one down, so a diagonal neighbour is accepted here too.
  EXPECT_LE((at - Cell(0, 1)).manhattanLength(), cell_.width() + cell_.height());

  // A second copy of the same file never overwrites the first.
  std::ofstream(elsewhere_ / "one.txt") << "one again";
  // The source was given new text first, so the two copies can be told apart. The newcomer gets
  // the numbered name and the existing file keeps its own.
  ASSERT_TRUE(DropAt({elsewhere_ / "one.txt"}, false, Inside(4, 2)));
  EXPECT_EQ(Read(folder_.Desktop() / "one.txt"), "one");
  EXPECT_EQ(Read(folder_.Desktop() / "one (2).txt"), "one again");
  EXPECT_EQ(PositionOf("one (2).txt"), Cell(4, 2));
}

TEST_F(IconDropTest, AnItemOfTheFolderMovedOntoItOnlyChangesItsCell) {
  // The file is already where the move would put it. It must not collide with itself and become "a
  // (2).txt", nor appear as a third item.
  ASSERT_TRUE(DropAt({folder_.Desktop() / "a.txt"}, true, Inside(2, 2)));
  EXPECT_EQ(Read(folder_.Desktop() / "a.txt"), "alpha");
  EXPECT_FALSE(std::filesystem::exists(folder_.Desktop() / "a (2).txt"));
  EXPECT_EQ(PositionOf("a.txt"), Cell(2, 2));
  EXPECT_EQ(View().Items().size(), 2u);
}

TEST_F(IconDropTest, AFileThatIsGoneIsNamedAndTheOthersStillComeIn) {
  // One failure makes the result false even though the other file came in, so false doesn't mean
  // that nothing changed.
  EXPECT_FALSE(DropAt({elsewhere_ / "missing.txt", elsewhere_ / "two.txt"}, true, Inside(2, 0)));
  EXPECT_NE(View().TakeError().find("missing.txt"), std::string::npos);
  EXPECT_EQ(Read(folder_.Desktop() / "two.txt"), "two");
  // The missing file used up no cell: two.txt was second in the list, yet it gets the one at the
  // drop point.
  EXPECT_EQ(PositionOf("two.txt"), Cell(2, 0));
}

}  // namespace
}  // namespace gd
