// Filters in the frequency domain, and lighting a picture as a relief.
#include "platform/image/OpsSupport.h"

#include <opencv2/imgproc.hpp>

#include <future>
#include <vector>

namespace imageops::detail {

bool run(QImage& image, const FrequencyFilter& op, work::Control& control) {
  const double cut = std::clamp(op.cutoff, 0.0, 100.0) / 100;
  const int w = image.width(), h = image.height();
  const int rows = cv::getOptimalDFTSize(h), cols = cv::getOptimalDFTSize(w);
  // The gain over the whole spectrum, by each frequency's distance d from 0
  // (along each axis relative to the highest there): exp(-d^2 / (2 cut^2));
  // the high pass is its complement with the mean (d = 0) kept.
  cv::Mat gain(rows, cols, CV_32F);
  const double spread = std::max(cut, 1e-3);
  forRows(rows, [&](int y0, int y1) {
    for (int v = y0; v < y1; ++v) {
      const double fv = double(std::min(v, rows - v)) / (rows / 2.0);
      float* g = gain.ptr<float>(v);
      for (int u = 0; u < cols; ++u) {
        const double fu = double(std::min(u, cols - u)) / (cols / 2.0);
        const double low = std::exp(-(fu * fu + fv * fv) / (2 * spread * spread));
        g[u] = float(op.highPass ? (u == 0 && v == 0 ? 1.0 : 1.0 - low) : low);
      }
    }
  });
  cv::Mat gain2;
  cv::merge(std::vector<cv::Mat>{gain, gain}, gain2);

  QImage result = checked(image.copy());
  const cv::Mat src = constMat(image);
  // One channel's round trip, to its new levels; empty when cancelled first.
  const auto filterChannel = [&](int c) {
    cv::Mat levels;
    if (control.cancelled()) return levels;
    cv::Mat channel, padded, spectrum, back;
    cv::extractChannel(src, channel, c);
    channel.convertTo(channel, CV_32F);
    // Mirrored padding: no false edges where the transform wraps around.
    cv::copyMakeBorder(channel, padded, 0, rows - h, 0, cols - w, cv::BORDER_REFLECT);
    channel.release();
    cv::dft(padded, spectrum, cv::DFT_COMPLEX_OUTPUT);
    padded.release();
    cv::multiply(spectrum, gain2, spectrum);
    cv::idft(spectrum, back, cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
    spectrum.release();
    back(cv::Rect(0, 0, w, h)).convertTo(levels, CV_8U);  // rounds and limits to 0..255
    return levels;
  };
  // The channels do not depend on each other: green and red run on threads
  // of their own while blue runs here, where progress is told (controls
  // answer cancelled() from any thread).
  control.progress(0, 3);
  std::future<cv::Mat> green = std::async(std::launch::async, filterChannel, 1);
  std::future<cv::Mat> red = std::async(std::launch::async, filterChannel, 2);
  const cv::Mat levels[3] = {filterChannel(0), green.get(), red.get()};
  cv::Mat dst = mat(result);
  for (int c = 0; c < 3; ++c) {
    if (levels[c].empty()) return false;
    cv::insertChannel(levels[c], dst, c);
    control.progress(c + 1, 3);
  }
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const BumpMap& op, work::Control& control) {
  if (control.cancelled()) return false;
  const int w = image.width(), h = image.height();
  const cv::Mat src = constMat(image);
  cv::Mat grey(h, w, CV_8U);
  forRows(h, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      uchar* g = grey.ptr<uchar>(y);
      for (int x = 0; x < w; ++x) g[x] = uchar(luma(s[x]));
    }
  });
  cv::Mat gx, gy;
  cv::Sobel(grey, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
  cv::Sobel(grey, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
  // A Sobel slope reaches 4 x 255; depth 100 makes that a slope of 20.
  const float k = float(std::clamp(op.depth, 1, 100)) / 5.f / 1020.f;
  const float lx = float(op.lightX) / 100.f * float(w), ly = float(op.lightY) / 100.f * float(h);
  const float lz = float(std::max(w, h)) / 2.f;
  constexpr float kAmbient = 0.3f;
  QImage result = allocate(w, h);
  cv::Mat dst = mat(result);
  forRows(h, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const float* a = gx.ptr<float>(y);
      const float* b = gy.ptr<float>(y);
      const uchar* s = src.ptr<uchar>(y);
      uchar* o = dst.ptr<uchar>(y);
      for (int x = 0; x < w; ++x) {
        float nx = -a[x] * k, ny = -b[x] * k, nz = 1.f;
        const float nl = 1.f / std::sqrt(nx * nx + ny * ny + nz * nz);
        float dx = lx - float(x), dy = ly - float(y);
        const float dl = 1.f / std::sqrt(dx * dx + dy * dy + lz * lz);
        const float facing = std::max(0.f, (nx * dx + ny * dy + nz * lz) * nl * dl);
        const float shade = kAmbient + (1.f - kAmbient) * facing;
        for (int c = 0; c < 3; ++c) o[4 * x + c] = uchar(std::min(255.f, float(s[4 * x + c]) * shade + 0.5f));
        o[4 * x + kAlpha] = s[4 * x + kAlpha];
      }
    }
  });
  if (control.cancelled()) return false;
  replace(image, std::move(result));
  return true;
}

}  // namespace imageops::detail
