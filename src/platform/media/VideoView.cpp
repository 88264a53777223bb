#include "platform/media/VideoView.h"

#include <QVBoxLayout>
#include <QVideoWidget>

namespace media {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  video_ = new QVideoWidget(this);
  video_->setAspectRatioMode(Qt::KeepAspectRatio);
  layout->addWidget(video_);
}

VideoView::~VideoView() { emit goingAway(); }

void VideoView::setFit(Fit fit) {
  fit_ = fit;
  video_->setAspectRatioMode(fit == Fit::Stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
}

}  // namespace media
