// Orientation, size, distortions and shadows.
#include "platform/image/OpsSupport.h"

#include <opencv2/imgproc.hpp>

namespace imageops::detail {
namespace {

// The largest picture an operation may make (as the readers accept).
constexpr qint64 kMaxPixels = 200'000'000;
// Both limits count: a picture 65,000 wide may be at most 3,076 high before kMaxPixels stops it.
constexpr int kMaxSide = 65'000;

// The sides are tested before the product, and the product is taken in 64 bits: 65,000 x 65,000
// would already overflow an int.
bool sizeAllowed(qint64 w, qint64 h) { return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

QImage blank(int w, int h, QRgb fill) {
  QImage image = allocate(w, h);
  image.fill(fill);
  return image;
}

// src drawn over dst (both ARGB32, not premultiplied), in place in dst.
inline QRgb over(QRgb src, QRgb dst) {
  // Worked example: a source of alpha 128 over an opaque pixel gives da = 127 and a = 255, so
  // levels 200 over 100 mix to (200 * 128 + 100 * 127 + 127) / 255 = 150. The early return for sa
  // == 0 also keeps a above zero for the division in mix.
  const int sa = qAlpha(src);
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const int da = qAlpha(dst) * (255 - sa) / 255;
  const int a = sa + da;
  auto mix = [&](int s, int d) { return (s * sa + d * da + a / 2) / a; };
  return qRgba(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)), a);
}

// The alpha channel as a single-channel matrix (a copy).
cv::Mat alphaOf(const QImage& image) {
  cv::Mat alpha;
  cv::extractChannel(constMat(image), alpha, kAlpha);
  return alpha;
}

}  // namespace

bool run(QImage& image, const Flip& op, work::Control&) {
  QImage result = allocate(image.width(), image.height());
  cv::Mat dst = mat(result);
  // For OpenCV a flip code of 1 mirrors left to right and 0 turns top to bottom, so direction 0 is
  // the sideways flip and every other value the upside-down one.
  cv::flip(constMat(image), dst, op.direction == 0 ? 1 : 0);
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const Rotate& op, work::Control&) {
  // fmod keeps the sign, so a negative angle is moved up by one turn: -450 becomes -90, then 270.
  // The exact comparisons below rely on the range 0 to 360.
  double angle = std::fmod(op.angle, 360.0);
  if (angle < 0) angle += 360;
  if (angle == 0) return true;
  const cv::Mat src = constMat(image);
  // Quarter turns only move pixels, so they skip interpolation and lose nothing. Positive angles
  // turn counterclockwise here, as they do in getRotationMatrix2D below.
  if (angle == 90 || angle == 180 || angle == 270) {
    const bool quarter = angle != 180;
    QImage result = allocate(quarter ? image.height() : image.width(), quarter ? image.width() : image.height());
    cv::Mat dst = mat(result);
    cv::rotate(src, dst,
               angle == 90 ? cv::ROTATE_90_COUNTERCLOCKWISE : angle == 180 ? cv::ROTATE_180 : cv::ROTATE_90_CLOCKWISE);
    replace(image, std::move(result));
    return true;
  }
  const double rad = angle * CV_PI / 180;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  // The box that encloses the turned picture: 400 x 300 at 30 degrees gives 346.4 + 150 = 496 wide
  // and 200 + 259.8 = 460 high.
  const int w = int(std::lround(image.width() * c + image.height() * s));
  const int h = int(std::lround(image.width() * s + image.height() * c));
  if (!sizeAllowed(w, h)) return false;
  // The turn is about the middle of the pixel grid, (width - 1) / 2, since OpenCV puts pixel
  // centres on whole coordinates. The two additions then move that middle to the middle of the
  // new, larger canvas; without them the corners would be cut off.
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((image.width() - 1) / 2.f, (image.height() - 1) / 2.f), angle, 1.0);
  m.at<double>(0, 2) += (w - 1) / 2.0 - (image.width() - 1) / 2.0;
  m.at<double>(1, 2) += (h - 1) / 2.0 - (image.height() - 1) / 2.0;
  const int interpolation = !op.antialias ? cv::INTER_NEAREST : op.mode == 2 ? cv::INTER_CUBIC : cv::INTER_LINEAR;
  // An invalid colour becomes fully transparent and so takes the premultiplied route below, as
  // does any background that is not opaque.
  const QColor background = op.background.isValid() ? op.background : QColor(0, 0, 0, 0);
  QImage result;
  if (background.alpha() == 255) {
    result = allocate(w, h);
    cv::Mat dst = mat(result);
    cv::warpAffine(src, dst, m, cv::Size(w, h), interpolation, cv::BORDER_CONSTANT, scalar(background));
  } else {
    // Interpolating towards a transparent corner must weigh colours by their
    // alpha, or the edges darken: rotate premultiplied.
    const QImage pre = checked(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    result = allocate(w, h, QImage::Format_ARGB32_Premultiplied);
    // The border colour is blended with premultiplied pixels, so it has to be premultiplied too.
    // The scalar lists blue, green, red, alpha, the byte order of a 32-bit QImage pixel on a
    // little-endian machine.
    const QRgb bg = qPremultiply(background.rgba());
    cv::Mat dst = mat(result);
    cv::warpAffine(constMat(pre), dst, m, cv::Size(w, h), interpolation, cv::BORDER_CONSTANT,
                   cv::Scalar(qBlue(bg), qGreen(bg), qRed(bg), qAlpha(bg)));
    // Back to plain ARGB32, the format in which over() and the other pixel loops here read their
    // levels.
    result = checked(std::move(result).convertToFormat(QImage::Format_ARGB32));
  }
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const Resample& op, work::Control&) {
  if (!sizeAllowed(op.width, op.height)) return false;
  if (op.width == image.width() && op.height == image.height()) return true;
  static constexpr int interpolations[] = {cv::INTER_NEAREST, cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_LANCZOS4,
                                           cv::INTER_AREA};
  // The filter number is an index into the table above, so the order of that table is fixed by the
  // values of op.filter; numbers outside it are pulled to the nearest end.
  const int f = std::clamp(int(op.filter), 0, 4);
  QImage result = allocate(op.width, op.height);
  cv::Mat dst = mat(result);
  // dst already has the size and type resize() asks for, so OpenCV writes into the pixels of
  // result. With a mismatch it would allocate a buffer of its own and leave result unfilled.
  cv::resize(constMat(image), dst, cv::Size(op.width, op.height), 0, 0, interpolations[f]);
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const ImageResize& op, work::Control&) {
  if (!sizeAllowed(op.width, op.height)) return false;
  QColor fill = op.fill.isValid() ? op.fill : QColor(Qt::white);
  // The alpha of the fill comes from op.alpha alone; whatever alpha op.fill carried is
  // overwritten.
  fill.setAlpha(std::clamp(op.alpha, 0, 255));
  QImage result = blank(op.width, op.height, fill.rgba());
  // room is negative when the canvas is smaller than the picture, and the same sum then crops: a
  // picture 400 wide centred on 300 has room -100 and starts at -50, losing 50 columns on each
  // side.
  auto place = [](int align, int room) { return align == 1 ? room / 2 : align == 2 ? room : 0; };
  const QPoint at(place(op.horizontal, op.width - image.width()), place(op.vertical, op.height - image.height()));
  const QRect target = QRect(at, image.size()) & result.rect();
  for (int y = target.top(); y <= target.bottom(); ++y) {
    // Canvas coordinates less at give picture coordinates: with at.x() = -50 and target.left() = 0
    // the copy starts at picture column 50.
    const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y - at.y())) + (target.left() - at.x());
    std::copy(from, from + target.width(), reinterpret_cast<QRgb*>(result.scanLine(y)) + target.left());
  }
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const Crop& op, work::Control&) {
  // A rectangle that misses the picture is reported as a failure, while one that covers it all
  // succeeds without a copy.
  const QRect r = op.rect.normalized() & image.rect();
  if (r.isEmpty()) return false;
  if (r != image.rect()) replace(image, checked(image.copy(r)));
  return true;
}

bool run(QImage& image, const RoundImage& op, work::Control&) {
  // Radii stop at half a side, so the four corners may meet but do not overlap.
  const double rx = std::min<double>(op.radiusX, image.width() / 2.0);
  const double ry = std::min<double>(op.radiusY, image.height() / 2.0);
  if (rx <= 0 || ry <= 0) return true;
  const int bw = int(std::ceil(rx)), bh = int(std::ceil(ry));
  // Coverage of each corner pixel by the ellipse, from its distance to the rim.
  auto coverage = [&](double dx, double dy) {
    // n is 1 on the rim, and (n - 1) times the smaller radius stands in for the distance to it in
    // pixels. With both radii 10, a pixel at dx = 9.5, dy = 3.5 lies 0.12 outside the rim and gets
    // a coverage of about 0.38.
    const double n = std::sqrt((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry));
    return std::clamp(0.5 - (n - 1) * std::min(rx, ry), 0.0, 1.0);
  };
  const int w = image.width(), h = image.height();
  for (int y = 0; y < bh; ++y) {
    const double dy = ry - (y + 0.5);
    QRgb* top = reinterpret_cast<QRgb*>(image.scanLine(y));
    QRgb* bottom = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
    for (int x = 0; x < bw; ++x) {
      const double dx = rx - (x + 0.5);
      // On an odd side the middle column or row belongs to two corners at once: width 5 gives rx =
      // 2.5 and dx = 0 at x = 2. Skipping it keeps its alpha from being scaled twice.
      if (dx <= 0 || dy <= 0) continue;
      const double k = coverage(dx, dy);
      if (k >= 1) continue;
      // Alpha is multiplied, not set, so pixels that were already translucent stay so; the colours
      // are left alone.
      for (QRgb* p : {&top[x], &top[w - 1 - x], &bottom[x], &bottom[w - 1 - x]})
        *p = (*p & 0x00ffffffu) | (QRgb(std::lround(qAlpha(*p) * k)) << 24);
    }
  }
  return true;
}

bool run(QImage& image, const Reflection& op, work::Control&) {
  // The percentage is limited to 100, so rows is at most the height and the mirrored row h - 1 - i
  // below does not run above the picture.
  const int rows = int(std::lround(image.height() * std::clamp(op.percent, 0, 100) / 100.0));
  if (rows <= 0) return true;
  const int w = image.width(), h = image.height();
  if (!sizeAllowed(w, qint64(h) + rows)) return false;
  QImage result = allocate(w, h + rows);
  for (int y = 0; y < h; ++y)
    std::memcpy(result.scanLine(y), image.constScanLine(y), size_t(w) * 4);
  const int maxA = std::clamp(op.maxAlpha, 0, 255), minA = std::clamp(op.minAlpha, 0, 255);
  // Row pointers are gathered before the rows are split over threads, because scanLine() on a
  // non-const QImage may detach its data.
  const WritableRows out = writableRows(result);
  forRows(rows, [&](int r0, int r1) {
    for (int i = r0; i < r1; ++i) {
      // A straight fade from maxA next to the picture to minA in the last row: 200 to 0 over 5
      // rows gives 200, 150, 100, 50, 0. A single row would divide by zero and so takes maxA.
      const int fade = rows == 1 ? maxA : maxA + (minA - maxA) * i / (rows - 1);
      const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - i));
      QRgb* to = out[h + i];
      for (int x = 0; x < w; ++x) to[x] = (from[x] & 0x00ffffffu) | (QRgb(qAlpha(from[x]) * fade / 255) << 24);
    }
  });
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const Lens& op, work::Control&) {
  const double n = op.refraction;
  // A refraction of 1 would map each pixel onto itself, and 1 / n below needs n above zero.
  if (op.width <= 0 || op.height <= 0 || n <= 0 || n == 1) return true;
  const QRect box = QRect(op.left, op.top, op.width, op.height) & image.rect();
  if (box.isEmpty()) return true;
  // Centre and radii come from the requested rectangle, not from the clipped box, so a lens partly
  // off the picture keeps its shape.
  const double cx = op.left + op.width / 2.0, cy = op.top + op.height / 2.0;
  const double rx = op.width / 2.0, ry = op.height / 2.0;
  // Through a spherical lens: the middle is seen 1/n as far from the centre
  // (magnified n times), the rim where it is.
  cv::Mat mapX(box.height(), box.width(), CV_32F), mapY(box.height(), box.width(), CV_32F);
  for (int y = 0; y < box.height(); ++y) {
    float* mx = mapX.ptr<float>(y);
    float* my = mapY.ptr<float>(y);
    const double py = box.y() + y + 0.5 - cy;
    for (int x = 0; x < box.width(); ++x) {
      const double px = box.x() + x + 0.5 - cx;
      // r2 is 0 at the centre and 1 on the rim. With n = 2 the scale is 0.5 at the centre, 0.75
      // where r2 = 0.75, and 1 from the rim outwards, so the lens joins the rest without a step.
      // An n below 1 gives scales above 1 and shrinks what is seen.
      const double r2 = (px * px) / (rx * rx) + (py * py) / (ry * ry);
      double scale = 1;
      if (r2 < 1) scale = 1 - (1 - 1 / n) * std::sqrt(1 - r2);
      mx[x] = float(cx + px * scale - 0.5);
      my[x] = float(cy + py * scale - 0.5);
    }
  }
  // The pixels are read from a copy, since remap() cannot work in place and writes straight into
  // the picture.
  const QImage original = checked(image.copy());
  cv::Mat dst = mat(image)(cv::Rect(box.x(), box.y(), box.width(), box.height()));
  cv::remap(constMat(original), dst, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return true;
}

bool run(QImage& image, const Wave& op, work::Control&) {
  if (op.amplitude == 0 || op.wavelength == 0) return true;
  const QImage original = checked(image.copy());
  const int w = image.width();
  const double phase = op.phase * CV_PI / 180;
  const WritableRows rows = writableRows(image);
  forRows(image.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const double shift = op.amplitude * std::sin(2 * CV_PI * y / op.wavelength + phase);
      // floor() keeps the fraction positive for shifts to the left as well: -1.25 gives s = -2 and
      // f = 192, so the pixel at x takes a quarter of x + 2 and three quarters of x + 1. Rounding
      // may bring f to 256, which is still valid and takes b alone.
      const double whole = std::floor(shift);
      const int s = int(whole);
      const int f = int(std::lround((shift - whole) * 256));  // weight of the pixel to the left
      const QRgb* from = reinterpret_cast<const QRgb*>(original.constScanLine(y));
      QRgb* to = rows[y];
      for (int x = 0; x < w; ++x) {
        // Columns beyond either side repeat the edge pixel, so the wave leaves no gaps.
        const QRgb a = from[std::clamp(x - s, 0, w - 1)], b = from[std::clamp(x - s - 1, 0, w - 1)];
        auto mix = [f](int p, int q) { return (p * (256 - f) + q * f + 128) >> 8; };
        to[x] = qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)), mix(qAlpha(a), qAlpha(b)));
      }
    }
  });
  return true;
}

bool run(QImage& image, const SoftShadow& op, work::Control&) {
  const double radius = std::max(0.0, op.radius);
  // A Gaussian has almost faded out three sigmas away, so that is as far as the shadow is taken to
  // spread.
  const int reach = int(std::ceil(3 * radius));
  const int w = image.width(), h = image.height();
  // The canvas and where the picture sits on it.
  int left = 0, top = 0, right = 0, bottom = 0;
  if (op.grow) {
    // Each side grows only by what the shadow sticks out there: radius 5 and dx = 10 give reach
    // 15, left 5 and right 25. An offset larger than the reach would make a side negative, hence
    // the limit at 0.
    left = std::max(0, reach - op.dx);
    top = std::max(0, reach - op.dy);
    right = std::max(0, reach + op.dx);
    bottom = std::max(0, reach + op.dy);
  }
  const int cw = w + left + right, ch = h + top + bottom;
  if (!sizeAllowed(cw, ch)) return false;
  // The shadow: the picture's alpha, offset, blurred.
  cv::Mat shadow = cv::Mat::zeros(ch, cw, CV_8U);
  const cv::Rect canvas(0, 0, cw, ch);
  // Without growing, the moved shadow can leave the canvas, so it is clipped and the same amount
  // is skipped in the alpha: dx = -10 starts at canvas column 0 and alpha column 10.
  const cv::Rect at = cv::Rect(left + op.dx, top + op.dy, w, h) & canvas;
  if (at.area() > 0) {
    const cv::Mat alpha = alphaOf(image);
    alpha(cv::Rect(at.x - (left + op.dx), at.y - (top + op.dy), at.width, at.height)).copyTo(shadow(at));
  }
  // Beyond the canvas counts as no shadow, so a shadow touching the edge fades there instead of
  // being continued outwards.
  if (radius > 0) cv::GaussianBlur(shadow, shadow, cv::Size(0, 0), radius, radius, cv::BORDER_CONSTANT);
  // Intensity scales the colour's own alpha: 50 with alpha 200 gives a strength of 100, the most a
  // shadow pixel can reach.
  const int strength = std::clamp(op.intensity, 0, 100) * op.colour.alpha() / 100;
  const QRgb colour = op.colour.rgb() & 0x00ffffffu;
  QImage result = allocate(cw, ch);
  const WritableRows rows = writableRows(result);
  forRows(ch, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uchar* s = shadow.ptr<uchar>(y);
      QRgb* out = rows[y];
      const bool pictureRow = y >= top && y < top + h;
      const QRgb* pic = pictureRow ? reinterpret_cast<const QRgb*>(image.constScanLine(y - top)) : nullptr;
      for (int x = 0; x < cw; ++x) {
        const QRgb shade = colour | (QRgb(s[x] * strength / 255) << 24);
        // The picture is laid over its shadow, so the shadow shows through translucent pixels too;
        // outside the picture the shade stands alone.
        out[x] = pic && x >= left && x < left + w ? over(pic[x - left], shade) : shade;
      }
    }
  });
  replace(image, std::move(result));
  return true;
}

bool run(QImage& image, const InnerShadow& op, work::Control&) {
  const double radius = std::max(0.0, op.radius);
  // The padding holds the blur's reach and the offset together, so the window cut out at the end
  // has real values around it: radius 4, dx 3, dy -2 give 12 + 3 + 2 + 1 = 18.
  const int pad = int(std::ceil(3 * radius)) + std::abs(op.dx) + std::abs(op.dy) + 1;
  const int w = image.width(), h = image.height();
  // What lies outside the picture's shape, moved by the offset and blurred,
  // falls on the picture as its shadow.
  cv::Mat outside(h + 2 * pad, w + 2 * pad, CV_8U, cv::Scalar(255));
  cv::Mat alpha = alphaOf(image);
  // Inverted alpha goes into the middle, while the padding stays 255: everything beyond the
  // picture's edges counts as outside, so even an opaque picture is shaded along its borders.
  cv::subtract(cv::Scalar(255), alpha, outside(cv::Rect(pad, pad, w, h)));
  // Starting from 255 makes the strips that the shift leaves uncovered count as outside as well.
  cv::Mat moved(outside.size(), CV_8U, cv::Scalar(255));
  const cv::Rect all(0, 0, outside.cols, outside.rows);
  const cv::Rect to = cv::Rect(op.dx, op.dy, outside.cols, outside.rows) & all;
  outside(cv::Rect(to.x - op.dx, to.y - op.dy, to.width, to.height)).copyTo(moved(to));
  if (radius > 0) cv::GaussianBlur(moved, moved, cv::Size(0, 0), radius, radius, cv::BORDER_REPLICATE);
  const cv::Mat shade = moved(cv::Rect(pad, pad, w, h));
  const int strength = op.colour.alpha();
  const int cr = op.colour.red(), cg = op.colour.green(), cb = op.colour.blue();
  const WritableRows rows = writableRows(image);
  forRows(h, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uchar* s = shade.ptr<uchar>(y);
      QRgb* row = rows[y];
      for (int x = 0; x < w; ++x) {
        const int k = s[x] * strength / 255;
        if (k == 0) continue;
        const QRgb p = row[x];
        auto mix = [k](int v, int c) { return (v * (255 - k) + c * k + 127) / 255; };
        // Only the colours move towards the shadow colour; the alpha is kept, so the picture's
        // shape does not change.
        row[x] = qRgba(mix(qRed(p), cr), mix(qGreen(p), cg), mix(qBlue(p), cb), qAlpha(p));
      }
    }
  });
  return true;
}

}  // namespace imageops::detail
