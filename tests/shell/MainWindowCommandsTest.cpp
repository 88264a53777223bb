/*
 * Drives the main window's commands the way a user does, through menu actions, buttons and click
 * handlers, and checks what they leave behind: recorded window requests, notices, fields of
 * AppGlobals and files on disk. Two plain tests cover the naming rules without a window; the
 * others run on the shared fixture. Requests are mostly recorded instead of opening a window, so
 * their order and contents can be compared afterwards. Answers for choosers and questions go into
 * notices before the command that asks. Scans, loaders and the password tool finish later, so
 * those tests wait for them before looking at results.
 */
#include "JpegProbe.h"
#include "MainWindowFixture.h"

#include "browse/BrowseRegistry.h"
#include "browse/ThumbnailWindow.h"

#include "catalogue/CatalogueRegistry.h"
#include "catalogue/ListEditor.h"
#include "catalogue/RecordForm.h"
#include "platform/StyledWidgets.h"
#include "shell/MainWindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <QSignalSpy>
#include <QtTest/QTest>

#include <set>

using namespace mainwindow_test;
using testing_support::requestIndex;

namespace {

// A picture window as the save command sees it.
class FakePicture : public QWidget, public windows::SavablePicture {
 public:
  // The colour tells two of these windows apart: a test that saves one of them reads a pixel of
  // the written file to see whose picture it is.
  explicit FakePicture(QColor colour = QColor(200, 40, 40)) : colour_(colour) {}
  // The whole image is one flat colour, so it does not matter which pixel a test reads back.
  QImage MergedPicture() override {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour_);
    return img;
  }
  // Counts the calls, so a test can show that the saved window was told and the other one was not.
  void PictureSaved() override { ++saved; }
  int saved = 0;

 private:
  QColor colour_;
};

// A child window with menus of its own.
class MenuChild : public QWidget, public windows::ChildMenus {
 public:
  MenuChild() {
    // The number becomes the menu's groupIndex property. In the merge test below, 1 and 23 take
    // the places of the window's own Edit and Help, and 8 lands between View and Organize.
    for (const auto& [title, group] : {std::pair{"&Edit", 1}, {"&Image", 8}, {"&Help", 23}}) {
      // The child widget owns its menus, so the pointers kept in the list are valid only as long
      // as the child lives.
      auto* m = new QMenu(QString::fromLatin1(title), this);
      m->setProperty("groupIndex", group);
      m->addAction(QStringLiteral("item"));
      menus << m;
    }
  }
  QList<QMenu*> childMenus() override { return menus; }
  QList<QMenu*> menus;
};

// Titles come back in bar order with their ampersands, so expected lists must spell them as
// "&File", not "File".
QStringList menuBarTitles(QMenuBar* bar) {
  QStringList titles;
  for (QAction* a : bar->actions()) titles << a->text();
  return titles;
}

// Opening for writing truncates, so an existing file is replaced. A failed ASSERT here leaves only
// this helper: the failure is recorded, but the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so a comparison with
// expected content fails in either case.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Checks the save name and extension derived from a window caption, and the extension that belongs
// to an entry of the save filter.
TEST(CommandRules, SaveNameAndExtensionFromTheCaption) {
  struct Case {
    const char* caption;
    const char* ext;
    const char* name;
  };
  // After "Family - " the name loses its extension, with or without a trailing " - 12"; a path
  // gives its file name with the extension, and the text after it is dropped. "Family - Beach" has
  // a name but no extension, and a caption with neither a separator nor a path gives two empty
  // strings.
  const Case cases[] = {
      {"Family - Beach.jpg", ".JPG", "Beach"},
      {"Family - Beach.jpg - 12", ".JPG", "Beach"},
      {"/home/u/pics/sunset.png", ".PNG", "sunset.png"},
      {"/home/u/my.pics/sunset.jpeg - View Images and Pictures", ".JPEG", "sunset.jpeg"},
      {"Family - Beach", "", "Beach"},
      {"no extension", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commands::CaptionExtension(QString::fromUtf8(c.caption)), QString::fromUtf8(c.ext)) << c.caption;
    EXPECT_EQ(commands::DefaultSaveName(QString::fromUtf8(c.caption)), QString::fromUtf8(c.name)) << c.caption;
  }
  EXPECT_EQ(commands::PictureFilterExtension(0), QStringLiteral("jpg"));
  EXPECT_EQ(commands::PictureFilterExtension(12), QStringLiteral("jp2"));
  // An index below the first filter falls back to jpg, the same answer as index 0.
  EXPECT_EQ(commands::PictureFilterExtension(-1), QStringLiteral("jpg"));
  // Qt separates file dialog filters with ";;", so the number of pieces is the number of formats
  // offered.
  EXPECT_EQ(commands::PictureSaveFilter().split(QStringLiteral(";;")).size(), 15);
}

// Month, day and hour carry no leading zero, while minutes and seconds have two digits: 15 June
// 2009, 15:04:05 gives 6, 15, 2009, 3, 04, 05 and PM, joined to 615200930405PM.
TEST(CommandRules, ScanNamesAreStampedAndNeverReused) {
  const QDateTime when(QDate(2009, 6, 15), QTime(15, 4, 5));
  EXPECT_EQ(commands::ScanStamp(when), QStringLiteral("615200930405PM"));
  EXPECT_EQ(commands::ScanDateText(when.date()), QStringLiteral("6/15/2009"));

  QTemporaryDir dir;
  // Only names are worked out here, with pages counted from 0; no file is created. That is why the
  // same stamp can be asked for again below.
  const QStringList first = commands::ScanPagePaths(dir.path(), QStringLiteral("S"), 3);
  EXPECT_EQ(first, (QStringList{dir.filePath("TwnS.0.JPG"), dir.filePath("TwnS.1.JPG"), dir.filePath("TwnS.2.JPG")}));
  // Only the last of the three names is taken. The whole set must still move to a new stem, or
  // pages of two scans would be mixed under one name.
  writeBytes(first[2], "x");  // a page of an earlier scan in the same second
  const QStringList second = commands::ScanPagePaths(dir.path(), QStringLiteral("S"), 3);
  EXPECT_EQ(second.front(), dir.filePath("TwnS-2.0.JPG"));
  for (const QString& p : second) EXPECT_FALSE(QFileInfo::exists(p));
}

using MainWindowCommands = MainWindowFixture;

// Looks up a sample of actions by name for caption and key, then walks the menus to prove that
// their shortcuts are unique.
TEST_F(MainWindowCommands, MenusCarryTheirCaptionsAndNoShortcutTwice) {
  struct Item {
    const char* name;
    const char* caption;
    const char* keys;
  };
  const Item items[] = {
      {"mnuOpenFile1", "&Open File", "Ctrl+O"},
      {"mnuRemoveFilesfromDisk1", "Remove Pictures from Folders / Disk in Photo Albums", "Ctrl+Alt+W"},
      {"mnuMaintainVideoInformation1", "Maintain Video File Information", "Ctrl+Alt+H"},
      {"SendEMail1", "Send EMail", "Ctrl+S"},
      {"mnuBackupDatabase1", "Backup Database", "Shift+Del"},
      {"mnuRestoreDatabase1", "Restore Database", "Ctrl+Del"},
      {"SelectGroup1", "Select Group", "Ctrl+Ins"},
      {"SetApplicationColors1", "Set Application Colors", "Ctrl+Alt+Z"},
      {"Exit1", "Exit", "F12"},
      {"HelpContents1", "Help Contents", "F1"},
  };
  for (const Item& i : items) {
    QAction* a = window->Action(QString::fromLatin1(i.name));
    ASSERT_NE(a, nullptr) << i.name;
    EXPECT_EQ(a->text(), QString::fromLatin1(i.caption));
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(i.keys))) << i.name;
  }
  // Ctrl+Alt+A to Z run through the menus once each, and no key is used twice.
  std::set<QString> keys;
  int ctrlAlt = 0;
  for (QMenu* m : window->MainMenus)
    for (QAction* a : m->actions()) {
      // Actions without a key must be skipped: they would all give the same empty string and be
      // reported as duplicates. The walk sees a menu's direct entries, not those inside a submenu.
      if (a->shortcut().isEmpty()) continue;
      const QString k = a->shortcut().toString();
      // The second part of the insert result is false when the key was already in the set, which
      // is how a repeated shortcut shows up.
      EXPECT_TRUE(keys.insert(k).second) << "twice: " << k.toStdString();
      ctrlAlt += k.startsWith(QStringLiteral("Ctrl+Alt+")) ? 1 : 0;
    }
  EXPECT_EQ(ctrlAlt, 26);
  QStringList sortItems;
  for (QAction* a : window->PopupMenu1->actions()) sortItems << a->text();
  EXPECT_EQ(sortItems.first(), QStringLiteral("Sort by Photo Album or Play List"));
  EXPECT_EQ(sortItems.last(), QStringLiteral("Collapse"));
  QStringList dist;
  for (QAction* a : window->PopupMenu2->actions()) dist << a->text();
  // The two spaces before "Disk" belong to the caption and have to match exactly.
  EXPECT_TRUE(dist.contains(QStringLiteral("Delete Files from  Disk")));
}

// The tool bar and the page buttons, as the commands lay them down.
TEST_F(MainWindowCommands, ButtonsCarryTheirCaptionsAndHints) {
  struct Button {
    const char* name;
    const char* caption;  // null: a picture only
    const char* hint;
  };
  const Button buttons[] = {
      {"TSearchBtn", "Find", "Find Files to View or Add Photo Albums"},
      {"TOpenBtn", "Open", "Open Images, Multimedia, or Document Files"},
      {"TNewABtn", "New", "Create New Photo Albums"},
      {"TAddVidBtn", "Add", "Add Videos to Play Lists"},
      {"TSaveBtn", "Save", "Save Files"},
      {"TBackBtn", "Back", "Go to Previous Window"},
      {"TFrwdBtn", "Forward", "Go to Next Window"},
      {"TEMailBtn", "EMail", "Send and Receive EMail with Attachments"},
      {"TDistBtn", "Distribute", "Import / Export Packages of Pictures with Descriptions"},
      {"TClrBtn", nullptr, "Set Program Colors and Options"},
      {"THelpBtn", "Help", "Help Table of Contents"},
      {"AThumbBtn", nullptr, "Display Photo Album ThumbNails"},
      {"APrintBtn", nullptr, "Print Photo Albums"},
      {"VPrintBtn", nullptr, "Print Video Play List"},
      {"MShowBtn", nullptr, "Play Music Play List with Photo Album Slide Show"},
      {"DHomeBtn", nullptr, "Add and Maintain Document or Text Information"},
      {"DPrintBtn", nullptr, "Print Document/Text List"},
  };
  for (const Button& b : buttons) {
    GlowButton* button = window->Button(QString::fromLatin1(b.name));
    ASSERT_NE(button, nullptr) << b.name;
    // A null caption is compared as empty text, so a picture button that gains a caption fails
    // here.
    EXPECT_EQ(button->text(), b.caption ? QString::fromLatin1(b.caption) : QString()) << b.name;
    EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.hint)) << b.name;
  }
  // The Distribute button's drop-down is an arrow beside its caption.
  EXPECT_TRUE(window->Button(QStringLiteral("TDistBtn"))->hasDropDownArrow());
}

// The pager's close button folds the pager and keeps its width; Open and
// Find give the width back. Open leaves CurrentFile empty, as its chooser's
// result is.
TEST_F(MainWindowCommands, PagerFoldsAndOpenAndFindRestoreIt) {
  // Splitter panes have real widths only after the window has been laid out, hence the fixed size
  // and the showing before the width is read.
  window->resize(900, 600);
  window->show();
  const int width = window->Splitter1->sizes().at(0);
  ASSERT_GT(width, 0);
  window->PagerCloseButtons.at(int(Kind::Picture))->click();
  EXPECT_EQ(window->Splitter1->sizes().at(0), 0);
  EXPECT_EQ(window->PagerWidth, width);
  EXPECT_EQ(window->PageControl1->count(), 5);  // no page is closed

  // A leftover path is planted first; without it, an empty CurrentFile after the cancelled chooser
  // would prove nothing.
  AppGlobals.CurrentFile = QStringLiteral("/left/over.jpg");
  notices->fileNames.clear();  // the chooser is cancelled
  window->Button(QStringLiteral("TOpenBtn"))->click();
  EXPECT_EQ(window->Splitter1->sizes().at(0), width);
  EXPECT_TRUE(AppGlobals.CurrentFile.isEmpty());

  // The pager is folded a second time, from another page's button, because Open has already
  // unfolded it and Find must be seen to do so by itself.
  window->PagerCloseButtons.at(int(Kind::Sound))->click();
  window->Button(QStringLiteral("TSearchBtn"))->click();
  EXPECT_EQ(window->Splitter1->sizes().at(0), width);
  EXPECT_EQ(requests.of<windows::ExplorerRequest>().size(), 1u);

  // A chosen file opens (its window reads the path) and CurrentFile is emptied after.
  const QString photo = folder.file(QStringLiteral("a.png"));
  // A real picture is written, so the chosen path leads to an existing file that can be read as
  // PNG.
  QImage(4, 4, QImage::Format_RGB32).save(photo);
  notices->fileNames = {photo};
  window->Button(QStringLiteral("TOpenBtn"))->click();
  ASSERT_EQ(requests.of<windows::PictureRequest>().size(), 1u);
  // The recorder kept CurrentFile as it was at the moment of the request. The global itself is
  // already empty by now, so the path can only be checked through the recording.
  EXPECT_EQ(requests.all.back().currentFile, photo);
  EXPECT_TRUE(AppGlobals.CurrentFile.isEmpty());
}

// Copy, Cut and Paste act on the focused text control; elsewhere nothing happens.
TEST_F(MainWindowCommands, ClipboardCommandsActOnTheFocusedText) {
  window->show();
  auto* edit = new QLineEdit(QStringLiteral("hello world"), window->StatusBar1);
  edit->show();
  edit->setFocus();
  ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); }, 30000));
  edit->setSelection(0, 5);
  // With the clipboard emptied first, the "hello" found afterwards can only have come from Cut.
  QApplication::clipboard()->clear();
  window->Action(QStringLiteral("Cut1"))->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
  EXPECT_EQ(edit->text(), QStringLiteral(" world"));
  edit->setCursorPosition(0);
  window->Action(QStringLiteral("Paste1"))->trigger();
  EXPECT_EQ(edit->text(), QStringLiteral("hello world"));

  // With the focus on the tree, Copy has no text control to act on, so the clipboard must still
  // hold the "hello" from the earlier Cut.
  window->TreeView1->setFocus();
  ASSERT_TRUE(waitFor([this] { return window->TreeView1->hasFocus(); }, 30000));
  window->Action(QStringLiteral("Copy1"))->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
}

// F12 is Close in an editor's File menu and Exit here. The active window's
// command wins: in the editor F12 closes the editor and leaves the main
// window open; back in the main window, F12 is Exit.
TEST_F(MainWindowCommands, TheActiveWindowsCommandTakesASharedKey) {
  window->show();
  TRecordForm editor(Kind::Picture, window.get());
  // Both actions are watched because Qt triggers neither of two actions when their shared key is
  // ambiguous. Counting each one shows that exactly the active window's command ran.
  QSignalSpy closes(editor.Close1, &QAction::triggered);
  QSignalSpy exits(window->Action(QStringLiteral("Exit1")), &QAction::triggered);
  editor.show();
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  // The key goes to the focused widget, as real typing would, and to the editor itself if nothing
  // has the focus.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &editor, Qt::Key_F12);
  EXPECT_EQ(closes.count(), 1);
  EXPECT_EQ(exits.count(), 0);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_TRUE(window->isVisible());

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_F12);
  EXPECT_EQ(exits.count(), 1);
  EXPECT_EQ(closes.count(), 1);
}

// Runs e-mail, distribution and slide show commands in a fixed order and compares the full
// sequence of eight requests. Commands given while a window counts as open still send a request;
// what differs is whether the mode changes.
TEST_F(MainWindowCommands, OnceOnlyWindowsAndTheirModes) {
  window->Action(QStringLiteral("ReceiveEMail1"))->trigger();
  AppGlobals.EMailWindowOpen = true;  // what the e-mail window does when it opens
  window->Action(QStringLiteral("SendEMail1"))->trigger();
  EXPECT_EQ(AppGlobals.EMailMode, QStringLiteral("S"));

  window->Action(QStringLiteral("mnuImportPackages1"))->trigger();
  // Set by hand, since the request is only recorded and no window opens to set it. From here on
  // Copy Files and the Distribute button must leave the mode at the "I" that Import set.
  AppGlobals.DistributeOpen = true;
  window->Action(QStringLiteral("CopyFiles1"))->trigger();
  window->Button(QStringLiteral("TDistBtn"))->click();
  EXPECT_EQ(AppGlobals.DistributeMode, QStringLiteral("I"));

  // Starts away from the Picture page so that the slide show button's switch to it can be seen.
  window->PageControl1->setCurrentIndex(int(Kind::Music));
  window->Button(QStringLiteral("TSlideShowBtn"))->click();
  EXPECT_EQ(window->PageControl1->currentIndex(), int(Kind::Picture));

  window->Action(QStringLiteral("RunSlideShowonCurrentPhotoAlbum1"))->trigger();
  EXPECT_FALSE(AppGlobals.RunSlideShowOnAlbum);
  // Without a chosen slide show nothing runs.
  window->Action(QStringLiteral("RunSlideShow1"))->trigger();
  // The chooser was only recorded and nothing was picked, so neither a cancellation nor a run by
  // name may be left in the globals.
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_FALSE(AppGlobals.RunSlideShowByName);

  using namespace windows;
  // Order matters here: two e-mail requests, three for distribution, then the slide show editor,
  // the runner and the chooser, one for each command above.
  EXPECT_EQ(requests.indexes(),
            (std::vector<size_t>{requestIndex<EMailRequest>(), requestIndex<EMailRequest>(),
                                 requestIndex<DistributionRequest>(), requestIndex<DistributionRequest>(),
                                 requestIndex<DistributionRequest>(), requestIndex<SlideShowEditorRequest>(),
                                 requestIndex<SlideShowRunRequest>(), requestIndex<SlideShowChooserRequest>()}));
  // The e-mail mode is rewritten also for the open window; the open
  // distribution window keeps its mode.
  EXPECT_EQ(requests[0].as<EMailRequest>()->mode, QLatin1Char('R'));
  EXPECT_EQ(requests[1].as<EMailRequest>()->mode, QLatin1Char('S'));
  for (const DistributionRequest& d : requests.of<DistributionRequest>()) EXPECT_EQ(d.mode, QLatin1Char('I'));
  // The runner was asked for the current album, and the flag is cleared after it.
  const SlideShowRunRequest run = requests.of<SlideShowRunRequest>().at(0);
  // The request holds the values of its moment, so it still says true although the global flag was
  // checked as false above.
  EXPECT_TRUE(run.onAlbum);
  EXPECT_FALSE(run.byName);
}

// Opens two real catalogue forms through their openers, then checks recorded requests for dialogs
// that are not opened here.
TEST_F(MainWindowCommands, FormsAreShownAndRecordFormsMoveToTheSelectedItem) {
  // The real catalogue forms, opened through their registered openers.
  RegisterCatalogueWindows();
  // The global pointer is what the opener uses, while the unique_ptr owns the form. Both have to
  // be dealt with at the end: the form destroyed and the global set to null.
  std::unique_ptr<TRecordForm> music(MusInfo1 = new TRecordForm(Kind::Music));
  std::unique_ptr<TListEditor> albums(AddAlbum1 = new TListEditor(ListTable::Albums));
  // Returning true lets a request through to its opener instead of stopping at the recording. The
  // recorder it replaces is kept, because the second half of the test needs it back.
  const windows::Recorder recording = windows::setRecorder([](const windows::Request&) { return true; });
  addItem(Kind::Music, QStringLiteral("Tunes"), QStringLiteral("First"));
  const qint64 second = addItem(Kind::Music, QStringLiteral("Tunes"), QStringLiteral("Second"));
  // The second record is selected, not the first, so a form that simply opens at its first record
  // fails the id check.
  window->SelectedMusicId = int(second);
  window->Button(QStringLiteral("MHomeBtn"))->click();
  ASSERT_NE(MusInfo1, nullptr);
  EXPECT_TRUE(MusInfo1->isVisible());
  EXPECT_EQ(MusInfo1->ADODataSet1->id(), second);
  window->Action(QStringLiteral("mnumnuCreateandMaintainPhotoAlbums1"))->trigger();
  EXPECT_TRUE(AddAlbum1->isVisible());
  windows::setRecorder(recording);
  music.reset();
  albums.reset();
  // The forms are gone by now, so a global left as it was would point at a destroyed object.
  MusInfo1 = nullptr;
  AddAlbum1 = nullptr;

  // Dialogs of later work: the request carries what the dialog must show.
  window->Action(QStringLiteral("mnuRestoreDatabase1"))->trigger();
  window->Action(QStringLiteral("mnuBackupDatabase1"))->trigger();
  window->Button(QStringLiteral("TOptnBtn"))->click();
  const auto backups = requests.of<windows::BackupRequest>();
  ASSERT_EQ(backups.size(), 2u);
  // Restore was triggered before Backup, so the first of the two requests is the one with restore
  // set.
  EXPECT_TRUE(backups[0].restore);
  EXPECT_FALSE(backups[1].restore);
  ASSERT_EQ(requests.of<windows::OptionsRequest>().size(), 1u);
  EXPECT_EQ(requests.of<windows::OptionsRequest>()[0].mode, QLatin1Char('O'));
  EXPECT_EQ(AppGlobals.SetConfMode, QStringLiteral("O"));
}

// Sorts by location on the Music page and by name on the Video page, then asks for the list view.
// Each command may touch only the page that is current when it is given.
TEST_F(MainWindowCommands, SortingStartsOnlyTheActivePagesWork) {
  window->PageControl1->setCurrentIndex(int(Kind::Music));
  window->PopupMenu1->findChild<QAction*>(QStringLiteral("SortbyLocation1"))->trigger();
  window->PageControl1->setCurrentIndex(int(Kind::Video));
  window->PopupMenu1->findChild<QAction*>(QStringLiteral("SortByName1"))->trigger();
  EXPECT_EQ(window->SortMode, 1);
  // View by list: the page's loader, not a sorter.
  window->PopupMenu1->findChild<QAction*>(QStringLiteral("SortbyPhotoAlbum1"))->trigger();
  // Read straight after the trigger, because the wait below lasts until the loaders are idle and
  // would hide which page had started one.
  EXPECT_TRUE(window->Trees->loaderRunning(Kind::Video));
  EXPECT_FALSE(window->Trees->loaderRunning(Kind::Music));
  ASSERT_TRUE(waitFor([this] { return loadersIdle(); }));
  const auto sorts = requests.of<windows::SortViewRequest>();
  // Three commands but two sort requests: the list view went to the page's loader and left none.
  ASSERT_EQ(sorts.size(), 2u);
  EXPECT_EQ(sorts[0].kind, Kind::Music);
  EXPECT_EQ(sorts[0].mode, 7);
  EXPECT_EQ(sorts[1].kind, Kind::Video);
  EXPECT_EQ(sorts[1].mode, 1);
}

// Clicks the album thumbnail button three times: with nothing selected, with a picture of the
// current album selected, and with only a picture of another album selected.
TEST_F(MainWindowCommands, AlbumThumbnailsTakeTheSelectedOrAllPicturesOfTheCurrentAlbum) {
  addList(Kind::Picture, QStringLiteral("Family"));
  addList(Kind::Picture, QStringLiteral("Trips"));
  const qint64 a = addItem(Kind::Picture, QStringLiteral("Family"), QStringLiteral("A"));
  const qint64 b = addItem(Kind::Picture, QStringLiteral("Family"), QStringLiteral("B"));
  addItem(Kind::Picture, QStringLiteral("Trips"), QStringLiteral("C"));
  load(Kind::Picture);
  AppGlobals.CurrentAlbum = QStringLiteral("Family");
  QTreeWidget* tree = window->TreeView1;
  // Reads the record ids which the command put into ListBox2 as text, in list order.
  const auto ids = [&] {
    QStringList out;
    for (int i = 0; i < window->ListBox2->count(); ++i) out << window->ListBox2->item(i)->text();
    return out;
  };
  QTreeWidgetItem* family = tree->topLevelItem(0);
  QTreeWidgetItem* trips = tree->topLevelItem(1);
  ASSERT_EQ(family->data(0, NodeListRole).toString(), QStringLiteral("Family"));

  // The album's list has not been opened yet: the walk opens it.
  window->AThumbBtnClick();
  // Nothing is selected, so both Family pictures are taken; picture C belongs to Trips and stays
  // out.
  EXPECT_EQ(ids(), (QStringList{QString::number(a), QString::number(b)}));
  tree->expandAll();
  family->child(1)->setSelected(true);
  window->AThumbBtnClick();
  EXPECT_EQ(ids(), QStringList{QString::number(b)});
  family->child(1)->setSelected(false);
  trips->child(0)->setSelected(true);
  const size_t before = requests.size();
  window->AThumbBtnClick();
  // A selection that lies only in another album gives an empty list. It does not fall back to the
  // whole album, as having no selection does.
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_EQ(requests.size(), before);  // no window
  const auto thumbs = requests.of<windows::ThumbnailRequest>();
  ASSERT_EQ(thumbs.size(), 2u);
  EXPECT_EQ(thumbs[0].caption, QStringLiteral("Photo Album - Family"));
  EXPECT_EQ(thumbs[0].mode, QLatin1Char('T'));
  EXPECT_EQ(thumbs[0].recordIds, (QList<qint64>{a, b}));
  EXPECT_EQ(thumbs[1].recordIds, QList<qint64>{b});
  EXPECT_EQ(AppGlobals.ThumbMode, QStringLiteral("T"));
  EXPECT_FALSE(AppGlobals.ThumbFromFolder);
}

// Saves a picture window under typed names: over an existing file with both answers, in several
// formats, and with the dialog cancelled.
TEST_F(MainWindowCommands, SavingAPictureAsksAboutTheFileReallyWritten) {
  auto* picture = new FakePicture;
  window->AddChildWindow(picture, QStringLiteral("Family - Beach.jpg"));
  const QString dir = folder.path() + QStringLiteral("/out");
  QDir().mkpath(dir);
  writeBytes(dir + QStringLiteral("/Beach.jpg"), "old");

  // "Beach" typed without extension: the question is about Beach.jpg.
  notices->fileNames = {dir + QStringLiteral("/Beach")};
  // The extension has to be added before the check for an existing file. A check for plain "Beach"
  // would find nothing, and Beach.jpg would be overwritten without a question.
  notices->answers = {notices::Answer::No};
  EXPECT_FALSE(window->SaveCurrentFile());
  EXPECT_TRUE(notices->saw(QStringLiteral("Do You want to Replace File - Beach.jpg?")));
  EXPECT_EQ(readBytes(dir + QStringLiteral("/Beach.jpg")), QByteArray("old"));

  notices->fileNames = {dir + QStringLiteral("/Beach")};
  notices->answers = {notices::Answer::Yes};
  EXPECT_TRUE(window->SaveCurrentFile());
  EXPECT_TRUE(window->ImageSaved);
  // The file held the text "old" before, so recognising it as JPEG proves that it was really
  // replaced.
  EXPECT_EQ(QImageReader(dir + QStringLiteral("/Beach.jpg")).format(), QByteArray("jpeg"));

  // Formats beyond Qt's own writers.
  const std::pair<const char*, QByteArray> formats[] = {
      {"b.gif", QByteArray("GIF8")},
      {"b.jp2", QByteArray::fromHex("0000000c6a502020")},
      {"b.png", QByteArray("\x89PNG")},
      {"b.tga", QByteArray()},
  };
  for (const auto& [name, magic] : formats) {
    notices->fileNames = {dir + QLatin1Char('/') + QLatin1String(name)};
    EXPECT_TRUE(window->SaveCurrentFile()) << name;
    const QByteArray bytes = readBytes(dir + QLatin1Char('/') + QLatin1String(name));
    EXPECT_GT(bytes.size(), 18) << name;
    // The TGA entry has an empty start, which any content matches, so for that format only the
    // size check above says something.
    EXPECT_TRUE(bytes.startsWith(magic)) << name;
  }
  // Cancelled dialog.
  notices->fileNames.clear();
  EXPECT_FALSE(window->SaveCurrentFile());
}

// No picture window is open here, so the command copies the file named by CurrentFile. Answering
// No must leave the target as it was.
TEST_F(MainWindowCommands, SavingAnotherFileCopiesItAndNeverReplacesUnasked) {
  const QString song = folder.path() + QStringLiteral("/song.mp3");
  writeBytes(song, "music");
  AppGlobals.CurrentFile = song;
  const QString target = folder.path() + QStringLiteral("/copy.mp3");
  writeBytes(target, "other");

  notices->fileNames = {target};
  notices->answers = {notices::Answer::No};
  EXPECT_FALSE(window->SaveCurrentFile());
  EXPECT_EQ(readBytes(target), QByteArray("other"));
  notices->fileNames = {target};
  notices->answers = {notices::Answer::Yes};
  EXPECT_FALSE(window->SaveCurrentFile());  // true is for pictures only
  EXPECT_EQ(readBytes(target), QByteArray("music"));

  AppGlobals.CurrentFile.clear();
  // With neither a picture window nor a CurrentFile there is nothing to save, and the command
  // reports false.
  EXPECT_FALSE(window->SaveCurrentFile());
}

// Puts a small shell script in the tool's place that writes down the number of its arguments and
// then each argument on its own line.
TEST_F(MainWindowCommands, PasswordToolGetsThePathAsOneArgumentAndTheWindowClosesOnlyIfItStarted) {
  // The folder name has single and double spaces on purpose: a command line split at spaces would
  // hand over several arguments or lose a space.
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pel mora  tool XXXXXX"));
  window->show();  // its first showing sets the program folder
  AppGlobals.ProgramFolder = home.path();
  const QString out = home.filePath(QStringLiteral("args.txt"));
  const QString tool = home.filePath(QStringLiteral("Vaskel"));
  // The script writes to args.tmp and then renames it, so args.txt appears only when complete. The
  // wait below checks only that the file exists and could otherwise read half of it.
  writeBytes(tool, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                   "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  window->Action(QStringLiteral("mnuSetPasswordSecurityonPelmoraDatabase1"))->trigger();
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(out); }));
  // The first line is the argument count, which must be 1, and the second is the database path
  // with its spaces intact. Skipping empty parts drops the piece after the last newline.
  EXPECT_EQ(QString::fromUtf8(readBytes(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("1"), home.filePath(QStringLiteral("Kesmere.MDB"))}));
  EXPECT_FALSE(window->isVisible());
}

// With an empty program folder the tool cannot be started there, so the window must stay visible
// and the user must be told.
TEST_F(MainWindowCommands, PasswordToolMissingKeepsTheWindowOpen) {
  QTemporaryDir home;
  window->show();
  AppGlobals.ProgramFolder = home.path();
  window->mnuSetPasswordSecurityonPelmoraDatabase1Click();
  // The folder made here is empty, so an executable path means that a tool was found elsewhere.
  // The failure case cannot be produced then, and the test is skipped.
  if (QFileInfo(window->PasswordToolPath()).isExecutable()) GTEST_SKIP() << "a password tool is installed here";
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(notices->saw(QStringLiteral("password tool could not be started")));
}

// Scans twice, ten pages each, and checks the files, their JPEG quality and the requests to open
// them. A call made while a scan is running must leave no trace.
TEST_F(MainWindowCommands, ScanningSavesEveryPageUnderItsOwnNameAndOpensIt) {
  window->ScanOptions = {{QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")},
                         {QStringLiteral("resolution"), QStringLiteral("25")}};
  int scans = 0;
  // The handler refers to the local counter, so a scan that is started must be waited for before
  // the test ends.
  QObject::connect(window.get(), &TTessary1::scanFinished, [&scans] { ++scans; });
  window->mnuTwainAcquirePicture1Click();
  window->mnuTwainAcquirePicture1Click();  // ignored: the scanner is busy
  ASSERT_TRUE(waitFor([&] { return scans == 1; }));
  // A second scan within the same second gets the same time stamp. Only the check for names
  // already taken keeps it from overwriting the first ten pages.
  window->mnuTwainAcquirePicture1Click();  // very likely the same second
  ASSERT_TRUE(waitFor([&] { return scans == 2; }));
  const QDir pictures(folder.path() + QStringLiteral("/Pictures"));
  const QStringList pages = pictures.entryList({QStringLiteral("Twn*.JPG")}, QDir::Files);
  // Two scans of ten pages: 30 files would mean that the ignored call had scanned as well, and 10
  // that the second scan had replaced the first.
  EXPECT_EQ(pages.size(), 20);
  EXPECT_EQ(pages.filter(QStringLiteral(".9.JPG")).size(), 2);
  EXPECT_EQ(QImageReader(pictures.filePath(pages.front())).format(), QByteArray("jpeg"));
  // The option's default 9 means quality 91.
  EXPECT_EQ(testing_support::jpegQuality(readBytes(pictures.filePath(pages.front()))), 91);

  int thumbnails = 0;
  std::set<QString> opened;
  for (const RecordedRequest& r : requests.all) {
    if (const auto* t = r.as<windows::ThumbnailRequest>()) {
      ++thumbnails;
      EXPECT_EQ(t->mode, QLatin1Char('W'));
      EXPECT_TRUE(t->caption.startsWith(folder.path() + QStringLiteral("/Pictures/Twain "))) << t->caption.toStdString();
    }
    if (const auto* p = r.as<windows::PictureRequest>()) {
      // A set drops repeated paths, so the 20 expected below means 20 different files were opened,
      // not the same pages twice.
      opened.insert(r.currentFile);
      EXPECT_TRUE(p->fromFile) << "a page opens as the file it is";
    }
  }
  EXPECT_EQ(thumbnails, 2);
  EXPECT_EQ(opened.size(), 20u);
  EXPECT_TRUE(AppGlobals.ThumbMode.isEmpty());
  EXPECT_FALSE(AppGlobals.UnsavedEdits);
}

// Lets the real thumbnail windows open after two scans, then closes them one at a time and follows
// their entries in the window list.
TEST_F(MainWindowCommands, ScannedPagesFillTheirThumbnailWindowAndEachWindowKeepsItsOwnEntry) {
  RegisterBrowseWindows();
  // Thumbnail windows open; picture windows are only recorded.
  RecordedRequests thumbnails([](const windows::Request& r) { return std::holds_alternative<windows::ThumbnailRequest>(r); });
  window->ScanOptions = {{QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")},
                         {QStringLiteral("resolution"), QStringLiteral("25")}};
  int scans = 0;
  QObject::connect(window.get(), &TTessary1::scanFinished, [&scans] { ++scans; });
  // Each scan is waited for before the next begins, since a call made while the scanner is busy is
  // ignored.
  for (int run = 1; run <= 2; ++run) {
    window->mnuTwainAcquirePicture1Click();
    ASSERT_TRUE(waitFor([&] { return scans == run; }));
  }
  const QList<TMDIChild5*> shown = window->findChildren<TMDIChild5*>();
  ASSERT_EQ(shown.size(), 2);
  for (TMDIChild5* w : shown) {
    ASSERT_EQ(w->Thumbs->rowCount(), 10);
    // Pages count from 0, so the tenth row must show the file ending in .9.JPG.
    EXPECT_TRUE(w->Thumbs->at(9).fileText.endsWith(QStringLiteral(".9.JPG"))) << w->Thumbs->at(9).fileText.toStdString();
  }
  // Both windows carry the day's caption: an entry each, and the one that
  // closes takes only its own, whichever is selected. (The pages opened
  // have entries of their own.)
  const QString caption = shown[0]->windowTitle();
  EXPECT_EQ(shown[1]->windowTitle(), caption);
  // Collects the owner stored with every entry of this caption. The text is the same for both
  // windows, so only the stored pointer tells which one an entry belongs to.
  const auto entries = [&] {
    QList<quintptr> owners;
    for (int i = 0; i < window->TCMBWIN->count(); ++i)
      if (window->TCMBWIN->itemText(i) == caption) owners << window->TCMBWIN->itemData(i).value<quintptr>();
    return owners;
  };
  EXPECT_EQ(entries(), (QList<quintptr>{quintptr(shown[0]), quintptr(shown[1])}));
  // Moves the selection off the first matching entry, which belongs to the window about to close.
  // Removing whatever is selected would then take a wrong entry.
  window->TCMBWIN->setCurrentIndex(window->TCMBWIN->findText(caption) + 1);
  qobject_cast<QMdiSubWindow*>(shown[0]->parentWidget())->close();
  // A closed window is deleted through a posted event. Sending those events now makes sure it is
  // really gone before the remaining windows and entries are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(window->findChildren<TMDIChild5*>().size(), 1);
  EXPECT_EQ(entries(), QList<quintptr>{quintptr(shown[1])});
  qobject_cast<QMdiSubWindow*>(shown[1]->parentWidget())->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(entries().isEmpty());
}

// Adds a window entry and then a file entry with the same text, and removes the file entry by its
// text.
TEST_F(MainWindowCommands, AFileEntryOfTheSameCaptionLeavesTheWindowsOwnEntry) {
  // This widget is never shown; its address serves as the owner of the entry.
  QWidget thumbs;
  const QString caption = QStringLiteral("/pictures/Twain 6/15/2009");
  const int before = window->TCMBWIN->count();
  windows::Host& host = *window;
  host.addWindowItem(&thumbs, caption);
  host.addOpenedItem(caption);
  host.removeOpenedItem(caption);
  ASSERT_EQ(window->TCMBWIN->count(), before + 1);
  // The window's entry comes first and has the same text, so removal by text alone would have
  // taken it. The stored owner shows that the right one remained.
  EXPECT_EQ(window->TCMBWIN->itemData(before).value<quintptr>(), quintptr(&thumbs));
  host.removeWindowItem(&thumbs);
  EXPECT_EQ(window->TCMBWIN->count(), before);
}

// While a child window with its own Ctrl+Alt+R is open, the main window gives up that key, and
// takes it back when the child is gone.
TEST_F(MainWindowCommands, ChildWindowKeepsTheKeysItShares) {
  QAction* run = window->Action(QStringLiteral("RunSlideShow1"));
  auto* child = new QWidget;
  auto* own = new QAction(child);
  own->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")));
  child->addAction(own);
  QMdiSubWindow* sub = window->AddChildWindow(child, QStringLiteral("Picture"));
  EXPECT_TRUE(run->shortcut().isEmpty());
  // Only the shared key is given up; Ctrl+Alt+S, which the child does not use, stays with the main
  // window.
  EXPECT_EQ(window->Action(QStringLiteral("CreateSlideShows1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
  delete sub;
  // Lets events still pending after the deletion run before the shortcut is checked again.
  QCoreApplication::processEvents();
  EXPECT_EQ(run->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+R")));

  // Del with a modifier stays with a focused tree.
  QKeyEvent shiftDel(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::ShiftModifier);
  // Accepting a ShortcutOverride event tells Qt to deliver the key to the widget instead of firing
  // a shortcut. Shift+Del is also the key of Backup Database, which would otherwise start from the
  // tree.
  QCoreApplication::sendEvent(window->TreeView1, &shiftDel);
  EXPECT_TRUE(shiftDel.isAccepted());
}

// Tiling is checked by geometry, with three windows: side by side they share a height and differ
// in x, stacked they share a width and differ in y.
TEST_F(MainWindowCommands, WindowsAreTiledAndSwitched) {
  window->resize(900, 700);
  window->show();
  QList<QMdiSubWindow*> subs;
  for (int i = 0; i < 3; ++i) subs << window->AddChildWindow(new QWidget, QStringLiteral("W%1").arg(i));
  window->TileVertically1Click();
  EXPECT_EQ(subs[0]->height(), subs[1]->height());
  EXPECT_NE(subs[0]->x(), subs[1]->x());
  window->TileHorizontally1Click();
  EXPECT_EQ(subs[0]->width(), subs[1]->width());
  EXPECT_NE(subs[0]->y(), subs[1]->y());

  // The lower case "w0" has to find the window titled "W0", so the lookup ignores case.
  window->TCMBWINChange(QStringLiteral("w0"));
  EXPECT_EQ(window->MdiArea()->activeSubWindow(), subs[0]);
  window->TBackBtnClick();
  EXPECT_NE(window->MdiArea()->activeSubWindow(), subs[0]);
}


// The window to save is passed in, as when a window is being closed while another was added after
// it. The one passed must be saved, not the newer one.
TEST_F(MainWindowCommands, SavingAPictureWindowSavesThatWindow) {
  auto* closing = new FakePicture(QColor(10, 200, 10));
  auto* active = new FakePicture(QColor(200, 10, 10));
  window->AddChildWindow(closing, QStringLiteral("/p/closing.png"));
  window->AddChildWindow(active, QStringLiteral("/p/active.png"));
  const QString out = folder.path() + QStringLiteral("/saved.png");
  notices->fileNames = {out};
  EXPECT_TRUE(window->SaveCurrentFile(closing));
  // PNG keeps colours exactly, so the pixel can be compared for equality; green is the closing
  // window's colour, red the other's.
  EXPECT_EQ(QImage(out).pixel(5, 5), qRgb(10, 200, 10));
  EXPECT_EQ(closing->saved, 1);
  EXPECT_EQ(active->saved, 0);
}

// Merges a child's three menus into the menu bar and takes them out again, checking the complete
// order of titles each time.
TEST_F(MainWindowCommands, ActiveChildMenusJoinTheMenuBar) {
  const QStringList own = menuBarTitles(window->menuBar());
  auto* child = new MenuChild;
  QMdiSubWindow* sub = window->AddChildWindow(child, QStringLiteral("Picture"));
  window->mergeChildMenus(sub);
  // Edit and Help give way to the child's; Image goes in after View.
  EXPECT_EQ(menuBarTitles(window->menuBar()),
            (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                         QStringLiteral("&Image"), QStringLiteral("&Organize"), QStringLiteral("&Print"),
                         QStringLiteral("E&Mail"), QStringLiteral("&Slide Show"), QStringLiteral("&Distribute"),
                         QStringLiteral("&Utilities"), QStringLiteral("&Window"), QStringLiteral("&Help")}));
  // The titles alone cannot tell the child's Edit from the window's own, so the menu action itself
  // is compared.
  EXPECT_EQ(window->menuBar()->actions()[1], child->menus[0]->menuAction());
  EXPECT_EQ(window->menuBar()->actions().back(), child->menus[2]->menuAction());
  delete sub;
  QCoreApplication::processEvents();
  // Merging with no child window must bring back the original bar. The last check makes sure that
  // its Edit is the window's own menu and not just one with the same title.
  window->mergeChildMenus(nullptr);
  EXPECT_EQ(menuBarTitles(window->menuBar()), own);
  EXPECT_EQ(window->menuBar()->actions()[1], window->MainMenus[1]->menuAction());
}
