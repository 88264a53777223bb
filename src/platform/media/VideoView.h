#pragma once
// The area a Player shows its pictures in: black where no picture is, the
// picture fitted into it or stretched over it.
//
// The frames are painted here rather than by Qt's video widget. That widget
// (6.4) replaces the player's video sink once its graphics surface is up; a
// replacement while a file is starting leaves the pipeline without data, so
// a video with no sound track stays black at 0 and a video with sound plays
// with a frozen picture. On software OpenGL it also holds the GUI thread
// long enough for the sink to give up starting ("Internal data stream
// error"). Here the player keeps one sink for the whole life of a file.

#include <QWidget>

#include <memory>

class QVideoFrame;

namespace media {

class VideoView : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { KeepAspect, Stretch };
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  void setFit(Fit fit);
  Fit fit() const { return fit_; }

  // For Player only: the frame to show; an invalid one leaves the view black.
  void showFrame(const QVideoFrame& frame);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<QVideoFrame> frame_;
  Fit fit_ = Fit::KeepAspect;
};

}  // namespace media
