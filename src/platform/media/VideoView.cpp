#include "platform/media/VideoView.h"

#include <QPainter>
#include <QStyle>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace media {

namespace {

// Qt (6.4) converts a frame with a graphics context it sets up on the first
// conversion in a thread: most of a second on software OpenGL, longer on a
// busy machine. Paid while a file starts, that stalls the sink (it waits on
// this thread for each frame) and the first video plays as a still. So it is
// paid once here, before any file plays.
void prepareConversion() {
  static const bool done = [] {
    QVideoFrame f(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_YUV420P));
    if (f.map(QVideoFrame::WriteOnly)) {
      for (int plane = 0; plane < f.planeCount(); ++plane)
        std::memset(f.bits(plane), 128, size_t(f.mappedBytes(plane)));
      f.unmap();
    }
    return !f.toImage().isNull();
  }();
  Q_UNUSED(done);
}

}  // namespace

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted below: nothing to clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  prepareConversion();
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
