// The desktop's own icons (home, the trash, removable volumes) with real GIO:
// the trash of the test's own data folder through gvfs, volumes mounted in
// the test's own mount namespace, opening through the opener as folder items do.
#include <gio/gio.h>  // before Qt, whose keywords GIO's headers do not survive
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "desktop/icons/DS_Desktop.h"
#include "desktop/icons/GioPtr.h"
#include "desktop/icons/RemovableVolumes.h"
#include "desktop/icons/Trash.h"
#include "tests/desktop/icons/TempFolder.h"

namespace gd {
namespace {

constexpr int kWidth = 400;   // four columns
constexpr int kHeight = 260;  // two rows of cells
constexpr IconMetrics kMetrics;

QPoint Cell(int column, int row) {
  return {kMetrics.margin + column * kMetrics.cellWidth, kMetrics.margin + row * kMetrics.cellHeight};
}

// Runs GLib's main loop (and so Qt's) until `condition` holds or 20 s pass.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::pair<IconCommand, bool>> Commands(const std::vector<IconMenuEntry>& entries) {
  std::vector<std::pair<IconCommand, bool>> commands;
  for (const IconMenuEntry& entry : entries) commands.emplace_back(entry.command, entry.enabled);
  return commands;
}

bool FolderEmpty(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_empty(folder, ec) || !std::filesystem::exists(folder);
}

class OwnIconsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from an empty trash.
    ASSERT_EQ(EmptyTrash(), "");
    ASSERT_EQ(TrashItemCount(), 0) << "GIO's trash (gvfs) does not answer on the private bus";
    folder_.Write("a.txt", "alpha");
  }

  std::unique_ptr<DS_Desktop> Desktop(OwnIconChoice choice) {
    Opener opener;
    opener.start = [this](const Launch& launch) {
      launches_.push_back(launch);
      return std::string();
    };
    auto desktop = std::make_unique<DS_Desktop>(folder_.Desktop(), folder_.Places(), opener);
    desktop->Attach(nullptr, kWidth, kHeight);
    desktop->View().SetOwnIcons(choice);
    desktop->Sync();
    return desktop;
  }

  static const IconView::Item* Own(DS_Desktop& desktop, DesktopItemKind kind) {
    for (const IconView::Item& item : desktop.View().Items()) {
      if (item.entry.kind == kind) return &item;
    }
    return nullptr;
  }
  static QPoint Centre(DS_Desktop& desktop, const IconView::Item* item) {
    return desktop.View().IconRect(item->position).center();
  }
  // The icon's pixels as the desktop painted them.
  static QImage Painted(DS_Desktop& desktop, const IconView::Item* item) {
    desktop.Repaint();
    const IconBitmap& bitmap = desktop.Bitmap();
    return QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4, QImage::Format_ARGB32)
        .copy(desktop.View().IconRect(item->position));
  }
  static void RightClick(DS_Desktop& desktop, QPoint at) {
    desktop.View().MousePress(at.x(), at.y(), MouseButton::Right, 0);
    desktop.View().MouseRelease(at.x(), at.y(), MouseButton::Right, 0);
  }
  void DoubleClick(DS_Desktop& desktop, QPoint at) {
    desktop.View().MousePress(at.x(), at.y(), MouseButton::Left, 0);
    desktop.View().MouseRelease(at.x(), at.y(), MouseButton::Left, 0);
    desktop.View().MouseDoubleClick(at.x(), at.y(), MouseButton::Left, 0);
  }
  std::filesystem::path Trash() const { return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash"; }

  TempFolder folder_;
  std::vector<Launch> launches_;
};

TEST_F(OwnIconsTest, TheTrashLooksFullOnceSomethingIsTrashedAndItsMenuEmptiesIt) {
  auto desktop = Desktop({false, true, false});
  const IconView::Item* trash = Own(*desktop, DesktopItemKind::Trash);
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(trash->position, Cell(0, 0));  // before the folder's items
  EXPECT_EQ(trash->entry.label, "Trash");
  EXPECT_EQ(trash->entry.themeIcons, std::vector<std::string>{"user-trash"});
  const QImage empty = Painted(*desktop, trash);
  // Nothing changes while nothing happens: neither the trash nor the folder is read again.
  const int listings = desktop->View().Listings();
  for (int tick = 0; tick < 10; ++tick) EXPECT_FALSE(desktop->Sync());

  // A file trashed by anyone (here by GIO itself) turns the icon full on a later tick.
  const auto notes = folder_.Root() / "notes.txt";
  std::ofstream(notes) << "notes";
  const GObjectPtr<GFile> file(g_file_new_for_path(notes.c_str()));
  GErrorSlot error;
  ASSERT_TRUE(g_file_trash(file.get(), nullptr, error.Out())) << error.Message();
  ASSERT_TRUE(WaitFor([&] {
    desktop->Sync();
    trash = Own(*desktop, DesktopItemKind::Trash);
    return trash->entry.themeIcons.front() == "user-trash-full";
  }));
  EXPECT_EQ(desktop->View().Listings(), listings);
  EXPECT_EQ(desktop->View().Own().TrashItems(), 1);
  const QImage full = Painted(*desktop, trash);
  EXPECT_NE(full, empty) << "the theme's full trash looks like its empty one";
  empty.save("own-icons-trash-empty.png");
  full.save("own-icons-trash-full.png");

  // Its menu: open it, or empty it.
  RightClick(*desktop, Centre(*desktop, trash));
  EXPECT_EQ(Commands(desktop->View().ContextMenu()),
            (std::vector<std::pair<IconCommand, bool>>{{IconCommand::Open, true}, {IconCommand::EmptyTrash, true}}));
  EXPECT_TRUE(desktop->View().Trigger(IconCommand::EmptyTrash)) << desktop->View().TakeError();
  EXPECT_EQ(TrashItemCount(), 0);
  EXPECT_TRUE(FolderEmpty(Trash() / "files"));
  EXPECT_TRUE(FolderEmpty(Trash() / "info"));
  EXPECT_FALSE(std::filesystem::exists(notes));
  // The icon shows the empty trash at once, and its entry is greyed.
  trash = Own(*desktop, DesktopItemKind::Trash);
  EXPECT_EQ(trash->entry.themeIcons.front(), "user-trash");
  desktop->View().KeyPress(ViewKey::Escape, 0);  // no selection drawn over it
  EXPECT_EQ(Painted(*desktop, trash), empty);
  RightClick(*desktop, Centre(*desktop, trash));
  EXPECT_EQ(Commands(desktop->View().ContextMenu()),
            (std::vector<std::pair<IconCommand, bool>>{{IconCommand::Open, true}, {IconCommand::EmptyTrash, false}}));
  // The folder's file was never touched.
  EXPECT_TRUE(std::filesystem::exists(folder_.Desktop() / "a.txt"));
}

TEST_F(OwnIconsTest, HomeAndTrashOpenThroughTheOpenerAndKeepTheirPlacesByAddress) {
  // A file of the desktop called "Home" is not the home icon.
  folder_.Write("Home", "a file");
  auto desktop = Desktop({true, true, false});
  IconView& view = desktop->View();
  const IconView::Item* home = Own(*desktop, DesktopItemKind::Home);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->position, Cell(0, 0));
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash)->position, Cell(0, 1));
  EXPECT_EQ(home->entry.themeIcons.front(), "user-home");

  DoubleClick(*desktop, Centre(*desktop, home));
  DoubleClick(*desktop, Centre(*desktop, Own(*desktop, DesktopItemKind::Trash)));
  for (const IconView::Item& item : view.Items()) {
    if (item.entry.kind == DesktopItemKind::File && item.entry.fileName == "Home") {
      DoubleClick(*desktop, view.IconRect(item.position).center());
    }
  }
  ASSERT_EQ(launches_.size(), 3u) << view.TakeError();
  const std::string home_folder = std::getenv("HOME");
  EXPECT_EQ(launches_[0].program, "xdg-open");
  EXPECT_EQ(launches_[0].arguments, std::vector<std::string>{home_folder});
  EXPECT_EQ(launches_[1].arguments, std::vector<std::string>{"trash:///"});
  EXPECT_EQ(launches_[2].arguments, std::vector<std::string>{(folder_.Desktop() / "Home").string()});

  // The trash dragged to another cell keeps it while it is switched off and on.
  const QPoint from = Centre(*desktop, Own(*desktop, DesktopItemKind::Trash));
  const QPoint to = from + (Cell(3, 1) - Cell(0, 1));
  view.MousePress(from.x(), from.y(), MouseButton::Left, 0);
  for (int step = 1; step <= 4; ++step) view.MouseMove(from.x() + (to.x() - from.x()) * step / 4, to.y(), 0);
  view.MouseRelease(to.x(), to.y(), MouseButton::Left, 0);
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash)->position, Cell(3, 1));
  view.SetOwnIcons({true, false, false});
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash), nullptr);
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Home)->position, Cell(0, 0));
  EXPECT_NE(view.Find("a.txt"), nullptr);
  view.SetOwnIcons({true, true, false});
  EXPECT_TRUE(desktop->Sync());
  ASSERT_NE(Own(*desktop, DesktopItemKind::Trash), nullptr);
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash)->position, Cell(3, 1));

  // Another interface language renames the icons, which stay where they are.
  view.SetOwnIconLabels({"Persönlicher Ordner", "Papierkorb"});
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash)->entry.label, "Papierkorb");
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash)->position, Cell(3, 1));
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Home)->position, Cell(0, 0));

  // The places file keeps them by address, apart from the file called "Home".
  std::ifstream in(folder_.Places());
  const nlohmann::json places = nlohmann::json::parse(in)["places"];
  EXPECT_EQ(places["trash:///"]["x"], Cell(3, 1).x());
  EXPECT_EQ(places["trash:///"]["y"], Cell(3, 1).y());
  EXPECT_TRUE(places.contains(Own(*desktop, DesktopItemKind::Home)->entry.fileName));
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Home)->entry.fileName.rfind("file:///", 0), 0u);
  EXPECT_TRUE(places.contains("Home"));
  EXPECT_FALSE(places.contains("Papierkorb"));
}

TEST_F(OwnIconsTest, TheOwnIconsAreNeitherRenamedNorTrashedNorCutAndTheirMenusOfferWhatFits) {
  auto desktop = Desktop({true, true, false});
  IconView& view = desktop->View();
  const std::filesystem::path home = std::getenv("HOME");
  const QPoint homeAt = Centre(*desktop, Own(*desktop, DesktopItemKind::Home));
  view.MousePress(homeAt.x(), homeAt.y(), MouseButton::Left, 0);
  view.MouseRelease(homeAt.x(), homeAt.y(), MouseButton::Left, 0);
  QGuiApplication::clipboard()->setText("before");
  for (const ViewKey key : {ViewKey::Delete, ViewKey::Rename, ViewKey::Cut, ViewKey::Copy}) {
    view.KeyPress(key, key == ViewKey::Cut || key == ViewKey::Copy ? kControl : 0);
  }
  EXPECT_EQ(view.Renaming(), -1);
  EXPECT_TRUE(std::filesystem::is_directory(home));
  EXPECT_TRUE(FolderEmpty(Trash() / "files"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasUrls());
  // Dragged towards another application, it hands nothing over.
  view.MousePress(homeAt.x(), homeAt.y(), MouseButton::Left, 0);
  view.MouseMove(homeAt.x() + 30, homeAt.y(), 0);
  ASSERT_TRUE(view.Dragging());
  EXPECT_TRUE(view.TakeDragOut().paths.empty());
  view.MouseRelease(homeAt.x(), homeAt.y(), MouseButton::Left, 0);

  using C = IconCommand;
  using Menu = std::vector<std::pair<IconCommand, bool>>;
  RightClick(*desktop, homeAt);
  EXPECT_EQ(Commands(view.ContextMenu()), (Menu{{C::Open, true}, {C::Properties, true}}));
  // With a file beside it, only what both can do: open.
  const QPoint fileAt = view.IconRect(view.Find("a.txt")->position).center();
  view.MousePress(fileAt.x(), fileAt.y(), MouseButton::Left, kControl);
  view.MouseRelease(fileAt.x(), fileAt.y(), MouseButton::Left, kControl);
  EXPECT_EQ(Commands(view.ContextMenu()), (Menu{{C::Open, true}}));
  // Delete then moves only the file to the trash.
  view.KeyPress(ViewKey::Delete, 0);
  EXPECT_TRUE(std::filesystem::is_directory(home));
  EXPECT_FALSE(std::filesystem::exists(folder_.Desktop() / "a.txt"));

  // A file dragged onto the trash icon goes to the trash; home dragged with it stays.
  folder_.Write("b.txt", "beta");
  desktop->Sync();
  const QPoint bAt = view.IconRect(view.Find("b.txt")->position).center();
  const QPoint trashAt = Centre(*desktop, Own(*desktop, DesktopItemKind::Trash));
  view.MousePress(homeAt.x(), homeAt.y(), MouseButton::Left, 0);
  view.MouseRelease(homeAt.x(), homeAt.y(), MouseButton::Left, 0);
  view.MousePress(bAt.x(), bAt.y(), MouseButton::Left, kControl);
  for (int step = 1; step <= 4; ++step) {
    view.MouseMove(bAt.x() + (trashAt.x() - bAt.x()) * step / 4, bAt.y() + (trashAt.y() - bAt.y()) * step / 4,
                   kControl);
  }
  view.MouseRelease(trashAt.x(), trashAt.y(), MouseButton::Left, kControl);
  EXPECT_FALSE(std::filesystem::exists(folder_.Desktop() / "b.txt"));
  EXPECT_TRUE(std::filesystem::exists(Trash() / "files" / "b.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(home));
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Home)->position, Cell(0, 0));
  EXPECT_TRUE(WaitFor([&] {
    desktop->Sync();
    return Own(*desktop, DesktopItemKind::Trash)->entry.themeIcons.front() == "user-trash-full";
  }));

  // Sorting keeps the desktop's own icons first.
  folder_.Write("0-first.txt", "x");
  desktop->Sync();
  view.Trigger(C::SortByName);
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Home)->position, Cell(0, 0));
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Trash)->position, Cell(0, 1));
  EXPECT_EQ(view.Find("0-first.txt")->position, Cell(1, 0));
}

// A removable volume: a ramfs under /media, which the kernel's mount table
// shows as a drive the user can unmount (a tmpfs counts as the system's own).
class RemovableVolumeTest : public OwnIconsTest {
 protected:
  void SetUp() override {
    OwnIconsTest::SetUp();
    if (HasFatalFailure()) return;
    const char* mounts = std::getenv("GD_PRIVATE_MOUNTS");
    if (!mounts || std::string(mounts) != "1")
      GTEST_SKIP() << "mounting needs a mount namespace of the test's own (root, or user namespaces)";
    // /media itself gets a tmpfs of this namespace, so nothing is made on the machine's disk.
    ASSERT_EQ(mount("gd-media", "/media", "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    mediaMounted_ = true;
  }
  void TearDown() override {
    if (!mediaMounted_) return;
    for (const char* name : {"GDSTICK", "GDCARD"}) umount2((std::string("/media/") + name).c_str(), MNT_DETACH);
    umount2("/media", MNT_DETACH);
  }
  static void Mount(const std::string& name) {
    const std::string at = "/media/" + name;
    std::filesystem::create_directory(at);
    ASSERT_EQ(mount(("gd-" + name).c_str(), at.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
  }
  static bool Mounted(const std::string& name) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(" /media/" + name + " ") != std::string::npos;
  }
  static const IconView::Item* Volume(DS_Desktop& desktop, const std::string& label) {
    for (const IconView::Item& item : desktop.View().Items()) {
      if (item.entry.kind == DesktopItemKind::Volume && item.entry.label == label) return &item;
    }
    return nullptr;
  }

  bool mediaMounted_ = false;
};

TEST_F(RemovableVolumeTest, AVolumeMountedWhileShownAppearsOpensAndItsMenuUnmountsIt) {
  auto desktop = Desktop({false, false, true});
  EXPECT_EQ(Own(*desktop, DesktopItemKind::Volume), nullptr);
  Mount("GDSTICK");
  ASSERT_TRUE(WaitFor([&] {
    desktop->Sync();
    return Volume(*desktop, "GDSTICK") != nullptr;
  }));
  // The monitor's own answer, through the list function: the stick, never /media's tmpfs.
  const VolumeWatch watch;
  std::vector<std::string> roots;
  for (const RemovableMount& mount : RemovableMounts(watch.Monitor())) roots.push_back(mount.rootUri);
  EXPECT_EQ(roots, std::vector<std::string>{"file:///media/GDSTICK"});

  const IconView::Item* stick = Volume(*desktop, "GDSTICK");
  EXPECT_EQ(stick->position, Cell(0, 1));  // the first cell a.txt left free
  EXPECT_EQ(stick->entry.path, "/media/GDSTICK");
  EXPECT_EQ(stick->entry.themeIcons.back(), "drive-removable-media");
  DoubleClick(*desktop, Centre(*desktop, stick));
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].arguments, std::vector<std::string>{"/media/GDSTICK"});
  // It cannot be renamed or trashed like a file.
  desktop->View().KeyPress(ViewKey::Delete, 0);
  EXPECT_TRUE(Mounted("GDSTICK"));

  // Its menu offers what the mount can do: the kernel's mounts unmount, they do not eject.
  RightClick(*desktop, Centre(*desktop, stick));
  EXPECT_EQ(Commands(desktop->View().ContextMenu()),
            (std::vector<std::pair<IconCommand, bool>>{{IconCommand::Open, true}, {IconCommand::Unmount, true}}));
  EXPECT_TRUE(desktop->View().Trigger(IconCommand::Unmount));
  ASSERT_TRUE(WaitFor([&] {
    desktop->Sync();
    return Volume(*desktop, "GDSTICK") == nullptr;
  })) << desktop->View().TakeError();
  EXPECT_FALSE(Mounted("GDSTICK"));
  EXPECT_EQ(desktop->View().TakeError(), "");
}

TEST_F(RemovableVolumeTest, TheSwitchHidesAndShowsTheVolumes) {
  Mount("GDCARD");
  auto desktop = Desktop({true, false, true});
  ASSERT_TRUE(WaitFor([&] {
    desktop->Sync();
    return Volume(*desktop, "GDCARD") != nullptr;
  }));
  EXPECT_EQ(Volume(*desktop, "GDCARD")->position, Cell(0, 1));  // after home
  desktop->View().SetOwnIcons({true, false, false});
  EXPECT_TRUE(desktop->Sync());
  EXPECT_EQ(Volume(*desktop, "GDCARD"), nullptr);
  EXPECT_NE(Own(*desktop, DesktopItemKind::Home), nullptr);
  desktop->View().SetOwnIcons({true, false, true});
  ASSERT_TRUE(WaitFor([&] {
    desktop->Sync();
    return Volume(*desktop, "GDCARD") != nullptr;
  }));
  EXPECT_EQ(Volume(*desktop, "GDCARD")->position, Cell(0, 1));
}

}  // namespace
}  // namespace gd
