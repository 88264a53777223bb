// Image operations on tiny pictures with known pixels: exact numbers where
// the editor fixes them (the 3x3 presets, brightness), the direction of the
// effect elsewhere; selections, alpha, odd inputs and cancelling.
#include "platform/image/ImageOps.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <utility>

using namespace imageops;

namespace {

// Starts as non-premultiplied 32-bit ARGB, so a colour with an alpha below 255 is stored exactly
// as given and reads back unchanged; qRgb makes it opaque.
QImage filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Grey levels, row by row.
QImage greys(int w, int h, std::initializer_list<int> levels) {
  QImage image(w, h, QImage::Format_ARGB32);
  // The iterator moves on once per pixel, x running fastest, so the list must hold at least w * h
  // levels; a shorter one would be read past its end.
  auto it = levels.begin();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, ++it) image.setPixel(x, y, qRgb(*it, *it, *it));
  return image;
}

// The same seed gives the same picture on each run, which lets tests compare two results pixel by
// pixel. With alpha false the random top byte is forced to 255 and only the colours vary.
QImage noise(int w, int h, quint32 seed, bool alpha = true) {
  QImage image(w, h, QImage::Format_ARGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const quint32 v = random.generate();
      image.setPixel(x, y, alpha ? v : (v | 0xff000000u));
    }
  return image;
}

// Takes the picture by value, so the caller's copy can still serve as the expected source
// afterwards. A refused operation marks the test as failed but doesn't stop it; the default region
// stands for the whole picture.
QImage run(QImage image, const Operation& op, const Region& region = {}) {
  EXPECT_TRUE(apply(image, op, region));
  return image;
}

// Reads red alone, which is enough as long as the three channels are equal, or when only red
// matters to the check.
int grey(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

// Variance of the green channel: the mean of the squares less the square of the mean. Two pixels
// of 0 and 10 give 100 / 2 - 5 * 5 = 25. The picture must not be empty, since n divides.
double spread(const QImage& image) {
  double sum = 0, sum2 = 0;
  const int n = image.width() * image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int v = qGreen(image.pixel(x, y));
      sum += v;
      sum2 += double(v) * v;
    }
  return sum2 / n - (sum / n) * (sum / n);
}

// The 3x3 rule as the editor states it, computed the slow way.
QImage filter3x3Reference(const QImage& src, const std::array<int, 9>& k, int divisor) {
  // The copy supplies size and format; src stays unchanged throughout, so no sum ever picks up a
  // pixel that has already been filtered.
  QImage out = src;
  // Coordinates beyond the border are clamped, so (-1, -1) reads (0, 0): the edge pixels repeat
  // outwards without end.
  auto at = [&](int x, int y) {
    return src.pixel(std::clamp(x, 0, src.width() - 1), std::clamp(y, 0, src.height() - 1));
  };
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      int s[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb p = at(x + dx, y + dy);
          // Maps the offset to the row-by-row kernel: (-1, -1) is entry 0, (0, 0) is entry 4 and
          // (1, 1) is entry 8.
          const int w = k[size_t((dy + 1) * 3 + dx + 1)];
          s[0] += w * qRed(p);
          s[1] += w * qGreen(p);
          s[2] += w * qBlue(p);
        }
      // The order matters: absolute value first, then integer division, then the limit. A sum of
      // -10 with divisor 1 gives 10, 1020 with divisor 16 gives 63, and 2295 with divisor 1 gives
      // 255.
      auto level = [&](int v) { return std::min(255, std::abs(v) / divisor); };
      out.setPixel(x, y, qRgba(level(s[0]), level(s[1]), level(s[2]), qAlpha(src.pixel(x, y))));
    }
  return out;
}

// Lets an operation start, then asks it to stop as soon as it has reported progress once. An
// operation is refused under this control only if it both reports progress and asks cancelled()
// again afterwards.
class CancelAtFirstProgress : public work::Control {
 public:
  bool cancelled() const override { return stop_; }
  void progress(qint64, qint64, const QString&) override { stop_ = true; }

 private:
  bool stop_ = false;
};

}  // namespace

// ---- The ten presets --------------------------------------------------------------

struct Preset {
  // The argument for Filter3x3::preset, which accepts 1 to 8.
  int number;
  // Weights row by row from the top left, so the fifth entry belongs to the pixel itself.
  std::array<int, 9> kernel;
  // Applied to the absolute value of the weighted sum, with the remainder dropped; it need not
  // equal the sum of the weights, as preset 7 with nine ones and 10 shows.
  int divisor;
};
// Kernels and divisors as the editor's command table gives them.
const Preset kPresets[] = {
    {1, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},   {2, {1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}, {3, {-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1},
    {4, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}, {5, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1},
    {6, {1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}, {7, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}, {8, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}};

TEST(ImageOps, PresetsAreTheEditorsKernels) {
  for (const Preset& p : kPresets) {
    SCOPED_TRACE(p.number);
    const auto preset = Filter3x3::preset(p.number);
    // Must stop the test here, because the lines below dereference the optional.
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->kernel, p.kernel);
    EXPECT_EQ(preset->divisor, p.divisor);
    // Every pixel, edges and band seams included, with alpha kept.
    const QImage src = noise(37, 70, 11 + quint32(p.number));
    // Comparing whole pictures covers alpha as well, since the reference copies it from the source
    // pixel. The seed depends on the preset number, so each kernel meets a different picture.
    EXPECT_EQ(run(src, *preset), filter3x3Reference(src, p.kernel, p.divisor));
  }
  // Numbers just outside 1 to 8 must give an empty optional and not some default kernel.
  EXPECT_FALSE(Filter3x3::preset(0).has_value());
  EXPECT_FALSE(Filter3x3::preset(9).has_value());
}

TEST(ImageOps, PresetsAtCentreAndEdgePixels) {
  // The centre window of the ramp sums to 450, and at the top left corner the repeated edge makes
  // it 10 10 20, 10 10 20, 40 40 50, which sums to 210. Most expected values below follow from
  // these two sums.
  const QImage ramp = greys(3, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90});
  const QImage reversed = greys(3, 3, {30, 20, 10, 60, 50, 40, 90, 80, 70});
  const QImage spike = greys(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0});
  struct Case {
    const char* name;
    int preset;
    QImage picture;
    QPoint at;
    int expected;
  };
  // Emboss at the centre is (30 + 60 + 90) - (10 + 40 + 70) + 50 = 110; on the reversed ramp the
  // same sum is 120 - 180 + 50 = -10, stored as 10. The line segment corner is 210 - 9 * 10 = 120.
  // The far corner of high pass 2 has a window sum of 690, so 10 * 90 - 690 = 210. The spike under
  // low pass 2 gives 4 * 255 / 16 = 63.75, cut to 63.
  const Case cases[] = {
      {"emboss centre", 3, ramp, {1, 1}, 110},
      {"emboss corner repeats the edge", 3, ramp, {0, 0}, 40},
      {"emboss takes the absolute value", 3, reversed, {1, 1}, 10},
      {"low pass 1 divides by 10", 7, ramp, {1, 1}, 45},
      {"low pass 1 corner", 7, ramp, {0, 0}, 21},
      {"blur divides by 9", 1, ramp, {1, 1}, 50},
      {"line segment centre", 2, ramp, {1, 1}, 0},
      {"line segment corner", 2, ramp, {0, 0}, 120},
      {"high pass 2 centre", 5, ramp, {1, 1}, 50},
      {"high pass 2 far corner", 5, ramp, {2, 2}, 210},
      {"high pass 2 limited to 255", 5, spike, {1, 1}, 255},
      {"low pass 2 integer division", 8, spike, {1, 1}, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage out = run(c.picture, *Filter3x3::preset(c.preset));
    EXPECT_EQ(grey(out, c.at.x(), c.at.y()), c.expected);
    EXPECT_EQ(qAlpha(out.pixel(c.at)), 255);
  }
}

// Recomputes both filters directly from the source, channel by channel, and compares every pixel.
// The picture is tall and narrow, so that work split into horizontal bands has seams to get wrong.
TEST(ImageOps, SobelAndMedianMatchTheirDefinitionAcrossBands) {
  const QImage src = noise(23, 90, 5);
  const QImage sobel = run(src, Sobel{});
  const QImage median = run(src, Median{3});
  // Reads one channel with the border repeated, the same edge rule as the 3x3 presets; c is 0 for
  // red, 1 for green and 2 for blue.
  auto at = [&](int x, int y, int c) {
    const QRgb p = src.pixel(std::clamp(x, 0, src.width() - 1), std::clamp(y, 0, src.height() - 1));
    return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
  };
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      for (int c = 0; c < 3; ++c) {
        // Right column less left column with weights 1, 2, 1. On the source levels this lies
        // between -1020 and 1020, so it must be kept signed until the magnitude is taken.
        const int gx = at(x + 1, y - 1, c) + 2 * at(x + 1, y, c) + at(x + 1, y + 1, c) - at(x - 1, y - 1, c) -
                       2 * at(x - 1, y, c) - at(x - 1, y + 1, c);
        const int gy = at(x - 1, y + 1, c) + 2 * at(x, y + 1, c) + at(x + 1, y + 1, c) - at(x - 1, y - 1, c) -
                       2 * at(x, y - 1, c) - at(x + 1, y - 1, c);
        // Rounded to the nearest level and then limited; truncating instead would put many pixels
        // one level too low.
        const int magnitude = std::min(255, int(std::lround(std::sqrt(double(gx) * gx + double(gy) * gy))));
        std::vector<int> window;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) window.push_back(at(x + dx, y + dy, c));
        // Only index 4 is in its sorted place after this call, with four values no greater before
        // it and four no smaller after it. That is the median of nine; the other positions must
        // not be relied on.
        std::nth_element(window.begin(), window.begin() + 4, window.end());
        const QRgb s = sobel.pixel(x, y), m = median.pixel(x, y);
        EXPECT_EQ(c == 0 ? qRed(s) : c == 1 ? qGreen(s) : qBlue(s), magnitude) << x << "," << y;
        ASSERT_EQ(c == 0 ? qRed(m) : c == 1 ? qGreen(m) : qBlue(m), window[4]) << x << "," << y;
      }
  EXPECT_EQ(qAlpha(sobel.pixel(4, 4)), qAlpha(src.pixel(4, 4)));
}

// ---- Orientation and size ---------------------------------------------------------------

TEST(ImageOps, FlipsAndRightAngleRotations) {
  QImage src(3, 2, QImage::Format_ARGB32);
  // Six different reds, 0 to 200 in steps of 40, so a pixel's colour tells where it came from. The
  // alpha of 200 must travel with it, as whole pixels are compared.
  for (int i = 0; i < 6; ++i) src.setPixel(i % 3, i / 3, qRgba(i * 40, 0, 0, 200));
  struct Case {
    const char* name;
    Operation op;
    QSize size;
    QPoint from, to;  // where a source pixel lands
  };
  // Positive angles turn anticlockwise: at 90 the top right pixel (2, 0) becomes the top left one,
  // and the 3x2 picture becomes 2x3. At -90 the top left pixel ends up at the top right, (1, 0).
  const Case cases[] = {
      {"flip 0 exchanges left and right", Flip{0}, {3, 2}, {0, 0}, {2, 0}},
      {"flip 1 exchanges top and bottom", Flip{1}, {3, 2}, {0, 0}, {0, 1}},
      {"rotate 90 anticlockwise", Rotate{90}, {2, 3}, {2, 0}, {0, 0}},
      {"rotate -90 clockwise", Rotate{-90}, {2, 3}, {0, 0}, {1, 0}},
      {"rotate 180", Rotate{180}, {3, 2}, {0, 0}, {2, 1}},
      {"rotate 360 keeps", Rotate{360}, {3, 2}, {1, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage out = run(src, c.op);
    // Stops on a wrong size, because c.to could then lie outside the result.
    ASSERT_EQ(out.size(), c.size);
    EXPECT_EQ(out.pixel(c.to), src.pixel(c.from));
  }
}

TEST(ImageOps, RotateByAnyAngleGrowsTurnsTheRightWayAndFillsTheCorners) {
  // A bright arm from the centre to the right edge.
  QImage arm = filled(41, 41, qRgb(0, 0, 0));
  for (int y = 19; y <= 21; ++y)
    for (int x = 20; x < 41; ++x) arm.setPixel(x, y, qRgb(255, 255, 255));
  const QImage turned = run(arm, Rotate{30, true, 1, QColor(Qt::black)});
  // 41 * (0.866 + 0.5) = 56.006, which must come out as 56 and not be rounded up to 57.
  EXPECT_EQ(turned.size(), QSize(56, 56));  // 41 (cos 30 + sin 30)
  // 27.5 is the middle of pixels 0 to 55. The probe sits 14 pixels out, well within the arm's
  // length of about 20, so that smoothing at its tip has no influence.
  const double cx = 27.5, cy = 27.5, r = 14, a = 30 * M_PI / 180;
  // Picture rows count downwards, so subtracting the sine goes up: the probe is (39, 20). Its
  // mirror image (39, 34) must stay dark, which tells an anticlockwise turn from a clockwise one.
  EXPECT_GT(grey(turned, int(cx + r * std::cos(a)), int(cy - r * std::sin(a))), 100);  // up and right
  EXPECT_LT(grey(turned, int(cx + r * std::cos(a)), int(cy + r * std::sin(a))), 20);   // not down

  const QImage square = filled(10, 10, qRgb(0, 200, 0));
  const QImage clear = run(square, Rotate{45});
  // 10 * (0.707 + 0.707) = 14.14, so 14 pixels a side; the corners of that square lie outside the
  // turned picture.
  EXPECT_EQ(clear.size(), QSize(14, 14));
  EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);  // no background: transparent corners
  EXPECT_EQ(clear.pixel(7, 7), qRgb(0, 200, 0));
  const QImage red = run(square, Rotate{45, true, 1, QColor(Qt::red)});
  EXPECT_EQ(red.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(ImageOps, ResizeAndResampleAndCrop) {
  const QImage two = greys(2, 2, {10, 20, 30, 40});
  struct Case {
    const char* name;
    Operation op;
    QSize size;
    std::vector<std::pair<QPoint, QRgb>> pixels;
  };
  // With the placement values 1, 1 the 2x2 picture has (4 - 2) / 2 = 1 free pixel on each side of
  // the 4x4 canvas, so its 10 lands at (1, 1). Resampling to double size turns each pixel into a
  // 2x2 block. The crop from x = 1 keeps one column of two rows, and its lower pixel is the
  // source's 40.
  const Case cases[] = {
      {"canvas grows right and bottom, opaque", ImageResize{4, 3, 0, 0, 255, QColor(Qt::white)}, {4, 3},
       {{{1, 1}, qRgb(40, 40, 40)}, {{3, 0}, qRgb(255, 255, 255)}, {{0, 2}, qRgb(255, 255, 255)}}},
      {"canvas centred", ImageResize{4, 4, 1, 1, 255, QColor(Qt::blue)}, {4, 4},
       {{{1, 1}, qRgb(10, 10, 10)}, {{0, 0}, qRgb(0, 0, 255)}}},
      {"canvas added area transparent", ImageResize{3, 2, 0, 0, 0, QColor(Qt::white)}, {3, 2},
       {{{2, 0}, qRgba(255, 255, 255, 0)}}},
      {"canvas shrinks from the bottom right", ImageResize{1, 1, 0, 0, 255, QColor(Qt::white)}, {1, 1},
       {{{0, 0}, qRgb(10, 10, 10)}}},
      {"resample without a filter repeats pixels", Resample{4, 4, ResampleFilter::None}, {4, 4},
       {{{1, 1}, qRgb(10, 10, 10)}, {{3, 3}, qRgb(40, 40, 40)}}},
      {"crop clipped to the picture", Crop{QRect(1, 0, 5, 5)}, {1, 2}, {{{0, 1}, qRgb(40, 40, 40)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage out = run(two, c.op);
    // The size has to be right before the listed positions are read, as some of them exist only in
    // a grown canvas.
    ASSERT_EQ(out.size(), c.size);
    for (const auto& [at, colour] : c.pixels) EXPECT_EQ(out.pixel(at), colour) << at.x() << "," << at.y();
  }
  // What makes no picture is refused, the picture untouched.
  for (const Operation& op : {Operation(Resample{0, 5}), Operation(ImageResize{5, 0}), Operation(Crop{QRect(9, 9, 2, 2)}),
                              Operation(Resample{100000, 100000})}) {
    // A fresh copy for each operation, so one that did alter the picture could not affect the next
    // check.
    QImage image = two;
    EXPECT_FALSE(apply(image, op));
    EXPECT_EQ(image, two);
  }
}

TEST(ImageOps, ShadowsGrowOrKeepTheSizeAndFallBelowRight) {
  // An opaque white picture, so any darkening in the results can come only from the shadow.
  const QImage white = filled(40, 40, qRgb(255, 255, 255));
  const QImage soft = run(white, SoftShadow{5.0, 4, 4, true, QColor(Qt::black), 100});
  EXPECT_GT(soft.width(), 40);
  EXPECT_GT(soft.height(), 40);
  // The picture itself sits inside, untouched; the shadow shows below right.
  const int left = (soft.width() - 40 - 8) / 2;  // the margin is the same on both sides, offset aside
  EXPECT_EQ(soft.pixel(left + 20, left + 20), qRgb(255, 255, 255));
  // The two probes lie symmetrically about the middle of the result. A shadow without an offset
  // would give them equal alpha; the offset of 4 right and 4 down makes the lower right one
  // stronger.
  EXPECT_GT(qAlpha(soft.pixel(soft.width() - left - 2, soft.height() - left - 2)),
            qAlpha(soft.pixel(left - 2, left - 2)));
  // With the fourth value false the canvas must not grow, whatever the blur and offset would need.
  EXPECT_EQ(run(white, SoftShadow{5.0, 4, 4, false, QColor(Qt::black), 100}).size(), QSize(40, 40));

  const QImage inner = run(white, InnerShadow{5.0, 4, 4, QColor(Qt::black)});
  EXPECT_EQ(inner.size(), QSize(40, 40));
  EXPECT_LT(grey(inner, 1, 1), 100);  // deep under the top left edge
  EXPECT_GT(grey(inner, 38, 38), 150);  // light by the far edge
  // The middle is far enough from all four edges that the shadow must leave it pure white.
  EXPECT_EQ(grey(inner, 20, 20), 255);
  EXPECT_EQ(qAlpha(inner.pixel(1, 1)), 255);
}

TEST(ImageOps, ReflectionAndRoundCorners) {
  QImage src(4, 4, QImage::Format_ARGB32);
  // Only column 0 is given colours, so the checks below read that column alone.
  for (int y = 0; y < 4; ++y) src.setPixel(0, y, qRgb(y * 60, 0, 0));
  const QImage mirrored = run(src, Reflection{40, 240, 50});
  // 50 percent of four rows adds two rows below the picture, 4 to 6.
  ASSERT_EQ(mirrored.size(), QSize(4, 6));
  // Row 4 mirrors row 3 (red 180) with the second value, 240, as its alpha; row 5 mirrors row 2
  // (red 120) and has faded to the first value, 40.
  EXPECT_EQ(mirrored.pixel(0, 4), qRgba(180, 0, 0, 240));  // the bottom row, strongest next to the picture
  EXPECT_EQ(mirrored.pixel(0, 5), qRgba(120, 0, 0, 40));

  const QImage round = run(filled(20, 20, qRgb(9, 9, 9)), RoundImage{6, 6});
  EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(round.pixel(19, 19)), 0);
  EXPECT_EQ(qAlpha(round.pixel(10, 0)), 255);
  EXPECT_EQ(qAlpha(round.pixel(10, 10)), 255);
  // Rounding clears only the alpha of a corner pixel; its colour stays in place under it.
  EXPECT_EQ(qRed(round.pixel(0, 0)), 9);
}

// ---- Colour maps ---------------------------------------------------------------------------

TEST(ImageOps, BrightnessThreeTimesMultipliesEachTimeRoundingToTheNearestLevel) {
  const WhiteBalance brightness{1.1, 1.1, 1.1};
  struct Case {
    int start;
    int after[3];
  };
  // Each step starts from the rounded result of the one before: 5 becomes 5.5, so 6, then 6.6, so
  // 7, then 7.7, so 8. One multiplication by 1.331 would give 6.655 and so 7, which is why the
  // steps are checked one by one.
  const Case cases[] = {{100, {110, 121, 133}}, {5, {6, 7, 8}}, {240, {255, 255, 255}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    QImage image = filled(1, 1, qRgba(c.start, c.start, c.start, 90));
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(apply(image, brightness));
      EXPECT_EQ(image.pixel(0, 0), qRgba(c.after[k], c.after[k], c.after[k], 90)) << c.start << " step " << k;
    }
  }
  // Each channel its own factor.
  EXPECT_EQ(run(filled(1, 1, qRgb(100, 100, 100)), WhiteBalance{0.5, 1.0, 2.0}).pixel(0, 0), qRgb(50, 100, 200));
}

TEST(ImageOps, PerPixelMaps) {
  struct Case {
    const char* name;
    Operation op;
    QRgb in, out;
  };
  // Contrast 50 scales the distance from 128 by 1.5: 100 gives 128 - 42 = 86 and 200 gives 128 +
  // 108 = 236. Gamma 2 gives 255 * sqrt(64 / 255), about 128; its second value selects channels, 7
  // for all three and 1 for red. Tint 40 adds 20 to red and blue and takes 20 from green. Red eye
  // replaces 200 with the mean of 40 and 60. The first cast range has its bounds swapped and must
  // still match, limits included. Fill also replaces alpha.
  const Case cases[] = {
      {"negative keeps alpha", Negative{}, qRgba(10, 200, 30, 77), qRgba(245, 55, 225, 77)},
      {"threshold: luma 128 is black", BlackWhite{128}, qRgb(128, 128, 128), qRgb(0, 0, 0)},
      {"threshold: luma 129 is white", BlackWhite{128}, qRgba(129, 129, 129, 50), qRgba(255, 255, 255, 50)},
      {"grey of red", Grey{}, qRgb(255, 0, 0), qRgb(76, 76, 76)},
      {"grey of green", Grey{}, qRgb(0, 255, 0), qRgb(150, 150, 150)},
      {"contrast 50 stretches away from the middle", Contrast{50}, qRgb(100, 200, 128), qRgb(86, 236, 128)},
      {"gamma 2 lightens the middle", GammaCorrect{2.0, 7}, qRgb(64, 0, 255), qRgb(128, 0, 255)},
      {"gamma on red only", GammaCorrect{2.0, 1}, qRgb(64, 64, 64), qRgb(128, 64, 64)},
      {"intensity: green 120 on black", IntensityRgb{0, 120, 0}, qRgb(0, 0, 0), qRgb(0, 120, 0)},
      {"intensity limited", IntensityRgb{-50, 0, 100}, qRgb(20, 20, 200), qRgb(0, 20, 255)},
      {"hue 120 turns red to green", HslChange{120, 0, 0}, qRgb(255, 0, 0), qRgb(0, 255, 0)},
      {"hue -120 turns red to blue", HslChange{-120, 0, 0}, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"luminosity 100 is white", HslChange{0, 0, 100}, qRgba(30, 60, 90, 5), qRgba(255, 255, 255, 5)},
      {"saturation -100 is grey by luma", Saturation{-100}, qRgb(255, 0, 0), qRgb(76, 76, 76)},
      {"hsv value -100 is black", HsvChange{0, 0, -100}, qRgb(30, 60, 90), qRgb(0, 0, 0)},
      {"tint towards magenta", Tint{40}, qRgb(100, 100, 100), qRgb(120, 80, 120)},
      {"cast range inside", CastColorRange{QColor(20, 20, 20), QColor(10, 10, 10), QColor(255, 0, 0)},
       qRgba(15, 12, 20, 99), qRgba(255, 0, 0, 99)},
      {"cast range outside", CastColorRange{QColor(10, 10, 10), QColor(20, 20, 20), QColor(255, 0, 0)},
       qRgb(21, 15, 15), qRgb(21, 15, 15)},
      {"red eye", RedEye{}, qRgb(200, 40, 60), qRgb(50, 40, 60)},
      {"red eye leaves skin", RedEye{}, qRgb(200, 150, 120), qRgb(200, 150, 120)},
      {"fill", Fill{QColor(1, 2, 3)}, qRgba(9, 9, 9, 0), qRgb(1, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reads the last pixel of a 2x2 picture, so an operation that handled only the first pixel or
    // the first row would be noticed.
    EXPECT_EQ(run(filled(2, 2, c.in), c.op).pixel(1, 1), c.out);
  }
  const QImage tinted = run(filled(1, 1, qRgb(128, 128, 128)), Colorize{240, 100, 0.5});
  // Hue 240 is blue, so a middle grey must turn strongly blue. Only bounds are checked here, not
  // the exact levels.
  EXPECT_GT(qBlue(tinted.pixel(0, 0)), 200);
  EXPECT_LT(qRed(tinted.pixel(0, 0)), 60);
}

TEST(ImageOps, HueSaturationAndLightnessAgreeWithQColor) {
  const QImage src = noise(32, 32, 9);
  struct Case {
    const char* name;
    Operation op;
    // Chooses the QColor model to compare with; l then holds the value of HSV instead of the
    // lightness of HSL.
    bool hsv;
    // The expected change in QColor's terms: dh in degrees, ds and dl as fractions of 1, whereas
    // the operations take percent. 20 in the operation is therefore 0.2 here.
    float dh, ds, dl;
  };
  const Case cases[] = {{"hue alone", HslChange{37, 0, 0}, false, 37, 0, 0},
                        {"hue backwards", HslChange{-200, 0, 0}, false, -200, 0, 0},
                        {"all three", HslChange{100, 20, -10}, false, 100, 0.2f, -0.1f},
                        {"hsv", HsvChange{-45, -30, 15}, true, -45, -0.3f, 0.15f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage out = run(src, c.op);
    int worst = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // fromRgba keeps the pixel's alpha; building a QColor from the plain QRgb would make it
        // opaque.
        const QColor in = QColor::fromRgba(src.pixel(x, y));
        float h, s, l, a;
        c.hsv ? in.getHsvF(&h, &s, &l, &a) : in.getHslF(&h, &s, &l, &a);
        // QColor reports a negative hue for greys, which counts as 0 here and is not shifted.
        // Adding 2 keeps the sum positive, because fmod keeps the sign of its first argument: 0.1
        // - 200 / 360 + 2 = 1.544 becomes 0.544.
        h = h < 0 ? 0 : std::fmod(h + c.dh / 360 + 2, 1.f);
        s = std::clamp(s + c.ds, 0.f, 1.f);
        l = std::clamp(l + c.dl, 0.f, 1.f);
        const QColor want = c.hsv ? QColor::fromHsvF(h, s, l, a) : QColor::fromHslF(h, s, l, a);
        const QRgb got = out.pixel(x, y);
        // Gathers the largest difference over all pixels and four channels, so a failure gives one
        // number instead of a thousand lines.
        worst = std::max({worst, std::abs(qRed(got) - want.red()), std::abs(qGreen(got) - want.green()),
                          std::abs(qBlue(got) - want.blue()), std::abs(qAlpha(got) - want.alpha())});
      }
    // One level of difference is allowed, since the two calculations may round differently.
    EXPECT_LE(worst, 1);
  }
}

TEST(ImageOps, HistogramBasedMaps) {
  // Half dark, half light: the chosen threshold splits them.
  QImage halves = filled(10, 2, qRgb(40, 40, 40));
  // The right half gets two light levels, 190 above and 200 below, while the left half stays at
  // 40. The threshold has to fall between 40 and 190.
  for (int x = 5; x < 10; ++x) halves.setPixel(x, 1, qRgb(200, 200, 200)), halves.setPixel(x, 0, qRgb(190, 190, 190));
  // -1 asks for a threshold chosen from the picture's own histogram instead of a fixed one.
  const QImage bw = run(halves, BlackWhite{-1});
  EXPECT_EQ(bw.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(bw.pixel(6, 0), qRgb(255, 255, 255));

  // Levels 100..150 only: auto enhance spreads them over the whole range.
  QImage dull(51, 1, QImage::Format_ARGB32);
  // Each level from 100 to 150 occurs exactly once, so the first pixel is the darkest and the last
  // the lightest.
  for (int x = 0; x <= 50; ++x) dull.setPixel(x, 0, qRgb(100 + x, 100 + x, 100 + x));
  const QImage enhanced = run(dull, AutoEnhance{});
  EXPECT_EQ(grey(enhanced, 0, 0), 0);
  EXPECT_EQ(grey(enhanced, 50, 0), 255);

  // Equalising 30..150 spreads the levels inside that range and keeps the others.
  QImage levels = greys(4, 1, {40, 41, 42, 200});
  const QImage equal = run(levels, HistEqualize{QColor(30, 30, 30), QColor(150, 150, 150)});
  // The three close levels 40, 41 and 42 are pulled apart until the lowest sits on the lower bound
  // and the highest on the upper; 200 lies outside the range and must stay.
  EXPECT_EQ(grey(equal, 0, 0), 30);
  EXPECT_EQ(grey(equal, 2, 0), 150);
  EXPECT_EQ(grey(equal, 3, 0), 200);

  QImage three = filled(4, 4, qRgba(1, 2, 3, 255));
  three.setPixel(0, 0, qRgba(1, 2, 3, 0));  // alpha does not make a colour
  three.setPixel(1, 0, qRgb(4, 5, 6));
  three.setPixel(2, 0, qRgb(255, 255, 255));
  // The colours are (1, 2, 3), (4, 5, 6) and white. The pixel that differs from its neighbours
  // only in alpha adds none.
  EXPECT_EQ(countColours(three), 3);
}

// ---- Kernels: the direction of their effect ------------------------------------------------

TEST(ImageOps, KernelsActTheWayTheirNamesSay) {
  const QImage grain = noise(40, 40, 3, false);
  // Spread is the variance, so a quarter of it means the typical deviation is at least halved.
  EXPECT_LT(spread(run(grain, Blur{2.0})), spread(grain) / 4);
  EXPECT_LT(spread(run(grain, RemoveNoise{1000})), spread(grain));

  QImage dot = filled(9, 9, qRgb(0, 0, 0));
  dot.setPixel(4, 4, qRgb(255, 255, 255));
  // Eight of the nine values in the window are 0, so the median drops the single bright pixel.
  // Eroding takes the smallest value and so does the same; dilating takes the largest and carries
  // 255 to the diagonal neighbour (5, 5).
  EXPECT_EQ(grey(run(dot, Median{3}), 4, 4), 0);
  EXPECT_EQ(grey(run(dot, Morphology{MorphologyKind::Erode, 3}), 4, 4), 0);
  EXPECT_EQ(grey(run(dot, Morphology{MorphologyKind::Dilate, 3}), 5, 5), 255);
  // At angle 0 the line is horizontal, so light reaches (6, 4) but not (4, 6); at 90 it is the
  // other way round.
  const QImage smear = run(dot, MotionBlur{0, 3});
  EXPECT_GT(grey(smear, 6, 4), 0);   // along the line
  EXPECT_EQ(grey(smear, 4, 6), 0);   // not across it
  const QImage upright = run(dot, MotionBlur{90, 3});
  EXPECT_GT(grey(upright, 4, 6), 0);
  EXPECT_EQ(grey(upright, 6, 4), 0);

  // An edge between 100 and 150: sharpening pushes both sides apart.
  QImage edge = filled(8, 8, qRgb(100, 100, 100));
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) edge.setPixel(x, y, qRgb(150, 150, 150));
  for (const Operation& op : {Operation(Sharpen{100, 4}), Operation(Sharpen{100, 8}), Operation(UnsharpMask{1.0, 100, 0})}) {
    const QImage sharp = run(edge, op);
    EXPECT_LT(grey(sharp, 3, 4), 100);
    EXPECT_GT(grey(sharp, 4, 4), 150);
    EXPECT_EQ(grey(sharp, 0, 4), 100);
  }
  // The step is only 50, so no pixel can differ from its blurred value by as much as the threshold
  // of 60.
  EXPECT_EQ(run(edge, UnsharpMask{1.0, 100, 60}), edge);  // below the threshold: untouched
  // A negative amount softens: the dark side takes on some of the light one.
  const QImage soft = run(edge, Sharpen{-100, 4});
  EXPECT_GT(grey(soft, 3, 4), 100);
  EXPECT_EQ(grey(run(edge, Sobel{}), 0, 4), 0);
  // The column to the right is 150 and the one to the left is 100, so gx = (1 + 2 + 1) * 50 = 200,
  // and gy is 0 because all rows are alike.
  EXPECT_EQ(grey(run(edge, Sobel{}), 4, 4), 200);
}

TEST(ImageOps, LensAndWaveDisplace) {
  QImage ramp(41, 41, QImage::Format_ARGB32);
  // Red holds x * 6 and green y * 6, at most 240, so each colour tells which source position a
  // displaced pixel was taken from.
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) ramp.setPixel(x, y, qRgb(x * 6, y * 6, 0));
  const QImage lens = run(ramp, Lens{0, 0, 41, 41, 2.0});
  EXPECT_EQ(lens.pixel(20, 20), ramp.pixel(20, 20));  // the centre stays
  // The probe is 8 to the right of the centre at 20. With a strength of 2 it must show source
  // columns 24 to 25, which are reds 144 to 150.
  EXPECT_GE(qRed(lens.pixel(28, 20)), 24 * 6);  // 8 out shows about 4 out: magnified
  EXPECT_LE(qRed(lens.pixel(28, 20)), 25 * 6);
  EXPECT_EQ(lens.pixel(0, 0), ramp.pixel(0, 0));      // outside the ellipse

  const QImage wave = run(ramp, Wave{3, 12, 90});  // row 0 shifted by 3 to the right
  // Column 10 shows what stood at column 7, so red 42. Column 0 would need column -3 and takes the
  // edge pixel instead.
  EXPECT_EQ(qRed(wave.pixel(10, 0)), 7 * 6);
  EXPECT_EQ(wave.pixel(0, 0), ramp.pixel(0, 0));  // the edge repeats
  // A second value of 0 has to leave the picture as it is, not fail or divide by zero.
  EXPECT_EQ(run(ramp, Wave{3, 0, 0}), ramp);
}

TEST(ImageOps, FrequencyFiltersAndBumpMap) {
  // Stripes one pixel wide on a slow ramp: the low pass keeps the ramp and
  // drops the stripes, the high pass the reverse, both keep the mean.
  QImage striped(64, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      // Even columns are 20 darker and odd ones 20 lighter than the ramp. The levels run from 40
      // to 206, so nothing is cut off at 0 or 255 and the means stay comparable.
      const int v = 60 + x * 2 + (x % 2 ? 20 : -20);
      striped.setPixel(x, y, qRgb(v, v, v));
    }
  // Averages green over whole columns from x0 up to but not including x1; x1 must be greater than
  // x0. The ranges used below are an even number of columns wide, so the stripes cancel out.
  const auto mean = [](const QImage& img, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = x0; x < x1; ++x) sum += qGreen(img.pixel(x, y));
    return sum / (img.height() * (x1 - x0));
  };
  const QImage low = run(striped, FrequencyFilter{false, 20});
  // Columns 30 and 31 hold 100 and 142, whose mean is 121. Both expected values come to that, one
  // written as 120 + 1 and the other as 122 - 1.
  EXPECT_NEAR(grey(low, 30, 10), 60 + 30 * 2 + 1, 4);  // the stripe gone, the ramp there
  EXPECT_NEAR(grey(low, 31, 10), 60 + 31 * 2 - 1, 4);
  const QImage high = run(striped, FrequencyFilter{true, 20});
  // In the source the two columns differ by 100 - 142 = -42, of which -40 is the stripes and -2
  // the ramp.
  EXPECT_NEAR(grey(high, 30, 10) - grey(high, 31, 10), -40, 6);  // the stripes stay
  // These ranges lie 24 columns apart, so with the ramp still there their means would differ by
  // 48.
  EXPECT_NEAR(mean(high, 16, 24), mean(high, 40, 48), 4);       // the ramp gone
  EXPECT_NEAR(mean(high, 0, 64), mean(striped, 0, 64), 1);
  EXPECT_NEAR(mean(low, 0, 64), mean(striped, 0, 64), 1);

  // A flat picture lit from its top left: brightest under the light, darker away.
  const QImage flat = filled(40, 40, qRgb(200, 200, 200));
  const QImage lit = run(flat, BumpMap{0, 0, 50});
  EXPECT_EQ(grey(lit, 0, 0), 200);
  EXPECT_LT(grey(lit, 39, 39), grey(lit, 20, 20));
  EXPECT_LT(grey(lit, 20, 20), 200);
  // A ridge: its side facing the light is lighter than the side away.
  QImage ridge = filled(40, 40, qRgb(100, 100, 100));
  for (int y = 0; y < 40; ++y)
    for (int x = 18; x < 22; ++x) ridge.setPixel(x, y, qRgb(200, 200, 200));
  const QImage relief = run(ridge, BumpMap{0, 50, 20});
  // The light weakens with distance even on a flat picture, so the ridge has to be compared with a
  // flat one at the same position, not with a fixed level.
  const QImage plain = run(filled(40, 40, qRgb(100, 100, 100)), BumpMap{0, 50, 20});
  // Columns 17 and 22 both have level 100 and lie just outside the ridge of columns 18 to 21. Any
  // difference from the flat picture comes from the slope beside them.
  EXPECT_GT(grey(relief, 17, 20), grey(plain, 17, 20));  // the foot facing the light
  EXPECT_LT(grey(relief, 22, 20), grey(plain, 22, 20));  // the foot away from it
}

// The filter's pixels as they have always come out, bit for bit, on a picture
// whose sides are padded for the transform and whose channels all differ
// (a channel mixed up or filtered twice changes the digest).
TEST(ImageOps, FrequencyFilterKeepsItsPixels) {
  // The size, the seed and the opaque alpha belong to the digests below; changing any of them
  // changes the picture and so the expected strings.
  const QImage picture = noise(97, 61, 7, false);
  const auto digest = [](const QImage& image) {
    // Hashes exactly width * 4 bytes of each row. Pixels are stored as native 32-bit numbers, so
    // the digest depends on the byte order of the machine as well as on every level.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
      hash.addData(QByteArrayView(image.constScanLine(y), image.width() * 4));
    return hash.result().toHex().toStdString();
  };
  const struct {
    FrequencyFilter filter;
    const char* sha1;
  } cases[] = {
      {{false, 20}, "2352fb92c298ccb15bf48f8fe1cd6416d78a19ea"},
      {{true, 35}, "58dd51376089c98838a830e317b5e8b531a3c900"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(digest(run(picture, c.filter)), c.sha1) << (c.filter.highPass ? "high" : "low") << " pass";
}

// ---- Selections ------------------------------------------------------------------------------

TEST(ImageOps, SelectionLimitsTheOperation) {
  const QImage src = filled(5, 5, qRgb(10, 10, 10));
  // Partly outside the picture: only the part inside changes.
  const QImage corner = run(src, Negative{}, Region{QRect(-2, -2, 4, 4), {}});
  EXPECT_EQ(corner.pixel(1, 1), qRgb(245, 245, 245));
  EXPECT_EQ(corner.pixel(2, 2), qRgb(10, 10, 10));
  EXPECT_EQ(corner.pixel(2, 0), qRgb(10, 10, 10));
  // Wholly outside: nothing changes.
  EXPECT_EQ(run(src, Negative{}, Region{QRect(7, 7, 3, 3), {}}), src);

  // A shape: the mask decides, half values blend.
  QImage mask(2, 2, QImage::Format_Alpha8);
  mask.fill(0);
  mask.setPixel(0, 0, 0xff000000u);
  // Writes the mask byte directly: row 1, column 1 becomes about half covered.
  reinterpret_cast<uchar*>(mask.scanLine(1))[1] = 128;
  // The mask starts at the rectangle's corner, so its pixel (0, 0) governs (1, 1) of the picture.
  // The half value at (2, 2) gives 10 + 200 * 128 / 255 = 110.4, so 110; a mask of 0 keeps 10.
  const QImage shaped = run(src, Fill{QColor(210, 210, 210)}, Region{QRect(1, 1, 2, 2), mask});
  EXPECT_EQ(shaped.pixel(1, 1), qRgb(210, 210, 210));
  EXPECT_EQ(shaped.pixel(2, 1), qRgb(10, 10, 10));
  EXPECT_EQ(shaped.pixel(2, 2), qRgb(110, 110, 110));

  // A kernel inside a selection sees the real neighbours beyond it.
  const QImage grain = noise(12, 12, 8);
  // The filter run on the whole picture is the measure: had the selection been cut out first, its
  // border pixels would repeat the cut edge and differ from this result.
  const QImage whole = run(grain, *Filter3x3::preset(1));
  const QImage part = run(grain, *Filter3x3::preset(1), Region{QRect(3, 4, 5, 5), {}});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = QRect(3, 4, 5, 5).contains(x, y);
      EXPECT_EQ(part.pixel(x, y), inside ? whole.pixel(x, y) : grain.pixel(x, y)) << x << "," << y;
    }

  // Operations that change the size act on the whole picture.
  EXPECT_EQ(run(src, Rotate{90}, Region{QRect(0, 0, 2, 2), {}}).size(), QSize(5, 5));
  EXPECT_FALSE(keepsSize(Rotate{5}));
  EXPECT_FALSE(keepsSize(Reflection{}));
  EXPECT_FALSE(keepsSize(SoftShadow{}));
  // The answer depends on the values, not just on the type: the same shadow keeps the size once
  // its fourth value is false.
  EXPECT_TRUE(keepsSize(SoftShadow{5, 4, 4, false}));
  EXPECT_TRUE(keepsSize(InnerShadow{}));
  EXPECT_TRUE(keepsSize(Flip{}));
}

// ---- Odd inputs, alpha, cancelling -------------------------------------------------------------

std::vector<Operation> everyOperation() {
  // Mixes ordinary settings with far too large ones, such as a median of 99 or a lens of 3267.
  // Entries must be valid on a 1x1 picture as well, which is why the crop is a single pixel. A
  // failing test names the position in this list, counted from 0.
  return {Flip{1},           Rotate{33},        Resample{3, 2, ResampleFilter::Linear},
          ImageResize{3, 3}, Crop{QRect(0, 0, 1, 1)}, RoundImage{3, 3},
          Reflection{},      Negative{},        WhiteBalance{1.1, 1.1, 1.1},
          Contrast{40},      HslChange{30, 10, 10}, HsvChange{30, 10, 10},
          Saturation{50},    IntensityRgb{5, 5, 5}, GammaCorrect{1.5, 7},
          Tint{30},          Colorize{100, 50, 0.5}, CastColorRange{Qt::black, Qt::white, Qt::red},
          BlackWhite{-1},    Grey{},            HistEqualize{QColor(30, 30, 30), QColor(150, 150, 150)},
          AutoEnhance{},     Fill{Qt::red},     RedEye{},
          *Filter3x3::preset(3), Sobel{},       Blur{30},
          Median{99},        Sharpen{-1000, 4}, RemoveNoise{1000},
          MotionBlur{45, 100}, UnsharpMask{1000, 500, 0}, Morphology{MorphologyKind::Close, 5},
          Lens{0, 0, 3267, 3267, 3267}, Wave{3267, 3267, 3267}, SoftShadow{},
          InnerShadow{},     FrequencyFilter{false, 0}, FrequencyFilter{true, 100},
          BumpMap{-50, 150, 100}};
}

TEST(ImageOps, EveryOperationTakesATinyPictureAndExtremeValues) {
  for (const QImage& src : {filled(1, 1, qRgba(100, 150, 200, 77)), filled(2, 3, qRgba(100, 150, 200, 77))}) {
    const std::vector<Operation> ops = everyOperation();
    for (size_t i = 0; i < ops.size(); ++i) {
      SCOPED_TRACE(i);
      // Starts again from the source, because some operations shrink or enlarge the picture.
      QImage image = src;
      EXPECT_TRUE(apply(image, ops[i]));
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.format(), QImage::Format_ARGB32);
      // Ties keepsSize to what apply really does: where it promises an unchanged size, the result
      // is held to it.
      if (keepsSize(ops[i])) {
        EXPECT_EQ(image.size(), src.size());
      }
    }
  }
}

TEST(ImageOps, AlphaIsKeptAndOtherFormatsAreConverted) {
  // Operations that work on colour leave a constant alpha as it was.
  const std::vector<Operation> ops = {Negative{},   WhiteBalance{1.2, 1, 1}, Contrast{30},  HslChange{40, 10, 0},
                                      Saturation{30}, GammaCorrect{2, 7},    Tint{20},      Colorize{10, 10, 0.6},
                                      BlackWhite{-1}, Grey{},                AutoEnhance{}, RedEye{},
                                      *Filter3x3::preset(5), Sobel{},        Sharpen{50, 4}, UnsharpMask{2, 80, 0},
                                      RemoveNoise{300}, Blur{1.5},           Median{5},     MotionBlur{20, 4},
                                      InnerShadow{}, FrequencyFilter{false, 20}, FrequencyFilter{true, 20},
                                      BumpMap{}};
  const QImage src = noise(16, 16, 21, false);
  // Shares its pixels with src until the first setPixel, which gives it a copy of its own.
  QImage seeThrough = src;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) seeThrough.setPixel(x, y, (src.pixel(x, y) & 0x00ffffffu) | 0x4d000000u);
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(i);
    // Each result must still have the alpha 0x4d (77) in all its pixels, so the constant alpha
    // survives the neighbourhood operations at the edges too.
    const QImage out = run(seeThrough, ops[i]);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(qAlpha(out.pixel(x, y)), 0x4d) << x << "," << y;
  }

  QImage greyscale(3, 1, QImage::Format_Grayscale8);
  greyscale.fill(100);
  QImage indexed(3, 1, QImage::Format_Indexed8);
  // The only palette entry carries its own alpha of 60, and filling with index 0 gives every pixel
  // that colour.
  indexed.setColorTable({qRgba(100, 100, 100, 60)});
  indexed.fill(0);
  // Loops over copies, so the two pictures declared above keep their formats for the check after
  // the loop.
  for (QImage image : {greyscale, indexed}) {
    ASSERT_TRUE(apply(image, Negative{}));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qRed(image.pixel(2, 0)), 155);
  }
  EXPECT_EQ(qAlpha(indexed.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 60);
}

TEST(ImageOps, CancelledOperationLeavesThePictureAlone) {
  const QImage src = noise(200, 200, 4);
  work::SimpleControl stopped;
  stopped.cancel();
  QImage image = src;
  // Cancelled before it starts: even a quick per-pixel operation must return false without writing
  // to the picture.
  EXPECT_FALSE(apply(image, Negative{}, {}, stopped));
  EXPECT_EQ(image, src);
  // Long kernels stop between bands, reporting progress until then.
  for (const Operation& op : {Operation(Median{9}), Operation(Sharpen{50, 4}), Operation(*Filter3x3::preset(1))}) {
    // A new control for each operation, since it stays cancelled once it has stopped one.
    CancelAtFirstProgress control;
    image = src;
    EXPECT_FALSE(apply(image, op, {}, control));
    EXPECT_EQ(image, src);
  }
  work::SimpleControl watched;
  image = src;
  ASSERT_TRUE(apply(image, Median{5}, {}, watched));
  // More than one step shows that the work was reported in pieces; at the end the count has to
  // reach the total exactly.
  EXPECT_GT(watched.total(), 1);
  EXPECT_EQ(watched.done(), watched.total());
}

// An operation on a picture shared with another holder (a window showing
// it, an undo step being written) writes a new picture: the other holder's
// pixels never change. Large enough for the reused buffers, run twice so
// the second round lands in buffers the first gave back.
TEST(ImageOps, SharedPicturesAreLeftAloneAndReusedBuffersHoldOnlyTheResult) {
  const QImage src = noise(1100, 1000, 8);
  // copy() duplicates the pixels at once. A plain assignment would share them with src, and a
  // write into the shared memory would then go unnoticed below.
  const QImage pristine = src.copy();
  const Region whole, part{QRect(100, 50, 700, 800), {}};
  const std::vector<std::pair<Operation, Region>> ops = {
      {Negative{}, whole},   {WhiteBalance{1.1, 1.1, 1.1}, whole}, {Saturation{30}, whole},
      {Fill{QColor(Qt::red)}, whole}, {Blur{1.0}, whole}, {Resample{550, 500, ResampleFilter::Linear}, whole},
      {Rotate{90}, whole},   {InnerShadow{}, whole}, {Wave{3, 12, 90}, whole},
      {Reflection{}, whole}, {SoftShadow{}, whole},  {Negative{}, part}};
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < ops.size(); ++i) {
      SCOPED_TRACE(i);
      // The sole holder of its pixels, so the operation is free to work in place here, whereas the
      // picture assigned from src below is shared.
      QImage alone = src.copy();
      ASSERT_TRUE(apply(alone, ops[i].first, ops[i].second));
      QImage shared = src;
      ASSERT_TRUE(apply(shared, ops[i].first, ops[i].second));
      EXPECT_EQ(src, pristine) << "the other holder's picture changed";
      // Both ways must agree in every pixel; leftovers from a reused buffer showing through in one
      // of them would break this.
      EXPECT_EQ(shared, alone) << "shared or alone, the same result";
    }
}

// The last reference of a large picture is freed off the releasing thread;
// a picture still shared is not freed at all.
TEST(ImageOps, ReleaseFreesLargePicturesOnAnotherThread) {
  // Owns the pixel memory and notes which thread let go of it. It has to outlive the images built
  // on it, so it is declared before them.
  struct Freed {
    std::promise<std::thread::id> by;
    std::vector<uchar> pixels = std::vector<uchar>(size_t(1200) * 1000 * 4);
  };
  // QImage takes a plain function pointer here, so the lambda captures nothing and gets its state
  // through info. The promise can be set only once, so a second clean-up would throw.
  auto cleanup = [](void* info) { static_cast<Freed*>(info)->by.set_value(std::this_thread::get_id()); };
  Freed freed;
  std::future<std::thread::id> by = freed.by.get_future();
  QImage image(freed.pixels.data(), 1200, 1000, 1200 * 4, QImage::Format_ARGB32, cleanup, &freed);
  // A second holder of the same pixels; the clean-up function runs only when the last one lets go.
  QImage other = image;
  release(std::move(image));
  EXPECT_TRUE(image.isNull());
  // The short wait has to run out: releasing one of two holders must not free the memory.
  EXPECT_EQ(by.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "still held by other";
  // Overwrites the last holder, so the old pixels are now due to be freed while other already has
  // its new picture.
  replace(other, QImage(2, 2, QImage::Format_ARGB32));
  // Has to stop the test on a timeout, because get() below would otherwise wait without limit.
  ASSERT_EQ(by.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(by.get(), std::this_thread::get_id());
  EXPECT_EQ(other.size(), QSize(2, 2));
}
