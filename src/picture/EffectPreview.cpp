/*
 * Shrinks a large picture once, then runs operations on the smaller copy with their pixel
 * distances reduced to match. setPicture fixes both the copy and the ratio, and preview passes
 * that ratio to ScaledForPreview, so setPicture has to come first. Until then preview returns a
 * null image.
 */
#include "picture/EffectPreview.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// Halves round away from zero, so offsets shrink alike in both directions: 5 and -5 at 0.5 give 3
// and -3.
int scaled(int v, double f) { return int(std::lround(v * f)); }
// A distance that does something keeps doing something on the copy.
int scaledAtLeast1(int v, double f) { return v >= 1 ? std::max(1, scaled(v, f)) : v; }

}  // namespace

imageops::Operation ScaledForPreview(const imageops::Operation& op, double f) {
  using namespace imageops;
  if (f == 1) return op;
  // The lambda takes its operation by value, so op stays untouched, and a type with no branch
  // below comes back unchanged.
  return std::visit(
      [f](auto o) -> Operation {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, Resample> || std::is_same_v<T, ImageResize>) {
          o.width = scaledAtLeast1(o.width, f);
          o.height = scaledAtLeast1(o.height, f);
        } else if constexpr (std::is_same_v<T, Crop>) {
          o.rect = QRect(scaled(o.rect.x(), f), scaled(o.rect.y(), f), scaledAtLeast1(o.rect.width(), f),
                         scaledAtLeast1(o.rect.height(), f));
        } else if constexpr (std::is_same_v<T, RoundImage>) {
          o.radiusX = scaled(o.radiusX, f);
          o.radiusY = scaled(o.radiusY, f);
        } else if constexpr (std::is_same_v<T, Blur> || std::is_same_v<T, UnsharpMask>) {
          o.radius *= f;
        } else if constexpr (std::is_same_v<T, Median>) {
          o.size = scaledAtLeast1(o.size, f);
        } else if constexpr (std::is_same_v<T, MotionBlur>) {
          o.radius = scaledAtLeast1(o.radius, f);
        } else if constexpr (std::is_same_v<T, Morphology>) {
          o.size = scaledAtLeast1(o.size, f);
        } else if constexpr (std::is_same_v<T, Lens>) {
          o.top = scaled(o.top, f);
          o.left = scaled(o.left, f);
          o.height = scaled(o.height, f);
          o.width = scaled(o.width, f);
        } else if constexpr (std::is_same_v<T, Wave>) {
          // A small amplitude may round to 0, but a wavelength of 1 or more stays at least 1: at
          // 0.25, an amplitude of 1 becomes 0 and a wavelength of 1 stays 1.
          o.amplitude = scaled(o.amplitude, f);
          o.wavelength = scaledAtLeast1(o.wavelength, f);
        } else if constexpr (std::is_same_v<T, SoftShadow> || std::is_same_v<T, InnerShadow>) {
          o.radius *= f;
          o.dx = scaled(o.dx, f);
          o.dy = scaled(o.dy, f);
        }
        return o;
      },
      op);
}

void PreviewSource::setPicture(const QImage& picture) {
  picture_ = picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
  const int longest = std::max(picture_.width(), picture_.height());
  // A null picture has sides of 0 and also leaves here, with a null base_.
  if (longest <= kLongestSide) {
    base_ = picture_;
    scale_ = 1;
    return;
  }
  // 4000x3000 becomes 640x480. For 5000x2 the height would come out as 0, so expandedTo keeps it
  // at 1.
  const QSize reduced = picture_.size().scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio).expandedTo({1, 1});
  // QImage copies on write, so reducing base_ leaves picture_ at full size for the fallback and
  // for picture().
  base_ = picture_;
  // Averaged down (on all cores): no aliasing in the preview.
  if (!imageops::apply(base_, imageops::Resample{reduced.width(), reduced.height(), imageops::ResampleFilter::Area}))
    base_ = picture_.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
  // For 4000x3000 this is 640 / 4000 = 0.16, so a distance of 25 becomes 4.
  scale_ = double(base_.width()) / picture_.width();
}

QImage PreviewSource::preview(const imageops::Operation& op, const QImage& from) const {
  // scale_ applies to from as well, so from should be an earlier preview of the same picture, not
  // a full-size image.
  QImage image = from.isNull() ? base_ : from;
  if (image.isNull()) return image;
  if (!imageops::apply(image, ScaledForPreview(op, scale_))) return from.isNull() ? base_ : from;
  return image;
}
