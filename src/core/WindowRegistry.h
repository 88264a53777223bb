#pragma once
// The typed window registry: every window, dialog and background run that
// one unit opens for another is reached here, by its request type. The
// request is the window's entry contract: its fields are what the window
// needs to start. The unit that builds a window registers an opener for its
// request; callers build the request and call windows::open. No window is
// found by its object name or called by a method name.
//
// Requests the program also keeps in AppGlobals (the TGlobals fields other
// windows read, e.g. CurrentFile) write them there just before the opener
// runs (store()): a window may read either, and both agree.
//
// Two kinds of windows:
// - Forms made once at start-up in a fixed order (Form below), hidden until
//   a request shows them, alive until exit. They must not read settings,
//   colours or folders while being created: AppGlobals is still empty then.
// - Windows made on demand by their opener. The opener returns the new (or,
//   for windows that exist once, the existing) window, or null when it
//   opens nothing; the host then places it as the request's placement()
//   says: an MDI child with its caption and a tab, one without a tab, or
//   (default) left to the opener.
//
// Adding a window: give it a request struct here (fields, store() when the
// Parts hand the request over through AppGlobals, placement() and caption()
// when it is an MDI child), add the struct to Request, register its opener
// in the window's unit, and call that unit's registration from the shell's
// start-up (shell/Startup.cpp).

#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QMainWindow;
class QMenu;
class QTreeWidget;

namespace windows {

enum class Placement {
  Own,     // the opener shows the window itself (dialogs, stay-on-top and modal windows)
  Tabbed,  // MDI child of the main window with a tab
  NoTab,   // MDI child without a tab
};

// ------------------------------------------------------------ windows made on demand

// A picture just made by the new-image dialog: its window trims trimX
// pixels off the left and right edges and trimY off the top and bottom,
// brings it to size and marks it changed, once the picture has loaded.
struct NewImageFinish {
  int trimX = 0;
  int trimY = 0;
  QSize size;  // empty: kept
};

// Picture window: a file (fromFile), an internet address (fromUrl) or a
// Pictures record (pictureId >= 0, file empty). The window clears the flags
// and sets OpenPictureID back to -1 once it has read them. newImage: the
// finishing of a new picture, for this window alone.
struct PictureRequest {
  QString file;
  bool fromFile = false;
  bool fromUrl = false;
  int pictureId = -1;
  QString caption;  // the path, or the record's node text
  std::optional<NewImageFinish> newImage{};
  void store(TGlobals& g) const {
    g.CurrentFile = file;
    g.OpenFromFile = fromFile;
    g.OpenFromURL = fromUrl;
    g.OpenPictureID = pictureId;
    g.NewImagePending = newImage.has_value();
    if (newImage) {
      g.NewImageTrimX = newImage->trimX;
      g.NewImageTrimY = newImage->trimY;
    }
  }
  // A picture from the internet gets no tab.
  Placement placement() const { return fromUrl ? Placement::NoTab : Placement::Tabbed; }
};

// Media player for a video, music or sound file (or a CD track, mci).
// fileType: the classification of the file's extension.
struct PlayerRequest {
  QString file;
  TFileTypeFlags fileType;
  bool mci = false;
  void store(TGlobals& g) const {
    g.CurrentFile = file;
    g.MCIPlayback = mci;
  }
  Placement placement() const { return Placement::Tabbed; }
  QString caption() const { return file; }
};

// Document viewer: a text file, or a page shown in its browser
// (fileType.IsBrowserFile).
struct DocumentRequest {
  QString file;
  TFileTypeFlags fileType;
  void store(TGlobals& g) const { g.CurrentFile = file; }
  Placement placement() const { return Placement::Tabbed; }
  QString caption() const { return file; }
};

// Thumbnail window. Mode 'T': the catalogue pictures recordIds (also in the
// main window's ListBox2); 'C': the pictures of folder matching filter;
// 'W': the pages of a scanner run, which the caller adds as they are saved
// (the window it gets back is a ScannedPages). The window puts its own
// entry into the host's list of opened items.
struct ThumbnailRequest {
  QChar mode;
  QString caption;
  QList<qint64> recordIds;
  QString folder;
  QString filter;
  // What each opener hands over: the mode, and for catalogue pictures no
  // folder, for folder pictures the folder, its filter and the filling flag.
  void store(TGlobals& g) const {
    g.ThumbMode = QString(mode);
    if (mode == QLatin1Char('T')) g.ThumbFromFolder = false;
    if (mode == QLatin1Char('C')) {
      g.ThumbFolder = folder;
      g.ThumbFilter = filter;
      g.ThumbFromFolder = true;
      g.ThumbFilling = true;
    }
  }
  Placement placement() const { return Placement::Tabbed; }
};

// The explorer; exists once (AppGlobals.FindWindowOpen), a second request
// shows it.
struct ExplorerRequest {
  Placement placement() const { return Placement::Tabbed; }
};
// The explorer's file list carries this object name: the catalogue trees
// take dropped files from it and from nothing else.
inline const QString ExplorerFileListName = QStringLiteral("PTShellList1");
// Whether o is that list inside the explorer window.
bool isExplorerFileList(const QObject* o);

// Distribution window, mode 'I', 'E', 'D' or 'C'; exists once. The caller
// keeps the open window's mode (AppGlobals.DistributeOpen).
struct DistributionRequest {
  QChar mode;
  void store(TGlobals& g) const { g.DistributeMode = QString(mode); }
  Placement placement() const { return Placement::Tabbed; }
};

// Slide show editor; exists once (AppGlobals.SlideDesignerOpen).
struct SlideShowEditorRequest {
  Placement placement() const { return Placement::Tabbed; }
};

// Runs a slide show modally: the one chosen by name (byName, after the
// chooser), or the current photo album (onAlbum).
struct SlideShowRunRequest {
  bool byName = false;
  bool onAlbum = false;
  void store(TGlobals& g) const {
    g.RunSlideShowByName = byName;
    g.RunSlideShowOnAlbum = onAlbum;
  }
};

// E-mail window, mode 'R' receive or 'S' send; a stay-on-top window that
// exists once and takes the mode also when open.
struct EMailRequest {
  QChar mode;
  void store(TGlobals& g) const { g.EMailMode = QString(mode); }
};

// Help window on a page: the full path of a file in the program folder's
// Help folder (ShowHelpPage builds it from a page name).
struct HelpRequest {
  QString page;
  void store(TGlobals& g) const { g.HelpPage = page; }
};

// ------------------------------------------------------------ forms made at start-up

// Record form of a kind; shown modeless, then moved to the record locateId
// when given (the tree's selected item).
// append: a record appended through the form's dataset after the showing
// (how other windows add records, e.g. the picture window's Add
// Image), as column name and value in order; posted when postAppended is
// set. A record whose post fails stays in the form for the user.
struct RecordFormRequest {
  Kind kind = Kind::Picture;
  std::optional<qint64> locateId;
  std::vector<std::pair<QString, QVariant>> append = {};
  bool postAppended = false;
};

// Appends a record to the kind's record form, which is shown first (that
// opens its dataset): the new record takes the form's defaults, then values
// (column, value) over them. post: saved at once (the file name and stamps
// derived from the path, the form's checks not run); otherwise left in the
// form for the user to complete and save. The form's errors stay in it.
struct AppendRecordRequest {
  Kind kind = Kind::Picture;
  QList<QPair<QString, QVariant>> values;
  bool post = false;
};

// Records another part of the program added to the kind's item table (the
// bulk add): the kind's record form, when it is up, shows them with the
// first of them current. A hidden form reads them at its next showing.
struct RecordsAddedRequest {
  Kind kind = Kind::Picture;
  qint64 firstId = 0;
};

// List editor of a kind (albums, play lists, document lists).
struct ListEditorRequest {
  Kind kind = Kind::Picture;
};

struct GroupsEditorRequest {};

// Group chooser, modal; it stores its answer in AppGlobals.CurrentGroup and
// AppGlobals.Cancelled.
struct SelectGroupRequest {};

// Tips dialog on a topic letter ('P', 'B', 'M', 'S', 'T', 'L', 'E'; 'X'
// random quick tips); shown modeless. about: the window the tips are for
// (null: the active one); they show beside it, above it, and cover as
// little of it as the screen allows.
struct QuikTipsRequest {
  QChar mode;
  const QWidget* about = nullptr;
  void store(TGlobals& g) const { g.QuikTipsMode = mode; }
};

struct AboutRequest {};

// Colours and options dialog, modal, on its colours ('C') or options ('O') page.
struct OptionsRequest {
  QChar mode;
  void store(TGlobals& g) const { g.SetConfMode = QString(mode); }
};

// Backup and restore dialog with its backup or restore option chosen.
struct BackupRequest {
  bool restore = false;
};

struct PrintPicturesRequest {};      // PrintImg1
struct PrintListsRequest {};         // ORPrint1: photo albums and play lists
struct AddressBookRequest {};        // MailAddr1
struct FolderListRequest {};         // SetFolder1: folders for quick viewing
struct InternetPictureRequest {};    // GetURL1
// Slide show chooser, modal: sets AppGlobals.Cancelled on show and clears
// it on OK (RunSlideShowByName tells it why it was opened).
struct SlideShowChooserRequest {};
// Quick slide show beside a playing list, modal.
struct QuickSlideShowRequest {};

// ------------------------------------------------------------ background runs

// The sorted view of a kind's tree (mode 1..7: name, group, search word,
// date created, size, priority, location), filled through the host's
// catalogTree, setTreeSorted and nodeSelected.
struct SortViewRequest {
  Kind kind = Kind::Picture;
  int mode = 1;
};
// The builder that adds the explorer's selected files to the current list:
// the one entry point of the explorer's add commands and of a drop of the
// explorer's files on a catalogue tree.
struct BulkAddRequest {
  Kind kind = Kind::Picture;
};
// The printed report of a kind's lists.
struct ListReportRequest {
  Kind kind = Kind::Picture;
};

using Request = std::variant<PictureRequest, PlayerRequest, DocumentRequest, ThumbnailRequest, ExplorerRequest,
                             DistributionRequest, SlideShowEditorRequest, SlideShowRunRequest, EMailRequest,
                             HelpRequest, RecordFormRequest, ListEditorRequest, GroupsEditorRequest,
                             SelectGroupRequest, QuikTipsRequest, AboutRequest, OptionsRequest, BackupRequest,
                             PrintPicturesRequest, PrintListsRequest, AddressBookRequest, FolderListRequest,
                             InternetPictureRequest, SlideShowChooserRequest, QuickSlideShowRequest,
                             SortViewRequest, BulkAddRequest, ListReportRequest, AppendRecordRequest,
                             RecordsAddedRequest>;

using Opener = std::function<QWidget*(const Request&)>;

namespace detail {
template <class R>
size_t indexOf() {
  return Request(std::in_place_type<R>).index();
}
void registerOpener(size_t index, Opener opener);
QWidget* open(const Request& r, Placement placement, const QString& caption);
bool openedFor(const QWidget* w, size_t requestIndex);
}  // namespace detail

// Registers the opener of a request; a second registration replaces the first.
template <class R, class F>
void registerOpener(F&& opener) {
  detail::registerOpener(detail::indexOf<R>(), [fn = std::forward<F>(opener)](const Request& r) -> QWidget* {
    return fn(std::get<R>(r));
  });
}
template <class R>
void removeOpener() {
  detail::registerOpener(detail::indexOf<R>(), {});
}
bool hasOpener(size_t requestIndex);
template <class R>
bool hasOpener() {
  return hasOpener(detail::indexOf<R>());
}

// Stores the request's AppGlobals fields, runs its opener and lets the host
// place the window. Null when nothing is registered or nothing opened.
template <class R>
QWidget* open(const R& r) {
  if constexpr (requires { r.store(AppGlobals); }) r.store(AppGlobals);
  Placement placement = Placement::Own;
  if constexpr (requires { r.placement(); }) placement = r.placement();
  QString caption;
  if constexpr (requires { r.caption(); })
    caption = r.caption();
  else if constexpr (requires { r.caption; })
    caption = r.caption;
  return detail::open(Request(r), placement, caption);
}

// Shows a window without blocking and brings it to the front; returns it
// (null stays null).
QWidget* showModeless(QWidget* w);

// Whether w is a window the opener of request R returned (the explorer ...).
template <class R>
bool isWindowFor(const QWidget* w) {
  return w && detail::openedFor(w, detail::indexOf<R>());
}

// Tests see every request here (the AppGlobals fields are stored all the
// same); the window opens only when the recorder returns true.
using Recorder = std::function<bool(const Request&)>;
Recorder setRecorder(Recorder r);

// ------------------------------------------------------------ the host

// A picture window as the main window's save command sees it.
class SavablePicture {
 public:
  virtual ~SavablePicture() = default;
  // The picture with its layers merged, as it is to be written.
  virtual QImage MergedPicture() = 0;
  // The main window has written the picture (it holds no unsaved edits now).
  virtual void PictureSaved() {}
};

// A viewer of one file as the main window's save command sees it: the copy
// is made of the file the window shows, whatever was opened since.
class ShownFile {
 public:
  virtual ~ShownFile() = default;
  // Empty, or an address, when the window shows no file of its own.
  virtual QString shownFile() const = 0;
};

// A picture window as the main window's reopening of the last viewed item
// sees it: what it shows, so that the item is not opened a second time.
class ShownPicture {
 public:
  virtual ~ShownPicture() = default;
  // The file it was opened from; empty for a record or an address.
  virtual QString shownPictureFile() const = 0;
  // The Pictures record it shows; -1 for none.
  virtual int shownPictureId() const = 0;
};

// A child window with menus of its own: while it is the active MDI child,
// the host shows them in its menu bar. Each menu carries its group index
// in the property "groupIndex": a main menu of the same group gives way to
// it, the others keep their places and the child's go in by group order.
//
// Keys, for every MDI child: its commands with keys are the actions added
// to the window itself (QWidget::addAction, Qt::WidgetWithChildrenShortcut).
// While it is the active child they answer their keys wherever the focus
// is in the main window, and a main window command on the same key gives
// way.
class ChildMenus {
 public:
  virtual ~ChildMenus() = default;
  virtual QList<QMenu*> childMenus() = 0;
};

// The group indexes of the main window's menus that child windows replace.
inline constexpr int EditMenuGroup = 1;
inline constexpr int ViewMenuGroup = 6;
inline constexpr int HelpMenuGroup = 23;

// A top-level menu of a child window, owned by it, for the merge.
QMenu* childMenu(QWidget* owner, const QString& title, int groupIndex);

// A thumbnail window in scanner mode as the scanning command sees it.
class ScannedPages {
 public:
  virtual ~ScannedPages() = default;
  // Shows a saved page: caption under it, path the file it was saved to.
  virtual void addScannedPage(const QImage& page, const QString& caption, const QString& path) = 0;
};

// What the main window offers the windows it hosts.
class Host {
 public:
  virtual ~Host() = default;
  virtual QMainWindow* mainWindow() = 0;
  // Adds a window to the MDI area (or activates it when it is there) with
  // its caption; a tab unless the placement says NoTab.
  virtual void place(QWidget* w, const QString& caption, Placement placement) = 0;
  // TCMBWIN, the list of the captions of the open viewer windows. These
  // entries are known by their caption alone (OpenFile adds one for the
  // window it opens); removing one never takes a window's own entry.
  virtual void addOpenedItem(const QString& caption) = 0;
  virtual void removeOpenedItem(const QString& caption) = 0;
  // An entry that belongs to one window: two windows of one caption have an
  // entry each, and a window removes its own, whichever is selected.
  virtual void addWindowItem(const QWidget* window, const QString& caption) = 0;
  virtual void removeWindowItem(const QWidget* window) = 0;
  // LastViewedItem: a file path, or a picture's node text.
  virtual void setLastViewedItem(const QString& item) = 0;
  // Status bar panel 0..4; width < 0 keeps the width.
  virtual void setStatusPanel(int panel, const QString& text, int width = -1) = 0;
  // The record ID of the item selected last in the kind's tree; -1 when none.
  virtual int selectedId(Kind k) const = 0;
  // SelectedVideoId, SelectedMusicId and SelectedSoundId := -1: the player's
  // file has no record selected in the trees.
  virtual void clearSelectedMediaIds() = 0;
  // Rebuilds the kind's tree from the catalogue (its loader).
  virtual void reloadTree(Kind k) = 0;
  // The kind's catalogue tree (the sorted views fill it; TreeSorted then).
  // Its list nodes may make their item nodes only when first needed:
  // readers of a list's items call FillListNode first (core/TreeNodes.h).
  virtual QTreeWidget* catalogTree(Kind k) = 0;
  // The font of the trees' caption labels; the printed reports take its
  // family and style.
  virtual QFont treeLabelFont() const = 0;
  // The kind of the page the main window shows.
  virtual Kind activeKind() const { return Kind::Picture; }
  // The tree shows a sorted view (its roots are sort groups, not lists)
  // until the kind's loader rebuilds it.
  virtual void setTreeSorted(Kind k, bool sorted) = 0;
  virtual bool isTreeSorted(Kind k) const = 0;
  // The kind's node-selected routine on the tree's current node: its list
  // becomes the current one, its record the selected one.
  virtual void nodeSelected(Kind k) = 0;
  // The Save command (true only when a picture was written) and its flag.
  virtual bool saveCurrentFile() = 0;
  virtual bool imageSaved() const = 0;
  virtual void clearImageSaved() = 0;
  // The thumbnails of the current photo album.
  virtual void showAlbumThumbnails() = 0;

  // --- for the MDI children (each has a plain default)
  // ListBox1, the play queue: the full paths of a list being played.
  virtual QStringList playQueue() const { return {}; }
  // Selects the first entry of TCMBWIN equal to caption (none: unchanged).
  virtual void selectOpenedItem(const QString& caption) { Q_UNUSED(caption); }
  // The main window's caption.
  virtual void setMainCaption(const QString& caption);
  // The main window's caption for a child: the program title + " - " + caption.
  void setChildCaption(const QString& caption);
  // The Save command for this picture window (not the active one): true
  // only when the picture was written.
  virtual bool savePicture(QWidget* window) {
    Q_UNUSED(window);
    return saveCurrentFile();
  }
  // The width of the catalogue pager at the left (PageControl1).
  virtual void setPagerWidth(int width) { Q_UNUSED(width); }
  // "Left Tab Control Visible": the tree pages back at width 260.
  void showPager() { setPagerWidth(260); }
  // How many child windows the MDI area holds.
  virtual int childWindowCount() const { return 0; }
  // The Edit menu's Copy, Cut and Paste (off while a dialog with its own
  // clipboard commands is active).
  virtual void setClipboardCommandsEnabled(bool enabled) { Q_UNUSED(enabled); }
  // The Add Text dialog's last font (TextToolFontName, TextToolFontStyle),
  // kept here between picture windows; style bits 1 bold, 2 italic,
  // 4 underline, 8 strike-out.
  virtual QString textToolFontName() const { return {}; }
  virtual int textToolFontStyle() const { return 0; }
  virtual void setTextToolFont(const QString& name, int style) {
    Q_UNUSED(name);
    Q_UNUSED(style);
  }
};

// The main window installs itself; null before and after it (and in tests
// of single windows).
Host* host();
Host* setHost(Host* h);

// ------------------------------------------------------------ start-up forms

// The forms made once at start-up, in creation order.
enum class Form {
  Tessary1, NewImage1, NewValue1, CopyImg1, ReSize1, AddText1, GetURL1, NewFolder1, FindFile1, AddAlbum1,
  VidInfo1, Groups1, AddVidLst1, AddMusLst1, AddSndLst1, SetConf1, DBLogin1, SetFolder1, PictInfo1, MusInfo1,
  SndInfo1, AddDocLst1, DocInfo1, SelSShow1, SelGroup1, MailAddr1, PrintImg1, ORPrint1, BkUpRest1, About1,
  QuikTips1, AddEffect1, ADDBlur1, AddUnShrp1, FindText1, ImagPrmpt1, AddPostrz1, AddLens1, MergePic1,
  QuikShow1, EMailCfg1,
};
inline constexpr int FormCount = 41;

struct FormInfo {
  Form form;
  const char* variable;   // "SetConf1"
  const char* className;  // "TSetConf1"
  const char* caption;
};
const std::array<FormInfo, FormCount>& formOrder();

// Registers how a form is made; the unit that builds it registers it.
void registerForm(Form f, std::function<QWidget*()> make);
// The same, keeping the form in its form variable, which goes back to null
// when the form is freed.
template <class T>
void registerForm(Form f, T*& variable, std::function<T*()> make) {
  registerForm(f, [&variable, make]() -> QWidget* {
    variable = make();
    QObject::connect(variable, &QObject::destroyed, [&variable] { variable = nullptr; });
    return variable;
  });
}
// Makes every registered form, in order; the main window first.
void createForms();
// Frees them in reverse order (the main window last).
void destroyForms();
// The form, null while it is not made.
QWidget* form(Form f);
template <class T>
T* form(Form f) {
  return qobject_cast<T*>(form(f));
}
// The parent of the start-up forms: the main window once it is made.
QWidget* mainForm();

// Maximises the MDI frame of a window made on demand once the host has
// placed it (AppGlobals.MaximizeWindows).
void maximiseWhenPlaced(QWidget* w);

}  // namespace windows
