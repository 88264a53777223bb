/*
 * Draws one picture, its layers, a sketch and a selection outline in a scrolling viewport.
 * Everything that places the picture goes through scale() and pictureRect(), so painting, mouse
 * points and scroll ranges agree as long as updateScrollBars runs after a change of zoom, size or
 * fit flags. A new picture starts a background job that builds halved copies, which paintEvent
 * picks from at small zooms. generation_ ties each job to the picture it was started for, and an
 * outdated result is dropped. Small edits throw the copies away at once and rebuild them after a
 * pause.
 */
#include "picture/PictureView.h"

#include "platform/image/ImageOps.h"
#include "platform/work/Background.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Reduced copies are made down to this size; smaller zooms sample the last.
constexpr int kSmallestLevelSide = 256;

// Half the size, each pixel the mean of the four it replaces.
QImage halve(const QImage& src) {
  // Expects 32-bit pixels, as the lines are read as QRgb. A side of one pixel stays one, and sx or
  // sy is then 0 so that the same pixel is read twice instead of one past the end. An odd last
  // column or row is left out: a width of 5 gives 2, made from columns 0 to 3.
  const int w = std::max(1, src.width() / 2), h = std::max(1, src.height() / 2);
  QImage out(w, h, QImage::Format_ARGB32);
  const int sx = src.width() > 1 ? 1 : 0, sy = src.height() > 1 ? 1 : 0;
  for (int y = 0; y < h; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(src.constScanLine(2 * y));
    const auto* b = reinterpret_cast<const QRgb*>(src.constScanLine(2 * y + sy));
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb p0 = a[2 * x], p1 = a[2 * x + sx], p2 = b[2 * x], p3 = b[2 * x + sx];
      // All four channels at once: two pairs of 16-bit lanes.
      const quint64 rb = (p0 & 0x00ff00ffULL) + (p1 & 0x00ff00ffULL) + (p2 & 0x00ff00ffULL) + (p3 & 0x00ff00ffULL) +
                         0x00020002ULL;
      // Each lane holds at most 4 * 255 + 2 = 1022, so no sum spills into its neighbour. The 2
      // added per lane rounds the mean: 1, 2, 2, 2 sum to 7, and 9 >> 2 is 2.
      const quint64 ag = ((p0 >> 8) & 0x00ff00ffULL) + ((p1 >> 8) & 0x00ff00ffULL) + ((p2 >> 8) & 0x00ff00ffULL) +
                         ((p3 >> 8) & 0x00ff00ffULL) + 0x00020002ULL;
      // The mask after the shift drops the two low bits of the upper lane, which have moved down
      // into the lower one.
      o[x] = QRgb(((rb >> 2) & 0x00ff00ffULL) | (((ag >> 2) & 0x00ff00ffULL) << 8));
    }
  }
  return out;
}

// ANDs the pixels of a line together, so one alpha below 255 shows in the result: 255 & 254 is
// 254. Stops at the first line that has such a pixel.
bool isOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const int w = image.width(), h = image.height();  // out of line in Qt: not asked per pixel
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    quint32 all = 0xffffffffu;
    for (int x = 0; x < w; ++x) all &= line[x];
    if (qAlpha(all) != 255) return false;
  }
  return true;
}

// What the background job hands back to the view in one piece: the copies, largest first, and
// whether the full picture is opaque.
struct Reduced {
  std::vector<QImage> levels;
  bool opaque = false;
};

// An opaque ARGB32 picture drawn as RGB32 (the same bytes): Qt's fastest blit.
QImage asDrawn(const QImage& image, bool opaque) {
  // The RGB32 image borrows the bytes of the one passed in and doesn't own them, so that one must
  // outlive it. paintEvent uses it inside a single drawImage call.
  if (!opaque || image.format() != QImage::Format_ARGB32) return image;
  return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

}  // namespace

PictureView::PictureView(QWidget* parent)
    : QAbstractScrollArea(parent), from_(QColor(0x40, 0x40, 0x48)), to_(QColor(0x90, 0x90, 0x98)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt no longer clears the viewport before a paint, so paintEvent must fill the whole exposed
  // area itself; its gradient does.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  reduceLater_ = new QTimer(this);
  // Each pictureChanged starts the timer afresh, so the copies are rebuilt 250 ms after the last
  // change of a series, not after each one.
  reduceLater_->setSingleShot(true);
  reduceLater_->setInterval(250);
  connect(reduceLater_, &QTimer::timeout, this, [this] {
    // Not in the middle of a stroke: the copies would hold a share of the
    // picture, and the stroke's next touch would copy it whole.
    if (buttonsHeld_)
      reduceLater_->start();
    else
      makeReducedCopies();
  });
}

PictureView::~PictureView() {
  // The job goes first, while the members its result handler uses still exist. The QPointer reads
  // null when the job is already gone.
  if (reducing_) delete reducing_.data();
}

// ---------------------------------------------------------------- picture

void PictureView::setPicture(const QImage& picture) {
  // Compared with the remembered size, because a picture read through source_ has already been
  // changed by its owner and the old one can't be asked.
  const bool sameSize = picture.size() == shownSize_;
  shownSize_ = picture.size();
  if (!source_) picture_ = picture;
  makeReducedCopies();
  if (!sameSize) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
  }
  updateScrollBars();
  viewport()->update();
}

void PictureView::pictureChanged(const QImage& picture, const QRect& area) {
  // A new size moves the fit, the scroll ranges and the placement, so a partial repaint would not
  // be enough.
  if (area.isNull() || picture.size() != shownSize_) {
    setPicture(picture);
    return;
  }
  if (!source_) picture_ = picture;
  // Strokes change a little many times a second: the reduced copies are
  // made again once they pause; meanwhile the picture itself is drawn.
  dropLevels();
  // The change may have brought in translucent pixels, and drawing those as RGB32 would lose their
  // alpha. The next finished job decides again.
  opaque_ = false;
  // Disowns a job still reducing the older pixels: one started as 4 finds 5 here and its result is
  // refused.
  ++generation_;
  reduceLater_->start();
  viewport()->update(pictureToViewTransform().mapRect(QRectF(area)).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void PictureView::setLayers(std::vector<PictureLayer> layers) {
  layers_ = std::move(layers);
  viewport()->update();
}

void PictureView::setPictureSource(std::function<const QImage&()> source) {
  source_ = std::move(source);
  // Dropping the kept picture releases the view's share of the pixels. An empty source therefore
  // leaves the view with a null picture.
  picture_ = QImage();
  setPicture(picture());
}

void PictureView::clear() {
  source_ = {};
  picture_ = QImage();
  shownSize_ = QSize();
  sketch_ = QPainterPath();
  dropLevels();
  layers_.clear();
  selection_ = QPainterPath();
  updateScrollBars();
  viewport()->update();
}

// The reduced copies of a large picture are tens of megabytes: freed off
// the GUI thread.
void PictureView::dropLevels() {
  for (QImage& level : levels_) imageops::release(std::move(level));
  levels_.clear();
}

void PictureView::makeReducedCopies() {
  // A rebuild that is still waiting is covered by this one.
  reduceLater_->stop();
  const int generation = ++generation_;
  dropLevels();
  opaque_ = false;
  if (picture().isNull()) return;
  // A share taken for the worker: if the owner writes to the picture meanwhile, Qt copies it
  // first, so the worker reads unchanging pixels.
  QImage source = picture();
  auto* task = work::run(this, [source](work::Control& c) mutable {
    Reduced r;
    r.opaque = isOpaque(source);
    const QImage* from = &source;
    // For 4000 x 3000 this makes copies 2000, 1000, 500 and 250 wide; a picture of 256 or less
    // gets none. The new copy is complete before push_back may move the vector, and from is set
    // again right after, so it doesn't dangle.
    while (std::max(from->width(), from->height()) > kSmallestLevelSide && !c.cancelled()) {
      r.levels.push_back(halve(*from));
      from = &r.levels.back();
    }
    // Let go of the picture here: when it was replaced meanwhile, this was
    // its last reference, and freeing it must not fall to the GUI thread.
    source = QImage();
    return r;
  });
  // A newer picture makes this run's copies useless: stop it.
  if (reducing_) reducing_->cancel();
  reducing_ = task;
  task->onResult(this, [this, generation](const Reduced& r) {
    // Cancelling is noticed only between two copies, so this check, not the cancel, keeps outdated
    // copies out.
    if (generation != generation_) return;
    dropLevels();
    levels_ = r.levels;
    opaque_ = r.opaque;
    viewport()->update();
    emit reducedCopiesMade();
  });
}

// ---------------------------------------------------------------- zoom

double PictureView::fitZoom() const {
  if (shownSize_.isEmpty()) return 100;
  // The size the viewport has without scroll bars. Using the current size would let the bars alter
  // the fit, and the fit the bars. A 4000 x 3000 picture in 800 x 700 gives min(20, 23.3) = 20
  // percent.
  const QSize area = maximumViewportSize();
  return 100.0 * std::min(double(area.width()) / shownSize_.width(), double(area.height()) / shownSize_.height());
}

// The factor in use, 1 at 100 percent. A fit overrides zoom_ only in the direction that is
// switched on: with autoShrink alone, a picture at a fit of 0.2 is drawn at 0.2, while one with a
// fit of 3 is drawn at zoom_.
double PictureView::scale() const {
  if (!shownSize_.isEmpty()) {
    const double f = fitZoom() / 100;
    if ((f < 1 && autoShrink_) || (f > 1 && autoStretch_)) return f;
  }
  return zoom_ / 100;
}

double PictureView::zoom() const { return scale() * 100; }

void PictureView::setZoom(double percent, bool keepFit) {
  zoomAround(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0), !keepFit);
}

void PictureView::fit() {
  // The fit flags go off, so resizing the view later doesn't fit the picture again.
  zoomAround(fitZoom(), QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0), true);
}

void PictureView::zoomAround(double percent, const QPointF& viewPoint, bool fitOff) {
  // The picture point under viewPoint stays there: taken before the zoom changes.
  const QPointF at = viewToPicture(viewPoint);
  if (fitOff) autoStretch_ = autoShrink_ = false;
  // The lower limit keeps zoom_ above zero, since viewToPicture divides by the scale made from it.
  zoom_ = std::max(0.01, percent);
  // The ranges must grow before the values are set, or setValue would clamp to the old range.
  // Picture point 200 at scale 2 under view point 300 needs a scroll value of 400 - 300 = 100.
  updateScrollBars();
  const double s = scale();
  horizontalScrollBar()->setValue(int(std::lround(at.x() * s - viewPoint.x())));
  verticalScrollBar()->setValue(int(std::lround(at.y() * s - viewPoint.y())));
  viewport()->update();
  emit viewChanged();
}

void PictureView::setAutoStretch(bool on) {
  // zoom_ is left alone and applies again as soon as the fit no longer does.
  autoStretch_ = on;
  updateScrollBars();
  viewport()->update();
  emit viewChanged();
}

void PictureView::setAutoShrink(bool on) {
  autoShrink_ = on;
  updateScrollBars();
  viewport()->update();
  emit viewChanged();
}

void PictureView::setCentered(bool on) {
  center_ = on;
  viewport()->update();
}

void PictureView::setPanMode(bool on) {
  pan_ = on;
  // Ends a drag in progress, so that leaving pan mode with the button down doesn't go on
  // scrolling.
  panning_ = false;
  viewport()->setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void PictureView::setBackground(const QColor& from, const QColor& to) {
  from_ = from;
  to_ = to;
  viewport()->update();
}

void PictureView::setSelection(const QPainterPath& path) {
  // The old outline is measured before it is replaced, and both areas are repainted; otherwise its
  // dashes would stay on screen.
  const QTransform t = pictureToViewTransform();
  const QRect before = t.mapRect(selection_.boundingRect()).toAlignedRect();
  selection_ = path;
  const QRect after = t.mapRect(selection_.boundingRect()).toAlignedRect();
  viewport()->update(before.united(after).adjusted(-2, -2, 2, 2));
}

void PictureView::setSketch(const QPainterPath& path, const QPen& pen, const QBrush& brush) {
  // The pen reaches half its width past the path, its square ends as far.
  const auto reach = [](const QPainterPath& s, const QPen& p) {
    const double w = p.style() == Qt::NoPen ? 0 : std::max(1.0, p.widthF());
    return s.boundingRect().adjusted(-w, -w, w, w);
  };
  const QTransform t = pictureToViewTransform();
  // Must use the old path with the old pen, so it is worked out before either is overwritten.
  const QRect before = sketch_.isEmpty() ? QRect() : t.mapRect(reach(sketch_, sketchPen_)).toAlignedRect();
  sketch_ = path;
  sketchPen_ = pen;
  sketchBrush_ = brush;
  const QRect after = path.isEmpty() ? QRect() : t.mapRect(reach(path, pen)).toAlignedRect();
  viewport()->update(before.united(after).adjusted(-2, -2, 2, 2));
}

void PictureView::updateScrollBars() {
  // The small amount taken off before rounding up matters for a fit: 800.0000001 would become 801
  // and give an 800-pixel view a scroll range of 1.
  const double s = scale();
  const QSize vp = viewport()->size();
  // A fitted picture fills the view exactly: no scroll range from rounding.
  const int cw = int(std::ceil(shownSize_.width() * s - 1e-6)), ch = int(std::ceil(shownSize_.height() * s - 1e-6));
  horizontalScrollBar()->setRange(0, std::max(0, cw - vp.width()));
  verticalScrollBar()->setRange(0, std::max(0, ch - vp.height()));
  horizontalScrollBar()->setPageStep(vp.width());
  verticalScrollBar()->setPageStep(vp.height());
  horizontalScrollBar()->setSingleStep(std::max(1, vp.width() / 20));
  verticalScrollBar()->setSingleStep(std::max(1, vp.height() / 20));
}

// ---------------------------------------------------------------- coordinates

QRectF PictureView::pictureRect() const {
  // Each axis is placed on its own: centred or at 0 where the picture is smaller than the view,
  // else shifted by the scroll value. A width of 501 in a view of 800 starts at floor(149.5) =
  // 149.
  const double s = scale();
  const QSize vp = viewport()->size();
  const double cw = shownSize_.width() * s, ch = shownSize_.height() * s;
  // Whole pixels, so that a picture at 100 % is drawn without resampling.
  const double x = cw < vp.width() ? (center_ ? std::floor((vp.width() - cw) / 2) : 0) : -horizontalScrollBar()->value();
  const double y = ch < vp.height() ? (center_ ? std::floor((vp.height() - ch) / 2) : 0) : -verticalScrollBar()->value();
  return QRectF(x, y, cw, ch);
}

QTransform PictureView::pictureToViewTransform() const {
  const QRectF r = pictureRect();
  const double s = scale();
  return QTransform(s, 0, 0, s, r.left(), r.top());
}

QPointF PictureView::viewToPicture(const QPointF& viewPoint) const {
  const QRectF r = pictureRect();
  const double s = scale();
  // Not clamped: points beside the picture come out negative or beyond its size, and receivers
  // must expect that.
  return (viewPoint - r.topLeft()) / s;
}

QPointF PictureView::pictureToView(const QPointF& picturePoint) const {
  return pictureToViewTransform().map(picturePoint);
}

// ---------------------------------------------------------------- events

void PictureView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const QRect area = e->rect();
  // Spans the whole viewport rather than the exposed area, so that partial repaints match the
  // gradient around them.
  QLinearGradient back(0, 0, 0, viewport()->height());
  back.setColorAt(0, from_);
  back.setColorAt(1, to_);
  p.fillRect(area, back);
  const QImage& pic = picture();
  if (pic.isNull()) return;

  const double s = scale();
  const QRectF pr = pictureRect();
  const QRectF target = pr.intersected(QRectF(area));
  if (!target.isEmpty()) {
    // The exposed part in picture pixels: at scale 0.5, 100 view pixels starting 50 into the
    // picture read 200 pixels from 100 on.
    QRectF source((target.topLeft() - pr.topLeft()) / s, target.size() / s);
    // The smallest reduced copy still at least as large as what is shown.
    const QImage* from = &pic;
    // For a picture 4000 wide at scale 0.2 the ratios are 0.5, 0.25 and 0.125; the third is too
    // small, so the copy of width 1000 is used. At scale 1 the first already stops the loop.
    for (const QImage& level : levels_) {
      if (double(level.width()) / pic.width() < s) break;
      from = &level;
    }
    if (from != &pic) {
      const double f = double(from->width()) / pic.width();
      source = QRectF(source.topLeft() * f, source.size() * f);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(s - 1.0) > 1e-9);
    // opaque_ was found on the full picture and holds for the copies too, as the mean of four
    // alphas of 255 is again 255.
    p.drawImage(target, asDrawn(*from, opaque_), source);
  }

  if (!layers_.empty()) {
    p.save();
    // The painter works in picture coordinates here, so layer offsets are picture pixels and
    // follow the zoom.
    p.setTransform(pictureToViewTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PictureLayer& l : layers_) {
      if (!l.visible || l.image.isNull()) continue;
      p.setOpacity(qBound(0, l.alpha, 255) / 255.0);
      p.drawImage(l.offset, l.image);
    }
    p.restore();
  }

  if (!sketch_.isEmpty()) {
    p.save();
    // Also in picture coordinates, so the pen widens with the zoom as the finished shape will. The
    // selection below is mapped first instead, which keeps its lines one view pixel wide.
    p.setTransform(pictureToViewTransform());
    p.setPen(sketchPen_);
    p.setBrush(sketchBrush_);
    p.drawPath(sketch_);
    p.restore();
  }

  if (!selection_.isEmpty()) {
    // Black dashes over white: visible on any picture.
    const QPainterPath shown = pictureToViewTransform().map(selection_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.drawPath(shown);
    QPen dash(Qt::black, 1, Qt::DashLine);
    p.setPen(dash);
    p.drawPath(shown);
  }
}

void PictureView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A fitted scale depends on the view's size, so the ranges change with it.
  updateScrollBars();
  emit viewChanged();
}

void PictureView::scrollContentsBy(int, int) {
  // Repaints everything instead of shifting pixels, because the gradient stays in place while the
  // picture moves.
  viewport()->update();
  emit viewChanged();
}

void PictureView::mousePressEvent(QMouseEvent* e) {
  // Taken from all buttons, so releasing one of two still counts as held and keeps the rebuild of
  // the copies waiting.
  buttonsHeld_ = e->buttons() != Qt::NoButton;
  if (pan_ && e->button() == Qt::LeftButton) {
    panning_ = true;
    panFrom_ = e->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
    return;
  }
  emit mousePressed(e, viewToPicture(e->position()));
}

void PictureView::mouseMoveEvent(QMouseEvent* e) {
  if (panning_) {
    const QPoint d = e->position().toPoint() - panFrom_;
    // Moves on with each event, so d is the step since the last one. Dragging 10 to the right
    // lowers the scroll value by 10, and the picture follows the hand.
    panFrom_ = e->position().toPoint();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
    return;
  }
  emit mouseMoved(e, viewToPicture(e->position()));
}

void PictureView::mouseReleaseEvent(QMouseEvent* e) {
  buttonsHeld_ = e->buttons() != Qt::NoButton;
  if (panning_ && e->button() == Qt::LeftButton) {
    panning_ = false;
    viewport()->setCursor(pan_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return;
  }
  emit mouseReleased(e, viewToPicture(e->position()));
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends the second press of a double click here, so no mousePressed goes out for it, though
  // its release still arrives.
  if (e->button() == Qt::LeftButton) emit doubleClicked();
}

void PictureView::wheelEvent(QWheelEvent* e) {
  if (e->modifiers() & Qt::ControlModifier) {
    // A wheel notch is 120 units. Finer movements give 0 steps and no signal, but are still
    // accepted, so the view doesn't scroll while Ctrl is held.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0) emit wheelZoom(steps);
    e->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(e);
}
