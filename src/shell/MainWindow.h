#pragma once
// The main window: five catalogue trees on a pager at the left, the MDI area
// of the viewer windows with its tab bar, a status bar with a clock. Its
// first showing finishes the start-up. It is the windows' host (placing
// them, the opened items, the status bar) and composes the catalogue trees.

#include "core/CatalogDb.h"
#include "core/ItemKinds.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "shell/CatalogTrees.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QLockFile>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

class GlowButton;
class QAction;
class GradientPanel;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The caption of the notices of the main window and its options dialog
// (a blank before and after).
inline const QString NoticeCaptionText = QStringLiteral(" Pelmora 7.6 ");

// True from the main window's creation until its first showing has finished:
// tree double-clicks do nothing meanwhile.
extern bool StartingUp;

class TTessary1 : public QMainWindow, public windows::Host {
  Q_OBJECT
 public:
  explicit TTessary1(QWidget* parent = nullptr);
  ~TTessary1() override;

  void FormCreate();
  // The first showing finishes start-up and removes the splash window.
  void FormShow();
  bool ConnectWithLogin(const QString& fileName);

  // Paints the window from the colour scheme in AppGlobals.
  void ApplyColors();

  // --- start-up and closing
  // Reopens the last viewed item (the album loader calls it when done),
  // unless a window shows it already, then opens the explorer when it is to
  // show at the start.
  void RestoreLastItem();
  // The last viewed item alone, without the explorer.
  void ReopenLastItem();
  // RestoreLastItem, at once or, while a modal window is up, the item once
  // it has gone.
  void RestoreWhenFree();
  // Whether an open window shows the file, or the Pictures record.
  bool FileOnShow(const QString& path) const;
  bool PictureOnShow(qint64 id) const;
  // Deletes the files (not the sub-folders) of the program folder's Temp.
  void ClearTempFolder();
  // False when the close is refused.
  bool FormCloseQuery();
  void FormClose();
  void Timer1Timer();
  void Frame6DblClick();
  void ListBox4DblClick(QListWidgetItem* item);
  // The explorer: shows the one that exists or opens it.
  void TSearchBtnClick();
  // The pager's close button: the page stays, the pager folds to width 0
  // and remembers its width in PagerWidth.
  void PageControl1ClosePage();
  // Gives a folded pager its remembered width back (Open and Find).
  void RestorePager();

  // --- trees (kept by Trees; these are the main window's names for them)
  CatalogTrees* const Trees = new CatalogTrees(this);
  QTreeWidget* TreeOf(Kind k) const { return Trees->tree(k); }
  QLabel* LabelOf(Kind k) const { return labels_[size_t(k)]; }
  int FindListNode(Kind k, const QString& name) const { return Trees->FindListNode(k, name); }
  int FindAlbumNode(const QString& name) const { return FindListNode(Kind::Picture, name); }
  int FindVideoListNode(const QString& name) const { return FindListNode(Kind::Video, name); }
  int FindMusicListNode(const QString& name) const { return FindListNode(Kind::Music, name); }
  int FindSoundListNode(const QString& name) const { return FindListNode(Kind::Sound, name); }
  int FindTextListNode(const QString& name) const { return FindListNode(Kind::Document, name); }
  static QTreeWidgetItem* NodeAtIndex(QTreeWidget* tree, int index) { return CatalogTrees::NodeAtIndex(tree, index); }
  bool& TreeSorted(Kind k) { return Trees->TreeSorted(k); }
  int& SelectedId(Kind k) { return Trees->SelectedId(k); }

  // --- selection and opening
  void NodeSelected(Kind k);
  void AlbumNodeSelected() { NodeSelected(Kind::Picture); }
  void VideoNodeSelected() { NodeSelected(Kind::Video); }
  void MusicNodeSelected() { NodeSelected(Kind::Music); }
  void SoundNodeSelected() { NodeSelected(Kind::Sound); }
  void TextNodeSelected() { NodeSelected(Kind::Document); }
  void TreeDblClick(Kind k, QTreeWidgetItem* node);
  void TreeView1DblClick() { TreeDblClick(Kind::Picture, nullptr); }
  void TreeView2DblClick() { TreeDblClick(Kind::Video, nullptr); }
  void TreeView3DblClick() { TreeDblClick(Kind::Music, nullptr); }
  void TreeView4DblClick() { TreeDblClick(Kind::Sound, nullptr); }
  void TreeView5DblClick() { TreeDblClick(Kind::Document, nullptr); }
  void SShowBtnClick();
  void MShowBtnClick();

  // The stored path of an item record; empty when there is none.
  QString PathById(Kind k, qint64 id) { return ItemPathById(k, id); }
  QString VideoPathById(qint64 id) { return PathById(Kind::Video, id); }
  QString MusicPathById(qint64 id) { return PathById(Kind::Music, id); }
  QString SoundPathById(qint64 id) { return PathById(Kind::Sound, id); }
  QString TextPathById(qint64 id) { return PathById(Kind::Document, id); }
  void OpenPictureRecord(const QString& nodeText);
  void OpenPictureRecord(qint64 id, const QString& caption);
  void PlayItem(Kind k, qint64 id);
  void PlayVideoItem(const QString& nodeText);
  void PlayMusicItem(const QString& nodeText);
  void PlaySoundItem(const QString& nodeText);
  void OpenTextItem(const QString& nodeText);
  void OpenTextItem(qint64 id);
  // Queues the current list's paths in ListBox1 and plays the first.
  void PlayList(Kind k);
  void PlayMusicList() { PlayList(Kind::Music); }
  void PlaySoundList() { PlayList(Kind::Sound); }

  // --- windows
  // Adds a viewer window to the MDI area, with its tab unless noTab.
  QMdiSubWindow* AddChildWindow(QWidget* w, const QString& caption, bool noTab = false);
  QMdiArea* MdiArea() const { return mdiArea_; }
  // Shows the active child's own menus in the menu bar and lends this
  // window its keys (windows::ChildMenus); null: the main window's own.
  void mergeChildMenus(QMdiSubWindow* active);
  // The clock's text for a moment: nine blanks and the date and time.
  static QString ClockText(const QDateTime& now);
  // The scanner sources once listed (empty until the source chooser was
  // first opened and the listing has finished).
  bool ScannerListReady() const { return scannerListReady_; }

  // --- commands (MainWindowCommands.cpp): menus, tool bar, page buttons
  void BuildCommands();
  // The action of a menu item by its name ("mnuOpenFile1"); null when none.
  QAction* Action(const QString& name) const;
  void TOpenBtnClick();
  void mnuDeleteSelectedFileFromPhotoAlbum1Click();
  // Deletes the records of the tree's selected item nodes (never files)
  // after the kind's question, in one transaction, then reloads the tree.
  void DeleteSelectedItems(Kind k);
  void DeleteSelectedPictures() { DeleteSelectedItems(Kind::Picture); }
  void DeleteSelectedVideos() { DeleteSelectedItems(Kind::Video); }
  void DeleteSelectedMusic() { DeleteSelectedItems(Kind::Music); }
  void DeleteSelectedSounds() { DeleteSelectedItems(Kind::Sound); }
  void DeleteSelectedTexts() { DeleteSelectedItems(Kind::Document); }
  void mnuTwainAcquirePicture1Click();
  void mnuTwainSelectSource1Click();
  void Exit1Click();
  void mnuAddandMaintainPhotoInformation1Click();
  void AddOrMaintain(Kind k);  // the Add buttons: builder when the explorer is active, then the record form
  void ShowRecordForm(Kind k, bool locate);
  void ShowListEditor(Kind k);
  void ShowEMail(QChar mode);
  void ShowDistribution(QChar mode);
  void CreateSlideShows1Click();
  void RunSlideShow1Click();
  void RunSlideShowonCurrentPhotoAlbum1Click();
  void ShowSetConf(QChar mode);
  void ShowBackupRestore(bool restore);
  void mnuSetPasswordSecurityonPelmoraDatabase1Click();
  void HelpContents1Click();
  void QuickTips1Click();
  void GettingStarted1Click();
  void AboutPelmora1Click();
  // The eight sort items: the loader (mode 0) or the sorter of the active page.
  void SortClick(int mode);
  void Expand1Click();
  void Collapse1Click();
  void TBackBtnClick();
  void TFrwdBtnClick();
  void TSaveBtnClick();
  // Save-as of the active picture (or of the picture window given), or a
  // copy of the current other file; true only when a picture was written.
  bool SaveCurrentFile(QWidget* pictureWindow = nullptr);
  void AThumbBtnClick();
  void TCMBWINChange(const QString& caption);
  void TCMBWINEnter();
  void Cascade1Click();
  void TileHorizontally1Click();
  void TileVertically1Click();
  // The kind of the page shown in PageControl1.
  Kind ActiveKind() const;
  // The password tool's program (next to Pelmora's executable).
  QString PasswordToolPath() const;
  // The scan options tests use to pick a feeder; empty in the program.
  QMap<QString, QString> ScanOptions;

  // --- components
  QTabWidget* PageControl1 = nullptr;
  QList<GlowButton*> PagerCloseButtons;  // the pager's close button, one on each page
  std::array<QWidget*, 5> TabSheets{};
  std::array<GradientPanel*, 5> Frames{};  // Frame1..Frame5
  // The trees and their labels, Trees->tree(k) and LabelOf(k) by kind.
  QTreeWidget* TreeView1 = nullptr;
  QTreeWidget* TreeView2 = nullptr;
  QTreeWidget* TreeView3 = nullptr;
  QTreeWidget* TreeView4 = nullptr;
  QTreeWidget* TreeView5 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTabBar* AdvOfficeMDITabSet1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  std::array<QLabel*, 5> StatusPanels{};
  QTimer* Timer1 = nullptr;
  QListWidget* ListBox1 = nullptr;  // play queue (hidden)
  QListWidget* ListBox2 = nullptr;  // record IDs for an album thumbnail window (hidden)
  QComboBox* TCMBWIN = nullptr;     // captions of the open viewer windows (hidden)
  GradientPanel* Frame6 = nullptr;        // scanner source chooser (hidden)
  QListWidget* ListBox4 = nullptr;  // scanner sources: text shown, device name in Qt::UserRole
  QToolBar* AdvToolBar1 = nullptr;
  QMenu* PopupMenu1 = nullptr;      // the trees' menu
  QMenu* PopupMenu2 = nullptr;      // the Distribute button's drop-down
  // Top-level menus by their captions ("&File" ...), for the commands.
  QList<QMenu*> MainMenus;
  // Tool bar and page buttons by object name ("TSearchBtn", "ANewBtn" ...).
  GlowButton* Button(const QString& name) const;
  QList<GlowButton*> ToolButtons;  // TSearchBtn .. THelpBtn, left to right
  QList<GlowButton*> PageButtons;  // ANewBtn .. DSortBtn

  // --- fields
  QString NoticeCaption;
  // The values kept in "Options.INI" (last viewed item, saved geometry).
  TMainWindowSettings WindowSettings;
  QString& LastViewedItem = WindowSettings.LastViewedItem;
  int& SavedWindowLeft = WindowSettings.SavedWindowLeft;
  int& SavedWindowTop = WindowSettings.SavedWindowTop;
  int& SavedWindowHeight = WindowSettings.SavedWindowHeight;
  int& SavedWindowWidth = WindowSettings.SavedWindowWidth;
  int PagerWidth = 250;
  int SortMode = 0;
  bool& AlbumTreeSorted = Trees->TreeSorted(Kind::Picture);
  bool& VideoTreeSorted = Trees->TreeSorted(Kind::Video);
  bool& MusicTreeSorted = Trees->TreeSorted(Kind::Music);
  bool& SoundTreeSorted = Trees->TreeSorted(Kind::Sound);
  bool& TextTreeSorted = Trees->TreeSorted(Kind::Document);
  bool ImageSaved = false;
  int& SelectedPictureId = Trees->SelectedId(Kind::Picture);
  int& SelectedVideoId = Trees->SelectedId(Kind::Video);
  int& SelectedMusicId = Trees->SelectedId(Kind::Music);
  int& SelectedSoundId = Trees->SelectedId(Kind::Sound);
  int& SelectedTextId = Trees->SelectedId(Kind::Document);
  QStringList& IconCache = Trees->IconCache;
  QString TextToolFontName;
  int TextToolFontStyle = 0;
  QString SelectedScanSource;  // device name chosen in ListBox4

 signals:
  // The scanner source list has been filled.
  void scannerListFilled();
  // A scan has ended and its pages (if any) are saved and opened.
  void scanFinished();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildLayout();
  void buildMenus();
  void buildToolBar();
  QWidget* buildPage(Kind k);
  void createSubFolders();
  void startScannerListing();
  // --- windows::Host
  QMainWindow* mainWindow() override { return this; }
  void place(QWidget* w, const QString& caption, windows::Placement placement) override;
  void addOpenedItem(const QString& caption) override;
  void removeOpenedItem(const QString& caption) override;
  void addWindowItem(const QWidget* window, const QString& caption) override;
  void removeWindowItem(const QWidget* window) override;
  void setLastViewedItem(const QString& item) override { LastViewedItem = item; }
  void setStatusPanel(int panel, const QString& text, int width) override;
  int selectedId(Kind k) const override { return Trees->SelectedId(k); }
  void clearSelectedMediaIds() override;
  void reloadTree(Kind k) override { Trees->startLoader(k); }
  QTreeWidget* catalogTree(Kind k) override { return Trees->tree(k); }
  QFont treeLabelFont() const override;
  Kind activeKind() const override { return ActiveKind(); }
  void setTreeSorted(Kind k, bool sorted) override { Trees->TreeSorted(k) = sorted; }
  bool isTreeSorted(Kind k) const override { return Trees->TreeSorted(k); }
  void nodeSelected(Kind k) override { NodeSelected(k); }
  bool saveCurrentFile() override { return SaveCurrentFile(); }
  bool imageSaved() const override { return ImageSaved; }
  void clearImageSaved() override { ImageSaved = false; }
  void showAlbumThumbnails() override { AThumbBtnClick(); }
  QStringList playQueue() const override;
  void selectOpenedItem(const QString& caption) override;
  bool savePicture(QWidget* window) override { return SaveCurrentFile(window); }
  void setPagerWidth(int width) override;
  int childWindowCount() const override;
  void setClipboardCommandsEnabled(bool enabled) override;
  QString textToolFontName() const override { return TextToolFontName; }
  int textToolFontStyle() const override { return TextToolFontStyle; }
  void setTextToolFont(const QString& name, int style) override {
    TextToolFontName = name;
    TextToolFontStyle = style;
  }
  void applyGeometry();
  void syncMdiTabs();
  // The caption and the status bar without any child's texts.
  void releaseMaximisedControls();
  void lastChildClosed();
  void paintPagerButtons();
  GlowButton* addButton(QWidget* parent, const char* name, const QString& caption, const QString& hint);

  QList<QMdiSubWindow*> tabbedSubWindows() const;
  std::array<QLabel*, 5> labels_{};
  std::array<GlowButton*, 5> pagerButtons_{};
  QMdiArea* mdiArea_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  bool scannerListReady_ = false;
  QPointer<QObject> scannerListing_;  // the source listing while it runs
  QPointer<QObject> scanning_;        // a scan while it runs
  std::unique_ptr<QLockFile> instanceLock_;
  // MDI children shown without a tab; a child that is gone drops out by
  // itself, whenever and in whatever order it goes.
  QList<QPointer<QMdiSubWindow>> noTab_;
  QList<QPointer<QAction>> lentKeys_;  // the active child's commands with keys
  // A child opened while another window had the keyboard (a file chooser
  // just closing): it becomes the active one when this window gets it back.
  QPointer<QMdiSubWindow> activateOnReturn_;
  // The reopening of the last viewed item waiting for a modal window to go.
  QTimer* restoreWait_ = nullptr;
  int freeLooks_ = 0;
};

extern TTessary1* Tessary1;
