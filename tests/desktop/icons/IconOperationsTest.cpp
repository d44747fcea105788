// File operations on the desktop's icons, on real files: renaming in place,
// the trash, new folders, and cut, copy and paste through the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <cstdlib>
#include <fstream>

#include "desktop/icons/DS_Desktop.h"
#include "desktop/icons/FileClipboard.h"
#include "desktop/icons/FileOperations.h"
#include "tests/desktop/icons/TempFolder.h"

namespace gd {
namespace {

constexpr int kWidth = 400, kHeight = 260;

// Reads the whole file with its whitespace. A file that cannot be opened gives an empty string, so
// comparing with non-empty text also proves that the file exists.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps the name as a pointer, so it must outlive the object; string literals do. The old value
  // is copied before setenv, which may invalidate what getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set at all, which differs from being set to an empty string:
  // the destructor then unsets it.
  std::optional<std::string> old_;
};

// Works the view through the same mouse, key and text calls a window would make, then checks the
// files on disk as well as the icons. No player is attached.
class IconOperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("a.txt", "alpha");
    folder_.Write("b.txt", "beta");
    desktop_ = std::make_unique<DS_Desktop>(folder_.Desktop(), folder_.Places());
    desktop_->Attach(nullptr, kWidth, kHeight);
    desktop_->Sync();
  }
  // The clipboard belongs to the application, not to the desktop object, so its content would
  // otherwise carry over into the next test.
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  IconView& View() { return desktop_->View(); }
  // Clicks the middle of the icon. The label must be present, because the result of Find is used
  // without a check.
  void Select(const std::string& label) {
    const QPoint at = View().IconRect(View().Find(label)->position).center();
    View().MousePress(at.x(), at.y(), MouseButton::Left, 0);
    View().MouseRelease(at.x(), at.y(), MouseButton::Left, 0);
  }
  // A missing label gives (-1, -1), which is no cell of the grid, so a comparison fails instead of
  // following a null pointer.
  QPoint PositionOf(const std::string& label) {
    const IconView::Item* item = View().Find(label);
    return item ? item->position : QPoint(-1, -1);
  }
  // Sends one byte per call and therefore suits ASCII text. A character of several bytes must go
  // to TextInput whole, as the é in the rename test does.
  void Type(const std::string& text) {
    for (char c : text) View().TextInput(std::string(1, c));
  }

  TempFolder folder_;
  std::unique_ptr<DS_Desktop> desktop_;
};

TEST_F(IconOperationsTest, F2RenamesInPlaceKeepingTheExtensionAndTheCell) {
  Select("b.txt");
  const QPoint cell = PositionOf("b.txt");
  View().KeyPress(ViewKey::Rename, 0);
  // Renaming gives the index of the item being edited, here the second one, and -1 when no edit is
  // open.
  ASSERT_EQ(View().Renaming(), 1);
  // The name before its extension is selected, so typing replaces just that.
  EXPECT_EQ(View().Editor().SelectionStart(), 0);
  // In "b.txt" the part before the extension is one character long. Typing "bee" and é over it
  // gives "beeé.txt".
  EXPECT_EQ(View().Editor().SelectionLength(), 1);
  Type("bee");
  View().TextInput("\xc3\xa9");  // é
  desktop_->Repaint();
  const IconBitmap& bitmap = desktop_->Bitmap();
  QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4, QImage::Format_ARGB32)
      .save("icons-rename.png");
  View().KeyPress(ViewKey::Enter, 0);

  EXPECT_EQ(View().TakeError(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_.Desktop() / "b.txt"));
  EXPECT_EQ(Read(folder_.Desktop() / "bee\xc3\xa9.txt"), "beta");
  // No Sync has run since Enter, so the view itself must have taken over the new name, along with
  // the cell and the selection.
  ASSERT_NE(View().Find("bee\xc3\xa9.txt"), nullptr);
  EXPECT_EQ(PositionOf("bee\xc3\xa9.txt"), cell);
  EXPECT_TRUE(View().Find("bee\xc3\xa9.txt")->selected);
  EXPECT_EQ(View().Renaming(), -1);
}

TEST_F(IconOperationsTest, ARenameThatWouldOverwriteIsRefusedAndEscapeCancels) {
  Select("b.txt");
  View().KeyPress(ViewKey::Rename, 0);
  View().KeyPress(ViewKey::SelectAll, 0);
  Type("a.txt");
  View().KeyPress(ViewKey::Enter, 0);
  EXPECT_NE(View().TakeError().find("already exists"), std::string::npos);
  EXPECT_EQ(Read(folder_.Desktop() / "a.txt"), "alpha");
  EXPECT_EQ(Read(folder_.Desktop() / "b.txt"), "beta");

  // The first name would point into another folder, the second is the parent folder, and the last
  // is no name at all.
  for (const std::string bad : {"x/y", "..", ""}) {
    Select("b.txt");
    View().KeyPress(ViewKey::Rename, 0);
    View().KeyPress(ViewKey::SelectAll, 0);
    // While a name is being edited, Delete removes the selected text and not the file. The empty
    // case needs it: Type("") sends nothing, so Enter would otherwise submit the old name.
    View().KeyPress(ViewKey::Delete, 0);
    Type(bad);
    View().KeyPress(ViewKey::Enter, 0);
    EXPECT_NE(View().TakeError(), "") << bad;
    EXPECT_EQ(Read(folder_.Desktop() / "b.txt"), "beta") << bad;
  }

  View().KeyPress(ViewKey::Rename, 0);
  Type("zzz");
  View().KeyPress(ViewKey::Escape, 0);
  EXPECT_EQ(View().Renaming(), -1);
  EXPECT_TRUE(std::filesystem::exists(folder_.Desktop() / "b.txt"));
  EXPECT_EQ(View().TakeError(), "");
}

TEST_F(IconOperationsTest, DeleteMovesTheSelectionToThePrivateTrash) {
  // The trash of a home of our own, on the same file system as the desktop.
  const ScopedEnv home("HOME", folder_.Root().string());
  // XDG_DATA_HOME takes precedence over the folder derived from HOME. If one were inherited from
  // the session, the test would write into the user's real trash.
  const ScopedEnv data("XDG_DATA_HOME", (folder_.Root() / "data").string());
  Select("a.txt");
  View().KeyPress(ViewKey::Delete, 0);
  EXPECT_EQ(View().TakeError(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_.Desktop() / "a.txt"));
  // The trash keeps the content under files/ and a record for it under info/, paired by name.
  const auto trash = folder_.Root() / "data" / "Trash";
  EXPECT_EQ(Read(trash / "files" / "a.txt"), "alpha");
  // File managers restore it from its record.
  EXPECT_NE(Read(trash / "info" / "a.txt.trashinfo")
                .find("Path=" + (folder_.Desktop() / "a.txt").string()),
            std::string::npos);
  desktop_->Sync();
  EXPECT_EQ(View().Find("a.txt"), nullptr);

  // An item gone before it could be trashed is reported.
  Select("b.txt");
  // Removed without a Sync, so the icon is still shown and selected when Delete is pressed.
  std::filesystem::remove(folder_.Desktop() / "b.txt");
  View().KeyPress(ViewKey::Delete, 0);
  EXPECT_NE(View().TakeError().find("no longer exists"), std::string::npos);
}

TEST_F(IconOperationsTest, NewFolderIsMadeUnderAFreeNameAndNamedAtOnce) {
  std::filesystem::create_directory(folder_.Desktop() / "Neuer Ordner");
  desktop_->Sync();
  // The caller supplies the base name. It is already taken on disk, so the new folder gets the
  // first free number, 2, without the brackets that FreeName uses.
  View().SetNewFolderName("Neuer Ordner");
  // Two items fill just the first column, so this corner is empty space and the command applies to
  // the folder.
  View().MousePress(kWidth - 5, kHeight - 5, MouseButton::Right, 0);
  EXPECT_TRUE(View().Trigger(IconCommand::NewFolder));
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Desktop() / "Neuer Ordner 2"));
  // Fatal on failure, because the keys below are meant for an open name editor.
  ASSERT_GE(View().Renaming(), 0);
  View().KeyPress(ViewKey::SelectAll, 0);
  Type("Projects");
  View().KeyPress(ViewKey::Enter, 0);
  EXPECT_EQ(View().TakeError(), "");
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Desktop() / "Projects"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Desktop() / "Neuer Ordner 2"));
  EXPECT_NE(View().Find("Projects"), nullptr);
}

TEST_F(IconOperationsTest, CopiedIconsGoOnTheClipboardAsFileManagersWriteThem) {
  Select("a.txt");
  View().KeyPress(ViewKey::Copy, 0);
  // The clipboard owns this object and replaces it on the next copy or cut, which is why it is
  // fetched again after Cut below.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QString url =
      QUrl::fromLocalFile(QString::fromStdString((folder_.Desktop() / "a.txt").string()))
          .toString();
  // Lines of a uri-list end in a line break, so the text is trimmed before it is compared.
  EXPECT_EQ(QString::fromUtf8(data->data("text/uri-list")).trimmed(), url);
  // This format starts with the verb, then gives one address per line with no break after the
  // last. The verb is what tells a later paste whether to copy or to move.
  EXPECT_EQ(QString::fromUtf8(data->data("x-special/gnome-copied-files")), "copy\n" + url);
  View().KeyPress(ViewKey::Cut, 0);
  EXPECT_EQ(QString::fromUtf8(
                QGuiApplication::clipboard()->mimeData()->data("x-special/gnome-copied-files")),
            "cut\n" + url);

  // Copied and pasted back into the desktop: a copy beside it.
  View().KeyPress(ViewKey::Copy, 0);
  // The second Copy has replaced the cut on the clipboard, so this paste duplicates a.txt. Its own
  // name is taken, which makes the copy "a (2).txt".
  View().KeyPress(ViewKey::Paste, 0);
  EXPECT_EQ(View().TakeError(), "");
  EXPECT_EQ(Read(folder_.Desktop() / "a (2).txt"), "alpha");
  EXPECT_EQ(Read(folder_.Desktop() / "a.txt"), "alpha");
}

TEST_F(IconOperationsTest, FilesCutOrCopiedInAFileManagerArePastedOntoTheDesktop) {
  const auto elsewhere = folder_.Root() / "elsewhere";
  std::filesystem::create_directories(elsewhere / "photos");
  std::ofstream(elsewhere / "copied.txt") << "copied";
  std::ofstream(elsewhere / "moved.txt") << "moved";
  std::ofstream(elsewhere / "photos" / "one.jpg") << "jpeg";
  // Occupies the name that the cut file will arrive with.
  std::ofstream(folder_.Desktop() / "moved.txt") << "already here";
  // The first entry is the verb, "copy" or "cut", and the remaining ones are paths; that is why
  // the loop over the paths starts at 1.
  auto offer = [](const std::vector<std::string>& lines) {
    // Exactly what a file manager offers: the list and whether it was cut.
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (size_t i = 1; i < lines.size(); ++i)
      urls << QUrl::fromLocalFile(QString::fromStdString(lines[i]));
    data->setUrls(urls);
    QByteArray copied = QByteArray::fromStdString(lines[0]);
    // The break goes before each address, so the list does not end in an empty line.
    for (const QUrl& u : urls) copied += "\n" + u.toEncoded();
    data->setData("x-special/gnome-copied-files", copied);
    // The clipboard takes ownership of the object, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
  };

  offer({"copy", (elsewhere / "copied.txt").string(), (elsewhere / "photos").string()});
  EXPECT_TRUE(View().Trigger(IconCommand::Paste));
  EXPECT_EQ(Read(folder_.Desktop() / "copied.txt"), "copied");
  // A folder is copied with its content.
  EXPECT_EQ(Read(folder_.Desktop() / "photos" / "one.jpg"), "jpeg");
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "copied.txt"));

  offer({"cut", (elsewhere / "moved.txt").string()});
  EXPECT_TRUE(View().Trigger(IconCommand::Paste));
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "moved.txt"));
  // The name was taken, so the moved file got the first free number and the one already there kept
  // its text.
  EXPECT_EQ(Read(folder_.Desktop() / "moved (2).txt"), "moved");
  EXPECT_EQ(Read(folder_.Desktop() / "moved.txt"), "already here");  // never overwritten
  // A cut is pasted once.
  EXPECT_FALSE(View().Trigger(IconCommand::Paste));
  EXPECT_NE(View().TakeError().find("no files"), std::string::npos);

  desktop_->Sync();
  for (const char* label : {"copied.txt", "photos", "moved (2).txt"})
    EXPECT_NE(View().Find(label), nullptr) << label;
}

// Calls the file functions directly, with no view. BringInto takes the target folder, the sources
// and whether to move them, and returns the error text.
TEST(FileOperationsTest, AFailedMoveLeavesEveryFileWhereItWas) {
  TempFolder folder;
  const auto inner = folder.Desktop() / "box";
  std::filesystem::create_directories(inner / "deeper");
  // A folder cannot move into itself or its own subfolder.
  const std::string error = BringInto(inner / "deeper", {inner}, true);
  EXPECT_NE(error.find("inside itself"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(inner / "deeper"));
  // A missing source is named, the others still move.
  std::ofstream(folder.Root() / "real.txt") << "real";
  // Receives the names under which items arrived in the target, so the missing source does not
  // appear in it.
  std::vector<std::string> made;
  // The missing file comes first on purpose: an error must not stop the sources that follow.
  const std::string partial = BringInto(
      folder.Desktop(), {folder.Root() / "ghost.txt", folder.Root() / "real.txt"}, true, &made);
  EXPECT_NE(partial.find("\"ghost.txt\" no longer exists"), std::string::npos);
  EXPECT_EQ(made, std::vector<std::string>{"real.txt"});
  EXPECT_EQ(Read(folder.Desktop() / "real.txt"), "real");
}

TEST(FileOperationsTest, FreeNamesNumberBeforeTheExtension) {
  TempFolder folder;
  for (const char* name : {"notes.txt", "notes (2).txt", "README", ".hidden"})
    folder.Write(name, "x");
  // Numbering starts at 2 and takes the first free number, so notes.txt becomes (3) as (2) exists.
  // The leading dot of .hidden does not start an extension, and a name not in use comes back
  // unchanged.
  const std::pair<const char*, const char*> cases[] = {{"notes.txt", "notes (3).txt"},
                                                       {"README", "README (2)"},
                                                       {".hidden", ".hidden (2)"},
                                                       {"fresh.txt", "fresh.txt"}};
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(FreeName(folder.Desktop(), name), expected) << name;
}

}  // namespace
}  // namespace gd
