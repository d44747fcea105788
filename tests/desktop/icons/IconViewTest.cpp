/*
 * Runs the desktop's icons over real files in a temporary folder and checks what they show, where
 * they sit and what they start. Mouse and key calls go straight to the view, Sync picks up changes
 * in the folder, and results are read from item positions and bitmap pixels. Places are saved to a
 * file, so building a second desktop over the same folder stands for a restart. Launches are
 * either recorded by the fixture or carried out by small scripts, whose output files the tests
 * wait for.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>

#include "desktop/icons/DS_Desktop.h"
#include "desktop/icons/DesktopEntry.h"
#include "tests/desktop/icons/TempFolder.h"

namespace gd {
namespace {

constexpr int kWidth = 400;  // four columns
constexpr int kHeight = 260;  // two rows of cells
// The view's default sizes: medium icons at scale 1.
constexpr IconMetrics kMetrics;

// The top left corner of a cell, with column and row counted from zero. Cells are 96 by 100
// pixels, so Cell(2, 1) lies 192 pixels right of and 100 below Cell(0, 0).
QPoint Cell(int column, int row) {
  return {kMetrics.margin + column * kMetrics.cellWidth, kMetrics.margin + row * kMetrics.cellHeight};
}

// The alpha of the window's pixel (x, y); clear beyond the bitmap.
uint8_t AlphaAt(const IconBitmap& bitmap, int x, int y) {
  // The bitmap ends where the icons end and may be smaller than the window. Negative coordinates
  // are not caught here, so callers must pass none.
  if (x >= bitmap.width || y >= bitmap.height) return 0;
  // Each pixel is four bytes, blue, green, red and alpha, so alpha is at offset 3.
  return bitmap.pixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + static_cast<size_t>(x)) * 4 + 3];
}

void Save(const IconBitmap& bitmap, const char* file) {
  // QImage uses the buffer without copying it, which is fine here because the image is saved and
  // gone within the same statement.
  QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4, QImage::Format_ARGB32).save(file);
}

// How many pixels of the cell at `position` are drawn.
int DrawnPixels(const IconBitmap& bitmap, QPoint position) {
  int drawn = 0;
  // Stops at the edge of the bitmap, so a cell wholly beyond it counts as 0.
  for (int y = position.y(); y < position.y() + kMetrics.cellHeight && y < bitmap.height; ++y) {
    for (int x = position.x(); x < position.x() + kMetrics.cellWidth && x < bitmap.width; ++x) {
      drawn += AlphaAt(bitmap, x, y) != 0;
    }
  }
  return drawn;
}

class IconViewTest : public testing::Test {
 protected:
  // Four items fill the first two columns of two rows, and Cell(2, 0) is the first free one. The
  // png cannot be decoded, so its icon has to be drawn without a preview of the content.
  void SetUp() override {
    folder_.Write("a.txt", "alpha");
    folder_.Write("b.txt", "beta");
    folder_.Write("c.png", "not really a picture");
    std::filesystem::create_directory(folder_.Desktop() / "docs");
  }

  // Builds a desktop over the fixture's folder and places file and runs one Sync, so the items are
  // listed and placed on return. Calling it again in a test acts as a restart.
  std::unique_ptr<DS_Desktop> Desktop() {
    Opener opener;
    // Records the launch instead of starting a program; the empty string means that no error
    // occurred. It captures the fixture, which must therefore outlive the desktop.
    opener.start = [this](const Launch& launch) {
      launches_.push_back(launch);
      return std::string();
    };
    auto desktop = std::make_unique<DS_Desktop>(folder_.Desktop(), folder_.Places(), opener);
    desktop->Attach(nullptr, kWidth, kHeight);
    desktop->Sync();
    return desktop;
  }

  static QPoint PositionOf(DS_Desktop& desktop, const std::string& label) {
    const IconView::Item* item = desktop.View().Find(label);
    return item ? item->position : QPoint(-1, -1);
  }
  static QPoint IconCentre(DS_Desktop& desktop, const std::string& label) {
    return desktop.View().IconRect(PositionOf(desktop, label)).center();
  }
  // Moves in four equal steps, as a real pointer passes through points between. The fourth step is
  // exactly `to`: a drag of 288 pixels goes 72, 144, 216, 288. It repaints at the end, so the
  // bitmap is current without a Sync.
  static void Drag(DS_Desktop& desktop, QPoint from, QPoint to, unsigned modifiers = 0) {
    desktop.View().MousePress(from.x(), from.y(), MouseButton::Left, modifiers);
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + (to - from) * step / 4;
      desktop.View().MouseMove(at.x(), at.y(), modifiers);
    }
    desktop.View().MouseRelease(to.x(), to.y(), MouseButton::Left, modifiers);
    desktop.Repaint();
  }

  TempFolder folder_;
  // Filled in order by the opener that Desktop() installs. Tests that build a DS_Desktop with an
  // Opener of their own add nothing here.
  std::vector<Launch> launches_;
};

TEST_F(IconViewTest, ItemsFillTheGridDownEachColumnAndAppearInThePicture) {
  auto desktop = Desktop();
  EXPECT_EQ(PositionOf(*desktop, "a.txt"), Cell(0, 0));
  EXPECT_EQ(PositionOf(*desktop, "b.txt"), Cell(0, 1));
  EXPECT_EQ(PositionOf(*desktop, "c.png"), Cell(1, 0));
  EXPECT_EQ(PositionOf(*desktop, "docs"), Cell(1, 1));

  // The bitmap reaches from the window's corner to the icon area's edges.
  const IconBitmap& bitmap = desktop->Bitmap();
  // The edges of the area are inclusive, so the size is one more than the last column or row.
  ASSERT_EQ(bitmap.width, desktop->Area().right + 1);
  ASSERT_EQ(bitmap.height, desktop->Area().bottom + 1);
  // The two empty columns on the right take up no memory.
  ASSERT_LT(bitmap.width, kWidth);
  for (const QPoint cell : {Cell(0, 0), Cell(0, 1), Cell(1, 0), Cell(1, 1)}) {
    const QPoint icon = desktop->View().IconRect(cell).center();
    EXPECT_EQ(AlphaAt(bitmap, icon.x(), icon.y()), 255) << "icon of the cell at " << cell.x() << "," << cell.y();
    // The label: white text below the icon.
    bool white = false;
    // Looks for nearly white, nearly opaque pixels in the part of the cell meant for the label.
    // One is enough, because smoothed text need not reach full white everywhere.
    for (int y = cell.y() + 56; y < cell.y() + 90; ++y) {
      for (int x = cell.x(); x < cell.x() + kMetrics.cellWidth; ++x) {
        const uint8_t* p = &bitmap.pixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + x) * 4];
        white = white || (p[0] > 240 && p[1] > 240 && p[2] > 240 && p[3] > 240);
      }
    }
    EXPECT_TRUE(white) << "label of the cell at " << cell.x() << "," << cell.y();
  }
  EXPECT_EQ(DrawnPixels(bitmap, Cell(2, 0)), 0);
  EXPECT_EQ(DrawnPixels(bitmap, Cell(2, 1)), 0);
  // Where nothing is drawn the pixel is the background colour, clear.
  int clear = 0, other = 0;
  // A clear pixel must hold the colour bytes 1, 1, 1 with alpha 0. The clear pixels are counted
  // too, so the check cannot pass by finding none.
  for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
    if (bitmap.pixels[i + 3] != 0) continue;
    ++clear;
    other += bitmap.pixels[i] != 1 || bitmap.pixels[i + 1] != 1 || bitmap.pixels[i + 2] != 1;
  }
  EXPECT_GT(clear, 0);
  EXPECT_EQ(other, 0);

  Save(bitmap, "icons-view.png");
}

TEST_F(IconViewTest, TheIconAreaHoldsEverythingDrawnAndLittleMore) {
  auto desktop = Desktop();
  const IconBitmap& bitmap = desktop->Bitmap();
  // Start values that stand for nothing drawn; the loop pulls top up to the first drawn row and
  // pushes bottom and right out to the last drawn row and column.
  int top = kHeight, bottom = -1, right = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (AlphaAt(bitmap, x, y) == 0) continue;
      top = std::min(top, y), bottom = std::max(bottom, y), right = std::max(right, x);
    }
  }
  const IconArea area = desktop->Area();
  // The area must enclose what is drawn, or parts of it would be cut off. The three checks after
  // these allow at most 8 pixels of slack on each of the same sides.
  EXPECT_LE(area.top, top);
  EXPECT_GE(area.bottom, bottom);
  EXPECT_GE(area.right, right);
  EXPECT_LE(top - area.top, 8);
  EXPECT_LE(area.bottom - bottom, 8);
  EXPECT_LE(area.right - right, 8);

  // An empty folder draws nothing and its area has no rows.
  std::filesystem::remove_all(folder_.Desktop());
  std::filesystem::create_directory(folder_.Desktop());
  desktop->Sync();
  // A top greater than the bottom is how an area without rows is expressed.
  EXPECT_GT(desktop->Area().top, desktop->Area().bottom);
  EXPECT_TRUE(desktop->Bitmap().pixels.empty()) << "nothing to show holds no image";
}

TEST_F(IconViewTest, AnAddedItemAppearsOnTheNextTickAndARemovedOneDisappears) {
  auto desktop = Desktop();
  // Sync tells whether the picture was rebuilt, so an idle tick returns false.
  EXPECT_FALSE(desktop->Sync());  // nothing changed
  EXPECT_EQ(DrawnPixels(desktop->Bitmap(), Cell(2, 0)), 0);

  folder_.Write("new.txt", "fresh");
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(PositionOf(*desktop, "new.txt"), Cell(2, 0));  // the first free cell
  // A 48 by 48 icon has 2304 pixels, so 500 asks for a real icon and not a few stray pixels.
  EXPECT_GT(DrawnPixels(desktop->Bitmap(), Cell(2, 0)), 500);

  std::filesystem::remove(folder_.Desktop() / "b.txt");
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(desktop->View().Find("b.txt"), nullptr);
  // The picture is rebuilt without the removed icon, so nothing of it is left in its cell.
  EXPECT_EQ(DrawnPixels(desktop->Bitmap(), Cell(0, 1)), 0);
  // The others stay where they were.
  EXPECT_EQ(PositionOf(*desktop, "c.png"), Cell(1, 0));
  // Removing an item leaves a gap; the icons after it do not move up.
  EXPECT_EQ(PositionOf(*desktop, "new.txt"), Cell(2, 0));

  // The next new item takes the cell that became free.
  folder_.Write("later.txt", "x");
  desktop->Sync();
  EXPECT_EQ(PositionOf(*desktop, "later.txt"), Cell(0, 1));
}

TEST_F(IconViewTest, TheFolderIsListedOnlyWhenItChanges) {
  auto desktop = Desktop();
  // The count so far, including the first listing, so the checks below look at differences.
  const int listed = desktop->View().Listings();
  for (int tick = 0; tick < 20; ++tick) EXPECT_FALSE(desktop->Sync());
  EXPECT_EQ(desktop->View().Listings(), listed);

  // Each change shows on the very next tick, with one listing.
  folder_.Write("new.txt", "fresh");
  EXPECT_TRUE(desktop->Sync());
  EXPECT_NE(desktop->View().Find("new.txt"), nullptr);
  // A rename changes two names in the folder at once, yet must cost a single listing.
  std::filesystem::rename(folder_.Desktop() / "new.txt", folder_.Desktop() / "renamed.txt");
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(desktop->View().Find("new.txt"), nullptr);
  EXPECT_NE(desktop->View().Find("renamed.txt"), nullptr);
  std::filesystem::remove(folder_.Desktop() / "renamed.txt");
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(desktop->View().Find("renamed.txt"), nullptr);
  // Three changes so far: written, renamed and removed.
  EXPECT_EQ(desktop->View().Listings(), listed + 3);
  // A launcher rewritten with another name is read again.
  folder_.Write("tool.desktop", "[Desktop Entry]\nType=Application\nName=Old\nExec=true\n");
  desktop->Sync();
  // The file keeps its name and just its content changes, so watching for names that come and go
  // would miss it.
  folder_.Write("tool.desktop", "[Desktop Entry]\nType=Application\nName=New\nExec=true\n");
  desktop->Sync();
  EXPECT_NE(desktop->View().Find("New"), nullptr);
  for (int tick = 0; tick < 5; ++tick) desktop->Sync();
  // The two writes of tool.desktop bring three listings to five, and the idle ticks after them add
  // none.
  EXPECT_EQ(desktop->View().Listings(), listed + 5);

  // The folder removed and made again is watched again.
  std::filesystem::remove_all(folder_.Desktop());
  desktop->Sync();
  EXPECT_TRUE(desktop->View().Items().empty());
  std::filesystem::create_directory(folder_.Desktop());
  // This tick comes before back.txt is written, so the view has to start watching the new folder
  // here to notice the file on the next tick.
  desktop->Sync();
  folder_.Write("back.txt", "x");
  desktop->Sync();
  EXPECT_NE(desktop->View().Find("back.txt"), nullptr);
}

TEST_F(IconViewTest, ARenamedItemKeepsItsPlace) {
  auto desktop = Desktop();
  // Free the first cell, so that a new item would go there.
  Drag(*desktop, IconCentre(*desktop, "a.txt"), IconCentre(*desktop, "a.txt") + QPoint(3 * 96, 0));
  // Cell(0, 0) is now free. If the renamed folder were taken for a new item, it would land there
  // and not stay at Cell(1, 1).
  ASSERT_EQ(PositionOf(*desktop, "a.txt"), Cell(3, 0));
  std::filesystem::rename(folder_.Desktop() / "docs", folder_.Desktop() / "papers");
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(desktop->View().Find("docs"), nullptr);
  EXPECT_EQ(PositionOf(*desktop, "papers"), Cell(1, 1));
  // A second desktop finds the place as well, so it has already been saved under the new name.
  auto restarted = Desktop();
  EXPECT_EQ(PositionOf(*restarted, "papers"), Cell(1, 1));
}

TEST_F(IconViewTest, ItemsWithTheSameLabelTakeCellsOfTheirOwn) {
  // A launcher whose name is that of a file.
  folder_.Write("b-launcher.desktop", "[Desktop Entry]\nType=Application\nName=b.txt\nExec=true\n");
  auto desktop = Desktop();
  std::vector<QPoint> cells;
  for (const auto& item : desktop->View().Items()) {
    // No earlier item may sit in the same cell, even though two items carry the label "b.txt".
    EXPECT_EQ(std::count(cells.begin(), cells.end(), item.position), 0) << item.entry.fileName;
    cells.push_back(item.position);
  }
  // The four items from SetUp and the launcher.
  EXPECT_EQ(cells.size(), 5u);
}

// The inner scope destroys the first desktop before the second one reads the saved places.
TEST_F(IconViewTest, ADraggedIconKeepsItsNewPlaceAfterRestart) {
  {
    auto desktop = Desktop();
    // The icon is dropped 202 pixels right and 90 down. The nearest cell is 192 right and 100
    // down, which is Cell(2, 1).
    Drag(*desktop, IconCentre(*desktop, "a.txt"), IconCentre(*desktop, "a.txt") + QPoint(2 * 96 + 10, 90));
    EXPECT_EQ(PositionOf(*desktop, "a.txt"), Cell(2, 1));
    EXPECT_EQ(DrawnPixels(desktop->Bitmap(), Cell(0, 0)), 0);
    EXPECT_GT(DrawnPixels(desktop->Bitmap(), Cell(2, 1)), 500);
  }
  auto restarted = Desktop();
  EXPECT_EQ(PositionOf(*restarted, "a.txt"), Cell(2, 1));
  EXPECT_EQ(PositionOf(*restarted, "b.txt"), Cell(0, 1));
  // A new item takes the cell the drag left free.
  folder_.Write("0-first.txt", "x");
  restarted->Sync();
  // The name sorts before all others, but the item lands here because the cell is free; the placed
  // icons are not sorted again.
  EXPECT_EQ(PositionOf(*restarted, "0-first.txt"), Cell(0, 0));
}

TEST_F(IconViewTest, DropsSnapToTheNearestFreeCell) {
  auto desktop = Desktop();
  // Onto another icon: the nearest free cell instead.
  Drag(*desktop, IconCentre(*desktop, "a.txt"), IconCentre(*desktop, "c.png") + QPoint(30, 0));
  // The drop is 126 pixels right of where a.txt began. Cell(1, 0) is occupied, and Cell(2, 0) is
  // 66 pixels away while its old cell is 126 away.
  EXPECT_EQ(PositionOf(*desktop, "a.txt"), Cell(2, 0));
  EXPECT_EQ(PositionOf(*desktop, "c.png"), Cell(1, 0));
  // Past the window's edge: the last cell inside it.
  Drag(*desktop, IconCentre(*desktop, "b.txt"), QPoint(kWidth + 300, kHeight + 300));
  // The target is limited to the grid, so the icon stays reachable in the last column and row.
  EXPECT_EQ(PositionOf(*desktop, "b.txt"), Cell(3, 1));
  // A small move stays in its own cell.
  Drag(*desktop, IconCentre(*desktop, "docs"), IconCentre(*desktop, "docs") + QPoint(20, 10));
  // The cell an icon came from counts as free for that icon; otherwise a small move would push it
  // elsewhere.
  EXPECT_EQ(PositionOf(*desktop, "docs"), Cell(1, 1));
}

TEST_F(IconViewTest, RubberBandSelectsTheIconsItTouchesAndTheyMoveTogether) {
  auto desktop = Desktop();
  IconView& view = desktop->View();
  // From empty space right of the icons, leftwards over the first column only.
  const QPoint start(Cell(0, 0).x() + 90, 2);
  view.MousePress(start.x(), start.y(), MouseButton::Left, 0);
  view.MouseMove(Cell(0, 0).x() + 60, kHeight - 2, 0);
  // The band now spans x from 40 to 90 within the first column and nearly the full height. It
  // touches both icons there and stays left of the second column, which starts at 96.
  view.MouseMove(Cell(0, 0).x() + 40, kHeight - 2, 0);
  // Checked before the button is released: the selection follows the band while it is being drawn.
  EXPECT_TRUE(view.Find("a.txt")->selected);
  EXPECT_TRUE(view.Find("b.txt")->selected);
  EXPECT_FALSE(view.Find("c.png")->selected);
  desktop->Repaint();
  Save(desktop->Bitmap(), "icons-band.png");
  view.MouseRelease(Cell(0, 0).x() + 40, kHeight - 2, MouseButton::Left, 0);

  // Pressing an icon that is already selected must keep the others selected, or b.txt would move
  // alone. Both shift by two columns and keep their rows.
  Drag(*desktop, IconCentre(*desktop, "b.txt"), IconCentre(*desktop, "b.txt") + QPoint(2 * 96, 0));
  EXPECT_EQ(PositionOf(*desktop, "a.txt"), Cell(2, 0));
  EXPECT_EQ(PositionOf(*desktop, "b.txt"), Cell(2, 1));

  // A plain click on empty space clears the selection; Ctrl+click adds one.
  view.MousePress(kWidth - 5, kHeight - 5, MouseButton::Left, 0);
  view.MouseRelease(kWidth - 5, kHeight - 5, MouseButton::Left, 0);
  EXPECT_FALSE(view.Find("a.txt")->selected);
  for (const char* label : {"c.png", "docs"}) {
    const QPoint at = IconCentre(*desktop, label);
    // With Ctrl held the second click adds docs and leaves c.png selected.
    view.MousePress(at.x(), at.y(), MouseButton::Left, kControl);
    view.MouseRelease(at.x(), at.y(), MouseButton::Left, kControl);
  }
  EXPECT_TRUE(view.Find("c.png")->selected);
  EXPECT_TRUE(view.Find("docs")->selected);
}

TEST_F(IconViewTest, TogglingTwiceRestoresTheIconsAndHiddenIconsIgnoreInput) {
  auto desktop = Desktop();
  // A copy, because the bitmap changes with the toggles below.
  const std::vector<uint8_t> before = desktop->Bitmap().pixels;
  EXPECT_TRUE(desktop->IconsVisible());
  desktop->ToggleIcons();
  EXPECT_FALSE(desktop->IconsVisible());
  // Positions can still be asked for while the icons are hidden, so the double click hits exactly
  // where a.txt was.
  const QPoint a = IconCentre(*desktop, "a.txt");
  desktop->View().MouseDoubleClick(a.x(), a.y(), MouseButton::Left, 0);
  EXPECT_TRUE(launches_.empty());
  folder_.Write("while-hidden.txt", "x");
  EXPECT_FALSE(desktop->Sync());  // hidden: no rebuild
  EXPECT_EQ(desktop->View().Find("while-hidden.txt"), nullptr);

  desktop->ToggleIcons();
  EXPECT_TRUE(desktop->IconsVisible());
  // The change made while hidden was not lost, merely put off until the icons are shown.
  EXPECT_TRUE(desktop->Sync());
  EXPECT_NE(desktop->View().Find("while-hidden.txt"), nullptr);
  std::filesystem::remove(folder_.Desktop() / "while-hidden.txt");
  desktop->Sync();
  // With the extra file gone the folder is as it was, so the picture must match byte for byte.
  EXPECT_EQ(desktop->Bitmap().pixels, before);
}

TEST_F(IconViewTest, DoubleClickAndEnterRunTheOpenerWithThePath) {
  const auto output = folder_.Root() / "opened.txt";
  Opener opener;
  // Sets a command and leaves `start` alone, so a real process runs: a script that writes its
  // arguments to the output file, one per line.
  opener.openCommand = folder_.RecordingScript(output).string();
  DS_Desktop desktop(folder_.Desktop(), folder_.Places(), opener);
  desktop.Attach(nullptr, kWidth, kHeight);
  desktop.Sync();

  const QPoint a = desktop.View().IconRect(desktop.View().Find("a.txt")->position).center();
  desktop.View().MousePress(a.x(), a.y(), MouseButton::Left, 0);
  desktop.View().MouseRelease(a.x(), a.y(), MouseButton::Left, 0);
  desktop.View().MouseDoubleClick(a.x(), a.y(), MouseButton::Left, 0);
  // The program runs on its own, so the test waits for its file instead of reading it at once.
  EXPECT_EQ(TempFolder::WaitForFile(output), (folder_.Desktop() / "a.txt").string() + "\n");

  // Otherwise the next wait could return at once with the result of the first launch.
  std::filesystem::remove(output);
  desktop.View().KeyPress(ViewKey::Down, 0);  // a.txt → b.txt below it
  EXPECT_TRUE(desktop.View().Find("b.txt")->selected);
  desktop.View().KeyPress(ViewKey::Enter, 0);
  EXPECT_EQ(TempFolder::WaitForFile(output), (folder_.Desktop() / "b.txt").string() + "\n");

  // An opener that cannot start is reported, not ignored.
  Opener missing;
  missing.openCommand = (folder_.Root() / "no-such-opener").string();
  DS_Desktop broken(folder_.Desktop(), folder_.Places(), missing);
  broken.Attach(nullptr, kWidth, kHeight);
  broken.Sync();
  // The point computed for the first desktop still fits, because this one reads the same folder
  // and the same saved places.
  broken.View().MouseDoubleClick(a.x(), a.y(), MouseButton::Left, 0);
  EXPECT_NE(broken.View().TakeError().find("cannot start"), std::string::npos);
}

TEST_F(IconViewTest, TrustedLaunchersRunTheirCommandUntrustedOnesAskToBeTrustedFirst) {
  const auto output = folder_.Root() / "ran.txt";
  const auto script = folder_.RecordingScript(output);
  // %c becomes the launcher's name as a single argument even though it contains a space, the
  // quoted words stay together, and %F vanishes because no files are passed.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Run Me\nIcon=utilities-terminal\nExec=\"" +
                            script.string() + "\" --name %c \"two words\" %F\n";
  // The last argument makes the file executable, which is what marks a launcher as trusted. The
  // next one is written without it.
  folder_.Write("run.desktop", entry, true);
  const auto stranger =
      folder_.Write("stranger.desktop", "[Desktop Entry]\nType=Application\nName=Stranger\nExec=" + script.string() + " x\n");
  DS_Desktop desktop(folder_.Desktop(), folder_.Places(), Opener{});
  desktop.Attach(nullptr, kWidth, kHeight);
  desktop.Sync();
  IconView& view = desktop.View();

  // Opening an untrusted launcher runs nothing and asks the user instead.
  ASSERT_NE(view.Find("Stranger"), nullptr);
  const QPoint at = view.IconRect(view.Find("Stranger")->position).center();
  view.MouseDoubleClick(at.x(), at.y(), MouseButton::Left, 0);
  // Asking for trust is not a failure, so no error is set.
  EXPECT_EQ(view.TakeError(), "");
  EXPECT_EQ(view.TakeTrustRequest(), stranger);
  EXPECT_EQ(view.TakeTrustRequest(), std::nullopt);  // once
  // Asking changes nothing on disk; the file becomes executable once TrustAndOpen is called.
  EXPECT_FALSE(IsTrustedLauncher(stranger));
  // Its menu offers to trust it.
  view.MousePress(at.x(), at.y(), MouseButton::Right, 0);
  const auto menu = view.ContextMenu();
  EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [](const IconMenuEntry& e) { return e.command == IconCommand::TrustLauncher; }));

  ASSERT_NE(view.Find("Run Me"), nullptr);
  const QPoint run = view.IconRect(view.Find("Run Me")->position).center();
  view.MouseDoubleClick(run.x(), run.y(), MouseButton::Left, 0);
  EXPECT_EQ(TempFolder::WaitForFile(output), "--name\nRun Me\ntwo words\n");
  EXPECT_EQ(view.TakeError(), "");
  // A launcher that is already trusted starts without a question.
  EXPECT_EQ(view.TakeTrustRequest(), std::nullopt);

  // Once the user agrees, the launcher is marked executable and runs.
  std::filesystem::remove(output);
  // Does both steps in one call: it marks the file and then starts it, as the two checks after it
  // show.
  EXPECT_TRUE(view.TrustAndOpen(stranger));
  EXPECT_TRUE(IsTrustedLauncher(stranger));
  EXPECT_EQ(TempFolder::WaitForFile(output), "x\n");
  EXPECT_EQ(view.TakeError(), "");
}

TEST_F(IconViewTest, LaunchersRunInTheirFolderAndWhatCannotRunIsReported) {
  const auto output = folder_.Root() / "ran.txt";
  // Writes its working folder, then its arguments, one a line.
  const auto script = folder_.Root() / "where.sh";
  // The script writes to a .part file and renames it when complete, so the waiting test cannot
  // read half of the output.
  std::ofstream(script) << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" << output.string()
                        << ".part'\nmv '" << output.string() << ".part' '" << output.string()
                        << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // The space in the name checks that Path= is taken as a whole and not split into words.
  const auto workFolder = folder_.Root() / "work here";
  std::filesystem::create_directory(workFolder);
  // Kept apart from the other output, so it is clear whether the opener or the launcher's own
  // command ran.
  const auto linkOutput = folder_.Root() / "link.txt";
  Opener opener;
  opener.openCommand = folder_.RecordingScript(linkOutput).string();
  // The file holds "a \\$b" with two backslashes. Reading the entry's value turns them into one,
  // and inside the quotes \$ then stands for a plain $, which gives the argument a $b. In the same
  // way 100%% becomes 100%.
  folder_.Write("inside.desktop",
                "[Desktop Entry]\nType=Application\nName=Inside\nPath=" + workFolder.string() +
                    "\nExec=" + script.string() + " 100%% \"a \\\\$b\"\n",
                true);
  folder_.Write(
      "tryexec.desktop",
      "[Desktop Entry]\nType=Application\nName=Absent Tool\nTryExec=no-such-tool-here\nExec=" +
          script.string() + "\n",
      true);
  // A launcher that cannot start: its working folder is gone.
  folder_.Write("broken.desktop",
                "[Desktop Entry]\nType=Application\nName=Broken\nPath=" +
                    (folder_.Root() / "gone").string() + "\nExec=" + script.string() + "\n",
                true);
  folder_.Write("site.desktop",
                "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/a b\n", true);
  DS_Desktop desktop(folder_.Desktop(), folder_.Places(), opener);
  desktop.Attach(nullptr, kWidth, kHeight);
  desktop.Sync();
  IconView& view = desktop.View();
  // Returns false if the label is not shown, so the ASSERT around the call stops the test before
  // it waits for a launch that never happened.
  auto open = [&view](const std::string& label) {
    const IconView::Item* item = view.Find(label);
    if (!item) return false;
    const QPoint at = view.IconRect(item->position).center();
    view.MouseDoubleClick(at.x(), at.y(), MouseButton::Left, 0);
    return true;
  };

  // Path= is the working folder; the Exec line's quoting and %% are resolved.
  ASSERT_TRUE(open("Inside"));
  // The first line is the working folder that the script printed, the others are its arguments.
  EXPECT_EQ(TempFolder::WaitForFile(output), workFolder.string() + "\n100%\na $b\n");
  EXPECT_EQ(view.TakeError(), "");

  // A missing TryExec program, or a program that fails to start, is reported and nothing runs.
  std::filesystem::remove(output);
  ASSERT_TRUE(open("Absent Tool"));
  EXPECT_NE(view.TakeError().find("has no command that can be run"), std::string::npos);
  ASSERT_TRUE(open("Broken"));
  // Kept in a variable because it is both searched and printed on failure.
  const std::string error = view.TakeError();
  EXPECT_NE(error.find("cannot start \"broken.desktop\""), std::string::npos) << error;
  // Neither of the two failed launches reached the script.
  EXPECT_FALSE(std::filesystem::exists(output));

  // A link entry's address goes to the opener.
  ASSERT_TRUE(open("Site"));
  // The address is a single line of output, so the space in it did not split it into two
  // arguments.
  EXPECT_EQ(TempFolder::WaitForFile(linkOutput), "https://example.org/a b\n");
  EXPECT_EQ(view.TakeError(), "");
}

TEST_F(IconViewTest, TerminalLaunchersRunInsideATerminal) {
  // The only terminal on the search path is a stand-in that writes what it was asked to run.
  const auto output = folder_.Root() / "terminal.txt";
  const auto programs = folder_.Root() / "bin";
  std::filesystem::create_directory(programs);
  // The script calls /bin/mv by its full path because the search path will hold nothing but this
  // folder; printf is built into the shell.
  std::ofstream(programs / "xterm")
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << output.string() << ".part'\n/bin/mv '"
      << output.string() << ".part' '" << output.string() << "'\n";
  std::filesystem::permissions(programs / "xterm", std::filesystem::perms::owner_all);
  // Copied into a string, since the pointer from getenv may not survive the setenv that follows.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", programs.c_str(), 1);
  folder_.Write("shell.desktop",
                "[Desktop Entry]\nType=Application\nName=Shell\nTerminal=true\nExec=/bin/sh -i\n",
                true);
  DS_Desktop desktop(folder_.Desktop(), folder_.Places(), Opener{});
  desktop.Attach(nullptr, kWidth, kHeight);
  desktop.Sync();
  IconView& view = desktop.View();
  const QPoint at = IconCentre(desktop, "Shell");
  view.MouseDoubleClick(at.x(), at.y(), MouseButton::Left, 0);
  // Waits before PATH is put back, so the narrowed path holds for the whole launch. The checks
  // come after that, so a failure cannot leave it changed.
  const std::string ran = TempFolder::WaitForFile(output);
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(view.TakeError(), "");
  // The terminal receives -e and then the command already split into separate arguments, not as
  // one string.
  EXPECT_EQ(ran, "-e\n/bin/sh\n-i\n");
}

TEST_F(IconViewTest, TheContextMenuOpensTheSelectionOrShowsTheFolder) {
  auto desktop = Desktop();
  IconView& view = desktop->View();
  const QPoint c = IconCentre(*desktop, "c.png");
  view.MousePress(c.x(), c.y(), MouseButton::Right, 0);
  // Asks for the menu anew on each call, so it reflects the selection at that moment. The
  // comparisons below also fix the order of the entries.
  auto commands = [&view] {
    std::vector<IconCommand> list;
    for (const IconMenuEntry& entry : view.ContextMenu()) list.push_back(entry.command);
    return list;
  };
  using C = IconCommand;
  EXPECT_EQ(commands(), (std::vector<C>{C::Open, C::Cut, C::Copy, C::Rename, C::MoveToTrash, C::Properties}));
  EXPECT_TRUE(view.Trigger(IconCommand::Open));
  ASSERT_EQ(launches_.size(), 1u);
  // The program used when the opener names no command of its own.
  EXPECT_EQ(launches_[0].program, "xdg-open");
  EXPECT_EQ(launches_[0].arguments, std::vector<std::string>{(folder_.Desktop() / "c.png").string()});

  // Two selected: no rename.
  const QPoint a = IconCentre(*desktop, "a.txt");
  // Ctrl adds a.txt to c.png, which the right press had selected. Rename works on a single item
  // and so leaves the menu.
  view.MousePress(a.x(), a.y(), MouseButton::Left, kControl);
  view.MouseRelease(a.x(), a.y(), MouseButton::Left, kControl);
  EXPECT_EQ(commands(), (std::vector<C>{C::Open, C::Cut, C::Copy, C::MoveToTrash, C::Properties}));

  // A right press on empty space turns the menu into the one for the folder, with nothing in it
  // that needs an item.
  view.MousePress(kWidth - 5, kHeight - 5, MouseButton::Right, 0);
  EXPECT_EQ(commands(), (std::vector<C>{C::NewFolder, C::Paste, C::SortByName, C::ShowHiddenFiles,
                                        C::ShowInFileManager, C::Settings}));
  EXPECT_TRUE(view.Trigger(IconCommand::ShowInFileManager));
  ASSERT_EQ(launches_.size(), 2u);
  // The folder itself goes to the opener, as a file would.
  EXPECT_EQ(launches_[1].arguments, std::vector<std::string>{folder_.Desktop().string()});
}

TEST_F(IconViewTest, ADamagedPlacesFileIsKeptAsideAndPlacesStartAfresh) {
  // The stream below creates the file but not the folders above it.
  std::filesystem::create_directories(folder_.Places().parent_path());
  std::ofstream(folder_.Places()) << "{ not json";
  auto desktop = Desktop();  // new items are placed, so the file is written
  EXPECT_EQ(PositionOf(*desktop, "a.txt"), Cell(0, 0));
  // The unreadable content is kept under a name of its own before new places are written, so it is
  // not lost.
  std::ifstream damaged(folder_.Places().string() + ".damaged");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damaged), {}), "{ not json");
  // Reads the file afresh from disk, which proves that valid places were saved and not just held
  // in memory.
  IconPlaces places(folder_.Places());
  places.Load();
  ASSERT_NE(places.Find("docs"), nullptr);
  EXPECT_EQ(QPoint(places.Find("docs")->x, places.Find("docs")->y), Cell(1, 1));
}

TEST_F(IconViewTest, PlacesOutsideASmallerWindowAreKeptForWhenItGrowsAgain) {
  {
    auto desktop = Desktop();
    Drag(*desktop, IconCentre(*desktop, "a.txt"), IconCentre(*desktop, "a.txt") + QPoint(2 * 96, 100));
    ASSERT_EQ(PositionOf(*desktop, "a.txt"), Cell(2, 1));
    // Two columns need 192 pixels and a third 288, so column 2 no longer fits in 250 and a.txt has
    // to be shown elsewhere.
    desktop->Resize(250, kHeight);  // two columns
    // The whole cell must be inside the smaller window, not just its corner.
    EXPECT_TRUE(QRect(0, 0, 250, kHeight).contains(QRect(PositionOf(*desktop, "a.txt"), QSize(96, 100))));
    desktop->Resize(kWidth, kHeight);
    // The temporary cell did not replace the place the user chose, so growing the window brings
    // the icon back to it.
    EXPECT_EQ(PositionOf(*desktop, "a.txt"), Cell(2, 1));
  }
}

}  // namespace
}  // namespace gd
