#include "platform/image/ImageOps.h"

#include "platform/image/OpsSupport.h"

#include <type_traits>

namespace imageops {
namespace {

class NoControl : public work::Control {
 public:
  bool cancelled() const override { return false; }
  void progress(qint64, qint64, const QString&) override {}
};

template <class T>
constexpr bool kChangesSize = std::is_same_v<T, Rotate> || std::is_same_v<T, Resample> ||
                              std::is_same_v<T, ImageResize> || std::is_same_v<T, Crop> ||
                              std::is_same_v<T, Reflection>;

// How far outside a selection a kernel looks, so it sees the real
// neighbours there rather than the selection's edge repeated.
int reachOf(const Operation& op) {
  return std::visit(
      [](const auto& o) -> int {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, Filter3x3> || std::is_same_v<T, Sobel> || std::is_same_v<T, Sharpen>) return 1;
        if constexpr (std::is_same_v<T, Blur>) return int(std::ceil(4 * std::max(0.0, o.radius)));
        if constexpr (std::is_same_v<T, UnsharpMask>) return int(std::ceil(4 * std::max(0.0, o.radius)));
        if constexpr (std::is_same_v<T, Median>) return std::max(3, o.size | 1) / 2;
        if constexpr (std::is_same_v<T, RemoveNoise>) return 3;
        if constexpr (std::is_same_v<T, MotionBlur>) return std::max(0, o.radius);
        if constexpr (std::is_same_v<T, Morphology>) return std::max(1, o.size);
        if constexpr (std::is_same_v<T, BumpMap>) return 1;
        return 0;
      },
      op);
}

}  // namespace

work::Control& noControl() {
  static NoControl control;
  return control;
}

bool keepsSize(const Operation& op) {
  return std::visit(
      [](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, SoftShadow>) return !o.grow;
        return !kChangesSize<T>;
      },
      op);
}

bool apply(QImage& image, const Operation& op, const Region& region, work::Control& control) {
  if (image.isNull() || control.cancelled()) return false;
  if (image.format() != QImage::Format_ARGB32) {
    QImage converted = image.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull()) return false;
    replace(image, std::move(converted));
  }
  // The operations build their result beside the picture and swap it in at
  // the end, so a failure on the way (no memory) leaves the picture whole.
  try {
    return std::visit(
        [&](const auto& o) {
          if (!keepsSize(op)) return detail::run(image, o, control);
          return detail::inRegion(image, region, reachOf(op),
                                  [&](QImage& target) { return detail::run(target, o, control); });
        },
        op);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const cv::Exception&) {
    return false;
  }
}

}  // namespace imageops
