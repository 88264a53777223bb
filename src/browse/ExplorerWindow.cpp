/*
 * Runs the explorer window: a tool bar over a ShellPane, with settings shared through AppGlobals.
 * User actions become calls on the pane, and the pane's signals come back to update title, history
 * and current file. The first show loads the stored filter, style and folder; closing writes
 * folder and filter back. Work that needs a complete listing goes through whenLoaded, which queues
 * it until the pane reports the folder as loaded. Searches run as a background job, with
 * AppGlobals.FindBusy as the user's view of it and pendingSearch_ holding a request made while a
 * stopped job is still ending.
 */
#include "browse/ExplorerWindow.h"

#include "browse/ExplorerImages.h"
#include "browse/FindFile.h"
#include "browse/NewFolder.h"
#include "browse/ExplorerViews.h"
#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "platform/FlowLayout.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/work/Background.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTreeView>
#include <QVBoxLayout>

TMDIChild8* MDIChild8 = nullptr;

// ------------------------------------------------------------------ rules

std::optional<Kind> AddTargetOf(int filterIndex) {
  // The numbers are positions in the filter box, the same ones the filter buttons pass to
  // SelectFilter: 31 gives Picture, while 35 falls to the default and gives nothing. An empty box
  // reports index -1, which also ends in the default. Inserting a filter in the middle of the list
  // shifts these ranges.
  if ((filterIndex >= 0 && filterIndex <= 25) || (filterIndex >= 31 && filterIndex <= 33)) return Kind::Picture;
  switch (filterIndex) {
    case 26: return Kind::Sound;
    case 27:
    case 29: return Kind::Music;
    case 28: return Kind::Video;
    case 34: return Kind::Document;
    default: return std::nullopt;
  }
}

QString AddQuestion(Kind kind) {
  const ItemKind& k = KindOf(kind);
  // currentList is a pointer to a member of AppGlobals, so the list name is read at the moment of
  // asking and follows a change of the current list.
  return k.addQuestion + AppGlobals.*(k.currentList) + QStringLiteral(" ?");
}

bool MarkedForAdd(const QString& name, bool isFolder) {
  if (isFolder) return false;
  const QString ext = FileExtension(name).trimmed();
  // The comparison is case-sensitive and includes the dot, so it relies on FileExtension returning
  // the extension in that form. A name without an extension is not marked.
  return !ext.isEmpty() && ext != QLatin1String(".ZIP") && ext != QLatin1String(".CAB");
}

QString ExplorerStartFolder(const QString& stored) {
  // "\" and drive paths come from settings written on the old platform.
  const bool windowsPath = stored.contains(QLatin1Char('\\')) ||
                           (stored.size() >= 2 && stored.at(1) == QLatin1Char(':'));
  // Each test sends the caller to the home folder. "C:/Photos" is caught by the colon at index 1,
  // a relative path by isAbsolutePath, and a deleted folder or a plain file by isDir. A path that
  // passes is only normalised: "/data/a/../b" becomes "/data/b" if that folder exists.
  if (stored.isEmpty() || windowsPath || !QDir::isAbsolutePath(stored) || !QFileInfo(stored).isDir())
    return QDir::homePath();
  return QDir::cleanPath(stored);
}

// ------------------------------------------------------------------ window

TMDIChild8::TMDIChild8(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MDIChild8"));
  setWindowTitle(QStringLiteral("Find and Select Files"));
  MDIChild8 = this;
  AppGlobals.FindWindowOpen = true;
  SetOpenExplorerFileList(this);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  // Panel1 must exist before buildToolBar runs, because toolButton makes each button a child of
  // it.
  Panel1 = new GradientPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  buildToolBar(Panel1);
  lay->addWidget(Panel1);

  Shell = new ShellPane(true, this);
  PTShellTree1 = Shell->tree();
  PTShellList1 = Shell->listView();
  PTShellList1Details = Shell->detailsView();
  lay->addWidget(Shell, 1);

  connect(Shell, &ShellPane::folderChanged, this, &TMDIChild8::PTShellList1FolderChanged);
  connect(Shell, &ShellPane::currentItemChanged, this, &TMDIChild8::PTShellList1Change);
  connect(Shell, &ShellPane::itemDoubleClicked, this, &TMDIChild8::PTShellList1DblClick);
  // Dragging spans the whole drag, so a drop target can ask dragging() whether the files come from
  // here; it may also end the state early with clearDragging().
  connect(Shell, &ShellPane::dragStarted, this, [this] { Dragging = true; });
  connect(Shell, &ShellPane::dragEnded, this, [this] { Dragging = false; });
  connect(Shell, &ShellPane::folderLoaded, this, [this](const QString& folder) {
    std::vector<std::function<void()>> waiting;
    // The queue is swapped out before it is run, because a callback may call whenLoaded again and
    // push_back on the vector being walked would invalidate the loop. Callbacks run before
    // folderLoaded is emitted, so listeners see their effects.
    waiting.swap(afterLoad_);
    for (auto& then : waiting) then();
    emit folderLoaded(folder);
  });
  RepaintOnActivation(this, [this] { ApplyExplorerColors(); });
  resize(980, 620);
}

TMDIChild8::~TMDIChild8() {
  // Both registrations are withdrawn only if they still point at this window, so that a successor
  // which has already registered itself is not wiped out.
  if (MDIChild8 == this) MDIChild8 = nullptr;
  if (OpenExplorerFileList() == this) SetOpenExplorerFileList(nullptr);
  AppGlobals.FindWindowOpen = false;
  // The search task goes with the window (cancelled and joined).
  if (search_) AppGlobals.FindBusy = false;
}

GlowButton* TMDIChild8::toolButton(const char* name, const QString& glyph, const QString& hint) {
  auto* b = new GlowButton(Panel1);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setIcon(ExplorerGlyph(glyph));
  b->setIconSize(QSize(20, 20));
  b->setFixedSize(30, 30);
  // The tree or the list keeps the focus (Up goes by it).
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void TMDIChild8::buildToolBar(QWidget* bar) {
  // The row wraps where a narrow window runs out of width.
  auto* row = new FlowLayout(bar);
  row->setContentsMargins(6, 4, 6, 4);
  auto add = [row](QWidget* w) { row->addWidget(w); };
  auto gap = [row] { row->addGap(6); };

  TFindBtn = toolButton("TFindBtn", QStringLiteral("find"), QStringLiteral("Find Files"));
  TFindNxtBtn = toolButton("TFindNxtBtn", QStringLiteral("findnext"), QStringLiteral("Find Next"));
  TNewFldrBtn = toolButton("TNewFldrBtn", QStringLiteral("newfolder"),
                           QStringLiteral("Create New Folder in Current Folder or Device"));
  IconsLargBtn = toolButton("IconsLargBtn", QStringLiteral("large"), QStringLiteral("View Large Icons"));
  IconsSmallBtn = toolButton("IconsSmallBtn", QStringLiteral("small"), QStringLiteral("Display Small Icons"));
  IconListBtn = toolButton("IconListBtn", QStringLiteral("list"), QStringLiteral("Display List"));
  IconReportBtn = toolButton("IconReportBtn", QStringLiteral("details"), QStringLiteral("Display Detail"));
  FoldrUpBtn = toolButton("FoldrUpBtn", QStringLiteral("up"), QStringLiteral("Go Up one Folder"));
  TThumbBtn = toolButton("TThumbBtn", QStringLiteral("thumbs"), QStringLiteral("View ThumbNails"));
  TBackBtn = toolButton("TBackBtn", QStringLiteral("back"), QStringLiteral("Go To Previous Folder"));
  TFrwdBtn = toolButton("TFrwdBtn", QStringLiteral("forward"), QStringLiteral("Go To Next Folder"));
  CMBFILTER = new QComboBox(bar);
  CMBFILTER->setObjectName(QStringLiteral("CMBFILTER"));
  CMBFILTER->setMinimumContentsLength(20);
  CMBFILTER->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Focus comes by click alone, so tabbing and the mouse wheel do not take it from the tree or
  // list.
  CMBFILTER->setFocusPolicy(Qt::ClickFocus);
  FPictBtn = toolButton("FPictBtn", QStringLiteral("picture"), QStringLiteral("Filter Files by Pictures"));
  FVideoBtn = toolButton("FVideoBtn", QStringLiteral("video"), QStringLiteral("Filter Files by Video"));
  FMusicBtn = toolButton("FMusicBtn", QStringLiteral("music"), QStringLiteral("Filter Files by Music"));
  FWaveBtn = toolButton("FWaveBtn", QStringLiteral("sound"), QStringLiteral("Filter Files by Sounds"));
  FTextBtn = toolButton("FTextBtn", QStringLiteral("text"), QStringLiteral("Filter Files by Text and Documents"));
  FDataBtn = toolButton("FDataBtn", QStringLiteral("data"), QStringLiteral("Filter Files by Database Files"));
  FAllBtn = toolButton("FAllBtn", QStringLiteral("all"), QStringLiteral("View All Files"));
  FolderBtn = toolButton("FolderBtn", QStringLiteral("folderlist"),
                         QStringLiteral("Use Folder List to Display Folders with Filters"));
  TAddFldrBtn = toolButton(
      "TAddFldrBtn", QStringLiteral("addall"),
      QStringLiteral("Add all the Filtered Files in the Open Folder to the Current Photo Album or Play List."));
  TSetFontBtn = toolButton("TSetFontBtn", QStringLiteral("font"), QStringLiteral("Set Font for Explorer View"));
  THelpBtn = toolButton("THelpBtn", QStringLiteral("help"), QStringLiteral("Help with File Explorer Window"));

  add(TFindBtn);
  add(TFindNxtBtn);
  add(TNewFldrBtn);
  gap();
  add(IconsLargBtn);
  add(IconsSmallBtn);
  add(IconListBtn);
  add(IconReportBtn);
  gap();
  add(FoldrUpBtn);
  add(TThumbBtn);
  add(TBackBtn);
  add(TFrwdBtn);
  gap();
  add(CMBFILTER);
  for (GlowButton* b : {FPictBtn, FVideoBtn, FMusicBtn, FWaveBtn, FTextBtn, FDataBtn, FAllBtn}) add(b);
  gap();
  add(FolderBtn);
  add(TAddFldrBtn);
  add(TSetFontBtn);
  add(THelpBtn);

  connect(TFindBtn, &QPushButton::clicked, this, &TMDIChild8::TFindBtnClick);
  connect(TFindNxtBtn, &QPushButton::clicked, this, &TMDIChild8::TFindNxtBtnClick);
  connect(TNewFldrBtn, &QPushButton::clicked, this, &TMDIChild8::TNewFldrBtnClick);
  connect(IconsLargBtn, &QPushButton::clicked, this, [this] { ViewStyleClick(0); });
  connect(IconsSmallBtn, &QPushButton::clicked, this, [this] { ViewStyleClick(1); });
  connect(IconListBtn, &QPushButton::clicked, this, [this] { ViewStyleClick(2); });
  connect(IconReportBtn, &QPushButton::clicked, this, [this] { ViewStyleClick(3); });
  connect(FoldrUpBtn, &QPushButton::clicked, this, &TMDIChild8::FoldrUpBtnClick);
  connect(TThumbBtn, &QPushButton::clicked, this, &TMDIChild8::TThumbBtnClick);
  connect(TBackBtn, &QPushButton::clicked, this, &TMDIChild8::TBackBtnClick);
  connect(TFrwdBtn, &QPushButton::clicked, this, &TMDIChild8::TFrwdBtnClick);
  // activated fires only when the user picks an entry, while currentIndexChanged also fires for
  // setCurrentIndex in code. Masks are therefore applied only on a user's pick or by an explicit
  // call, but the Add button follows every change of index.
  connect(CMBFILTER, &QComboBox::activated, this, &TMDIChild8::CMBFILTERClick);
  connect(CMBFILTER, &QComboBox::currentIndexChanged, this, [this] { updateAddButton(); });
  const std::pair<GlowButton*, int> filterButtons[] = {{FPictBtn, 31}, {FVideoBtn, 28}, {FMusicBtn, 29}, {FWaveBtn, 26},
                                                       {FTextBtn, 34}, {FDataBtn, 35},  {FAllBtn, 37}};
  // The index is copied into the lambda under a new name, since the loop variable is gone by the
  // time a button is clicked. SelectFilter ignores a number beyond the entries the box holds.
  for (const auto& [b, index] : filterButtons) connect(b, &QPushButton::clicked, this, [this, i = index] { SelectFilter(i); });
  connect(FolderBtn, &QPushButton::clicked, this, &TMDIChild8::FolderBtnClick);
  connect(TAddFldrBtn, &QPushButton::clicked, this, &TMDIChild8::TAddFldrBtnClick);
  connect(TSetFontBtn, &QPushButton::clicked, this, &TMDIChild8::TSetFontBtnClick);
  connect(THelpBtn, &QPushButton::clicked, this, &TMDIChild8::THelpBtnClick);
}

void TMDIChild8::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the window appears again, for example after being hidden.
  // Without this guard the set-up would run again and reset folder and filter to the stored
  // settings.
  if (shown_) return;
  shown_ = true;
  FormShow();
  if (AppGlobals.MaximizeWindows) windows::maximiseWhenPlaced(this);
}

// Puts the stored settings into the controls, once per window. While showing_ is set, item changes
// reported by the pane do not overwrite AppGlobals.CurrentFile.
void TMDIChild8::FormShow() {
  showing_ = true;
  ApplyExplorerColors();
  CMBFILTER->clear();
  const QStringList names = FilterNames();
  // FilterMaxIndex is inclusive: a value of 37 fills 38 entries, if that many names exist.
  for (int i = 0; i <= AppGlobals.FilterMaxIndex && i < names.size(); ++i) CMBFILTER->addItem(names[i]);
  const int index = AppGlobals.FilterIndex;
  if (index >= 0 && index < CMBFILTER->count()) CMBFILTER->setCurrentIndex(index);
  ApplyViewStyle();
  Shell->setFolder(ExplorerStartFolder(AppGlobals.ExplorerFolder));
  // Setting the box's index above did not touch the masks, so they are applied here. An index
  // outside the mask list yields an empty string, which lets every file through.
  SetFileFilter(FilterMasks().value(index));
  LoadFolderList();
  AppGlobals.QuikTipsMode = QLatin1Char('E');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('E'), this});
  Dragging = false;
  updateAddButton();
  Shell->currentView()->setFocus();
  showing_ = false;
}

void TMDIChild8::closeEvent(QCloseEvent* e) {
  FormClose();
  QWidget::closeEvent(e);
  // Inside the main window the frame frees the window; alone it frees itself.
  if (!qobject_cast<QMdiSubWindow*>(parentWidget())) deleteLater();
}

// Saves the state and stops a search; closed_ makes a second call harmless to the saved settings.
// The job is only asked to cancel here and may still be running on return. With FindBusy cleared,
// a result that arrives late is dropped by searchFinished.
void TMDIChild8::FormClose() {
  if (closed_) return;
  closed_ = true;
  AppGlobals.ThumbFromFolder = true;
  AppGlobals.ThumbFilling = false;
  if (!Shell->folder().isEmpty()) AppGlobals.ExplorerFolder = Shell->folder();
  // A box without a selection reports -1, which must not replace the stored filter.
  if (CMBFILTER->currentIndex() >= 0) AppGlobals.FilterIndex = CMBFILTER->currentIndex();
  if (search_) {
    search_->cancel();
    AppGlobals.FindBusy = false;
  }
}

void TMDIChild8::ApplyExplorerColors() {
  PaintForm(this, Panel1);
  const QList<QWidget*> lists{PTShellTree1, PTShellList1, PTShellList1Details, CMBFILTER, Shell->places()};
  PaintListBoxes(lists);
  Shell->setGridLines(AppGlobals.GridLines);
  PaintGlowButtons(findChildren<GlowButton*>());
  ApplyBoldText(lists);
}

void TMDIChild8::ApplyViewStyle() { Shell->setStyle(AppGlobals.ExplorerViewStyle); }

// The numbers are those of ShellPane::Style, 0 for large icons to 3 for details. The choice is
// stored first because ApplyViewStyle reads it from AppGlobals, and the next explorer window
// starts with it.
void TMDIChild8::ViewStyleClick(int style) {
  AppGlobals.ExplorerViewStyle = style;
  ApplyViewStyle();
}

void TMDIChild8::SelectFilter(int index) {
  if (index < 0 || index >= CMBFILTER->count()) return;
  CMBFILTER->setCurrentIndex(index);
  // The masks are set even when the index did not change. After a search by typed name the list
  // may carry the typed mask, and picking the same entry again brings back the filter's own.
  SetFileFilter(FilterMasks().value(index));
  if (CMBFILTER->currentIndex() >= 0) AppGlobals.FilterIndex = CMBFILTER->currentIndex();
  updateAddButton();
}

void TMDIChild8::CMBFILTERClick(int index) { SelectFilter(index); }

QString TMDIChild8::FileFilter() const { return Shell->masks(); }

void TMDIChild8::SetFileFilter(const QString& masks) { Shell->setMasks(masks); }

void TMDIChild8::updateAddButton() {
  // Filters without a target kind have nothing to add to.
  TAddFldrBtn->setEnabled(AddTargetOf(CMBFILTER->currentIndex()).has_value());
}

bool TMDIChild8::IsInHistory(const QString& folder) const { return history_.contains(folder); }

void TMDIChild8::PTShellList1FolderChanged(const QString& folder) {
  setWindowTitle(QStringLiteral("Folder - ") + folder);
  // This also runs when Back or Forward moved the pane, since those handlers go through
  // Shell->setFolder like any other move.
  history_.visit(folder);
  AppGlobals.ExplorerFolder = folder;
}

void TMDIChild8::PTShellList1Change(const QString& name) {
  // An empty name means there is no current item; CurrentFile then keeps the last file or folder
  // named.
  if (showing_ || name.isEmpty()) return;
  AppGlobals.CurrentFile = QDir(Shell->folder()).filePath(name);
}

// A folder opens in this window and leaves the file globals alone. For a file, the globals are
// filled in before OpenFile is called, so code reached from there finds them set.
void TMDIChild8::PTShellList1DblClick(const QString& path, bool folderItem) {
  if (Shell->folder().isEmpty() || path.isEmpty()) return;
  if (folderItem) {
    Shell->setFolder(path);
    return;
  }
  AppGlobals.OpenFromFile = true;
  AppGlobals.OpenPictureID = -1;  // a file, not a record
  AppGlobals.CurrentFile = path;
  OpenFile(path);
}

void TMDIChild8::TBackBtnClick() {
  if (const auto f = history_.back()) Shell->setFolder(*f);
}

void TMDIChild8::TFrwdBtnClick() {
  if (const auto f = history_.forward()) Shell->setFolder(*f);
}

void TMDIChild8::FoldrUpBtnClick() {
  // The tree and the list show the same folder: either one going up moves both.
  if (!Shell->treeHasFocus() && !Shell->listHasFocus()) return;
  QDir d(Shell->folder());
  // cdUp fails at the root, and the folder then stays as it is. From "/home/a/b" the pane moves to
  // "/home/a".
  if (d.cdUp()) Shell->setFolder(d.path());
}

// A list that cannot be read becomes an empty walk, dropping entries loaded earlier, and the
// result is false. FolderBtnClick then answers with its notice instead of moving.
bool TMDIChild8::LoadFolderList() {
  const std::optional<QStringList> lines = ReadFolderList(FolderListPath());
  quickFolders_.setLines(lines.value_or(QStringList()));
  return lines.has_value();
}

void TMDIChild8::FolderBtnClick() {
  if (quickFolders_.isEmpty()) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("Folder List Empty - Use Set Folder List on the Utilities Menu."),
                  notices::Icon::Information, this);
    return;
  }
  // Each click takes the next entry of the walk. Its filter is applied before its folder is
  // opened, so the new folder is listed under the right masks at once; a filter index outside the
  // box leaves the current filter in force.
  const std::optional<QuickFolder> entry = quickFolders_.next();
  if (!entry) return;
  if (entry->filterIndex >= 0 && entry->filterIndex < CMBFILTER->count()) CMBFILTERClick(entry->filterIndex);
  Shell->setFolder(entry->folder);
}

// NewFolderPath carries the path both ways: the current folder goes in, and whatever it holds
// after the dialog is the folder to create.
void TMDIChild8::TNewFldrBtnClick() {
  AppGlobals.NewFolderPath = Shell->folder();
  if (!NewFolder1) return;
  NewFolder1->exec();
  const QString path = AppGlobals.NewFolderPath;
  if (!path.isEmpty() && !AppGlobals.Cancelled && !CreateNewFolder(path))
    notices::error(QStringLiteral("The Folder could not be Created - ") + path, this);
  // The flag is shared by the whole program, so it is cleared here lest a later dialog's caller
  // read this answer as its own.
  AppGlobals.Cancelled = false;
}

void TMDIChild8::TThumbBtnClick() {
  AppGlobals.ThumbMode = QStringLiteral("C");
  TBrowseBtn_Click();
}

void TMDIChild8::TBrowseBtn_Click() {
  // One filling at a time: a request made while thumbnails are still being filled is ignored.
  if (AppGlobals.ThumbFilling) return;
  const QString folder = Shell->folder();
  windows::ThumbnailRequest request;
  request.mode = QLatin1Char('C');
  request.caption = folder;
  request.folder = folder;
  // These are the masks in force in the list, which after a search by typed name can differ from
  // the entry shown in the filter box.
  request.filter = FileFilter();
  // The window keeps its own entry in the list of opened items.
  if (!windows::open(request)) AppGlobals.ThumbFilling = false;  // no window took it: nothing is filling
}

void TMDIChild8::TAddFldrBtnClick() {
  Shell->scrollToLast();
  const std::optional<Kind> kind = AddTargetOf(CMBFILTER->currentIndex());
  if (!kind) return;
  if (!notices::question(AddQuestion(*kind), this)) return;
  // Every listed item counts, also those the list is still reading.
  whenLoaded([this, k = *kind] {
    // This replaces the user's own selection. It has to come before the bulk add request, because
    // the selection is how the chosen files are passed on.
    Shell->selectOnly([this](const QModelIndex& i) { return MarkedForAdd(Shell->name(i), Shell->isFolder(i)); });
    windows::open(windows::BulkAddRequest{k});
    windows::open(windows::RecordFormRequest{k, std::nullopt});
  });
}

void TMDIChild8::TSetFontBtnClick() {
  // The dialog starts from the icon list's font; no value means the user backed out, and the fonts
  // stay.
  const std::optional<QFont> font = notices::service().font(this, PTShellList1->font());
  if (!font) return;
  for (QWidget* w : QList<QWidget*>{PTShellTree1, PTShellList1, PTShellList1Details, CMBFILTER}) w->setFont(*font);
}

void TMDIChild8::THelpBtnClick() { ShowHelpPage(QStringLiteral("Using_the_DeviceDiskFolderFil.htm")); }

// ------------------------------------------------------------------ search

bool TMDIChild8::SearchBusy() const { return AppGlobals.FindBusy; }

void TMDIChild8::TFindBtnClick() {
  // Cleared before the dialog opens, so that a mask from an earlier search cannot start a new one.
  // If the mask is still empty afterwards, no search begins and Find Next has nothing to repeat.
  AppGlobals.FindFileMask.clear();
  if (FindFile1 && FindFile1->exec() == QDialog::Accepted) {
    SearchStart start = FindFile1->StartAt;
    if (start.folder.isEmpty()) start.folder = Shell->folder();
    // Kept for startSearch, which uses it up. Find Next leaves none, so its search takes the
    // Continue start instead.
    pendingStart_ = start;
  }
  LastFindMask = AppGlobals.FindFileMask.trimmed();
  const int code = AppGlobals.FindFilterIndex;
  // This moves only the box. The list keeps its masks until the search finds something and
  // searchFinished sets them.
  if (code >= 0 && code < CMBFILTER->count()) CMBFILTER->setCurrentIndex(code);
  if (!LastFindMask.isEmpty()) ToggleSearch(LastFindMask);
}

void TMDIChild8::TFindNxtBtnClick() {
  if (!LastFindMask.isEmpty()) ToggleSearch(LastFindMask);
}

// Starts a search, or stops the one in progress. Suppose A is running: the first call cancels it
// and clears FindBusy; a second call with B, while A is still ending, sets FindBusy and parks B;
// when A's end reaches searchStopped, B starts. A third call before that drops B again.
void TMDIChild8::ToggleSearch(const QString& mask) {
  if (AppGlobals.FindBusy) {
    if (search_) search_->cancel();
    pendingSearch_.reset();
    AppGlobals.FindBusy = false;
    setFindPicture(false);
    return;
  }
  const finder::SearchPlan plan = finder::SearchPlan::make(mask, AppGlobals.FindFilterIndex);
  // A mask that yields no plan returns before FindBusy and the stop picture are set, since no job
  // would follow to reset them.
  if (plan.kind == finder::SearchPlan::Kind::None) return;
  AppGlobals.FindBusy = true;
  AppGlobals.FindThreadMask = mask;
  setFindPicture(true);
  setMainCaption(AppGlobals.ProgramTitle + QStringLiteral("         - Searching - "));
  // The walk serves one search at a time: a stopped one ends first.
  if (search_ && search_->running()) {
    pendingSearch_ = plan;
    return;
  }
  startSearch(plan);
}

void TMDIChild8::startSearch(const finder::SearchPlan& plan) {
  SearchStart start = pendingStart_.value_or(SearchStart{SearchStart::Kind::Continue, Shell->folder()});
  // The start serves one search only; left in place, it would send the next Find Next back to the
  // same beginning.
  pendingStart_.reset();
  ApplySearchStart(start);
  // The plan is copied into the task, so the work on the other thread does not read the window's
  // members.
  auto* task = work::run(this, [plan](work::Control& c) { return SearchFiles(plan, c); });
  search_ = task;
  connect(task, &work::Job::progress, this, [this](qint64, qint64, const QString& what) {
    // Progress may still arrive after the user has stopped the search; the test keeps it from
    // putting the searching caption back.
    if (AppGlobals.FindBusy) setMainCaption(AppGlobals.ProgramTitle + QStringLiteral("         - Searching - ") + what);
  });
  task->onResult(this, [this, plan](const finder::ResumableFinder::Result& r) { searchFinished(r, plan); });
  connect(task, &work::Job::cancelled, this, &TMDIChild8::searchStopped);
  connect(task, &work::Job::failed, this, &TMDIChild8::searchStopped);
}

// Common end for a cancelled job, a failed one and a result that is no longer wanted. A parked
// search takes over here without searchEnded being emitted, as the explorer is still searching
// from the user's point of view.
void TMDIChild8::searchStopped() {
  if (pendingSearch_) {
    // Copied out before the reset, which destroys the stored plan.
    const finder::SearchPlan next = *pendingSearch_;
    pendingSearch_.reset();
    startSearch(next);
    return;
  }
  AppGlobals.FindBusy = false;
  setFindPicture(false);
  setMainCaption(AppGlobals.ProgramTitle + QStringLiteral("  -  ") + Shell->folder());
  emit searchEnded();
}

void TMDIChild8::searchFinished(const finder::ResumableFinder::Result& r, const finder::SearchPlan& plan) {
  // Stopped meanwhile: the result is not wanted.
  if (pendingSearch_ || !AppGlobals.FindBusy || r.outcome == finder::ResumableFinder::Outcome::Cancelled) {
    searchStopped();
    return;
  }
  AppGlobals.FindBusy = false;
  setFindPicture(false);
  if (r.outcome == finder::ResumableFinder::Outcome::Found) {
    const int code = AppGlobals.FindFilterIndex;
    if (code == finder::kTypedNameCode || code < 0 || code >= CMBFILTER->count()) {
      // The typed mask itself becomes the filter, so the found file is sure to be listed by what
      // was asked for. Moving the box afterwards does not reapply masks, so the typed one stays.
      SetFileFilter(plan.mask);
      if (finder::kTypedNameCode < CMBFILTER->count()) CMBFILTER->setCurrentIndex(finder::kTypedNameCode);
    } else {
      SetFileFilter(FilterMasks().value(code));
      CMBFILTER->setCurrentIndex(code);
    }
    Shell->setFolder(r.folder);
    // The path is copied because the callback may run long after r is gone. The file can be made
    // current only once its row exists, hence the wait for the listing.
    const QString found = r.path;
    whenLoaded([this, found] { Shell->makeCurrent(found); });
    setMainCaption(AppGlobals.ProgramTitle + QStringLiteral("  -  ") + r.folder);
  } else {
    setMainCaption(AppGlobals.ProgramTitle + QStringLiteral("  -  ") + Shell->folder());
    notices::notice(QStringLiteral("File Not Found - ") + plan.mask, this);
  }
  emit searchEnded();
}

void TMDIChild8::setFindPicture(bool searching) {
  TFindBtn->setIcon(ExplorerGlyph(searching ? QStringLiteral("stop") : QStringLiteral("find")));
  TFindBtn->setToolTip(searching ? QStringLiteral("Stop Searching") : QStringLiteral("Find Files"));
}

void TMDIChild8::setMainCaption(const QString& text) {
  // Without a host or a main window the caption is simply not shown; a search works the same.
  if (windows::Host* h = windows::host())
    if (QMainWindow* w = h->mainWindow()) w->setWindowTitle(text);
}

// Runs then at once, before returning, if the listing is complete; otherwise it waits for the next
// folderLoaded, whichever folder that reports. Callers must be ready for both cases. An empty
// function is ignored.
void TMDIChild8::whenLoaded(std::function<void()> then) {
  if (!then) return;
  if (!Shell->loading()) {
    then();
    return;
  }
  afterLoad_.push_back(std::move(then));
}

// ------------------------------------------------------------------ the list for other windows

QString TMDIChild8::folder() const { return Shell->folder(); }

void TMDIChild8::setFolder(const QString& folder, std::function<void()> then) {
  // The pane's answer is not passed on: if it refuses a folder that does not exist, it keeps the
  // old one and then still runs. A caller that must know can compare folder() inside the callback.
  Shell->setFolder(folder);
  whenLoaded(std::move(then));
}

bool TMDIChild8::loading() const { return Shell->loading(); }

// Row numbers here and in the following methods count the filtered list, folders included. They
// hold only until the folder, the masks or the listing changes, so a loop over them should not be
// interrupted by setFolder.
int TMDIChild8::count() const { return Shell->count(); }

QString TMDIChild8::path(int i) const { return Shell->path(Shell->item(i)); }

QString TMDIChild8::caption(int i) const { return Shell->name(Shell->item(i)); }

bool TMDIChild8::isFolder(int i) const { return Shell->isFolder(Shell->item(i)); }

bool TMDIChild8::isSelected(int i) const { return Shell->isSelected(i); }

void TMDIChild8::setSelected(int i, bool selected) { Shell->setSelected(i, selected); }

bool TMDIChild8::isDragSource(const QObject* source) const { return Shell->isListView(source); }
