#pragma once
// What slide shows draw with: a slide composed from a picture (background
// gradient, the picture fitted and centred, its frame), a view that shows
// slides and plays transitions between them, and the spinning-card
// rotation, stepped by a timer so that the event loop never waits on it.

#include "platform/transition/TransitionPlayer.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPolygonF>
#include <QTimer>
#include <QWidget>

// How a picture becomes a slide.
struct SlideStyle {
  QColor backgroundFrom = Qt::black;  // the gradient, top to bottom
  QColor backgroundTo = Qt::black;
  bool fit = true;       // scaled up or down to fit, aspect kept; off: its own size
  bool framed = false;   // a rectangle along the picture's edges
  QColor frameColor = Qt::red;
  int frameWidth = 0;
};

// A slide of `size`: the background gradient, the picture centred on it and
// the frame inside the picture's edges. A null picture gives the background.
QImage ComposeSlide(const QImage& picture, QSize size, const SlideStyle& style);
// The background alone.
QImage SlideBackground(QSize size, const SlideStyle& style);

// The four corners (top left, top right, bottom right, bottom left) of
// `card` turned by `angleDegrees` about its vertical centre line, seen from
// `distance` in front of it in perspective.
QPolygonF ProjectCorners(const QRectF& card, double distance, double angleDegrees);
// Draws `picture` (stretched to the card) into those corners and returns
// them; a card seen edge-on draws nothing.
QPolygonF ProjectDraw(QPainter& painter, const QImage& picture, const QRectF& card, double distance,
                      double angleDegrees);

// Shows slides the size of the view; a transition plays from the slide on
// screen to the next. It takes no focus, so keys go to its window.
class SlideView : public QWidget {
  Q_OBJECT
 public:
  explicit SlideView(QWidget* parent = nullptr);

  // Painted where there is no slide yet.
  void setBackdrop(const QBrush& brush);
  // The slide at once (a running transition ends first).
  void showSlide(const QImage& slide);
  // Transition `number` from the slide on screen to `slide` over `ms`.
  void transitionTo(int number, const QImage& slide, int ms);
  // A running transition jumps to its end.
  void endTransition();
  // The slide on screen: the last frame shown.
  QImage current() const { return current_; }
  transition::TransitionPlayer& player() { return player_; }

 signals:
  void doubleClicked();
  void resized();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  transition::TransitionPlayer player_;
  QImage current_;
  QBrush backdrop_;
};

// The 72-step rotation: the picture on a card spinning once about its
// vertical axis (0 to 355 degrees in steps of 5) over the slide background,
// outlined with the frame pen; one step per timer tick, each a new slide.
// The last step stays.
class SlideRotation : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSteps = 72;
  static constexpr double kDistance = 500.0;

  explicit SlideRotation(QObject* parent = nullptr);
  // The slide of one step (0..kSteps-1).
  static QImage Step(const QImage& picture, const QImage& background, const QRectF& card, int step,
                     const QPen& outline);
  // Starts the steps, ending a running rotation first; step 0 comes out at
  // once. stepMs: time between steps.
  void start(const QImage& picture, const QImage& background, const QRectF& card, const QPen& outline,
             int stepMs);
  void stop();
  bool isRunning() const { return timer_.isActive(); }
  int nextStep() const { return step_; }

 signals:
  void stepReady(const QImage& slide);
  void finished();

 private:
  void tick();

  QTimer timer_;
  QImage picture_, background_;
  QRectF card_;
  QPen outline_;
  int step_ = 0;
};
