#pragma once
// The area a Player shows its pictures in: black where no picture is, the
// picture fitted into it or stretched over it.

#include <QWidget>

class QVideoWidget;

namespace media {

class VideoView : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { KeepAspect, Stretch };
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  void setFit(Fit fit);
  Fit fit() const { return fit_; }

  // For Player only.
  QVideoWidget* videoWidget() const { return video_; }

 signals:
  // Sent while the view is still whole, so a player stops feeding it first.
  void goingAway();

 private:
  QVideoWidget* video_ = nullptr;
  Fit fit_ = Fit::KeepAspect;
};

}  // namespace media
