/*
 * Shows a grid of thumbnails that a background task fills while the window stays usable. The
 * request's mode picks the source: 'T' reads catalogue records, 'C' a folder, and in 'W' pages are
 * pushed in through addScannedPage. The task puts thumbnails into the shared Loaded buffer, and
 * its progress signal has takeLoaded move them into the model on the GUI thread. Finished,
 * cancelled and failed tasks all end in doneFilling. Loading starts at the first show, and
 * FormClose, reached from closeEvent or the destructor, cancels it.
 */
#include "browse/ThumbnailWindow.h"

#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "platform/work/Background.h"

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <QTimer>

#include <mutex>

namespace {
// Up to this many rows, new thumbnails go into the view at once; beyond it, while loading,
// additions are at least kAppendEveryMs apart.
constexpr int kAtOnceRows = 300;
constexpr int kAppendEveryMs = 150;
}

// Thumbnails read and not yet shown; the loading threads add, the GUI
// thread takes.
struct TMDIChild5::Loaded {
  // Guards items. Lock it for every access, as the two sides run on different threads.
  std::mutex mutex;
  std::vector<Thumbnail> items;
};

TMDIChild5::TMDIChild5(const windows::ThumbnailRequest& request, QWidget* parent)
    : QWidget(parent), request_(request), mode_(request.mode), loaded_(std::make_shared<Loaded>()) {
  setObjectName(QStringLiteral("MDIChild5"));
  setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Display Picture ThumbNails") : request.caption);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);

  ImageEnMView1 = new QListView(this);
  ImageEnMView1->setObjectName(QStringLiteral("ImageEnMView1"));
  ImageEnMView1->setViewMode(QListView::IconMode);
  ImageEnMView1->setFlow(QListView::LeftToRight);
  ImageEnMView1->setWrapping(true);
  ImageEnMView1->setMovement(QListView::Static);
  ImageEnMView1->setResizeMode(QListView::Adjust);
  // Lets the view measure one item and use that size for all, which holds only while the delegate
  // gives every item the same size.
  ImageEnMView1->setUniformItemSizes(true);
  ImageEnMView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ImageEnMView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ImageEnMView1->setFrameShape(QFrame::NoFrame);
  // The columns are counted without the scroll bar coming and going.
  ImageEnMView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ImageEnMView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Thumbs = new ThumbnailModel(this);
  delegate_ = new ThumbnailDelegate(this);
  ImageEnMView1->setItemDelegate(delegate_);
  ImageEnMView1->setModel(Thumbs);
  // The filter sits on the viewport, not the view: the thumbnails are painted there, and its width
  // is the one the columns have to share.
  ImageEnMView1->viewport()->installEventFilter(this);
  lay->addWidget(ImageEnMView1);
  connect(ImageEnMView1, &QAbstractItemView::doubleClicked, this, &TMDIChild5::ImageEnMView1DblClick);

  // Set here as well as in SetThumbLayout, so that a page added before the first show already has
  // a size. The minimum of 8 keeps a tiny or zero setting from giving thumbnails without area.
  thumbSize_ = QSize(std::max(8, ThumbPixels(AppGlobals.ThumbWidth)), std::max(8, ThumbPixels(AppGlobals.ThumbHeight)));
  delegate_->setThumbSize(thumbSize_);
  resize(760, 520);
}

TMDIChild5::~TMDIChild5() {
  // The loading task goes with the window (cancelled and joined); it holds
  // nothing of the window's own.
  FormClose();
}

bool TMDIChild5::Filling() const { return task_ && task_->running(); }

void TMDIChild5::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Runs at each show, since the window may have been put into a frame in the meantime; the rest
  // happens only the first time.
  watchFrame();
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMDIChild5::FormShow() {
  // Makes the first paint count the columns again, because the width measured now may not be the
  // final one.
  layoutPending_ = true;
  ApplyThumbColors();
  SetThumbLayout();
  if (mode_ == QLatin1Char('W')) return;  // the scanning command fills the window
  if (mode_ == QLatin1Char('T')) LoadCatalogueThumbs();
  AppGlobals.QuikTipsMode = QLatin1Char('B');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('B'), this});
  if (mode_ == QLatin1Char('C')) {
    // Stays false while this folder window is open; FormClose sets it back to true.
    AppGlobals.ThumbFromFolder = false;
    LoadFolderThumbs(request_.folder);
  }
  if (AppGlobals.MaximizeWindows) windows::maximiseWhenPlaced(this);
}

void TMDIChild5::ApplyThumbColors() {
  QPalette p = palette();
  p.setColor(QPalette::Window, SchemeColor(AppGlobals.PictureBackColor));
  p.setColor(QPalette::WindowText, SchemeColor(AppGlobals.ThumbTextColor));
  setPalette(p);
  PaintThumbnailView(ImageEnMView1);
  PaintPictureView(ImageEnMView1);
}

void TMDIChild5::SetThumbLayout() {
  thumbSize_ = QSize(std::max(8, ThumbPixels(AppGlobals.ThumbWidth)), std::max(8, ThumbPixels(AppGlobals.ThumbHeight)));
  delegate_->setThumbSize(thumbSize_);
  columns_ = ThumbColumns(ImageEnMView1->viewport()->width(), thumbSize_.width());
  applyGrid();
}

void TMDIChild5::applyGrid() {
  // Cells share the width out among the columns, never narrower than a thumbnail.
  QStyleOptionViewItem option;
  option.initFrom(ImageEnMView1);
  const QSize cell = delegate_->sizeHint(option, {});
  // With a viewport of 740 and 4 columns each cell is 185 wide. If the viewport shrinks to 500,
  // the share of 125 is less than a cell of, say, 150, so 150 is used and the view wraps to 3 in a
  // row. Division rounds down, so the cells never add up to more than the width because of
  // rounding.
  const int width = std::max(cell.width(), ImageEnMView1->viewport()->width() / std::max(1, columns_));
  // Setting the grid makes the view lay out all its items again, so an unchanged size is left
  // alone; this runs at every viewport resize.
  if (ImageEnMView1->gridSize() != QSize(width, cell.height())) ImageEnMView1->setGridSize(QSize(width, cell.height()));
}

bool TMDIChild5::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ImageEnMView1->viewport()) {
    if (e->type() == QEvent::Paint && layoutPending_) {
      // The first paint knows the view's final width.
      layoutPending_ = false;
      columns_ = ThumbColumns(ImageEnMView1->viewport()->width(), thumbSize_.width());
      applyGrid();
    } else if (e->type() == QEvent::Resize) {
      // A resize only changes the cell width. The column count stays until SetThumbLayout runs
      // again.
      applyGrid();
    }
  }
  return QWidget::eventFilter(watched, e);
}

// ------------------------------------------------------------------ filling

void TMDIChild5::LoadCatalogueThumbs() {
  const std::shared_ptr<db::Database> database = CatalogDatabase();
  if (!database) {
    // Not opened (a cancelled login): the window stays empty.
    doneFilling();
    return;
  }
  // Copied to locals so that the task captures values and never the window, whose members belong
  // to the GUI thread. The captured database pointer keeps the database alive for as long as the
  // task needs it.
  const QList<qint64> ids = request_.recordIds;
  const QSize box = thumbSize_;
  startLoading([database, ids, box](work::Control& control, const Deliver& deliver) {
    LoadThumbnails(
        int(ids.size()), [&](int i) { return StoredThumbnail(*database, ids[i], box); }, control, deliver);
  });
}

void TMDIChild5::LoadFolderThumbs(const QString& folder) {
  const QSize box = thumbSize_;
  const QString masks = request_.filter;
  startLoading([folder, masks, box](work::Control& control, const Deliver& deliver) {
    // The folder is listed inside the task, so a slow drive does not hold up the window.
    const QStringList files = FolderThumbnailFiles(folder, masks);
    LoadThumbnails(
        int(files.size()), [&](int i) { return FileThumbnail(files[i], box); }, control, deliver);
  });
}

void TMDIChild5::startLoading(std::function<void(work::Control&, const Deliver&)> body) {
  // The task holds its own share of the buffer, so a delivery stays valid even if the window is
  // gone. Each one locks, as several threads may deliver at once.
  auto* task = work::run(this, [body = std::move(body), loaded = loaded_](work::Control& control) {
    body(control, [&loaded](Thumbnail&& t) {
      std::lock_guard lock(loaded->mutex);
      loaded->items.push_back(std::move(t));
    });
  });
  task_ = task;
  connect(task, &work::Job::progress, this, &TMDIChild5::takeLoaded);
  const auto over = [this] {
    // A last take, for thumbnails delivered after the last progress signal was handled.
    takeLoaded();
    doneFilling();
  };
  connect(task, &work::Job::finished, this, over);
  connect(task, &work::Job::cancelled, this, over);
  connect(task, &work::Job::failed, this, over);
  ImageEnMView1->setCursor(Qt::BusyCursor);
}

void TMDIChild5::takeLoaded() {
  // The view lays out all of its items again after each addition: past the
  // first screens, thumbnails are added a batch at a time.
  if (Thumbs->rowCount() >= kAtOnceRows && appended_.isValid() && appended_.elapsed() < kAppendEveryMs && Filling()) {
    // One timer is enough, however many progress signals arrive meanwhile; their thumbnails wait
    // in the buffer. If the last append was 40 ms ago, it fires in 110 ms. It is bound to the
    // window, so it does not fire after the window is destroyed.
    if (!appendPending_) {
      appendPending_ = true;
      QTimer::singleShot(kAppendEveryMs - int(appended_.elapsed()), this, [this] {
        appendPending_ = false;
        takeLoaded();
      });
    }
    return;
  }
  appended_.start();
  std::vector<Thumbnail> items;
  {
    std::lock_guard lock(loaded_->mutex);
    // Takes everything in one swap and leaves the buffer empty. The slow append comes after the
    // lock is released, so the loading threads are not held up by the view.
    items.swap(loaded_->items);
  }
  Thumbs->append(std::move(items));
}

void TMDIChild5::doneFilling() {
  if (mode_ == QLatin1Char('C')) AppGlobals.ThumbFilling = false;
  ImageEnMView1->unsetCursor();
  // Also emitted when loading failed, was cancelled or never started because the catalogue did not
  // open, so it does not mean that every thumbnail arrived.
  emit filled();
}

// Skips the buffer and changes the model directly, so call it on the GUI thread only.
void TMDIChild5::addScannedPage(const QImage& page, const QString& caption, const QString& path) {
  std::vector<Thumbnail> one;
  one.push_back(ImageThumbnail(page, thumbSize_, caption, path));
  Thumbs->append(std::move(one));
}

// ------------------------------------------------------------------ use

void TMDIChild5::ImageEnMView1DblClick(const QModelIndex& index) {
  if (!index.isValid()) return;
  // The same role holds a record ID as text in mode 'T' and a file path in mode 'C'. In 'T', text
  // that is not a number opens nothing.
  const QString fileText = index.data(ThumbnailModel::FileTextRole).toString();
  if (mode_ == QLatin1Char('T')) {
    bool ok = false;
    const qint64 id = fileText.toLongLong(&ok);
    if (!ok) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    windows::PictureRequest r;
    r.pictureId = int(id);
    r.caption = index.data(Qt::DisplayRole).toString();
    windows::open(r);
    QApplication::restoreOverrideCursor();
  } else if (mode_ == QLatin1Char('C')) {
    windows::PictureRequest r;
    r.file = fileText;
    r.fromFile = true;
    // The picture is asked for by its file, so there is no record ID to give.
    r.pictureId = -1;
    r.caption = fileText;
    windows::open(r);
  }
  // Scanned pages have been opened as they were saved.
}

void TMDIChild5::watchFrame() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // A frame already watched is not connected again; otherwise FormActivate would run once more per
  // activation after each show.
  if (!sub || sub == watchedFrame_) return;
  watchedFrame_ = sub;
  connect(sub, &QMdiSubWindow::aboutToActivate, this, &TMDIChild5::FormActivate);
}

bool TMDIChild5::event(QEvent* e) {
  // Alone (no main window frame), the window is activated itself.
  if (e->type() == QEvent::WindowActivate && !watchedFrame_) FormActivate();
  return QWidget::event(e);
}

void TMDIChild5::FormActivate() {
  // Inside the main window the frame's title is the one reported, not this widget's own.
  const QWidget* frame = watchedFrame_ ? watchedFrame_.data() : this;
  if (windows::Host* h = windows::host()) h->setChildCaption(frame->windowTitle());
  AppGlobals.QuikTipsMode = QLatin1Char('B');
}

void TMDIChild5::closeEvent(QCloseEvent* e) {
  // Loading stops at the close itself, because the window may be deleted only later.
  FormClose();
  QWidget::closeEvent(e);
  // Inside the main window the frame frees the window; alone it frees itself.
  if (!qobject_cast<QMdiSubWindow*>(parentWidget())) deleteLater();
}

void TMDIChild5::FormClose() {
  // Closing and then destroying the window both lead here. Without this test the destructor would
  // overwrite the global flags again, perhaps after another thumbnail window had set them.
  if (closed_) return;
  closed_ = true;
  AppGlobals.ThumbFromFolder = true;
  AppGlobals.ThumbFilling = false;
  if (task_) task_->cancel();
  // Its own entry, whichever is selected.
  if (windows::Host* h = windows::host()) h->removeWindowItem(this);
}
