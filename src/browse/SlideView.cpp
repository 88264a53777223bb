/*
 * Composes slides as images, draws a picture as a card turned in space, and shows slides in a
 * widget. SlideView paints nothing but current_, which is set by showSlide or by each frame of its
 * transition player, so a new transition can start from whatever is on screen. SlideRotation knows
 * no view: it draws each step with ProjectDraw and hands it out through stepReady. Connect that
 * signal before calling start, which emits step 0 before it returns.
 */
#include "browse/SlideView.h"

#include "platform/transition/Transitions.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// ------------------------------------------------------------------ slides

QImage SlideBackground(QSize size, const SlideStyle& style) {
  // An empty or invalid size would give a null image, which cannot be painted on, so the slide is
  // at least 1 by 1.
  QImage out(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  QLinearGradient g(0, 0, 0, out.height());
  g.setColorAt(0, style.backgroundFrom);
  g.setColorAt(1, style.backgroundTo);
  p.fillRect(out.rect(), g);
  return out;
}

QImage ComposeSlide(const QImage& picture, QSize size, const SlideStyle& style) {
  QImage out = SlideBackground(size, style);
  if (picture.isNull()) return out;
  QSize shown = picture.size();
  // A 4000 x 3000 picture on a 1920 x 1080 slide becomes 1440 x 1080 and is placed at x = (1920 -
  // 1440) / 2 = 240, y = 0.
  if (style.fit) shown.scale(out.size(), Qt::KeepAspectRatio);
  // Scaling a very flat picture can round a side down to 0: 10000 x 1 fitted to 800 x 600 gives
  // height 0, raised here to 1.
  shown = shown.expandedTo(QSize(1, 1));
  // Without fit, a picture larger than the slide gets a negative offset and is cropped evenly:
  // 1000 wide on 800 starts at -100.
  const QRect target(QPoint((out.width() - shown.width()) / 2, (out.height() - shown.height()) / 2), shown);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, picture);
  if (style.framed && style.frameWidth > 0) {
    // Inside the picture's edges, all of its width visible.
    const int w = std::min({style.frameWidth, shown.width() / 2, shown.height() / 2});
    // A picture shown one pixel wide or high halves to 0 and gets no frame.
    if (w > 0) {
      QPen pen(style.frameColor, w);
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // A pen paints half its width on each side of the line, so the rectangle moves in by that
      // half: a 3 pixel frame is drawn 1.5 inside and its outer edge meets the picture's edge.
      const QRectF r = QRectF(target).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
      p.drawRect(r);
    }
  }
  return out;
}

// ------------------------------------------------------------------ projection

QPolygonF ProjectCorners(const QRectF& card, double distance, double angleDegrees) {
  const double a = angleDegrees * M_PI / 180.0;
  const QPointF c = card.center();
  const double hw = card.width() / 2.0;
  const double hh = card.height() / 2.0;
  QPolygonF out;
  for (const QPointF& corner : {QPointF(-hw, -hh), QPointF(hw, -hh), QPointF(hw, hh), QPointF(-hw, hh)}) {
    // Turned about the vertical axis: x moves towards or away from the eye.
    const double x = corner.x() * std::cos(a);
    const double z = corner.x() * std::sin(a);
    // Positive z is farther away and shrinks. For a card 200 wide at 60 degrees and distance 500,
    // the right edge has x 50, z 86.6 and scale 0.85, landing 42.6 right of centre; the left edge
    // has scale 1.21 and lands 60.5 left. The lower bound prevents a division by zero or a flipped
    // sign when an edge reaches the eye.
    const double scale = distance / std::max(distance + z, 1e-6);
    out << QPointF(c.x() + x * scale, c.y() + corner.y() * scale);
  }
  return out;
}

QPolygonF ProjectDraw(QPainter& painter, const QImage& picture, const QRectF& card, double distance,
                      double angleDegrees) {
  const QPolygonF corners = ProjectCorners(card, distance, angleDegrees);
  QTransform t;
  const QRectF source(0, 0, picture.width(), picture.height());
  // With the left and right edges under half a pixel apart, the card has no area to map the
  // picture onto. The corners are returned all the same, so the caller can still outline it.
  const bool edgeOn = std::abs(corners[1].x() - corners[0].x()) < 0.5;
  if (!picture.isNull() && !edgeOn && QTransform::quadToQuad(QPolygonF({source.topLeft(), source.topRight(), source.bottomRight(), source.bottomLeft()}), corners, t)) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Combined with the painter's own transform, and undone by restore, so that later drawing such
    // as the outline is not warped.
    painter.setTransform(t, true);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
  }
  return corners;
}

// ------------------------------------------------------------------ view

SlideView::SlideView(QWidget* parent) : QWidget(parent), backdrop_(Qt::black) {
  setFocusPolicy(Qt::NoFocus);
  // Qt does not clear the widget before painting, so each branch of paintEvent has to cover the
  // whole of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&player_, &transition::TransitionPlayer::frameChanged, this, [this] {
    current_ = player_.frame();
    update();
  });
}

void SlideView::setBackdrop(const QBrush& brush) {
  backdrop_ = brush;
  update();
}

void SlideView::showSlide(const QImage& slide) {
  // Cancelled before the slide is stored, since a later frame would replace it through
  // frameChanged.
  if (player_.isRunning()) player_.cancel();
  current_ = slide;
  update();
}

void SlideView::transitionTo(int number, const QImage& slide, int ms) {
  QImage from = current_;
  if (from.isNull() && !slide.isNull()) {
    // The first transition starts from what the view shows: its backdrop.
    from = QImage(slide.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&from);
    p.fillRect(from.rect(), backdrop_);
  }
  // After a resize the slide on screen can differ in size from the next one. It is stretched to
  // match, so that both ends of the transition have the same size.
  if (!from.isNull() && from.size() != slide.size()) from = from.scaled(slide.size());
  player_.prepare(from);
  player_.run(number, slide, ms);
}

void SlideView::endTransition() {
  if (player_.isRunning()) player_.finish();
}

void SlideView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (current_.isNull()) {
    p.fillRect(rect(), backdrop_);
    return;
  }
  // A slide of another size is stretched over the view without keeping its shape; the view does
  // not compose it again but emits resized for its owner to do so.
  if (current_.size() == size()) {
    p.drawImage(0, 0, current_);
  } else {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), current_);
  }
}

void SlideView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  emit resized();
}

void SlideView::mouseDoubleClickEvent(QMouseEvent* e) {
  QWidget::mouseDoubleClickEvent(e);
  emit doubleClicked();
}

// ------------------------------------------------------------------ rotation

SlideRotation::SlideRotation(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &SlideRotation::tick);
}

QImage SlideRotation::Step(const QImage& picture, const QImage& background, const QRectF& card, int step,
                           const QPen& outline) {
  QImage out = background.copy();
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  // Step 18 is 90 degrees, where the card is edge-on and only the outline shows; from there to 270
  // degrees the picture appears mirrored, as the back of the card.
  const QPolygonF corners = ProjectDraw(p, picture, card, kDistance, 5.0 * step);
  // Qt draws a pen of width 0 as a one pixel line, so the width is tested to get no outline at
  // all.
  if (outline.widthF() > 0 && outline.style() != Qt::NoPen) {
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(corners);
  }
  return out;
}

void SlideRotation::start(const QImage& picture, const QImage& background, const QRectF& card, const QPen& outline,
                          int stepMs) {
  stop();
  picture_ = picture;
  background_ = background;
  card_ = card;
  outline_ = outline;
  step_ = 0;
  // Started before the first tick, so that a slot calling stop on step 0 is not overruled by the
  // timer starting afterwards.
  timer_.start(std::max(stepMs, 1));
  tick();
}

void SlideRotation::stop() {
  timer_.stop();
  // Releases the images but leaves step_, and emits no finished: that signal is kept for a
  // rotation that ran through.
  picture_ = QImage();
  background_ = QImage();
}

void SlideRotation::tick() {
  if (step_ >= kSteps) return;
  const QImage slide = Step(picture_, background_, card_, step_, outline_);
  ++step_;
  const bool last = step_ >= kSteps;
  // Comes after the slide is drawn, because stop clears the images, and before the signals, so
  // that a rotation started from a finished slot is not stopped by this call.
  if (last) stop();
  emit stepReady(slide);
  if (last) emit finished();
}
