/*
 * Shows and edits one picture from a file, a catalogue record or an internet address. Start takes
 * the request from AppGlobals and picks the source, startReading decodes in the background, and
 * pictureRead puts the result into Document and begins the undo snapshots. Document holds the
 * pixels; Image1 reads them through a callback and repaints on the document's signals. Menus and
 * buttons come from command tables whose handlers are called with the window. AppGlobals and the
 * main window's panels are shared between windows, so FormActivate publishes this window's values
 * again. Closing goes through SavePicture, which can refuse it.
 */
#include "picture/PictureWindow.h"

#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/FileStamps.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/Settings.h"
#include "picture/CommandTable.h"
#include "picture/PasteWindow.h"
#include "picture/Drawing.h"
#include "picture/PictureGlyphs.h"
#include "picture/PictureNames.h"
#include "picture/PictureView.h"
#include "platform/FlowLayout.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/StyledWidgets.h"
#include "platform/db/DataSet.h"
#include "platform/fetch/UrlFetch.h"
#include "platform/image/ImageRead.h"
#include "platform/image/ImageWrite.h"
#include "platform/work/Background.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// May be null, which is why each use tests it first.
windows::Host* host() { return windows::host(); }

// The file name part of a caption (a path, or "album - name").
QString captionFileName(const QString& caption) {
  return text::afterLastSeparator(caption);
}

}  // namespace

// One set of limits for all picture windows, returned by reference: a change made through it
// applies to later downloads everywhere.
fetch::Limits& TMDIChild1::UrlLimits() {
  static fetch::Limits limits;
  return limits;
}

TMDIChild1::TMDIChild1(const windows::PictureRequest& request, QWidget* parent)
    : QWidget(parent),
      Document(new PictureDocument(this)),
      Loading(Document->Loading),
      Modified(Document->Modified),
      request_(request) {
  setObjectName(QStringLiteral("MDIChild1"));
  setWindowTitle(QStringLiteral("View Images and Pictures"));
  // The order matters: the bars must exist before the commands fill them, and Image1 before its
  // source and the document's signals are connected.
  buildLayout();
  buildCommands();
  Drawing = new PictureDrawing(*this);
  // The view reads the document's picture: strokes then change it in place.
  Image1->setPictureSource([doc = QPointer<PictureDocument>(Document)]() -> const QImage& {
    // The callback returns a reference, so the empty picture must be static. It is used when the
    // document is destroyed before the view, which the QPointer detects.
    static const QImage none;
    return doc ? doc->picture() : none;
  });
  connect(Document, &PictureDocument::pictureChanged, this, &TMDIChild1::documentChanged);
  connect(Document, &PictureDocument::layersEdited, this, [this] {
    // Needs at least layer 0 in the list, since it starts one past the beginning.
    Image1->setLayers({Document->layers().begin() + 1, Document->layers().end()});
  });
  connect(Document, &PictureDocument::selectionChanged, this, [this] { Image1->setSelection(Document->selection()); });
  connect(Document, &PictureDocument::undoFailed, this, [this](const QString& message) { ShowError(message); });
}

TMDIChild1::~TMDIChild1() = default;

// ---------------------------------------------------------------- building

void TMDIChild1::buildLayout() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The bars wrap onto another row where the window is too narrow for
  // them: every button stays in reach (a QToolBar's overflow works only
  // inside a QMainWindow).
  const auto makeBar = [this](const char* name, const QString& title) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setWindowTitle(title);
    // A plain QWidget paints a style sheet background only with this attribute.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new FlowLayout(bar, 3);
    row->setContentsMargins(2, 2, 2, 2);
    return bar;
  };
  AdvToolBar1 = makeBar("AdvToolBar1", QStringLiteral("Editing Options"));
  AdvToolBar2 = makeBar("AdvToolBar2", QStringLiteral("Extra Editing Options"));

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  Image1 = new PictureView(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->hide();  // until a picture is loaded
  Frame1 = new GradientPanel(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFixedWidth(260);
  auto* info = new QVBoxLayout(Frame1);
  info->setContentsMargins(10, 10, 10, 10);
  Label1 = new SmoothLabel(Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new SmoothLabel(Frame1);
  Label2->setObjectName(QStringLiteral("Label2"));
  for (SmoothLabel* l : {Label1, Label2}) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  QFont heading = Label1->font();
  heading.setPointSizeF(heading.pointSizeF() * 1.25);
  heading.setBold(true);
  Label1->setFont(heading);
  info->addWidget(Label1);
  info->addWidget(Label2, 1);
  Frame1->hide();
  // The picture takes all spare width, while the information panel keeps its fixed 260 pixels and
  // gives them up when hidden.
  middle->addWidget(Image1, 1);
  middle->addWidget(Frame1);

  outer->addWidget(AdvToolBar1);
  outer->addLayout(middle, 1);
  outer->addWidget(AdvToolBar2);

  connect(Image1, &PictureView::mousePressed, this, &TMDIChild1::Image1MouseDown);
  connect(Image1, &PictureView::mouseMoved, this, &TMDIChild1::Image1MouseMove);
  connect(Image1, &PictureView::mouseReleased, this, &TMDIChild1::Image1MouseUp);
  connect(Image1, &PictureView::doubleClicked, this, &TMDIChild1::Image1DblClick);
  // Only the direction counts: three notches in one event still change the zoom by 5.
  connect(Image1, &PictureView::wheelZoom, this, [this](int steps) { ZoomBy(steps > 0 ? 5 : -5); });
}

// Menus are built before buttons, because a button without a handler of its own borrows the one
// its menu item left in handlers. New actions, buttons and menus are filed by name or path, and
// the other methods find them that way.
void TMDIChild1::buildCommands() {
  using picturecommands::kMenuGroups;
  const picturecommands::Table& table = picturecommands::PictureCommands();

  // Menus by path; top-level ones carry their group index for the merge.
  const auto menuAt = [this](const QString& path) -> QMenu* {
    // Walks the path and creates what is missing: "A/B" files one menu under "A" and a second
    // under "A/B". A later row with the same path finds them again, so the tables may name a menu
    // many times.
    QMenu* parent = nullptr;
    QString sofar;
    for (const QString& part : path.split(QLatin1Char('/'))) {
      sofar = sofar.isEmpty() ? part : sofar + QLatin1Char('/') + part;
      QMenu* m = menus_.value(sofar);
      if (!m) {
        if (parent) {
          m = parent->addMenu(part);
        } else {
          // Only a first part listed in kMenuGroups becomes a menu for the main window's bar;
          // another name becomes a free pop-up menu.
          const auto* top = std::find_if(std::begin(kMenuGroups), std::end(kMenuGroups),
                                         [&part](const auto& g) { return part == QLatin1String(g.first); });
          if (top != std::end(kMenuGroups)) {
            m = windows::childMenu(this, part, top->second);
            topMenus_ << m;
          } else {
            m = new QMenu(part, this);  // a button's drop-down menu
          }
        }
        m->setObjectName(part);
        menus_.insert(sofar, m);
      }
      parent = m;
    }
    return parent;
  };
  // Top-level menus in their fixed order, so that tables added later put
  // their items in the right menu without reordering the bar.
  for (const auto& [caption, group] : kMenuGroups) menuAt(QString::fromLatin1(caption));

  QHash<QString, picturecommands::Handler> handlers;
  for (const picturecommands::MenuRow& row : table.menus()) {
    QMenu* menu = menuAt(QString::fromLatin1(row.menu));
    const QString name = QString::fromLatin1(row.name);
    if (name == QLatin1String("-")) {
      menu->addSeparator();
      continue;
    }
    auto* a = new QAction(QString::fromLatin1(row.caption), this);
    a->setObjectName(name);
    a->setCheckable(row.checkable);
    if (row.shortcut && *row.shortcut) {
      a->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
      // Limited to this window and its children, so that several open picture windows don't
      // compete for the same key. For this the action must also belong to the window and not just
      // to a menu.
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      addAction(a);
    }
    if (row.run) {
      handlers.insert(name, row.run);
      // The handler is copied into the connection, which needs nothing from the table afterwards.
      connect(a, &QAction::triggered, this, [this, run = row.run] { run(*this); });
    } else {
      // Offered, greyed: a live item that does nothing looks broken.
      a->setEnabled(false);
    }
    menu->addAction(a);
    actions_.insert(name, a);
  }
  for (const picturecommands::ButtonRow& row : table.buttons()) {
    QWidget* bar = row.bar == picturecommands::Bar::Top ? AdvToolBar1 : AdvToolBar2;
    auto* b = new GlowButton(QString::fromLatin1(row.caption), bar);
    const QString name = QString::fromLatin1(row.name);
    b->setObjectName(name);
    b->setToolTip(QString::fromLatin1(row.hint ? row.hint : ""));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(28);
    // The row's own handler wins, then the one of the menu item it names. With neither, a click
    // runs nothing and the button serves for its drop-down menu, if it has one.
    picturecommands::Handler run = row.run ? row.run : handlers.value(QString::fromLatin1(row.item ? row.item : ""));
    if (run) connect(b, &QPushButton::clicked, this, [this, run] { run(*this); });
    if (row.dropDown) {
      // A path that no menu row has used gets a new, empty menu here.
      b->setMenu(menuAt(QString::fromLatin1(row.dropDown)));
      b->setDropDownArrow(true);
    }
    if (row.icon) b->setIcon(row.icon());
    bar->layout()->addWidget(b);
    buttons_.insert(name, b);
  }
  // The pictures of the buttons this window names.
  const std::pair<const char*, Glyph> glyphs[] = {
      {"TNormalBtn", Glyph::Normal}, {"TZoomBtn", Glyph::Zoom},      {"TEditBtn1", Glyph::Edit},
      {"TUndoBtn", Glyph::Undo},     {"TRedoBtn", Glyph::Redo},      {"TSaveBtn", Glyph::Save},
      {"TPictInfoBtn", Glyph::Info}, {"TPictMainBtn", Glyph::AddImage}, {"THelpBtn", Glyph::Help},
  };
  // Runs after the table loop, so these pictures replace an icon from the row; names without a
  // button are skipped.
  for (const auto& [name, glyph] : glyphs)
    if (GlowButton* b = Button(QString::fromLatin1(name))) b->setIcon(PictureGlyph(glyph));
  // Needs the actions made above. The same goes for showToolBars and the buttons, because it keeps
  // a bar without buttons hidden.
  resetShapeItems();
  showToolBars(true);
  picturecommands::KeepOwnShortcuts(*this);
}

QList<QMenu*> TMDIChild1::childMenus() {
  QList<QMenu*> shown;
  // The menus were created from a fixed list, so some may have received no items; those are left
  // out.
  for (QMenu* m : topMenus_)
    if (!m->actions().isEmpty()) shown << m;
  return shown;
}

// ---------------------------------------------------------------- showing

void TMDIChild1::InitVariables() {
  ZoomPercent = 100;
  Drawing->InitVariables();
  AppGlobals.Cancelled = false;
  AppGlobals.AddTextString.clear();
  AppGlobals.AddTextStyle = 6;
  Modified = false;
  TempFolder = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Temp\\"));
  RecordDescription.clear();
  RecordAlbum.clear();
  AppGlobals.PrintPictureFile.clear();
  // -1 stands for a picture without a catalogue record. Saving, the information panel and the
  // record form all branch on it.
  RecordID = -1;
  FromFile = false;
}

// Paints what buttons_ and menus_ hold, so it has to run after buildCommands.
void TMDIChild1::InitColors() {
  PaintForm(this, Frame1, SchemeRow::SelectionWindow);
  PaintLabels({Label1, Label2}, SchemeRow::SelectionWindow);
  Label1->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  Label2->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  Image1->setBackground(SchemeColor(AppGlobals.PictureBackColor), SchemeColor(AppGlobals.PictureBackColorTo));
  PaintToolBar(AdvToolBar1);
  PaintToolBar(AdvToolBar2);
  PaintGlowButtons(buttons_.values());
  QList<QWidget*> bold;
  for (GlowButton* b : buttons_) bold << b;
  ApplyBoldText(bold);
  PaintMenus(menus_.values());
}

// True means that reading or downloading has begun, not that a picture is there; later failures go
// to fail(). On false the opener discards the window. The requests in AppGlobals are used up here,
// so that the next window doesn't open the same thing.
bool TMDIChild1::Start() {
  InitColors();
  // Must come before anything is opened, because it resets RecordID and clears the record texts
  // that OpenRecordPicture fills in.
  InitVariables();
  bool opened = false;
  const QString file = AppGlobals.CurrentFile.trimmed();
  if (!file.isEmpty()) {
    // A file text has priority over a record number, and the flag decides whether it is an address
    // or a path.
    if (AppGlobals.OpenFromURL) {
      AppGlobals.OpenFromURL = false;
      FromUrl = true;
      openFromUrl(file);
      opened = true;
    } else {
      Loading = true;
      opened = OpenImage1(AppGlobals.CurrentFile);
    }
  } else if (AppGlobals.OpenPictureID >= 0 && !AppGlobals.OpenFromFile) {
    Loading = true;
    opened = OpenRecordPicture(AppGlobals.OpenPictureID);
  }
  AppGlobals.OpenPictureID = -1;
  if (AppGlobals.ShowToolbar) {
    if (QAction* a = Action(QStringLiteral("Toolbar1Visible1"))) a->setChecked(true);
    showToolBars(true);
  }
  TempFolder = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Temp\\"));
  // Kept for the window and cleared only now: OpenImage1 tests the shared flag, and clearing it
  // earlier would make it refuse the file.
  FromFile = AppGlobals.OpenFromFile;
  AppGlobals.OpenFromFile = false;
  if (!opened) return false;
  AppGlobals.QuikTipsMode = QLatin1Char('P');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('P'), this});
  return true;
}

void TMDIChild1::setCaption(const QString& caption) {
  caption_ = caption;
  setWindowTitle(caption);
  // While the window is being started it may not have a sub-window yet; showEvent then passes the
  // caption on.
  if (QMdiSubWindow* sub = SubWindow()) sub->setWindowTitle(caption);
}

// Null when the window isn't directly inside an MDI sub-window; callers then treat it as a window
// of its own.
QMdiSubWindow* TMDIChild1::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool TMDIChild1::OpenImage1(const QString& path) {
  const QString ext = FileExtension(path);
  ImageName = ImageNameOf(path);
  // Refuses a path without an extension, and any path when the shared flag doesn't ask for a file.
  // Nothing but ImageName has been changed by then.
  if (ext.trimmed().isEmpty() || !AppGlobals.OpenFromFile) return false;
  Modified = false;
  if (windows::Host* h = host()) h->setLastViewedItem(path);
  AppGlobals.PrintPictureFile = path;
  ImagePath = path;
  setCaption(path);
  StoredBytes = QFileInfo(path).size();
  // The path is copied into the function, so the background read touches no member of the window.
  startReading([path] { return imagefiles::ReadImage(path); });
  return true;
}

bool TMDIChild1::OpenRecordPicture(int id) {
  db::DataSet ds;
  if (OpenCatalogTable(ds, QStringLiteral("Pictures"), QStringLiteral("ID")) != OpenResult::Opened) return false;
  // Another record must never be shown (and then saved over) in its place.
  if (!ds.locateId(id)) {
    notices::error(QStringLiteral("The picture record %1 is no longer in the catalogue.").arg(id), this);
    return false;
  }
  // Set once the record is known to exist, as saving later writes to this number.
  RecordID = id;
  const QString path = ds.asString(QStringLiteral("PictPathName"));
  // A PictPathName with a separator gives the name, otherwise PictFileName does. The suffix of the
  // result later guides the decoding and the format storeInRecord writes.
  ImageName = ImageNameOf(text::lastCharPos(path, QLatin1Char('\\')) > 0 || path.contains(QLatin1Char('/'))
                              ? path
                              : ds.asString(QStringLiteral("PictFileName")));
  RecordDescription = ds.asString(QStringLiteral("PictDesc"));
  RecordComments = ds.asString(QStringLiteral("PictComments"));
  if (windows::Host* h = host()) h->setLastViewedItem(path + QStringLiteral(" - ") + QString::number(id));
  RecordAlbum = ds.asString(QStringLiteral("PhotoAlbum"));
  RecordPictureName = ds.asString(QStringLiteral("PictureName"));
  setCaption(RecordAlbum + QStringLiteral(" - ") + RecordPictureName);
  if (windows::Host* h = host()) h->addOpenedItem(caption_);
  // The bytes are held by value and go along with the read, so the table can close when this
  // method returns.
  const QByteArray bytes = ds.blob(QStringLiteral("Picture"));
  StoredBytes = bytes.size();
  const QString name = RecordPictureName.isEmpty() ? ImageName : RecordPictureName;
  const QString ext = QFileInfo(ImageName).suffix();
  startReading([bytes, name, ext] { return imagefiles::ReadImageData(bytes, name, ext); });
  return true;
}

void TMDIChild1::openFromUrl(const QString& address) {
  ImageName = ImageNameOf(address);
  if (caption_.isEmpty()) setCaption(request_.caption.isEmpty() ? address : request_.caption);
  fetch_ = new fetch::UrlFetch(this);
  connect(fetch_, &fetch::UrlFetch::failed, this, [this](const QString& message) { fail(message); });
  // The download's bytes go through the same reading step as a record's. Name and suffix are
  // copied out of the window first, because the read runs in the background.
  connect(fetch_, &fetch::UrlFetch::finished, this, [this](const QByteArray& bytes) {
    StoredBytes = bytes.size();
    const QString name = ImageName, ext = QFileInfo(ImageName).suffix();
    startReading([bytes, name, ext] { return imagefiles::ReadImageData(bytes, name, ext); });
  });
  // Started after both connections, so that even an immediate failure is heard.
  fetch_->start(address, UrlLimits());
}

// The common last step of all three sources. A result goes to pictureRead, which also handles read
// errors, and a job that breaks off goes to fail(). reading_ keeps the job so that closeEvent can
// cancel it.
void TMDIChild1::startReading(std::function<imagefiles::ReadResult()> read) {
  auto* task = work::run(this, [read = std::move(read)](work::Control&) { return read(); });
  reading_ = task;
  task->onResult(this, [this](const imagefiles::ReadResult& r) { pictureRead(r); });
  connect(task, &work::Job::failed, this, [this](const QString& message) { fail(message); });
}

// The order counts: the document gets the picture, a new capture is trimmed and resized, and only
// then do the snapshots begin, so that the first one holds the finished picture.
void TMDIChild1::pictureRead(const imagefiles::ReadResult& r) {
  if (!r.ok()) {
    fail(r.error);
    return;
  }
  Document->setPicture(r.image);
  if (request_.newImage) finishNewImage(*request_.newImage);
  Image1->show();
  const QSize size = Document->size();
  AppGlobals.PictureHeight = AppGlobals.OpenedHeight = size.height();
  AppGlobals.PictureWidth = AppGlobals.OpenedWidth = size.width();

  QString error;
  // Without snapshots the error is shown, but the picture stays open.
  if (!Document->startSnapshots(TempFolder, ImageName, &error)) {
    ShowError(error);
  } else if (FromUrl) {
    // No first snapshot: the first edit is snapshot 2, and Undo back to 1
    // shows the picture as it came.
    Document->snapshots().keepOriginal(Document->picture());
  } else {
    Document->snapshots().UndoPosition = 0;
    Document->TakeSnapshot();
  }
  // An internet picture has taken no snapshot, yet must count as number 1 for its first edit to
  // become number 2.
  Document->snapshots().LastSnapshot = std::max(1, Document->snapshots().LastSnapshot);
  Loading = false;
  emit pictureShown();
  // Activation ran before the picture was there: its size needs the picture.
  if (shownActive()) FormActivate();
}

void TMDIChild1::finishNewImage(const windows::NewImageFinish& finish) {
  // A capture from the new-image dialog: trimmed at each edge, then brought
  // to the size asked for, before the first snapshot, so that Undo never
  // goes back to the raw capture. Errors leave the picture as it is.
  const QSize s = Document->size();
  // The trim is taken from both sides: 800 x 600 with 10 and 20 keeps 780 x 560 from (10, 20). A
  // trim that leaves nothing makes the rectangle invalid, and the crop is skipped.
  const QRect kept(finish.trimX, finish.trimY, s.width() - 2 * finish.trimX, s.height() - 2 * finish.trimY);
  if (kept != QRect(QPoint(), s) && kept.isValid())
    Document->apply(imageops::Crop{kept}, SnapshotPolicy::None, imageops::Region{});
  // Asks the document for its size again, since the crop above may have changed it; resizing to
  // the same size is skipped.
  if (!finish.size.isEmpty() && finish.size != Document->size())
    Document->apply(imageops::Resample{finish.size.width(), finish.size.height(), imageops::ResampleFilter::None},
                    SnapshotPolicy::None, imageops::Region{});
  // A capture exists nowhere else yet, so closing the window must ask about saving it.
  Modified = true;
  AppGlobals.NewImagePending = false;
}

bool TMDIChild1::shownActive() const {
  // In the main window: its active child, also while one of the program's
  // dialogs has the focus (the MDI area then reports no active child).
  if (const QMdiSubWindow* sub = SubWindow()) return sub->windowState() & Qt::WindowActive;
  // Outside the MDI area there is no window state to ask, so the mark FormActivate leaves is used.
  return activated_;
}

// Failed reads and failed downloads both end here. The close that follows asks nothing while the
// document is still empty, as SavePicture returns at once for it.
void TMDIChild1::fail(const QString& message) {
  Image1->hide();
  notices::error(message, this);
  emit loadFailed(message);
  // After the message, outside the signal that brought the failure.
  QTimer::singleShot(0, this, [this] { closeWindow(); });
}

void TMDIChild1::closeWindow() {
  // Closing the sub-window first asks this widget to close, so a refusal in closeEvent keeps both.
  if (QMdiSubWindow* sub = SubWindow())
    sub->close();
  else
    close();
}

void TMDIChild1::documentChanged(const QRect& area) {
  Image1->pictureChanged(Document->picture(), area);
  // A null area stands for the whole picture, whose size may be new; strokes give an area and skip
  // this.
  if (area.isNull()) {
    AppGlobals.PictureHeight = Document->size().height();
    AppGlobals.PictureWidth = Document->size().width();
    // A crop, a resize, an undo: the status bar follows the size.
    if (shownActive()) showSize();
  }
}

void TMDIChild1::showSize() {
  windows::Host* h = host();
  if (!h || FromUrl || Document->isNull()) return;
  // Height comes first: a picture 4000 wide and 3000 high reads "3000 x 4000".
  h->setStatusPanel(1, QStringLiteral("%1 x %2").arg(Document->size().height()).arg(Document->size().width()), 200);
}

void TMDIChild1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (placed_) return;
  // The placement is done once. The mark is set before showMaximized, which may bring another show
  // event.
  placed_ = true;
  if (QMdiSubWindow* sub = SubWindow()) {
    // The caption is the window's own (a record's is album - name).
    if (!caption_.isEmpty()) sub->setWindowTitle(caption_);
    sub->setWindowIcon(PictureGlyph(Glyph::Normal));
    if (AppGlobals.MaximizeWindows && !sub->isMaximized()) sub->showMaximized();
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      // Reacts only to the step from inactive to active, not to maximizing or restoring a window
      // that is already active.
      if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) FormActivate();
    });
    // Made active before this first showing (while a dialog had the focus,
    // say): no change of state is left to report it.
    if (shownActive()) FormActivate();
  }
}

void TMDIChild1::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  if (!Document->isNull()) Loading = false;
}

// ---------------------------------------------------------------- activation

void TMDIChild1::FormActivate() {
  // Runs on activation and again from pictureRead. The first half needs just the caption; the rest
  // needs the picture and is left to the second run while it is still loading.
  activated_ = true;
  windows::Host* h = host();
  if (h) {
    h->selectOpenedItem(caption_);
    h->setMainCaption(AppGlobals.ProgramTitle + QStringLiteral(" - ") + caption_);
    h->setStatusPanel(0, captionFileName(caption_), 400);
    // Blanked first, so that the previous window's size and byte count don't stay when this method
    // returns early.
    h->setStatusPanel(1, QString(), 200);
    h->setStatusPanel(2, QString(), 200);
    const QAction* draw = Action(QStringLiteral("EnableDraw1"));
    if (draw && draw->isChecked())
      h->setStatusPanel(3,
                        QStringLiteral("Mouse X = %1, Mouse Y = %2").arg(LastMousePoint.x()).arg(LastMousePoint.y()),
                        250);
    else
      h->setStatusPanel(3, QString(), 200);
  }
  if (Document->isNull()) return;

  // An internet picture has neither a file nor a record to publish.
  if (FromUrl) return;
  showSize();
  if (h) h->setStatusPanel(2, QString::number(StoredBytes) + QStringLiteral(" Bytes"), 200);
  // For a file the caption is its full path, as OpenImage1 set it, and can serve as the file to
  // print. A record has no such file, so the print path is cleared.
  if (FromFile) {
    if (h) h->setLastViewedItem(caption_);
    AppGlobals.PrintPictureFile = caption_;
  } else {
    if (h)
      h->setLastViewedItem(RecordAlbum + QStringLiteral(" - ") + RecordPictureName + QStringLiteral(" - ") +
                           QString::number(RecordID));
    AppGlobals.PrintPictureFile.clear();
  }
  AppGlobals.ActivePictureID = RecordID;
}

// ---------------------------------------------------------------- saving and closing

bool TMDIChild1::SavePicture() {
  // True lets the window close: nothing was changed, the user declined, or the save succeeded.
  // False means that a wanted save didn't happen.
  if (!Modified || Document->isNull()) return true;
  if (!notices::question(QStringLiteral("Do You want to Save the Picture - ") + caption_ + QStringLiteral("?"), this))
    return true;
  Document->settle();
  bool saved = false;
  // Without a record the main window saves the picture, and without a main window the save counts
  // as failed.
  if (RecordID < 0) {
    if (windows::Host* h = host()) saved = h->savePicture(this);
  } else {
    TakeSnapshot();
    // The record decides the result. The copy in a folder is an extra made after it, and its own
    // outcome isn't counted.
    saved = storeInRecord();
    if (saved && AppGlobals.SaveToFolder)
      if (windows::Host* h = host()) h->savePicture(this);
  }
  // Only a picture really written leaves the window without edits: a
  // cancelled or failed save keeps the question for the close.
  if (saved) Modified = false;
  return saved;
}

bool TMDIChild1::storeInRecord() {
  // What is on screen, in the picture's own format where it can be
  // written (else PNG), never a snapshot that may be older.
  QString ext = QFileInfo(ImageName).suffix().toLower();
  // "photo.JPG" is written as jpg; a name without a suffix, or with one that can't be written, is
  // stored as png.
  if (ext.isEmpty() || !imagefiles::CanWrite(ext)) ext = QStringLiteral("png");
  QString error;
  // Encoded before the table is opened, so a failure here leaves the record untouched. Layers are
  // merged into the stored picture.
  const QByteArray bytes = imagefiles::EncodeImage(Document->merged(), ext, JpegWriteQuality(), &error);
  if (bytes.isEmpty()) {
    ShowError(error.isEmpty() ? QStringLiteral("The picture could not be prepared for the catalogue.") : error);
    return false;
  }
  db::DataSet ds;
  if (OpenCatalogTable(ds, QStringLiteral("Pictures"), QStringLiteral("ID")) != OpenResult::Opened) return false;
  // Looked up afresh, because the record may have been deleted since the picture was loaded.
  if (!ds.locateId(RecordID)) {
    ShowError(QStringLiteral("The picture record %1 is no longer in the catalogue; the picture was not saved.")
                  .arg(RecordID));
    return false;
  }
  if (!ds.edit() || !ds.setValue(QStringLiteral("Picture"), bytes) || !ds.post()) {
    // Read before cancel, which may replace the error text.
    const QString reason = ds.lastErrorText();
    ds.cancel();
    ShowError(QStringLiteral("The picture could not be saved in the catalogue: ") + reason);
    return false;
  }
  StoredBytes = bytes.size();
  return true;
}

void TMDIChild1::closeEvent(QCloseEvent* e) {
  // A close that has been agreed to isn't asked about or cleaned up a second time.
  if (closing_) {
    e->accept();
    return;
  }
  // A save the user asked for that did not happen (the file dialog was
  // cancelled, the record is gone) keeps the window and its edits.
  if (!SavePicture()) {
    e->ignore();
    return;
  }
  closing_ = true;
  // A read or download still running would otherwise report to a window that is going away.
  if (reading_) static_cast<work::Job*>(reading_.data())->cancel();
  if (fetch_) fetch_->abort();
  windows::Host* h = host();
  if (h && !caption_.isEmpty()) h->removeOpenedItem(caption_);
  // After the save question, so that a refused close keeps its undo steps.
  Document->closeSnapshots();
  if (h) {
    // This window still counts as open here, so 1 means that it is the last. While others remain,
    // the first three panels are left for the next one to fill when it is activated.
    if (h->childWindowCount() <= 1)
      for (int panel = 0; panel < 3; ++panel) h->setStatusPanel(panel, QString(), 0);
    h->setStatusPanel(3, QString(), 0);
  }
  e->accept();
  // Inside the MDI area the sub-window frees the window with itself.
  if (!SubWindow()) deleteLater();
}

// Plus and minus are matched by key or by typed text, whichever the keyboard delivers, and return
// at once so that one press gives one step.
void TMDIChild1::keyPressEvent(QKeyEvent* e) {
  // The keypad's keys and the typed characters, each press once.
  if (e->key() == Qt::Key_Plus || e->text() == QLatin1String("+")) {
    ZoomBy(5);
    return;
  }
  if (e->key() == Qt::Key_Minus || e->text() == QLatin1String("-")) {
    ZoomBy(-5);
    return;
  }
  QWidget::keyPressEvent(e);
}

void TMDIChild1::ShowError(const QString& message) { notices::error(message, this); }

void TMDIChild1::TakeSnapshot() { Document->TakeSnapshot(); }

QImage TMDIChild1::PictureForDialog() const {
  // The area is cut out when the mouse button is released; before that, or without a shape chosen,
  // dialogs get the whole picture with its layers.
  if (SelectionMode && !Document->SelectedArea.isNull()) return Document->SelectedArea;
  return Document->merged();
}

// ---------------------------------------------------------------- view commands

void TMDIChild1::Normal1Click() {
  // Switches between fitted and natural size, with the view's autoFit flag as the memory. The
  // button names what the next click will do, so it reads "Stretch" while the picture is at its
  // natural size.
  GlowButton* b = Button(QStringLiteral("TNormalBtn"));
  if (Image1->autoFit()) {
    Image1->setAutoFit(false);
    Image1->setAutoStretch(false);
    Image1->setAutoShrink(false);
    if (b) {
      b->setIcon(PictureGlyph(Glyph::Stretch));
      b->setText(QStringLiteral("Stretch"));
    }
  } else {
    Image1->setAutoFit(true);
    Image1->setAutoStretch(true);
    Image1->setAutoShrink(true);
    if (b) {
      b->setIcon(PictureGlyph(Glyph::Normal));
      b->setText(QStringLiteral("Normal"));
    }
  }
  // Sets 100 percent but keeps the fit flags just chosen: with them off the picture is shown at
  // 100, with them on the fit overrides it.
  Image1->setZoom(100, true);
}

void TMDIChild1::ZoomImage1Click() {
  // Counts from the window's own ZoomPercent, not from the zoom on screen: a picture first shown
  // fitted at 20 percent goes to 110. The fit is switched off by setZoom.
  ZoomPercent += 10;
  Image1->setZoom(ZoomPercent);
}

void TMDIChild1::ZoomBy(int step) {
  ZoomPercent += step;
  // Stepping up from 600 gives 605, which falls back to 590; stepping down from 5 gives 0, which
  // returns to 5.
  if (ZoomPercent > 600) ZoomPercent = 590;
  if (ZoomPercent < 5) ZoomPercent = 5;
  Image1->setZoom(ZoomPercent);
}

void TMDIChild1::FitImagetoWindow1Click() {
  // A single fit: the view's automatic fitting goes off, and ZoomPercent keeps its value for the
  // next step.
  Image1->fit();
  if (QAction* a = Action(QStringLiteral("FitImagetoWindow1"))) a->setChecked(true);
}

void TMDIChild1::SnapImagetoWindow1Click() { Image1->fit(); }

void TMDIChild1::PanWindow1Click() {
  WaitCursor wait;
  Image1->setPanMode(!Image1->panMode());
  if (QAction* a = Action(QStringLiteral("PanWindow1"))) a->setChecked(Image1->panMode());
}

// The menu text names the other choice, so it offers "Left Picture" while the picture is centred.
void TMDIChild1::CenterPicture1Click() {
  Image1->setCentered(!Image1->centered());
  if (QAction* a = Action(QStringLiteral("CenterPicture1")))
    a->setText(Image1->centered() ? QStringLiteral("Left Picture") : QStringLiteral("Center Picture"));
}

void TMDIChild1::Toolbar1Visible1Click() {
  // isHidden tells whether the bar was hidden itself, while isVisible would also be false when the
  // whole window isn't shown. The first bar decides for both.
  const bool show = AdvToolBar1->isHidden();
  showToolBars(show);
  if (QAction* a = Action(QStringLiteral("Toolbar1Visible1"))) a->setChecked(show);
}

void TMDIChild1::showToolBars(bool show) {
  // A bar without buttons would be an empty band.
  for (QWidget* bar : {AdvToolBar1, AdvToolBar2}) bar->setVisible(show && bar->layout()->count() > 0);
}

void TMDIChild1::LeftTabControlVisible1Click() {
  if (windows::Host* h = host()) h->setPagerWidth(260);
}

void TMDIChild1::ViewThumbNails1Click() {
  if (windows::Host* h = host()) h->showAlbumThumbnails();
}

void TMDIChild1::TPictInfoBtnClick() {
  // Description and comments come from the catalogue, so without a record there is nothing to
  // show.
  if (RecordID == -1) return;
  Label1->setText(RecordDescription);
  Label2->setText(RecordComments);
  Frame1->setVisible(Frame1->isHidden());
}

void TMDIChild1::CreateImageColorGradient1Click() {
  if (QWidget* f = windows::form(windows::Form::NewImage1)) {
    f->show();
    f->raise();
    f->activateWindow();
  }
}

void TMDIChild1::UndoImageEdit1Click() { Document->Undo(); }

void TMDIChild1::TRedoBtnClick() { Document->Redo(); }

void TMDIChild1::Image1DblClick() {
  // One fit flag being on is enough to switch both off; only with both off are they switched on.
  // When off, the view returns to its own stored zoom.
  const bool on = !(Image1->autoStretch() || Image1->autoShrink());
  Image1->setAutoStretch(on);
  Image1->setAutoShrink(on);
}

// ---------------------------------------------------------------- selections

void TMDIChild1::resetShapeItems(const QString& chosen) {
  // Each shape is looked up under two names, ending in 1 and 2. Both items are unchecked and get
  // their ordinary picture back, then the chosen one gets the mark; an empty name marks none.
  const std::pair<const char*, Glyph> items[] = {
      {"SelectAreaRectangle", Glyph::SelectRectangle},
      {"SelectAreaRoundedRectangle", Glyph::SelectRounded},
      {"SelectAreaEllipse", Glyph::SelectEllipse},
      {"SelectAreaUserDraw", Glyph::SelectFreehand},
  };
  for (const auto& [base, glyph] : items)
    for (const char* n : {"1", "2"})
      if (QAction* a = Action(QString::fromLatin1(base) + QLatin1String(n))) {
        a->setChecked(false);
        a->setIcon(PictureGlyph(glyph));
      }
  if (QAction* a = Action(chosen)) a->setIcon(PictureGlyph(Glyph::Chosen));
}

// Resets the mouse state and the document's selection together, so no half-drawn shape remains.
// The menu pictures are left to the callers that change them.
void TMDIChild1::ClearSelectionTool() {
  SelectRectangle = SelectEllipse = SelectRounded = SelectFreehand = false;
  SelectionMode = false;
  MousePressed = false;
  freehand_.clear();
  Document->clearSelection();
}

void TMDIChild1::ChooseShape(selection::Shape shape) {
  // Clearing first keeps the four shape flags exclusive. It also switches SelectionMode off, so
  // that is set afterwards.
  ClearSelectionTool();
  SelectionMode = true;
  QString item;
  switch (shape) {
    case selection::Shape::Rectangle:
      SelectRectangle = true;
      item = QStringLiteral("SelectAreaRectangle1");
      break;
    case selection::Shape::Ellipse:
      SelectEllipse = true;
      item = QStringLiteral("SelectAreaEllipse1");
      break;
    case selection::Shape::Rounded:
      SelectRounded = true;
      item = QStringLiteral("SelectAreaRoundedRectangle1");
      break;
    case selection::Shape::Freehand:
      SelectFreehand = true;
      item = QStringLiteral("SelectAreaUserDraw1");
      break;
    // No shape: the mode goes off again and the empty item name leaves no menu picture marked.
    case selection::Shape::None: SelectionMode = false; break;
  }
  resetShapeItems(item);
}

void TMDIChild1::SelectNone1Click() {
  ClearSelectionTool();
  resetShapeItems();
  // The paste window belongs to copying a selection, so it is closed along with it.
  if (CopyImg1 && CopyImg1->isVisible()) CopyImg1->close();
}

void TMDIChild1::TEditBtn1Click() {
  GlowButton* b = Button(QStringLiteral("TEditBtn1"));
  QMenu* menu = Menu(QStringLiteral("AdvPopupMenu1"));
  if (!b || !menu) return;
  menu->popup(b->parentWidget()->mapToGlobal(b->geometry().topLeft() + QPoint(50, 50)));
}

void TMDIChild1::Image1MouseDown(QMouseEvent* e, const QPointF& at) {
  // Kept in view coordinates and converted at each move, while the freehand line below starts in
  // picture coordinates.
  PressPoint = e->position().toPoint();
  MousePressed = true;
  if (DrawEnabled) {
    // The drawing tools take the mouse.
    Drawing->MouseDown(e, e->position());
    return;
  }
  if (SelectFreehand) freehand_ = QPolygonF({at});
}

void TMDIChild1::Image1MouseMove(QMouseEvent* e, const QPointF& at) {
  if (DrawEnabled) Drawing->MouseMove(e, e->position());
  // Recorded for drawing and selecting alike, as the status panel shows it at the next activation.
  LastMousePoint = e->position().toPoint();
  if (DrawEnabled || !SelectionMode || !MousePressed || !(e->buttons() & Qt::LeftButton)) return;
  // Rectangles are drawn between whole pixels: a press at (10.4, 20.6) counts as (10, 21).
  // Ellipses and freehand lines keep the exact points.
  const auto whole = [](QPointF p) { return QPointF(std::round(p.x()), std::round(p.y())); };
  const QPointF press = Image1->viewToPicture(PressPoint);
  QPainterPath path;
  if (SelectFreehand) {
    // The line grows by each point and the whole path is built again, so the selection follows the
    // mouse.
    freehand_ << at;
    path = selection::FreehandPath(freehand_);
  } else {
    const selection::Shape shape = SelectRectangle ? selection::Shape::Rectangle
                                   : SelectRounded ? selection::Shape::Rounded
                                                   : selection::Shape::Ellipse;
    path = shape == selection::Shape::Ellipse ? selection::ShapePath(shape, press, at)
                                              : selection::ShapePath(shape, whole(press), whole(at));
  }
  Document->setSelection(path);
}

void TMDIChild1::Image1MouseUp(QMouseEvent* e, const QPointF&) {
  if (DrawEnabled) {
    Drawing->MouseUp(e, e->position());
    MousePressed = false;
    return;
  }
  if (SelectionMode && MousePressed) {
    // Releasing the right button gives up the selection and the chosen tool; the left one finishes
    // the shape.
    if (e->button() == Qt::RightButton) {
      ClearSelectionTool();
    } else if (e->button() == Qt::LeftButton) {
      // Cut from the picture itself, without the layers above it. The shared size then becomes the
      // selection's, for dialogs that work on it.
      Document->SelectedArea = selection::AreaOf(Document->picture(), Document->selection());
      if (!Document->SelectedArea.isNull()) {
        AppGlobals.PictureHeight = Document->SelectedArea.height();
        AppGlobals.PictureWidth = Document->SelectedArea.width();
      }
    }
  }
  MousePressed = false;
}

// ---------------------------------------------------------------- clipboard

void TMDIChild1::CopyItem1Click() {
  if (Document->isNull()) return;
  Document->settle();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Without a shape chosen the whole merged picture is copied and the paste window isn't opened.
  if (!SelectionMode) {
    clipboard->setImage(Document->merged());
    return;
  }
  // With a shape chosen the selection is what is copied; nothing drawn
  // yet: the area last selected, if any. The paste window shows the
  // clipboard either way.
  if (Document->hasSelection())
    clipboard->setImage(selection::MaskedAreaOf(Document->merged(), Document->selection()));
  else if (!Document->SelectedArea.isNull())
    clipboard->setImage(Document->SelectedArea);
  ShowCopyImage(this, pictureOnScreen());
}

QRect TMDIChild1::pictureOnScreen() const {
  const QWidget* view = Image1->viewport();
  // Cut to the viewport, so a zoomed or scrolled picture gives just its visible part, returned in
  // screen coordinates.
  const QRect shown = Image1->pictureRect().toAlignedRect() & view->rect();
  return {view->mapToGlobal(shown.topLeft()), shown.size()};
}

void TMDIChild1::PasteItem1Click() {
  const QImage clip = QGuiApplication::clipboard()->image();
  if (clip.isNull() || Document->isNull()) return;
  Document->settle();
  if (SelectionMode && Document->hasSelection()) {
    // Pasting into a selection changes the picture in place. Only a paste that took effect is
    // announced, with the selection's bounding rectangle as the area to repaint, and marks the
    // picture as edited.
    if (selection::PasteInto(Document->editPicture(), clip, Document->selection())) {
      Document->changed(selection::BoundingRect(Document->selection(), Document->size()));
      Modified = true;
    }
  } else {
    // The clipboard's picture in place of the window's: no edit to save.
    Document->setPicture(clip);
  }
}

void TMDIChild1::CropImage1Click() {
  if (!SelectionMode) return;
  // An ellipse or freehand shape is cropped to the rectangle around it.
  const QRect r = selection::BoundingRect(Document->selection(), Document->size());
  if (r.isEmpty()) return;
  // An edit like the others: its own undo step.
  if (Document->apply(imageops::Crop{r}, SnapshotPolicy::After, imageops::Region{})) Document->clearSelection();
}

void TMDIChild1::TPictMainBtnClick() {
  // A picture that has a record opens that record; the others prepare a new one from what the
  // window knows.
  if (RecordID != -1) {
    windows::open(windows::RecordFormRequest{Kind::Picture, RecordID});
    return;
  }
  windows::RecordFormRequest request{Kind::Picture, std::nullopt};
  request.append = {
      {QStringLiteral("PhotoAlbum"), AppGlobals.CurrentAlbum},
      {QStringLiteral("PictureName"), ImageName},
      {QStringLiteral("PictFileName"), ImageName},
      {QStringLiteral("PictPathName"), ImagePath},
      {QStringLiteral("PictDesc"), ImageName + QStringLiteral(" Description")},
      {QStringLiteral("PictSearch1"), ImageName},
      {QStringLiteral("PictGroup"), AppGlobals.CurrentGroup},
      {QStringLiteral("FileType"), AutomaticPriority},
  };
  // The file's own bytes; without them (an internet picture, a file gone
  // or too large) the record stays in the form for the user, unposted.
  QFile file(ImagePath);
  // ImagePath is filled by OpenImage1 alone, so an internet picture has none. The size is checked
  // before reading, so that a huge file isn't loaded into memory.
  if (!ImagePath.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= MaxPictureFileBytes) {
    const QByteArray bytes = file.readAll();
    // A shorter read would store a cut-off picture, so the bytes are attached and the record
    // posted only when their number matches.
    if (bytes.size() == file.size()) {
      request.append.push_back({QStringLiteral("Picture"), bytes});
      request.postAppended = true;
    }
  }
  windows::open(request);
}
