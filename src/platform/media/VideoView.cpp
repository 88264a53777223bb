#include "platform/media/VideoView.h"

#include <QPainter>
#include <QStyle>
#include <QVideoFrame>

namespace media {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted below: nothing to clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoView::~VideoView() = default;

void VideoView::setFit(Fit fit) {
  fit_ = fit;
  update();
}

void VideoView::showFrame(const QVideoFrame& frame) {
  if (frame.isValid())
    frame_ = std::make_unique<QVideoFrame>(frame);
  else
    frame_.reset();
  // Frames that come faster than the screen is painted are converted only
  // when painted.
  update();
}

void VideoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // Converted as it is to be seen (turned and mirrored as the file says).
  const QImage image = frame_ ? frame_->toImage() : QImage();
  if (image.isNull() || width() <= 0 || height() <= 0) return;
  const QRect target = fit_ == Fit::Stretch
                           ? rect()
                           : QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                                 image.size().scaled(size(), Qt::KeepAspectRatio), rect());
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image);
}

}  // namespace media
