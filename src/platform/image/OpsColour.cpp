// Per-pixel colour maps: tables where a channel maps on its own, short
// loops where the channels mix.
#include "platform/image/OpsSupport.h"

#include <atomic>
#include <vector>

namespace imageops::detail {
namespace {

// ---- HSL and HSV. Hue is kept in sixths of a turn (0..6), the unit in
// which the conversions work, so no angle arithmetic is needed per pixel.

struct Hsl {
  float h, s, l;
};

// Hue in sixths from the largest and smallest channel and their spread.
inline float hueOf(int r, int g, int b, int mx, int d) {
  // Needs d > 0, so callers sort out greys first. Red as the largest channel gives -1..1, and the
  // negative part is moved up a full turn: (255, 0, 128) gives -0.5 + 6 = 5.5.
  const float inv = 1.f / float(d);
  if (mx == r) return float(g - b) * inv + (g < b ? 6.f : 0.f);
  if (mx == g) return float(b - r) * inv + 2.f;
  return float(r - g) * inv + 4.f;
}

inline Hsl toHsl(QRgb p) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  const float l = float(mx + mn) * (1.f / 510.f);
  if (d == 0) return {0, 0, l};
  // The divisor is the widest spread possible at this lightness. It is zero only for black and
  // white, which have d == 0 and returned above. For (200, 100, 100) it is 255 - 45 = 210, so the
  // saturation is 100 / 210 = 0.48.
  return {hueOf(r, g, b, mx, d), float(d) / float(255 - std::abs(mx + mn - 255)), l};
}

inline float wrapSixths(float h) {
  while (h >= 6) h -= 6;
  while (h < 0) h += 6;
  return h;
}

// Red, green and blue (0..1) from chroma c, the value m added to all, and
// the hue in sixths.
inline QRgb fromChroma(float h, float c, float m, int alpha) {
  // wrapSixths can return exactly 6 when a tiny negative hue is rounded by the addition; the limit
  // keeps that in the last sector.
  const int sector = std::min(5, int(h));
  // The middle channel climbs from 0 to c over an even sector and falls back over an odd one. At h
  // = 2.25 the sector is 2 and x = c * (1 - |2.25 - 2 - 1|) = c / 4.
  const float x = c * (1 - std::fabs(h - float(sector & ~1) - 1));
  float r, g, b;
  switch (sector) {
    case 0: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: r = c, g = 0, b = x; break;
  }
  auto level = [m](float v) { return int((v + m) * 255.f + 0.5f); };
  return qRgba(level(r), level(g), level(b), alpha);
}

inline QRgb fromHsl(Hsl c, int alpha) {
  // The spread a saturation stands for shrinks towards black and white: full saturation gives
  // chroma 1 at l = 0.5 but only 0.5 at l = 0.25. Half of it lies on either side of l, hence the
  // value passed as m.
  const float chroma = (1 - std::fabs(2 * c.l - 1)) * c.s;
  return fromChroma(c.h, chroma, c.l - chroma / 2, alpha);
}

inline float unit(float v) { return std::clamp(v, 0.f, 1.f); }

// A hue turn alone keeps each pixel's largest and smallest channel and moves
// only the middle one: in integers, hue in 1/256 sixths (0..1535).
inline QRgb turnHue(QRgb p, int turn, const std::array<int, 256>& reciprocal) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (d == 0) return p;
  // Multiplying by the table's (256 << 16) / d replaces a division per pixel. v never exceeds d,
  // so the product stays within 256 << 16 and fits an int.
  auto part = [&](int v) { return (v * reciprocal[size_t(d)] + 32768) >> 16; };  // v * 256 / d
  int h;
  if (mx == r)
    h = g >= b ? part(g - b) : 1536 - part(b - g);
  else if (mx == g)
    h = b >= r ? 512 + part(b - r) : 512 - part(r - b);
  else
    h = r >= g ? 1024 + part(r - g) : 1024 - part(g - r);
  h += turn;
  // One subtraction is enough, since the hue is below 1536 and turn is at most 1535.
  if (h >= 1536) h -= 1536;
  // The low eight bits are the position inside the sixth, scaled back to the spread. (200, 150,
  // 100) has hue 128; a turn of 120 degrees adds 512, giving 640: sixth 2, position 128, step 50,
  // and so (100, 200, 150).
  const int step = (d * (h & 255) + 128) >> 8;
  const int rising = mn + step, falling = mx - step;
  int nr, ng, nb;
  switch (h >> 8) {
    case 0: nr = mx, ng = rising, nb = mn; break;
    case 1: nr = falling, ng = mx, nb = mn; break;
    case 2: nr = mn, ng = mx, nb = rising; break;
    case 3: nr = mn, ng = falling, nb = mx; break;
    case 4: nr = rising, ng = mn, nb = mx; break;
    default: nr = mx, ng = mn, nb = falling; break;
  }
  return qRgba(nr, ng, nb, qAlpha(p));
}

inline QRgb hsvShift(QRgb p, float dh, float ds, float dv) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  // A grey has no hue and stays at 0 whatever the turn, so adding saturation to it gives a red.
  const float h = d == 0 ? 0.f : wrapSixths(hueOf(r, g, b, mx, d) + dh);
  const float s = unit((mx > 0 ? float(d) / float(mx) : 0.f) + ds);
  const float v = unit(float(mx) / 255.f + dv);
  return fromChroma(h, v * s, v - v * s, qAlpha(p));
}

// Otsu's threshold over a level histogram: the level splitting it into two
// classes of least spread.
int otsu(const std::array<qint64, 256>& hist) {
  qint64 total = 0;
  double sum = 0;
  for (int v = 0; v < 256; ++v) {
    total += hist[v];
    sum += double(v) * double(hist[v]);
  }
  double sumBelow = 0, best = -1;
  qint64 below = 0;
  // Stays 127 when the histogram is empty or holds a single level, as no split then has pixels on
  // both sides.
  int threshold = 127;
  for (int t = 0; t < 256; ++t) {
    below += hist[t];
    if (below == 0) continue;
    const qint64 above = total - below;
    if (above == 0) break;
    sumBelow += double(t) * double(hist[t]);
    const double m0 = sumBelow / double(below), m1 = (sum - sumBelow) / double(above);
    // The spread between the classes, left unscaled by the constant total squared. Its largest
    // value marks the smallest spread within them, so only the two means are needed.
    const double between = double(below) * double(above) * (m0 - m1) * (m0 - m1);
    // The strict comparison keeps the lowest of equally good levels. With half the pixels at 50
    // and half at 200 the result is 50, and level t itself belongs to the lower class.
    if (between > best) {
      best = between;
      threshold = t;
    }
  }
  return threshold;
}

}  // namespace

bool run(QImage& image, const Negative&, work::Control&) {
  mapPixels(image, [](QRgb p) { return p ^ 0x00ffffffu; });  // alpha kept
  return true;
}

bool run(QImage& image, const WhiteBalance& op, work::Control&) {
  Lut lut;
  for (int v = 0; v < 256; ++v) {
    lut.red[v] = clamp255(v * std::max(0.0, op.red));
    lut.green[v] = clamp255(v * std::max(0.0, op.green));
    lut.blue[v] = clamp255(v * std::max(0.0, op.blue));
  }
  applyLut(image, lut);
  return true;
}

bool run(QImage& image, const Contrast& op, work::Control&) {
  // An amount of 50 gives 1.5, which moves 178 to 128 + 75 = 203. At -100 everything becomes 128,
  // and the lower bound of 0 stops smaller amounts from inverting the picture.
  const double factor = std::max(0.0, (100 + op.amount) / 100);
  applyLut(image, Lut::same([&](int v) { return clamp255(128 + (v - 128) * factor); }));
  return true;
}

bool run(QImage& image, const IntensityRgb& op, work::Control&) {
  Lut lut;
  for (int v = 0; v < 256; ++v) {
    lut.red[v] = clamp255(v + op.red);
    lut.green[v] = clamp255(v + op.green);
    lut.blue[v] = clamp255(v + op.blue);
  }
  applyLut(image, lut);
  return true;
}

bool run(QImage& image, const GammaCorrect& op, work::Control&) {
  // Written as a negation so that NaN is refused along with zero and negative values, before the
  // picture is touched.
  if (!(op.gamma > 0)) return false;
  Lut lut = Lut::identity();
  std::array<uchar, 256> curve;
  for (int v = 0; v < 256; ++v) curve[v] = clamp255(255.0 * std::pow(v / 255.0, 1.0 / op.gamma));
  // Bits 1, 2 and 4 select red, green and blue; a channel not selected keeps the identity table.
  if (op.channels & 1) lut.red = curve;
  if (op.channels & 2) lut.green = curve;
  if (op.channels & 4) lut.blue = curve;
  applyLut(image, lut);
  return true;
}

bool run(QImage& image, const Tint& op, work::Control&) {
  // Splitting the amount moves red and blue against green: 30 adds 15 to the first two and takes
  // 15 from green, towards magenta. Negative amounts lean towards green.
  const int half = op.amount / 2;
  Lut lut;
  for (int v = 0; v < 256; ++v) {
    lut.red[v] = lut.blue[v] = clamp255(v + half);
    lut.green[v] = clamp255(v - half);
  }
  applyLut(image, lut);
  return true;
}

bool run(QImage& image, const HslChange& op, work::Control&) {
  if (op.hue == 0 && op.saturation == 0 && op.luminosity == 0) return true;
  // Without a change of saturation or lightness the integer path does the work, and each pixel
  // keeps its largest and smallest channel exactly.
  if (op.saturation == 0 && op.luminosity == 0) {
    // Brings negative angles into 0..359 before scaling: -30 becomes 330 degrees, which is 1408.
    const int turn = int(std::lround((op.hue % 360 + 360) % 360 * 256 / 60.0)) % 1536;
    std::array<int, 256> reciprocal{};
    // Entry 0 stays unused, because turnHue returns greys before looking anything up.
    for (int d = 1; d < 256; ++d) reciprocal[size_t(d)] = (256 << 16) / d;
    mapPixels(image, [&](QRgb p) { return turnHue(p, turn, reciprocal); });
    return true;
  }
  const float dh = float(op.hue % 360) / 60.f, ds = op.saturation / 100.f, dl = op.luminosity / 100.f;
  mapPixels(image, [&](QRgb p) {
    Hsl c = toHsl(p);
    c.h = wrapSixths(c.h + dh);
    c.s = unit(c.s + ds);
    c.l = unit(c.l + dl);
    return fromHsl(c, qAlpha(p));
  });
  return true;
}

bool run(QImage& image, const HsvChange& op, work::Control&) {
  if (op.hue == 0 && op.saturation == 0 && op.value == 0) return true;
  const float dh = float(op.hue % 360) / 60.f, ds = op.saturation / 100.f, dv = op.value / 100.f;
  mapPixels(image, [&](QRgb p) { return hsvShift(p, dh, ds, dv); });
  return true;
}

bool run(QImage& image, const Saturation& op, work::Control&) {
  // Fixed point: factor in 1/256 steps, luma by the same weights as Grey.
  const int factor = int(std::lround(256 * (1 + std::max(-100, op.amount) / 100.0)));
  mapPixels(image, [&](QRgb p) {
    const int grey = luma(p);
    // Moves each channel away from or towards the pixel's grey. An amount of 50 gives factor 384,
    // so 140 beside a grey of 100 becomes 100 + (40 * 384 >> 8) = 160; -100 gives factor 0 and
    // plain grey.
    auto channel = [&](int v) { return clamp255(grey + (((v - grey) * factor) >> 8)); };
    return qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), qAlpha(p));
  });
  return true;
}

bool run(QImage& image, const Colorize& op, work::Control&) {
  // The result depends on a pixel's lightness alone, that is on its largest
  // plus smallest channel (0..510): one colour per sum.
  const float hue = wrapSixths(float(op.hue % 360) / 60.f);
  const float sat = unit(op.saturation / 100.f);
  const float lum = unit(float(op.luminosity));
  std::array<QRgb, 511> colours;
  for (int sum = 0; sum <= 510; ++sum) {
    float l = float(sum) / 510.f;
    // 0.5 leaves the lightness alone, 0 takes everything to black and 1 to white. With lum 0.75, a
    // lightness of 0.4 becomes 0.4 + 0.6 * 0.25 * 2 = 0.7.
    l = lum < 0.5f ? l * lum * 2 : l + (1 - l) * (lum - 0.5f) * 2;
    // The top byte is cleared so that each pixel's own alpha can be merged in below.
    colours[size_t(sum)] = fromHsl({hue, sat, l}, 0) & 0x00ffffffu;
  }
  mapPixels(image, [&](QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return (p & 0xff000000u) | colours[size_t(std::max({r, g, b}) + std::min({r, g, b}))];
  });
  return true;
}

bool run(QImage& image, const CastColorRange& op, work::Control&) {
  // Sorting each channel separately lets the two corners come in any order; both ends belong to
  // the range.
  const int r0 = std::min(op.begin.red(), op.end.red()), r1 = std::max(op.begin.red(), op.end.red());
  const int g0 = std::min(op.begin.green(), op.end.green()), g1 = std::max(op.begin.green(), op.end.green());
  const int b0 = std::min(op.begin.blue(), op.end.blue()), b1 = std::max(op.begin.blue(), op.end.blue());
  const QRgb cast = op.cast.rgb() & 0x00ffffffu;
  mapPixels(image, [&](QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    const bool inside = r >= r0 && r <= r1 && g >= g0 && g <= g1 && b >= b0 && b <= b1;
    return inside ? (p & 0xff000000u) | cast : p;
  });
  return true;
}

bool run(QImage& image, const BlackWhite& op, work::Control&) {
  // A negative threshold asks for an automatic one. Otsu's level belongs to the dark class, which
  // is why the test below is strictly greater.
  const int threshold = op.threshold < 0 ? otsu(histograms(image, Count::Luma).luma) : op.threshold;
  mapPixels(image, [&](QRgb p) { return (p & 0xff000000u) | (luma(p) > threshold ? 0x00ffffffu : 0u); });
  return true;
}

bool run(QImage& image, const Grey&, work::Control&) {
  mapPixels(image, [](QRgb p) {
    const int g = luma(p);
    return qRgba(g, g, g, qAlpha(p));
  });
  return true;
}

bool run(QImage& image, const HistEqualize& op, work::Control&) {
  const Histograms h = histograms(image, Count::Channels);
  auto equalise = [](const std::array<qint64, 256>& hist, int low, int high, std::array<uchar, 256>& table) {
    if (low > high) std::swap(low, high);
    // Levels outside low..high keep their value, as does the whole channel when the function
    // returns early.
    for (int v = 0; v < 256; ++v) table[v] = uchar(v);
    qint64 count = 0, first = -1;
    for (int v = low; v <= high; ++v) {
      if (first < 0 && hist[v] > 0) first = hist[v];
      count += hist[v];
    }
    // With no pixels in the range, or all of them on one level, there is nothing to spread and the
    // divisor below would be zero.
    if (count == 0 || count == first) return;
    qint64 cumulative = 0;
    for (int v = low; v <= high; ++v) {
      cumulative += hist[v];
      // Subtracting first puts the lowest level in use exactly on low, while the highest lands on
      // high. Three levels of 100 pixels each over 0..255 map to 0, 128 and 255.
      table[v] = uchar(low + std::llround(double(cumulative - first) * (high - low) / double(count - first)));
    }
  };
  Lut lut;
  equalise(h.red, op.low.red(), op.high.red(), lut.red);
  equalise(h.green, op.low.green(), op.high.green(), lut.green);
  equalise(h.blue, op.low.blue(), op.high.blue(), lut.blue);
  applyLut(image, lut);
  return true;
}

bool run(QImage& image, const AutoEnhance&, work::Control&) {
  const Histograms h = histograms(image, Count::Luma);
  const qint64 total = qint64(image.width()) * image.height();
  // Up to half a percent of the pixels may be cut off at either end, so a few stray ones don't
  // prevent the stretch: 5,000 in a picture of a million.
  const qint64 clip = total / 200;
  int low = 0, high = 255;
  for (qint64 seen = 0; low < 255 && seen + h.luma[low] <= clip; ++low) seen += h.luma[low];
  for (qint64 seen = 0; high > 0 && seen + h.luma[high] <= clip; --high) seen += h.luma[high];
  if (high <= low) return true;  // a flat picture has nothing to stretch
  const double scale = 255.0 / (high - low);
  // One table serves all three channels, with its limits taken from luma. For low 20 and high 220
  // the scale is 1.275, and levels outside the limits are clamped to 0 or 255.
  applyLut(image, Lut::same([&](int v) { return clamp255((v - low) * scale); }));
  return true;
}

bool run(QImage& image, const Fill& op, work::Control&) {
  if (!op.colour.isValid()) return false;
  // A shared picture is not copied only to be painted over.
  if (!image.isDetached()) replace(image, allocateLike(image));
  image.fill(op.colour.rgba());
  return true;
}

bool run(QImage& image, const RedEye&, work::Control&) {
  mapPixels(image, [](QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    const int mean = (g + b) / 2;
    // Red must stand clearly above the other two, and the floor of 60 spares dark pixels. (200,
    // 60, 60) passes with 400 > 220 and becomes (60, 60, 60); (90, 60, 60) stays, as 180 is not
    // above 220.
    if (r > 60 && 2 * r > 3 * mean + 40) return qRgba(mean, g, b, qAlpha(p));
    return p;
  });
  return true;
}

}  // namespace imageops::detail

namespace imageops {

qint64 countColours(const QImage& source) {
  const QImage image = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
  // One bit for each of the 2^24 colours, 2 MiB in all, whatever the picture's size. Alpha is
  // masked off below, so pixels that differ only in opacity count once.
  std::vector<quint64> seen((1u << 24) / 64, 0);
  detail::forRows(image.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const quint32 c = row[x] & 0x00ffffffu;
        const quint64 bit = quint64(1) << (c & 63);
        // Bands of rows may run at the same time and meet in one word, since 64 neighbouring
        // colours share it; a plain OR could lose a bit.
        std::atomic_ref<quint64> word(seen[c >> 6]);
        // Looking before writing avoids the costlier atomic update for colours already seen.
        // Relaxed order is enough, because bits are only ever added and are counted after forRows
        // has returned.
        if (!(word.load(std::memory_order_relaxed) & bit)) word.fetch_or(bit, std::memory_order_relaxed);
      }
    }
  });
  qint64 count = 0;
  for (quint64 w : seen) count += __builtin_popcountll(w);
  return count;
}

}  // namespace imageops
