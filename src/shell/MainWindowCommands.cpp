// The main window's commands: its menus, tool bar, page buttons, the trees'
// pop-up menu and the Distribute drop-down, and the commands with logic of
// their own (saving the current file, album thumbnails, scanning, starting
// the password tool).

#include "shell/MainWindowCommands.h"

#include "platform/DateText.h"
#include "platform/image/ImageWrite.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Scanner.h"
#include "platform/StyledWidgets.h"
#include "platform/Strings.h"
#include "platform/work/Background.h"
#include "core/FileNames.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>

#include <map>

// ---------------------------------------------------------------- pure rules

namespace commands {

// Keeps only what stands before the first hyphen of the extension, so text after the file name
// does not count as part of it. If FileExtension gives "jpg - 2", the cut leaves "jpg " and the
// trim "jpg". An extension that itself holds a hyphen is shortened as well; one without a hyphen
// is only trimmed.
QString CaptionExtension(const QString& caption) {
  QString ext = FileExtension(caption);
  const int dash = ext.indexOf(QLatin1Char('-'));
  if (dash >= 0) ext = ext.left(dash);
  return ext.trimmed();
}

// Handles two caption forms. A caption with a path separator yields the file name with its
// extension: "/pics/cat.jpg - 2" gives "cat.jpg". Any other caption is read as a title, a hyphen
// and a name, and the name comes back without its extension. A caption with neither a separator
// nor a hyphen gives an empty name.
QString DefaultSaveName(const QString& caption) {
  const qsizetype slash = text::lastSeparator(caption);
  if (slash >= 0) {
    QString name = caption.mid(slash + 1);
    // A path caption may carry " - " and more text after the file name.
    const int more = name.indexOf(QLatin1String(" - "));
    return (more >= 0 ? name.left(more) : name).trimmed();
  }
  // Worked through for "Picture - cat.jpg - 2": the first hyphen is at 8, so the name starts at 10
  // as "cat.jpg - 2"; its next hyphen is at 8, so 7 characters stay, "cat.jpg"; the first dot then
  // leaves "cat".
  const int dash = caption.indexOf(QLatin1Char('-'));
  if (dash < 0) return {};
  QString name = caption.mid(dash + 2);
  const int next = name.indexOf(QLatin1Char('-'));
  // The character before the hyphen is dropped too, being the blank of " - ". The lower bound
  // matters when the name begins with a hyphen: next - 1 would be -1, and QString::left returns
  // the whole string for a negative length instead of nothing.
  if (next >= 0) name = name.left(qMax(0, next - 1));
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name = name.left(dot);
  return name.trimmed();
}

namespace {
struct SaveFilter {
  const char* text;
  const char* ext;
};
// The row order is a contract: PictureSaveFilter lists the rows in this order and
// PictureFilterExtension uses the dialog's filter index as a position here. Both BMP rows give the
// same extension, so which of them was chosen is lost afterwards. A row here does not promise that
// the format can be written; SaveCurrentFile asks CanWrite for that.
constexpr SaveFilter kSaveFilters[] = {
    {"JPEG Bitmap (JPG)", "jpg"},
    {"CompuServe Bitmap (GIF)", "gif"},
    {"TIFF Bitmap (TIF)", "tif"},
    {"PaintBrush (PCX)", "pcx"},
    {"Portable Network Graphics (PNG)", "png"},
    {"Windows Bitmap (BMP)", "bmp"},
    {"OS/2 Bitmap (BMP)", "bmp"},
    {"Targa Bitmap (TGA)", "tga"},
    {"Portable PixMap (PXM)", "pxm"},
    {"Portable PixMap (PPM)", "ppm"},
    {"Portable GreyMap (PGM)", "pgm"},
    {"Portable Bitmap (PBM)", "pbm"},
    {"JPEG2000 (JP2)", "jp2"},
    {"JPEG2000 Code Stream (J2K)", "j2k"},
    {"Multipage PCX (DCX)", "dcx"},
};
}  // namespace

// Builds the filter text in the form Qt's file dialogs take, entries parted by two semicolons:
// "JPEG Bitmap (JPG) (*.jpg);;CompuServe Bitmap (GIF) (*.gif)" and so on. No row is skipped, which
// keeps filter positions and table positions equal.
QString PictureSaveFilter() {
  QStringList parts;
  for (const SaveFilter& f : kSaveFilters)
    parts << QStringLiteral("%1 (*.%2)").arg(QString::fromLatin1(f.text), QString::fromLatin1(f.ext));
  return parts.join(QStringLiteral(";;"));
}

// The index counts from zero: 4 gives "png" and 14, the last row, "dcx". Both -1 and 15 fall
// through to the default.
QString PictureFilterExtension(int filterIndex) {
  // Anything outside the list saves as JPEG.
  if (filterIndex >= 0 && filterIndex < int(std::size(kSaveFilters)))
    return QString::fromLatin1(kSaveFilters[filterIndex].ext);
  return QStringLiteral("jpg");
}

QString ScanDateText(const QDate& d) { return datetext::date(d); }

// Takes out the characters that separate the parts of the date and time text, since slashes and
// colons cannot stand in file names on every platform. A time of "10:05:09" becomes "100509". Two
// scans can end up with the same stamp; ScanPagePaths deals with that.
QString ScanStamp(const QDateTime& when) {
  QString s = datetext::dateTime(when);
  s.remove(QLatin1Char('/'));
  s.remove(QLatin1Char(':'));
  s.remove(QLatin1Char(' '));
  return s;
}

// Finds one base name under which no page file exists yet. Two pages with the stamp 100509 give
// Twn100509.0.JPG and Twn100509.1.JPG; if either is there already, both move on to
// Twn100509-2.0.JPG and Twn100509-2.1.JPG, then to -3. No file is created here, so the names are
// free only as of this check. With zero pages the first round returns an empty list.
QStringList ScanPagePaths(const QString& folder, const QString& stamp, int pages) {
  for (int n = 1;; ++n) {
    const QString base = n == 1 ? stamp : stamp + QLatin1Char('-') + QString::number(n);
    QStringList paths;
    bool free = true;
    for (int i = 0; i < pages; ++i) {
      paths << QDir(folder).filePath(QStringLiteral("Twn") + base + QLatin1Char('.') + QString::number(i) +
                                     QStringLiteral(".JPG"));
      // One taken name spoils the whole set, so the pages of a scan never end up under different
      // base names or mixed with those of an earlier scan.
      free = free && !QFileInfo::exists(paths.back());
    }
    if (free) return paths;
  }
}

// Qt::Horizontal sets the windows side by side at full height, Qt::Vertical one below the other at
// full width. Hidden and minimized windows are left alone and get no share of the area. Qt lists
// the stacking order with the topmost window last, so that one takes the rightmost or lowest
// place.
void TileSubWindows(QMdiArea* area, Qt::Orientation orientation) {
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
    if (w->isVisible() && !w->isMinimized()) shown << w;
  if (shown.isEmpty()) return;
  const QRect r = area->viewport()->rect();
  const int n = int(shown.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = shown[i];
    // A maximized window goes back to its normal state first, because the tile's geometry is meant
    // for that state.
    if (w->isMaximized()) w->showNormal();
    if (orientation == Qt::Horizontal) {
      // Both edges come from the same formula, so each tile starts exactly where the one before
      // ends and rounding leaves no gap. A width of 100 for three windows gives the edges 0, 33,
      // 66 and 100, the last tile taking the spare pixel.
      const int x0 = r.width() * i / n, x1 = r.width() * (i + 1) / n;
      w->setGeometry(x0, 0, x1 - x0, r.height());
    } else {
      const int y0 = r.height() * i / n, y1 = r.height() * (i + 1) / n;
      w->setGeometry(0, y0, r.width(), y1 - y0);
    }
  }
}

}  // namespace commands

// ---------------------------------------------------------------- building

namespace {

// One row of the command table. run is a plain function pointer, so the lambdas in the table can
// capture nothing; the main window reaches them as their argument, supplied by the connection made
// in BuildCommands.
struct MenuItem {
  int menu;              // index into MainMenus: 0 File ... 10 Help
  const char* name;      // the action's object name
  const char* caption;
  const char* shortcut;  // empty: none
  bool separatorAfter;
  void (*run)(TTessary1*);
};

// Top-level menus in MainMenus.
enum { File, Edit, View, Organize, Print, EMail, SlideShow, Distribute, Utilities, WindowMenu, Help };

enum class EditCommand { Copy, Cut, Paste };

// The clipboard commands act on the focused text control; any other focus
// (a tree, a button) has no text to copy and nothing happens.
template <typename Edit>
bool runOn(QWidget* w, EditCommand c) {
  // The result says whether the widget was of this type, not whether any text was changed, so the
  // caller knows when to stop trying. A null widget fails the cast and gives false.
  auto* e = qobject_cast<Edit*>(w);
  if (!e) return false;
  switch (c) {
    case EditCommand::Copy: e->copy(); break;
    case EditCommand::Cut: e->cut(); break;
    case EditCommand::Paste: e->paste(); break;
  }
  return true;
}

void editCommand(EditCommand c) {
  QWidget* w = QApplication::focusWidget();
  // The text of an editable combo box lives in its inner line edit, which has the clipboard
  // functions. A combo box that is not editable has no line edit and stays as it is, so none of
  // the casts below matches it.
  if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit()) w = box->lineEdit();
  // The three classes share no base with copy, cut and paste, so they are tried in turn; the short
  // circuit stops at the first that fits, and a command runs at most once.
  runOn<QLineEdit>(w, c) || runOn<QTextEdit>(w, c) || runOn<QPlainTextEdit>(w, c);
}

// Rows appear in their menu in table order. The object names must stay unique, since Action finds
// a command by its name and would return just one of two equal ones. The shortcuts must differ
// too: Qt treats a key shared by two live actions as ambiguous and triggers neither.
const MenuItem kMenuItems[] = {
    {File, "mnuOpenFile1", "&Open File", "Ctrl+O", false, [](TTessary1* t) { t->TOpenBtnClick(); }},
    {File, "mnuCloseFile1", "&Close", "", false, [](TTessary1* t) { t->MdiArea()->closeActiveSubWindow(); }},
    {File, "mnuOpenPictureorMultimediaFileontheInternet1", "Open Picture or Multimedia File on the Internet", "Ctrl+I",
     true, [](TTessary1*) { windows::open(windows::InternetPictureRequest{}); }},
    {File, "mnuFindFile1", "Find Files", "Ctrl+F", true, [](TTessary1* t) { t->TSearchBtnClick(); }},
    {File, "mnuDeleteSelectedFileFromPhotoAlbum1", "Delete Selected File From Photo Album", "Ctrl+D", true,
     [](TTessary1* t) { t->mnuDeleteSelectedFileFromPhotoAlbum1Click(); }},
    {File, "mnuTwainAcquirePicture1", "Twain Acquire Picture", "Ctrl+T", false,
     [](TTessary1* t) { t->mnuTwainAcquirePicture1Click(); }},
    {File, "mnuTwainSelectSource1", "Twain Select Source", "", true, [](TTessary1* t) { t->mnuTwainSelectSource1Click(); }},
    {File, "Exit1", "Exit", "F12", false, [](TTessary1* t) { t->Exit1Click(); }},

    {Edit, "Copy1", "&Copy", "Ctrl+C", false, [](TTessary1*) { editCommand(EditCommand::Copy); }},
    {Edit, "Cut1", "Cu&t", "Ctrl+X", false, [](TTessary1*) { editCommand(EditCommand::Cut); }},
    {Edit, "Paste1", "&Paste", "Ctrl+V", false, [](TTessary1*) { editCommand(EditCommand::Paste); }},

    {Organize, "mnumnuCreateandMaintainPhotoAlbums1", "Create and Maintain Photo Albums", "Ctrl+Alt+A", false,
     [](TTessary1* t) { t->ShowListEditor(Kind::Picture); }},
    {Organize, "mnuAddandMaintainPhotoInformation1", "Add and Maintain Photo Information", "Ctrl+Alt+B", false,
     [](TTessary1* t) { t->mnuAddandMaintainPhotoInformation1Click(); }},
    {Organize, "mnuAddandMaintainGroups1", "Add and Maintain Groups", "Ctrl+Alt+C", false,
     [](TTessary1*) { windows::open(windows::GroupsEditorRequest{}); }},
    {Organize, "mnuAddCurrentPicturetoCurrentPhotoAlbum1", "Add Current Picture to Current Photo Album", "Ctrl+Alt+D",
     true, [](TTessary1* t) { t->mnuAddandMaintainPhotoInformation1Click(); }},
    {Organize, "mnuCreateandMaintainVideoPlayLists1", "Create and Maintain Video Play Lists", "Ctrl+Alt+E", false,
     [](TTessary1* t) { t->ShowListEditor(Kind::Video); }},
    {Organize, "mnuCreateandMaintainMusicPlayLists1", "Create and Maintain Music Play Lists", "Ctrl+Alt+F", false,
     [](TTessary1* t) { t->ShowListEditor(Kind::Music); }},
    {Organize, "mnuCreateandMaintainSoundPlayLists1", "Create and Maintain Sound Play Lists", "Ctrl+Alt+G", true,
     [](TTessary1* t) { t->ShowListEditor(Kind::Sound); }},
    {Organize, "mnuMaintainVideoInformation1", "Maintain Video File Information", "Ctrl+Alt+H", false,
     [](TTessary1* t) { t->AddOrMaintain(Kind::Video); }},
    {Organize, "mnuMaintainMusicInformation1", "Maintain Music File Information", "Ctrl+Alt+I", false,
     [](TTessary1* t) { t->ShowRecordForm(Kind::Music, true); }},
    {Organize, "mnuMaintainSoundInformation1", "Maintain Sound File Information", "Ctrl+Alt+J", true,
     [](TTessary1* t) { t->ShowRecordForm(Kind::Sound, true); }},
    {Organize, "mnuCreateandMaintainTextandDocumentLists1", "Create and Maintain Text and Document Lists", "Ctrl+Alt+K",
     false, [](TTessary1* t) { t->ShowListEditor(Kind::Document); }},
    {Organize, "mnuMaintainTextandDocumentFiles1", "Maintain Text and Document File Information", "Ctrl+Alt+L", false,
     [](TTessary1* t) { t->ShowRecordForm(Kind::Document, false); }},

    {Print, "mnuPrintPictures1", "Print Pictures", "Ctrl+P", false, [](TTessary1*) { windows::open(windows::PrintPicturesRequest{}); }},
    {Print, "mnuPrintPhotoAlbums1", "Print Photo Albums", "Ctrl+Alt+M", true,
     [](TTessary1*) { windows::open(windows::PrintListsRequest{}); }},
    {Print, "mnuPrintVideoLists1", "Print Video Play Lists", "Ctrl+Alt+N", false,
     [](TTessary1*) { windows::open(windows::ListReportRequest{Kind::Video}); }},
    {Print, "mnuPrintMusicPlayLists1", "Print Music Play Lists", "Ctrl+Alt+O", false,
     [](TTessary1*) { windows::open(windows::ListReportRequest{Kind::Music}); }},
    {Print, "mnuPrintSoundPlayLists1", "Print Sound Play Lists", "Ctrl+Alt+P", true,
     [](TTessary1*) { windows::open(windows::ListReportRequest{Kind::Sound}); }},
    {Print, "mnuPrintTextLists1", "Print Text Lists", "Ctrl+Alt+Q", false,
     [](TTessary1*) { windows::open(windows::ListReportRequest{Kind::Document}); }},

    {EMail, "ReceiveEMail1", "Receive EMail", "Ctrl+R", false, [](TTessary1* t) { t->ShowEMail(QLatin1Char('R')); }},
    {EMail, "SendEMail1", "Send EMail", "Ctrl+S", false, [](TTessary1* t) { t->ShowEMail(QLatin1Char('S')); }},
    {EMail, "mnuAddressBook1", "Address Book", "", false, [](TTessary1*) { windows::open(windows::AddressBookRequest{}); }},

    {SlideShow, "RunSlideShow1", "Run Slide Show", "Ctrl+Alt+R", false, [](TTessary1* t) { t->RunSlideShow1Click(); }},
    {SlideShow, "CreateSlideShows1", "Create Slide Shows", "Ctrl+Alt+S", false,
     [](TTessary1* t) { t->CreateSlideShows1Click(); }},
    {SlideShow, "RunSlideShowonCurrentPhotoAlbum1", "Run Slide Show on Current Photo Album", "Ctrl+Alt+T", false,
     [](TTessary1* t) { t->RunSlideShowonCurrentPhotoAlbum1Click(); }},

    {Distribute, "mnuImportPackages1", "Import Packages", "Ctrl+Alt+U", false,
     [](TTessary1* t) { t->ShowDistribution(QLatin1Char('I')); }},
    {Distribute, "mnuExportPackages1", "Export Packages", "Ctrl+Alt+V", true,
     [](TTessary1* t) { t->ShowDistribution(QLatin1Char('E')); }},
    {Distribute, "mnuRemoveFilesfromDisk1", "Remove Pictures from Folders / Disk in Photo Albums", "Ctrl+Alt+W", false,
     [](TTessary1* t) { t->ShowDistribution(QLatin1Char('D')); }},
    {Distribute, "mnuRemoveFilesfromtheDatabase1", "Remove Files from the Database", "Ctrl+Alt+X", true,
     [](TTessary1* t) { t->mnuDeleteSelectedFileFromPhotoAlbum1Click(); }},
    {Distribute, "CopyFiles1", "Copy Files in Batch", "Ctrl+Alt+Y", false,
     [](TTessary1* t) { t->ShowDistribution(QLatin1Char('C')); }},

    {Utilities, "SetApplicationColors1", "Set Application Colors", "Ctrl+Alt+Z", false,
     [](TTessary1* t) { t->ShowSetConf(QLatin1Char('C')); }},
    {Utilities, "mnuSetApplicationOptions1", "Set Application Options", "", true,
     [](TTessary1* t) { t->ShowSetConf(QLatin1Char('O')); }},
    {Utilities, "mnuSetFolderList1", "Set Folder List", "", true, [](TTessary1*) { windows::open(windows::FolderListRequest{}); }},
    {Utilities, "mnuBackupDatabase1", "Backup Database", "Shift+Del", false,
     [](TTessary1* t) { t->ShowBackupRestore(false); }},
    {Utilities, "mnuRestoreDatabase1", "Restore Database", "Ctrl+Del", true,
     [](TTessary1* t) { t->ShowBackupRestore(true); }},
    {Utilities, "SelectGroup1", "Select Group", "Ctrl+Ins", true,
     [](TTessary1*) { windows::open(windows::SelectGroupRequest{}); }},
    {Utilities, "mnuSetPasswordSecurityonPelmoraDatabase1", "Set Password Security on Pelmora Database", "", false,
     [](TTessary1* t) { t->mnuSetPasswordSecurityonPelmoraDatabase1Click(); }},

    {WindowMenu, "Cascade1", "&Cascade", "", false, [](TTessary1* t) { t->Cascade1Click(); }},
    {WindowMenu, "ileHorizontally1", "Tile &Horizontally", "", false, [](TTessary1* t) { t->TileHorizontally1Click(); }},
    {WindowMenu, "ileVertically1", "Tile &Vertically", "", false, [](TTessary1* t) { t->TileVertically1Click(); }},

    {Help, "HelpContents1", "Help Contents", "F1", false, [](TTessary1* t) { t->HelpContents1Click(); }},
    {Help, "HelpIndex1", "Help Index", "", true,
     [](TTessary1* t) {
       // The help window with its topic list open.
       t->HelpContents1Click();
       // The button is pressed only while the panel is closed, so choosing Help Index again leaves
       // an open topic list as it is. The pointer is tested because opening the help page need not
       // have left a help window behind.
       if (MDIChild9 && !MDIChild9->SearchPanelShown) MDIChild9->TFindBtnClick();
     }},
    {Help, "QuickTips1", "Quick Tips", "", false, [](TTessary1* t) { t->QuickTips1Click(); }},
    {Help, "GettingStarted1", "Getting Started", "", true, [](TTessary1* t) { t->GettingStarted1Click(); }},
    {Help, "AboutPelmora1", "About Pelmora", "", false, [](TTessary1* t) { t->AboutPelmora1Click(); }},
};

struct SortItem {
  const char* name;
  const char* caption;
};
// The position in this table is the mode handed to SortClick: 0 is the sort by album and 5 the
// sort by size. A row put in the middle would shift the modes of all rows after it, and mode 0 has
// a branch of its own in SortClick.
const SortItem kSortItems[] = {
    {"SortbyPhotoAlbum1", "Sort by Photo Album or Play List"},
    {"SortByName1", "Sort By Name"},
    {"SortbyGroup1", "Sort by Group"},
    {"SortView1", "Sort View by Search Word"},
    {"SortbyDateCreated1", "Sort by Date Created"},
    {"SortbySize1", "Sort by Size"},
    {"SortbyPriority1", "Sort by Priority"},
    {"SortbyLocation1", "Sort by Location"},
};

// The object name is what Action searches for. The action belongs to the menu and goes with it.
QAction* addNamedAction(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  return a;
}

// Keeps the keys a tree uses for deleting (Del with any modifier) for the
// tree while it has the focus, so that Shift+Del and Ctrl+Del delete there
// rather than open the backup dialog.
class TreeDeleteKeys : public QObject {
 public:
  // One filter is installed on each tree and remembers that tree's kind, so the key deletes in the
  // tree that has the focus without asking which page is active. The main window owns the filters.
  TreeDeleteKeys(TTessary1* owner, Kind k) : QObject(owner), owner_(owner), kind_(k) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Qt first sends ShortcutOverride to the focused widget. Accepting it tells Qt not to run a
    // shortcut for the key but to deliver it as an ordinary KeyPress, which then arrives here as a
    // second event.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Delete) {
        e->accept();
        // Deletes on the second event only; acting on both would delete twice for one key stroke.
        // key() leaves the modifiers out, so plain, Shift and Ctrl with Del all come this way.
        if (e->type() == QEvent::KeyPress) owner_->DeleteSelectedItems(kind_);
        return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  TTessary1* owner_;
  const Kind kind_;
};

// Opens a drop-down menu when a button is pressed on its rightmost part.
class DropDownArrow : public QObject {
 public:
  // The button is the filter's parent, so the filter cannot outlive the button it points to.
  DropDownArrow(GlowButton* button, QMenu* menu) : QObject(button), button_(button), menu_(menu) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* m = static_cast<QMouseEvent*>(e);
      // The arrow part is measured from the right edge, so it follows the button when its width
      // changes. On a button 60 wide with an arrow part of 12, presses from x = 48 on open the
      // menu.
      if (m->button() == Qt::LeftButton && m->position().x() >= button_->width() - GlowButton::DropDownWidth) {
        menu_->popup(button_->mapToGlobal(button_->rect().bottomLeft()));
        // The press is swallowed, so the button never goes down and sends no clicked signal;
        // otherwise opening the menu would also start the button's own command.
        return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  GlowButton* button_;
  QMenu* menu_;
};

}  // namespace

// Searches the whole object tree below the main window and gives null for an unknown name, so
// callers have to test the result.
QAction* TTessary1::Action(const QString& name) const { return findChild<QAction*>(name); }

// Meant to run once, after the layout exists: a second run would add each menu entry and
// connection again. PopupMenu1, PopupMenu2, TCMBWIN and PageControl1 are used without a test and
// must have been created; a missing main menu, button or tree is passed over.
void TTessary1::BuildCommands() {
  for (const MenuItem& item : kMenuItems) {
    QMenu* menu = MainMenus.value(item.menu);
    if (!menu) continue;
    QAction* a = addNamedAction(menu, item.name, QString::fromLatin1(item.caption));
    if (*item.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    // Remembers the key from the table, empty ones included. claimKeys clears the live shortcut
    // while another window uses the key and can restore it only from this property.
    a->setProperty("schemeShortcut", a->shortcut());
    const auto run = item.run;
    connect(a, &QAction::triggered, this, [this, run] { run(this); });
    if (item.separatorAfter) menu->addSeparator();
  }
  // The Window menu lists the open child windows below its commands.
  if (QMenu* w = MainMenus.value(WindowMenu)) {
    // The separator also marks where the fixed commands end. Whatever follows it is thrown away
    // and built anew each time the menu opens, so further fixed commands must be added before it.
    QAction* listStart = w->addSeparator();
    connect(w, &QMenu::aboutToShow, this, [this, w, listStart] {
      const QList<QAction*> all = w->actions();
      // The loop walks a copy of the action list, so taking actions out of the menu does not shift
      // the positions still to come. removeAction only detaches an action; the delete frees it.
      for (int i = int(all.indexOf(listStart)) + 1; i < all.size(); ++i) {
        w->removeAction(all[i]);
        delete all[i];
      }
      const auto list = MdiArea()->subWindowList(QMdiArea::CreationOrder);
      listStart->setVisible(!list.isEmpty());
      int n = 0;
      for (QMdiSubWindow* sub : list) {
        // The ampersand makes the first digit the key for the entry: window 3 is reached with 3.
        // The title is filled in last, so a percent sign and digit inside it are not mistaken for
        // a placeholder.
        QAction* a = w->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == MdiArea()->activeSubWindow());
        // The entry holds a bare pointer to its window. That works because the entries are rebuilt
        // from the windows that exist whenever the menu is about to show.
        connect(a, &QAction::triggered, this, [this, sub] { MdiArea()->setActiveSubWindow(sub); });
      }
    });
  }

  // The trees' pop-up menu, also opened by the pages' sort buttons.
  for (int mode = 0; mode < int(std::size(kSortItems)); ++mode) {
    QAction* a = addNamedAction(PopupMenu1, kSortItems[mode].name, QString::fromLatin1(kSortItems[mode].caption));
    connect(a, &QAction::triggered, this, [this, mode] { SortClick(mode); });
  }
  PopupMenu1->addSeparator();
  connect(addNamedAction(PopupMenu1, "Expand1", QStringLiteral("Expand")), &QAction::triggered, this,
          [this] { Expand1Click(); });
  connect(addNamedAction(PopupMenu1, "Collapse1", QStringLiteral("Collapse")), &QAction::triggered, this,
          [this] { Collapse1Click(); });

  // The Distribute button's drop-down.
  const std::pair<const char*, char> distribute[] = {
      {"Export Files from Albums and Lists", 'E'},
      {"Import Files to Albums and List", 'I'},
      {"Copy Files to Folders", 'C'},
      {"Delete Files from  Disk", 'D'},
  };
  for (const auto& [caption, mode] : distribute) {
    const QChar m = QLatin1Char(mode);
    connect(PopupMenu2->addAction(QString::fromLatin1(caption)), &QAction::triggered, this,
            [this, m] { ShowDistribution(m); });
  }

  // Tool bar (TSearchBtn is connected with the layout).
  const auto onClick = [this](const char* name, auto&& fn) {
    // A name without a button is skipped silently, so a misspelt name below shows up only as a
    // button that does nothing.
    if (GlowButton* b = Button(QString::fromLatin1(name)))
      connect(b, &QPushButton::clicked, this, std::forward<decltype(fn)>(fn));
  };
  onClick("TOpenBtn", [this] { TOpenBtnClick(); });
  onClick("TNewABtn", [this] { ShowListEditor(Kind::Picture); });
  onClick("TVidBtn", [this] { ShowListEditor(Kind::Video); });
  onClick("TNewMusBtn", [this] { ShowListEditor(Kind::Music); });
  onClick("TAddAlbBtn", [this] { mnuAddandMaintainPhotoInformation1Click(); });
  onClick("TAddVidBtn", [this] { AddOrMaintain(Kind::Video); });
  onClick("TAddMusBtn", [this] { AddOrMaintain(Kind::Music); });
  onClick("TSaveBtn", [this] { TSaveBtnClick(); });
  onClick("TBackBtn", [this] { TBackBtnClick(); });
  onClick("TFrwdBtn", [this] { TFrwdBtnClick(); });
  onClick("TPrintBtn", [] { windows::open(windows::PrintPicturesRequest{}); });
  onClick("TEMailBtn", [this] { ShowEMail(QLatin1Char('R')); });
  onClick("TSlideShowBtn", [this] { CreateSlideShows1Click(); });
  onClick("TDistBtn", [this] { ShowDistribution(QLatin1Char('E')); });
  if (GlowButton* dist = Button(QStringLiteral("TDistBtn"))) {
    // The button exports; only its arrow at the right edge drops the menu.
    dist->setMenu(nullptr);
    dist->setDropDownArrow(true);
    // The filter sees the press before the button does: one on the arrow ends there, any other
    // goes on to the button and leads to the export command connected above.
    dist->installEventFilter(new DropDownArrow(dist, PopupMenu2));
  }
  onClick("TClrBtn", [this] { ShowSetConf(QLatin1Char('C')); });
  onClick("TOptnBtn", [this] { ShowSetConf(QLatin1Char('O')); });
  onClick("THelpBtn", [this] { HelpContents1Click(); });

  // Page buttons.
  onClick("ANewBtn", [this] { ShowListEditor(Kind::Picture); });
  onClick("APictInfoBtn", [this] { ShowRecordForm(Kind::Picture, true); });
  onClick("AThumbBtn", [this] { AThumbBtnClick(); });
  onClick("APrintBtn", [] { windows::open(windows::PrintListsRequest{}); });
  onClick("VNewBtn", [this] { ShowListEditor(Kind::Video); });
  onClick("VHomeBtn", [this] { ShowRecordForm(Kind::Video, true); });
  onClick("VPrintBtn", [] { windows::open(windows::ListReportRequest{Kind::Video}); });
  onClick("MNewBtn", [this] { ShowListEditor(Kind::Music); });
  onClick("MHomeBtn", [this] { ShowRecordForm(Kind::Music, true); });
  onClick("SNewBtn", [this] { ShowListEditor(Kind::Sound); });
  onClick("SHomeBtn", [this] { ShowRecordForm(Kind::Sound, true); });
  onClick("DNewBtn", [this] { ShowListEditor(Kind::Document); });
  onClick("DHomeBtn", [this] { ShowRecordForm(Kind::Document, true); });
  onClick("DPrintBtn", [] { windows::open(windows::ListReportRequest{Kind::Document}); });
  for (const char* sortButton : {"VSortBtn", "MSortBtn", "SSortBtn", "DSortBtn"}) {
    // The captured pointer refers to a string literal, which lives as long as the program. The
    // button itself is looked up at the click. All four buttons open the same menu, since
    // SortClick works out the page for itself.
    onClick(sortButton, [this, sortButton] {
      // Below its button rather than at a fixed place on the screen.
      if (GlowButton* b = Button(QString::fromLatin1(sortButton))) PopupMenu1->popup(b->mapToGlobal(b->rect().bottomLeft()));
    });
  }

  // The list of open viewer windows.
  TCMBWIN->setEditable(true);
  // Without this, pressing Enter would add the typed text to the list of windows. The box has to
  // be editable before lineEdit() is used below, as it is null otherwise.
  TCMBWIN->setInsertPolicy(QComboBox::NoInsert);
  connect(TCMBWIN, &QComboBox::textActivated, this, [this](const QString& c) { TCMBWINChange(c); });
  // Typed text and a chosen entry take different ways: Enter hands the text to OpenFile as a file
  // to open, while choosing an entry looks for a window with that title.
  connect(TCMBWIN->lineEdit(), &QLineEdit::returnPressed, this, [this] { TCMBWINEnter(); });

  // Changing the page leaves no tree with a drag or wait cursor.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    for (const ItemKind& k : ItemKinds())
      if (QTreeWidget* t = TreeOf(k.kind)) t->unsetCursor();
  });

  for (const ItemKind& k : ItemKinds())
    if (QTreeWidget* t = TreeOf(k.kind)) t->installEventFilter(new TreeDeleteKeys(this, k.kind));

  // The active window's own commands keep the keys they share with the main
  // window's commands: an MDI child's while the main window is active, and
  // an editor's (a tool window, whose owner's keys Qt keeps live) while it
  // is active. Close F12 in an editor, Exit F12 here.
  const auto claimKeys = [this] {
    QWidget* active = QApplication::activeWindow();
    // Another active top-level window, such as an editor, decides which keys are taken. While the
    // main window is active, or no window of the program is, the current MDI child decides; with
    // no child either, nothing is claimed and all keys come back.
    QWidget* owner = active && active != this ? active : MdiArea()->currentSubWindow();
    QList<QKeySequence> claimed;
    if (owner)
      for (QAction* a : owner->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) claimed << a->shortcut();
    for (const MenuItem& item : kMenuItems) {
      QAction* a = Action(QString::fromLatin1(item.name));
      if (!a) continue;
      // Works from the remembered key, not the live one, so repeated runs give the same result.
      // With an editor active that uses F12, Exit loses F12; once the main window is active and no
      // child claims the key, Exit has it again.
      const auto own = a->property("schemeShortcut").value<QKeySequence>();
      a->setShortcut(claimed.contains(own) ? QKeySequence() : own);
    }
  };
  // Both signals are needed: switching between MDI children leaves the main window focused, and
  // activating a tool window does not change the active child.
  connect(MdiArea(), &QMdiArea::subWindowActivated, this, claimKeys);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, claimKeys);
}

// ---------------------------------------------------------------- simple commands

Kind TTessary1::ActiveKind() const { return Kind(qBound(0, PageControl1->currentIndex(), 4)); }

void TTessary1::TOpenBtnClick() {
  RestorePager();
  // The chooser's result is always empty; the window it opened has taken
  // the file already.
  AppGlobals.CurrentFile = ChooseAndOpenFile(this);
}

// Acts on the page in front, whichever kind it holds. Two menu rows lead here, one in the File
// menu and one in the Distribute menu.
void TTessary1::mnuDeleteSelectedFileFromPhotoAlbum1Click() { DeleteSelectedItems(ActiveKind()); }

// Goes through the window's close event, the same way as its close button, so whatever is handled
// there happens for this command as well.
void TTessary1::Exit1Click() { close(); }

void TTessary1::ShowListEditor(Kind k) { windows::open(windows::ListEditorRequest{k}); }

// With locate set, the form is asked to go to the record selected in that kind's tree. Without it
// the request carries no id at all, which is different from carrying an id that stands for
// nothing.
void TTessary1::ShowRecordForm(Kind k, bool locate) {
  windows::RecordFormRequest request{k, std::nullopt};
  if (locate) request.locateId = SelectedId(k);
  windows::open(request);
}

void TTessary1::AddOrMaintain(Kind k) {
  // Files selected in the active explorer go into the current list first.
  QMdiSubWindow* active = MdiArea()->activeSubWindow();
  // FindWindowOpen alone is not enough: the explorer may be open behind another window, and its
  // selection must count only while it is the active one. The test for a null active window has to
  // come before its widget is asked for.
  const bool explorerActive = AppGlobals.FindWindowOpen && active &&
                              windows::isWindowFor<windows::ExplorerRequest>(active->widget());
  if (explorerActive) windows::open(windows::BulkAddRequest{k});
  ShowRecordForm(k, false);
}

void TTessary1::mnuAddandMaintainPhotoInformation1Click() { AddOrMaintain(Kind::Picture); }

void TTessary1::ShowEMail(QChar mode) {
  // The mode is rewritten also for an open window.
  windows::open(windows::EMailRequest{mode});
}

// The mode asked for gives way to that of an open window: with the window open in mode E, the Copy
// Files command sends E again, not C. The test for an empty text protects the access to its first
// character.
void TTessary1::ShowDistribution(QChar mode) {
  // An open window keeps its mode.
  if (AppGlobals.DistributeOpen && !AppGlobals.DistributeMode.isEmpty()) mode = AppGlobals.DistributeMode.at(0);
  windows::open(windows::DistributionRequest{mode});
}

void TTessary1::CreateSlideShows1Click() {
  windows::open(windows::SlideShowEditorRequest{});
  // The page's position equals the number of its kind; ActiveKind relies on the same rule in the
  // other direction, so the pages must stay in the order of Kind.
  PageControl1->setCurrentIndex(int(Kind::Picture));
}

void TTessary1::RunSlideShow1Click() {
  AppGlobals.RunSlideShowByName = true;
  // The chooser clears Cancelled on OK; without a chooser nothing runs.
  AppGlobals.Cancelled = true;
  // Cancelled is read straight after this call, so the chooser has to be finished when open
  // returns. Setting the flag beforehand makes every way out other than OK count as a cancel.
  windows::open(windows::SlideShowChooserRequest{});
  if (!AppGlobals.Cancelled) windows::open(windows::SlideShowRunRequest{true, false});
  // Cleared only after the show has been requested, so the flag still holds while both windows are
  // opened. Resetting Cancelled as well keeps a dismissed chooser from looking like a cancel to
  // later code.
  AppGlobals.RunSlideShowByName = false;
  AppGlobals.Cancelled = false;
}

void TTessary1::RunSlideShowonCurrentPhotoAlbum1Click() {
  windows::open(windows::SlideShowRunRequest{false, true});
  AppGlobals.RunSlideShowOnAlbum = false;
}

void TTessary1::ShowSetConf(QChar mode) { windows::open(windows::OptionsRequest{mode}); }

void TTessary1::ShowBackupRestore(bool restore) { windows::open(windows::BackupRequest{restore}); }

void TTessary1::HelpContents1Click() { ShowHelpPage(QStringLiteral("Index.htm")); }

void TTessary1::QuickTips1Click() { windows::open(windows::QuikTipsRequest{QLatin1Char('X')}); }

void TTessary1::GettingStarted1Click() { windows::open(windows::QuikTipsRequest{QLatin1Char('E')}); }

void TTessary1::AboutPelmora1Click() { windows::open(windows::AboutRequest{}); }

// ---------------------------------------------------------------- trees

void TTessary1::SortClick(int mode) {
  // Stored before either branch starts, so code reading SortMode during the run already sees the
  // new mode.
  SortMode = mode;
  // Only the active page's tree; no busy test: a second command starts
  // another run.
  const Kind k = ActiveKind();
  // Mode 0, the sort by album or play list, reloads the tree through the loader; the other modes,
  // 1 to 7, go to the sort view together with the kind.
  if (mode == 0)
    Trees->startLoader(k);
  else
    windows::open(windows::SortViewRequest{k, mode});
}

// Opens the top-level nodes only; nodes further down keep their own state.
void TTessary1::Expand1Click() {
  QTreeWidget* t = TreeOf(ActiveKind());
  for (int i = 0; i < t->topLevelItemCount(); ++i) t->topLevelItem(i)->setExpanded(true);
}

void TTessary1::Collapse1Click() {
  QTreeWidget* t = TreeOf(ActiveKind());
  for (int i = 0; i < t->topLevelItemCount(); ++i) t->topLevelItem(i)->setExpanded(false);
}

// ---------------------------------------------------------------- windows

void TTessary1::TBackBtnClick() { MdiArea()->activateNextSubWindow(); }

void TTessary1::TFrwdBtnClick() { MdiArea()->activatePreviousSubWindow(); }

void TTessary1::Cascade1Click() { MdiArea()->cascadeSubWindows(); }

// Horizontal tiles are wide strips lying one below the other, hence the vertical orientation here
// and the horizontal one for the vertical tiles.
void TTessary1::TileHorizontally1Click() { commands::TileSubWindows(MdiArea(), Qt::Vertical); }

void TTessary1::TileVertically1Click() { commands::TileSubWindows(MdiArea(), Qt::Horizontal); }

// Compares titles without regard to case and takes the first match, so of two windows with the
// same title only the first can be reached this way. The window is shown before it is activated,
// as it may be hidden. Text that matches no title changes nothing.
void TTessary1::TCMBWINChange(const QString& caption) {
  for (QMdiSubWindow* sub : MdiArea()->subWindowList())
    if (sub->windowTitle().compare(caption, Qt::CaseInsensitive) == 0) {
      sub->show();
      MdiArea()->setActiveSubWindow(sub);
      return;
    }
}

void TTessary1::TCMBWINEnter() { OpenFile(TCMBWIN->currentText()); }

// ---------------------------------------------------------------- saving

void TTessary1::TSaveBtnClick() {
  // With no child window open nothing is saved. SaveCurrentFile by itself would fall back on
  // AppGlobals.CurrentFile and could offer to copy a file that is no longer shown.
  if (!MdiArea()->subWindowList().isEmpty()) SaveCurrentFile();
}

// The extension decides between two ways: files that are not pictures are copied from disk,
// pictures are written from the window's image. True is returned only when a picture was written;
// a copied file, a cancelled dialog and an error all give false.
bool TTessary1::SaveCurrentFile(QWidget* pictureWindow) {
  // A picture window saving itself (at its close) names itself: the active
  // window may be another one.
  QMdiSubWindow* active = pictureWindow ? qobject_cast<QMdiSubWindow*>(pictureWindow->parentWidget())
                                        : MdiArea()->activeSubWindow();
  // The given window wins, then the widget inside the active subwindow, then null. Both dynamic
  // casts further down accept null, so a missing window ends in the fallback or an early return.
  QWidget* shown = pictureWindow ? pictureWindow : active ? active->widget() : nullptr;
  const QString caption = active ? active->windowTitle() : pictureWindow ? pictureWindow->windowTitle() : QString();
  // Reset before the first check, so that each early return leaves it false; only a successful
  // write further down sets it.
  ImageSaved = false;
  if (caption.trimmed().isEmpty() && AppGlobals.CurrentFile.trimmed().isEmpty()) return false;
  const QString ext = caption.isEmpty() ? FileExtension(AppGlobals.CurrentFile).trimmed() : commands::CaptionExtension(caption);
  if (ext.isEmpty()) return false;

  if (!ClassifyFileType(ext).IsPictureFile) {
    // A copy of the file the active viewer shows (opening through the File
    // menu leaves no current file), else of the file last handed to a
    // viewer; an existing file is replaced only when the user says so.
    const auto* viewer = dynamic_cast<const windows::ShownFile*>(shown);
    const QString source = viewer ? viewer->shownFile() : AppGlobals.CurrentFile;
    // An internet address or no file at all: nothing to copy, nothing to ask.
    if (!QFileInfo(source).isFile()) return false;
    const QString target = notices::service().saveFileName(this, QString(), source,
                                                            QStringLiteral("Same File Type (*") + ext + QLatin1Char(')'), nullptr);
    // QFileInfo compares the files meant, not just the spelling of their paths. This check must
    // come before the removal below: with the source chosen as target, the file would be deleted
    // before it could be copied.
    if (target.isEmpty() || QFileInfo(target) == QFileInfo(source)) return false;
    if (QFileInfo::exists(target)) {
      if (!notices::question(QStringLiteral("Do You want to Replace File - ") + target + QStringLiteral("?"), this))
        return false;
      // QFile::copy refuses to write over an existing file, so the old one has to go first.
      QFile::remove(target);
    }
    if (!QFile::copy(source, target)) notices::error(QStringLiteral("The file could not be copied to ") + target, this);
    // False even after a successful copy, because no picture was saved and ImageSaved stays unset.
    return false;
  }

  // A caption can name a picture type while the window shown cannot hand over a picture, or while
  // there is no window; then nothing is asked or written.
  auto* picture = dynamic_cast<windows::SavablePicture*>(shown);
  if (!picture) return false;
  const QString name = commands::DefaultSaveName(caption);
  // Filled in by the dialog and used only if the user typed no extension: "cat" with index 4
  // becomes "cat.png". A dialog that leaves it alone gives JPEG.
  int filterIndex = 0;
  QString path = notices::service().saveFileName(
      this, QString(), paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Pictures\\") + name),
      commands::PictureSaveFilter(), &filterIndex);
  if (path.isEmpty()) return false;
  // The extension goes on first, so that the question is about the file
  // that will really be written.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + commands::PictureFilterExtension(filterIndex);
  if (QFileInfo::exists(path) &&
      !notices::question(QStringLiteral("Do You want to Replace File - ") + QFileInfo(path).fileName() + QStringLiteral("?"),
                         this))
    return false;
  // The extension of the final path counts here, not the chosen filter: "cat.png" typed under the
  // GIF filter is checked as PNG, and "cat.v2" is checked as "v2". Turning the format down before
  // the write leaves a file of that name untouched.
  if (!imagefiles::CanWrite(QFileInfo(path).suffix())) {
    notices::error(QStringLiteral("Pictures cannot be saved as ") + QFileInfo(path).suffix().toUpper() +
                       QStringLiteral(" files."),
                   this);
    return false;
  }
  if (!imagefiles::WriteImage(picture->MergedPicture(), path, JpegWriteQuality())) {
    notices::error(QStringLiteral("The picture could not be saved to ") + path, this);
    return false;
  }
  ImageSaved = true;
  // The window is told only after the file has been written, so a failed save does not make it
  // treat its picture as saved.
  picture->PictureSaved();
  return true;
}

// ---------------------------------------------------------------- album thumbnails

void TTessary1::AThumbBtnClick() {
  QTreeWidget* tree = TreeView1;
  // Leaves before any shared state is changed, so the thumbnail mode and the list keep their
  // former values.
  if (tree->topLevelItemCount() == 0 || AlbumTreeSorted) return;
  AppGlobals.ThumbMode = QStringLiteral("T");
  AppGlobals.ThumbFromFolder = false;
  ListBox2->clear();
  // FindAlbumNode answers in the numbering that NodeAtIndex understands, negative when the album
  // is not in the tree. The next line turns this into a position among the top-level nodes, which
  // both loops use.
  const int start = FindAlbumNode(AppGlobals.CurrentAlbum);
  if (start < 0) return;
  const int first = tree->indexOfTopLevelItem(NodeAtIndex(tree, start));

  // Selected item nodes from the album's node to the end of the tree (the
  // items of lists not opened yet cannot be selected).
  int selected = 0;
  // Only whether the count is zero matters later. With 2 of an album's 5 items selected, those 2
  // are taken; with none selected, all 5. The count runs to the end of the tree, so a selection
  // solely in a later, different album leaves this album with no items and no window opens.
  for (int r = first; r < tree->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* root = tree->topLevelItem(r);
    for (int c = 0; c < root->childCount(); ++c) selected += root->child(c)->isSelected() ? 1 : 0;
  }
  // The items from the album's node on, while their list is the current
  // album (a later list of the same name included).
  QList<qint64> ids;
  const QString album = AppGlobals.CurrentAlbum.toUpper();
  for (int r = first; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = tree->topLevelItem(r);
    if (ChildCountOf(root) == 0) continue;  // no item nodes to look at
    // The walk ends at the first list with items whose name differs, ignoring case. Lists without
    // items are skipped before this test, so an empty one in between does not end it.
    if (CatalogTrees::ListNameOf(root).toUpper() != album) break;
    // Creates the item nodes of a list that was never opened; without it the loop below would find
    // no children there.
    FillListNode(root);
    for (int c = 0; c < root->childCount(); ++c) {
      const QTreeWidgetItem* n = root->child(c);
      if (selected > 0 && !n->isSelected()) continue;
      const qint64 id = CatalogTrees::RecordIdOf(n);
      ids << id;
      // Kept in step with ids, in the same order, so that the list box and the request name the
      // same records.
      ListBox2->addItem(QString::number(id));
    }
  }
  if (ListBox2->count() == 0) return;
  const QString caption = QStringLiteral("Photo Album - ") + AppGlobals.CurrentAlbum;
  // The window keeps its own entry in TCMBWIN.
  windows::open(windows::ThumbnailRequest{QLatin1Char('T'), caption, ids, {}, {}});
}

// ---------------------------------------------------------------- scanning

void TTessary1::mnuTwainSelectSource1Click() {
  WaitCursor wait;
  // Listed on first use, not at start: SANE's backends probe the LAN for
  // seconds and keep a core busy meanwhile.
  startScannerListing();
  Frame6->move(10, 10);
  // Makes sure a source is current as soon as the list has entries; mnuTwainAcquirePicture1Click
  // takes its device from the current row.
  if (ListBox4->count() > 0) ListBox4->setCurrentRow(0);
  Frame6->show();
  // Raised after showing, so that no neighbouring widget covers the frame.
  Frame6->raise();
}

// Starts the scan and returns at once; saving and opening the pages happens in the result handler.
// The time is taken once here, so the window's caption and the file names agree even if the scan
// runs past midnight.
void TTessary1::mnuTwainAcquirePicture1Click() {
  // One scan at a time: the scanner is busy until the last page is in.
  if (scanning_) return;
  // Override cursors stack, so this one needs exactly one restore. It is in end, which the result,
  // failure and cancel handlers all call.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QDateTime now = QDateTime::currentDateTime();
  const QString caption =
      paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Pictures\\Twain ") + commands::ScanDateText(now.date()));
  // The window keeps its own entry in TCMBWIN; the pages are shown in it
  // as they are saved.
  const QPointer<QWidget> thumbs = windows::open(windows::ThumbnailRequest{QLatin1Char('W'), caption, {}, {}, {}});

  QString device = SelectedScanSource;
  // The current row of the source list wins over SelectedScanSource, which serves only when no row
  // is current.
  if (QListWidgetItem* item = ListBox4->currentItem()) device = item->data(Qt::UserRole).toString();

  // The scanner works on a thread of its own; the window stays responsive.
  const QMap<QString, QString> options = ScanOptions;
  // The worker gets copies of the device name and the options, so it never reads the window's
  // members from its thread, and later changes to them do not affect a running scan.
  auto* task = work::run(this, [device, options](work::Control& c) { return scanner::acquire(device, options, c); });
  scanning_ = task;
  // The scanner is free again as soon as the result is in, not only once the
  // finished task object has been deleted.
  const auto end = [this] {
    // Runs after the last page has been opened, which puts UnsavedEdits, set to true for each
    // page, back to false along with the thumbnail mode.
    scanning_ = nullptr;
    AppGlobals.ThumbMode.clear();
    AppGlobals.UnsavedEdits = false;
    QApplication::restoreOverrideCursor();
  };
  // The thumbnail window is held by a QPointer because the user may close it during the scan. The
  // pointer is then null, the cast below fails, and the pages are still saved and opened.
  task->onResult(this, [this, now, end, thumbs](const scanner::ScanResult& result) {
    if (result.ok) {
      const QString folder = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Pictures"));
      QDir().mkpath(folder);
      const QString stamp = commands::ScanStamp(now);
      // All names are settled before the first page is written; asking page by page would find the
      // files just written and move on to another base name.
      const QStringList files = commands::ScanPagePaths(folder, stamp, int(result.pages.size()));
      for (int i = 0; i < files.size(); ++i) {
        // A failed write ends the loop: earlier pages stay saved and open, later ones are dropped.
        // Both lists have the same length, since the names were requested for exactly this many
        // pages.
        if (!imagefiles::WriteImage(result.pages[i], files[i], JpegWriteQuality())) break;
        if (auto* pages = dynamic_cast<windows::ScannedPages*>(thumbs.data()))
          pages->addScannedPage(result.pages[i], stamp, files[i]);
        // These globals describe the file about to be opened, so they are set anew for each page
        // and before OpenFile is called.
        AppGlobals.CurrentFile = files[i];
        AppGlobals.UnsavedEdits = true;
        // A page is a picture file like any other: the window opens files
        // handed over with OpenFromFile only.
        AppGlobals.OpenFromFile = true;
        AppGlobals.OpenPictureID = -1;
        OpenFile(files[i]);
      }
    }
    // The state is cleared before the signal, so a receiver of scanFinished finds scanning_ null
    // and can start the next scan right away.
    end();
    emit scanFinished();
  });
  connect(task, &work::Job::failed, this, [this, end] {
    end();
    emit scanFinished();
  });
  connect(task, &work::Job::cancelled, this, [this, end] {
    end();
    emit scanFinished();
  });
}

// ---------------------------------------------------------------- password tool

QString TTessary1::PasswordToolPath() const {
  // In the program folder, as the catalogue; else beside Pelmora itself
  // (a program folder set elsewhere holds only the data).
  const QString inFolder = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Vaskel"));
  // False for a missing file too, so this covers both a tool that is absent and one that may not
  // be run. The fallback path is returned unchecked; if nothing is there, the caller's failed
  // start reports it.
  if (QFileInfo(inFolder).isExecutable()) return inFolder;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vaskel"));
}

void TTessary1::mnuSetPasswordSecurityonPelmoraDatabase1Click() {
  // The catalogue's path is one argument, whatever blanks it holds, and no
  // shell sees it.
  const QString catalog = paths::join(AppGlobals.ProgramFolder, files::Catalog);
  const QString program = PasswordToolPath();
  // A detached process does not end with this program, which matters because the window closes
  // right after. The result says only that the tool was started, not how it ended.
  if (!QProcess::startDetached(program, {catalog})) {
    notices::error(QStringLiteral("The password tool could not be started: ") + program, this);
    return;
  }
  // Reached only once the tool is running; after a failed start the message is shown and the
  // program stays open.
  close();
}
