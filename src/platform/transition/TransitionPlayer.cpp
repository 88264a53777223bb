/*
 * Plays a transition by turning elapsed time into rendered frames. prepare() sets the start
 * picture, run() fits both pictures to one size and starts clock and timer, and each tick renders
 * into frame_ until finish() shows the new picture. An active timer is the only mark of a running
 * transition.
 */
#include "platform/transition/TransitionPlayer.h"

#include "platform/transition/Transitions.h"

namespace transition {

TransitionPlayer::TransitionPlayer(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, &TransitionPlayer::tick);
}

void TransitionPlayer::prepare() {
  if (isRunning()) finish();
  start_ = frame_;
}

void TransitionPlayer::prepare(const QImage& current) {
  if (isRunning()) finish();
  start_ = current;
}

void TransitionPlayer::run(int number, const QImage& next, int durationMs) {
  if (isRunning()) {
    finish();
    // The finished run left its new picture in frame_, and the next run starts from there.
    start_ = frame_;
  }
  number_ = clampNumber(number);
  duration_ = durationMs;
  const QSize size = !start_.isNull() ? start_.size() : next.size();
  // Both pictures in the frame's size once, so every frame is pure row work.
  const auto framed = [&](const QImage& img) {
    return img.isNull() || img.size() == size ? img : fitToFrame(img, size);
  };
  next_ = framed(next);
  start_ = framed(start_);
  if (number_ == 0 || durationMs <= 0 || size.isEmpty()) {
    frame_ = next_;
    progress_ = 1;
    emit frameChanged();
    emit finished();
    return;
  }
  progress_ = 0;
  show(0);
  clock_.start();
  timer_.start();
}

void TransitionPlayer::finish() {
  if (!isRunning()) return;
  // Stopped before the signals go out, so handlers see isRunning() as false.
  timer_.stop();
  show(1);
  emit finished();
}

void TransitionPlayer::cancel() { timer_.stop(); }

void TransitionPlayer::tick() {
  // Measured time, not a tick count, so late ticks skip ahead: 250 ms of 1000 gives 0.25.
  const double p = double(clock_.elapsed()) / duration_;
  if (p >= 1) {
    finish();
    return;
  }
  show(p);
}

void TransitionPlayer::show(double progress) {
  progress_ = progress;
  if (progress >= 1)
    frame_ = next_;  // the new picture itself, exactly
  else
    render(number_, start_, next_, progress, frame_);
  emit frameChanged();
}

}  // namespace transition
