#pragma once
// Plays one transition at a time on the GUI thread: prepare() takes the
// picture on screen, run() plays a numbered transition to the next picture
// over a duration. Frames are computed on timer ticks (one render per tick,
// a few milliseconds each), so the event loop never waits on a transition.
// A view paints frame() whenever frameChanged() arrives.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

namespace transition {

class TransitionPlayer : public QObject {
  Q_OBJECT

 public:
  explicit TransitionPlayer(QObject* parent = nullptr);

  // The starting picture of the next run; a running transition is finished
  // first (its new picture is shown and finished() is emitted). Without an
  // argument the frame now shown is the start.
  void prepare();
  void prepare(const QImage& current);
  // Plays transition `number` (out-of-range numbers play as the nearest
  // valid one; 0 is a cut) from the prepared picture to `next` over
  // `durationMs`. The frame has the prepared picture's size (next's when
  // nothing was prepared); a picture of another size is letterboxed into it
  // once here. A cut or a duration of 0 or less shows `next` at once and
  // emits frameChanged() and finished() before returning. A run started
  // while one is playing finishes that one first.
  void run(int number, const QImage& next, int durationMs);
  // Jumps to the end: the new picture, frameChanged(), finished().
  void finish();
  // Stops where it is, without finished(); the frame stays as it was.
  void cancel();

  bool isRunning() const { return timer_.isActive(); }
  const QImage& frame() const { return frame_; }
  double progress() const { return progress_; }
  int transition() const { return number_; }
  // Time between frames, 16 ms (60 frames a second) unless set.
  void setFrameInterval(int ms) { timer_.setInterval(ms); }

 signals:
  void frameChanged();
  void finished();

 private:
  void tick();
  void show(double progress);

  QTimer timer_;
  QElapsedTimer clock_;
  QImage start_, next_, frame_;
  int number_ = 0;
  int duration_ = 0;
  double progress_ = 1;
};

}  // namespace transition
