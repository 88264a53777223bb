// Kernels: OpenCV on the picture's own pixels, band by band so long ones
// report progress and can be cancelled.
#include "platform/image/OpsSupport.h"

#include <opencv2/imgproc.hpp>

namespace imageops {

std::optional<Filter3x3> Filter3x3::preset(int number) {
  switch (number) {
    case 1: return Filter3x3{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9};
    case 2: return Filter3x3{{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1};
    case 3: return Filter3x3{{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1};
    case 4: return Filter3x3{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
    case 5: return Filter3x3{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1};
    case 6: return Filter3x3{{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1};
    case 7: return Filter3x3{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10};
    case 8: return Filter3x3{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16};
    default: return std::nullopt;
  }
}

}  // namespace imageops

namespace imageops::detail {
namespace {

// A new picture of the same size for an out-of-place filter; the caller
// swaps it in only when the filter ran to the end.
QImage sameSize(const QImage& image) { return allocate(image.width(), image.height()); }

bool finish(QImage& image, QImage& result, bool done) {
  if (done) replace(image, std::move(result));
  return done;
}

}  // namespace

bool run(QImage& image, const Filter3x3& op, work::Control& control) {
  // Exact integer semantics: OpenCV sums into 16 bits (3x3 of 8-bit levels
  // times these weights stays far inside), then |sum| / divisor by table.
  int maxWeight = 0;
  for (int k : op.kernel) maxWeight += std::abs(k);
  if (maxWeight * 255 > 32767) return false;
  const int divisor = op.divisor == 0 ? 1 : std::abs(op.divisor);
  std::vector<uchar> table(size_t(maxWeight) * 255 + 1);
  for (size_t s = 0; s < table.size(); ++s) table[s] = uchar(std::min<size_t>(255, s / size_t(divisor)));
  cv::Mat kernel(3, 3, CV_32F);
  for (int i = 0; i < 9; ++i) kernel.at<float>(i / 3, i % 3) = float(op.kernel[size_t(i)]);

  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  const bool done = banded(src, dst, 0, control, [&](const cv::Mat& in, cv::Mat& out) {
    cv::Mat sums;
    cv::filter2D(in, sums, CV_16S, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    forRows(in.rows, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const short* s = sums.ptr<short>(y);
        const uchar* a = in.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < in.cols * 4; x += 4) {
          o[x] = table[size_t(std::abs(s[x]))];
          o[x + 1] = table[size_t(std::abs(s[x + 1]))];
          o[x + 2] = table[size_t(std::abs(s[x + 2]))];
          o[x + 3] = a[x + 3];
        }
      }
    });
  });
  return finish(image, result, done);
}

bool run(QImage& image, const Sobel&, work::Control& control) {
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  const bool done = banded(src, dst, 0, control, [&](const cv::Mat& in, cv::Mat& out) {
    cv::Mat gx, gy;
    cv::Sobel(in, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(in, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    forRows(in.rows, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const short* a = gx.ptr<short>(y);
        const short* b = gy.ptr<short>(y);
        const uchar* s = in.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < in.cols * 4; x += 4) {
          for (int c = 0; c < 3; ++c) {
            const float m = std::sqrt(float(a[x + c]) * a[x + c] + float(b[x + c]) * b[x + c]);
            o[x + c] = m >= 255.f ? 255 : uchar(m + 0.5f);
          }
          o[x + 3] = s[x + 3];
        }
      }
    });
  });
  return finish(image, result, done);
}

namespace {

// Gaussian blur of any radius: OpenCV's kernel up to a sigma of 20, three box
// blurs beyond (same shape within a few percent, at a cost that does not grow
// with the radius).
void gaussian(const cv::Mat& in, cv::Mat& out, double sigma) {
  if (sigma <= 20) {
    cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    return;
  }
  const int box = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1))));
  cv::blur(in, out, cv::Size(box, box), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  cv::blur(out, out, cv::Size(box, box), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  cv::blur(out, out, cv::Size(box, box), cv::Point(-1, -1), cv::BORDER_REPLICATE);
}

int gaussianReach(double sigma) { return int(std::ceil(sigma <= 20 ? 4 * sigma : 3 * std::sqrt(4 * sigma * sigma + 1))); }

}  // namespace

bool run(QImage& image, const Blur& op, work::Control& control) {
  if (!(op.radius > 0)) return true;
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  // Up to a sigma of 20 one call: OpenCV's fixed-point blur is threaded,
  // and fast enough not to need stopping; it is only used on a whole picture.
  if (op.radius <= 20) {
    gaussian(src, dst, op.radius);
    return finish(image, result, true);
  }
  // The box route blurs its own output, so its bands need real margins.
  const bool done = banded(src, dst, gaussianReach(op.radius) + 1, control,
                           [&](const cv::Mat& in, cv::Mat& out) { gaussian(in, out, op.radius); });
  return finish(image, result, done);
}

bool run(QImage& image, const Median& op, work::Control& control) {
  const int size = std::max(3, op.size | 1);
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  // A median over a band's own rows would replicate its edge rows: margins.
  const bool done =
      banded(src, dst, size / 2, control, [&](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, size); });
  return finish(image, result, done);
}

bool run(QImage& image, const Sharpen& op, work::Control& control) {
  if (op.amount == 0) return true;
  const float k = std::max(-1.f, op.amount / 100.f);
  cv::Mat kernel = cv::Mat::zeros(3, 3, CV_32F);
  if (op.neighbourhood == 8) {
    kernel.setTo(-k / 8);
  } else {
    kernel.at<float>(0, 1) = kernel.at<float>(1, 0) = kernel.at<float>(1, 2) = kernel.at<float>(2, 1) = -k / 4;
  }
  kernel.at<float>(1, 1) = 1 + k;
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  const bool done = banded(src, dst, 0, control, [&](const cv::Mat& in, cv::Mat& out) {
    cv::filter2D(in, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    copyAlpha(in, out);
  });
  return finish(image, result, done);
}

bool run(QImage& image, const UnsharpMask& op, work::Control& control) {
  if (op.amount == 0 || !(op.radius > 0)) return true;
  const int amount = int(std::lround(op.amount / 100 * 256));  // fixed point, 1/256 steps
  const int threshold = int(std::lround(std::max(0.0, op.threshold)));
  const cv::Mat src = constMat(image);
  cv::Mat blurred(src.size(), src.type());
  if (op.radius <= 20)
    gaussian(src, blurred, op.radius);  // whole picture: see Blur
  else if (!banded(src, blurred, gaussianReach(op.radius) + 1, control,
                   [&](const cv::Mat& in, cv::Mat& out) { gaussian(in, out, op.radius); }))
    return false;
  if (control.cancelled()) return false;
  QImage result = sameSize(image);
  cv::Mat dst = mat(result);
  forRows(src.rows, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uchar* s = src.ptr<uchar>(y);
      const uchar* b = blurred.ptr<uchar>(y);
      uchar* o = dst.ptr<uchar>(y);
      for (int x = 0; x < src.cols * 4; x += 4) {
        for (int c = 0; c < 3; ++c) {
          const int d = s[x + c] - b[x + c];
          o[x + c] = std::abs(d) > threshold ? clamp255(s[x + c] + ((amount * d + 128) >> 8)) : s[x + c];
        }
        o[x + 3] = s[x + 3];
      }
    }
  });
  return finish(image, result, true);
}

bool run(QImage& image, const RemoveNoise& op, work::Control& control) {
  if (op.amount <= 0) return true;
  const double sigmaColour = std::min(1000, op.amount) * 0.15;
  constexpr int kDiameter = 5;
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  // OpenCV's bilateral filter takes three channels: colour through it, alpha kept.
  const bool done = banded(src, dst, kDiameter, control, [&](const cv::Mat& in, cv::Mat& out) {
    cv::Mat bgr, smooth;
    cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
    cv::bilateralFilter(bgr, smooth, kDiameter, sigmaColour, 3.0, cv::BORDER_REPLICATE);
    out.create(in.size(), in.type());
    const int from[] = {0, 0, 1, 1, 2, 2};
    cv::mixChannels(&smooth, 1, &out, 1, from, 3);
    copyAlpha(in, out);
  });
  return finish(image, result, done);
}

bool run(QImage& image, const MotionBlur& op, work::Control& control) {
  if (op.radius < 1) return true;
  const int r = std::min(op.radius, 1000);
  // A line through the kernel's centre, drawn antialiased, weights summing to 1.
  cv::Mat line = cv::Mat::zeros(2 * r + 1, 2 * r + 1, CV_8U);
  const double rad = op.angle * CV_PI / 180;
  const int shift = 8;
  const cv::Point centre(r << shift, r << shift);
  const cv::Point reach(int(std::lround(r * std::cos(rad) * (1 << shift))), int(std::lround(-r * std::sin(rad) * (1 << shift))));
  cv::line(line, centre - reach, centre + reach, cv::Scalar(255), 1, cv::LINE_AA, shift);
  cv::Mat kernel;
  line.convertTo(kernel, CV_32F);
  kernel /= cv::sum(kernel)[0];
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  const bool done = banded(src, dst, 0, control, [&](const cv::Mat& in, cv::Mat& out) {
    cv::filter2D(in, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
  });
  return finish(image, result, done);
}

bool run(QImage& image, const Morphology& op, work::Control& control) {
  const int size = std::max(1, op.size);
  const cv::Mat shape = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
  static constexpr int kinds[] = {cv::MORPH_ERODE, cv::MORPH_DILATE, cv::MORPH_OPEN, cv::MORPH_CLOSE};
  const int kind = kinds[int(op.kind)];
  QImage result = sameSize(image);
  const cv::Mat src = constMat(image);
  cv::Mat dst = mat(result);
  // Opening and closing filter twice, the second time on their own output: margins.
  const int margin = kind == cv::MORPH_ERODE || kind == cv::MORPH_DILATE ? 0 : size + 1;
  const bool done = banded(src, dst, margin, control, [&](const cv::Mat& in, cv::Mat& out) {
    cv::morphologyEx(in, out, kind, shape, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
  });
  return finish(image, result, done);
}

}  // namespace imageops::detail
