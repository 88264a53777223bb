#pragma once
// Shared pieces of the image operations (internal header).

#include "platform/image/ImageOps.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

// OpenCV sees an ARGB32 pixel as the bytes of a native 32-bit 0xAARRGGBB:
// B, G, R, A on the little-endian machines this program is built for.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the OpenCV channel order below assumes little-endian pixels");

namespace imageops::detail {

constexpr int kAlpha = 3;  // OpenCV channel index of alpha in an ARGB32 pixel

// OpenCV views of a QImage's pixels: no copy. mat() detaches a shared image first.
inline cv::Mat mat(QImage& image) {
  return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}
inline cv::Mat constMat(const QImage& image) {
  return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                 size_t(image.bytesPerLine()));
}

// The same colour as an OpenCV scalar (B, G, R, A).
inline cv::Scalar scalar(const QColor& c) { return cv::Scalar(c.blue(), c.green(), c.red(), c.alpha()); }

// A new ARGB32 picture, or std::bad_alloc (which apply turns into a refusal)
// when there is no memory for it: a null QImage must never reach OpenCV.
// A large one may reuse the buffer of a picture released a moment ago.
QImage allocate(int w, int h, QImage::Format format = QImage::Format_ARGB32);
QImage checked(QImage image);  // a copy just made: bad_alloc when it came back null

inline uchar clamp255(double v) { return uchar(std::clamp(std::lround(v), 0L, 255L)); }
inline uchar clamp255(int v) { return uchar(std::clamp(v, 0, 255)); }

// Runs fn(firstRow, endRow) over all rows on all cores.
void forRows(int rows, const std::function<void(int, int)>& fn);

// A picture's rows for writing from forRows: scanLine() detaches a shared
// picture, which must happen once, before the threads start.
struct WritableRows {
  uchar* bits;
  qsizetype stride;
  QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
};
inline WritableRows writableRows(QImage& image) { return {image.bits(), image.bytesPerLine()}; }

// A new picture of image's size and format, carrying its resolution,
// colour space and texts.
QImage allocateLike(const QImage& image);

// fn(pixel) -> pixel on every pixel of image, on all cores: in place when
// image holds its pixels alone; into a new picture when they are shared
// (the window still shows them), since detaching would first copy every
// pixel only to overwrite the copy.
template <class F>
void mapPixels(QImage& image, F fn) {
  const int w = image.width();
  QImage out = image.isDetached() ? QImage() : allocateLike(image);
  const uchar* in = out.isNull() ? image.bits() : image.constBits();
  uchar* bits = out.isNull() ? image.bits() : out.bits();
  const qsizetype inStride = image.bytesPerLine(), stride = out.isNull() ? inStride : out.bytesPerLine();
  forRows(image.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const QRgb* from = reinterpret_cast<const QRgb*>(in + y * inStride);
      QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
      for (int x = 0; x < w; ++x) row[x] = fn(from[x]);
    }
  });
  if (!out.isNull()) replace(image, std::move(out));
}

// One table per colour channel; alpha untouched.
struct Lut {
  std::array<uchar, 256> red, green, blue;
  static Lut identity();
  template <class F>
  static Lut same(F level) {
    Lut t;
    for (int v = 0; v < 256; ++v) t.red[v] = t.green[v] = t.blue[v] = level(v);
    return t;
  }
};
void applyLut(QImage& image, const Lut& lut);

// Per-channel level histograms (alpha ignored).
struct Histograms {
  std::array<qint64, 256> red{}, green{}, blue{}, luma{};
};
enum class Count { Channels, Luma };
Histograms histograms(const QImage& image, Count what);
inline int luma(QRgb p) { return (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) + 500) / 1000; }

// Runs fn on the pixels a same-size operation touches: the whole picture in
// place, or a copy of the region's rectangle grown by margin pixels on each
// side (so kernels see the real neighbours), blended back inside the
// rectangle through the mask. False from fn (cancelled) leaves image as it was.
bool inRegion(QImage& image, const Region& region, int margin, const std::function<bool(QImage&)>& fn);

// Runs a filter from src into dst (same size, distinct buffers) band by
// band, so progress is reported and a cancel stops between bands. False
// when cancelled. With margin 0 the filter writes straight into dst's band
// and must read the rows beyond it through the band's parent image, as
// OpenCV's filter functions do; with a margin it gets that many extra rows
// above and below and a scratch output, whose middle is copied.
bool banded(const cv::Mat& src, cv::Mat& dst, int margin, work::Control& control,
            const std::function<void(const cv::Mat& in, cv::Mat& out)>& filter);

// Copies alpha of src into dst (same size).
void copyAlpha(const cv::Mat& src, cv::Mat& dst);


// The operations themselves, each on a whole ARGB32 image (a region's copy
// when there is a region). False: cancelled, or no picture results.
bool run(QImage& image, const Flip& op, work::Control& control);
bool run(QImage& image, const Rotate& op, work::Control& control);
bool run(QImage& image, const Resample& op, work::Control& control);
bool run(QImage& image, const ImageResize& op, work::Control& control);
bool run(QImage& image, const Crop& op, work::Control& control);
bool run(QImage& image, const RoundImage& op, work::Control& control);
bool run(QImage& image, const Reflection& op, work::Control& control);
bool run(QImage& image, const Negative& op, work::Control& control);
bool run(QImage& image, const WhiteBalance& op, work::Control& control);
bool run(QImage& image, const Contrast& op, work::Control& control);
bool run(QImage& image, const HslChange& op, work::Control& control);
bool run(QImage& image, const HsvChange& op, work::Control& control);
bool run(QImage& image, const Saturation& op, work::Control& control);
bool run(QImage& image, const IntensityRgb& op, work::Control& control);
bool run(QImage& image, const GammaCorrect& op, work::Control& control);
bool run(QImage& image, const Tint& op, work::Control& control);
bool run(QImage& image, const Colorize& op, work::Control& control);
bool run(QImage& image, const CastColorRange& op, work::Control& control);
bool run(QImage& image, const BlackWhite& op, work::Control& control);
bool run(QImage& image, const Grey& op, work::Control& control);
bool run(QImage& image, const HistEqualize& op, work::Control& control);
bool run(QImage& image, const AutoEnhance& op, work::Control& control);
bool run(QImage& image, const Fill& op, work::Control& control);
bool run(QImage& image, const RedEye& op, work::Control& control);
bool run(QImage& image, const Filter3x3& op, work::Control& control);
bool run(QImage& image, const Sobel& op, work::Control& control);
bool run(QImage& image, const Blur& op, work::Control& control);
bool run(QImage& image, const Median& op, work::Control& control);
bool run(QImage& image, const Sharpen& op, work::Control& control);
bool run(QImage& image, const RemoveNoise& op, work::Control& control);
bool run(QImage& image, const MotionBlur& op, work::Control& control);
bool run(QImage& image, const UnsharpMask& op, work::Control& control);
bool run(QImage& image, const Morphology& op, work::Control& control);
bool run(QImage& image, const FrequencyFilter& op, work::Control& control);
bool run(QImage& image, const BumpMap& op, work::Control& control);
bool run(QImage& image, const Lens& op, work::Control& control);
bool run(QImage& image, const Wave& op, work::Control& control);
bool run(QImage& image, const SoftShadow& op, work::Control& control);
bool run(QImage& image, const InnerShadow& op, work::Control& control);

}  // namespace imageops::detail
