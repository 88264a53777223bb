#pragma once
// Image operations of the picture editor, on QImage Format_ARGB32 with its
// alpha kept. Kernels run in OpenCV straight on the QImage's pixels (no
// copy) and use every core; per-pixel colour maps are tables or short loops
// spread over the cores the same way.
//
// Each operation is a plain struct of its parameters, so a command table can
// hold one as data (an `Operation`) and run it with `apply`. Operations that
// keep the picture's size act on a `Region` (a selection) when one is given,
// and on the whole picture otherwise; those that change the size (rotate,
// resample, canvas resize, crop, reflection, a growing shadow) always act on
// the whole picture.
//
//   imageops::Operation op = imageops::WhiteBalance{1.1, 1.1, 1.1};
//   imageops::apply(picture, op, selection, control);

#include "platform/WorkControl.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <optional>
#include <variant>

namespace imageops {

// A selection: its bounding rectangle in picture coordinates (parts outside
// the picture are ignored) and, for a shape that is not that rectangle, a
// mask of the rectangle's size (Format_Alpha8 or Grayscale8; 255 inside,
// 0 outside, values between blend). A null rect means the whole picture.
struct Region {
  QRect rect;
  QImage mask;
  bool wholePicture() const { return rect.isNull(); }
};

// ---- Orientation and size ------------------------------------------------

// direction 0 exchanges left and right, 1 exchanges top and bottom.
struct Flip {
  int direction = 0;
};

// Rotates by angle degrees, positive anticlockwise as seen on screen. The
// picture grows to hold the rotated one; the corners it gains take
// background (an invalid colour: transparent). Right angles are exact.
// Without antialias the nearest pixel is taken; with it mode 2 interpolates
// bicubically and any other mode bilinearly.
struct Rotate {
  double angle = 0;
  bool antialias = true;
  int mode = 1;
  QColor background{};  // invalid: transparent, for a rotation given without one
};

enum class ResampleFilter { None = 0, Linear = 1, Cubic = 2, Lanczos = 3, Area = 4 };
// Scales to width x height. None takes the nearest pixel; Area averages
// (best for shrinking).
struct Resample {
  int width = 0;
  int height = 0;
  ResampleFilter filter = ResampleFilter::None;
};

// Changes the canvas to width x height without scaling: the picture sits at
// the given alignment (0 left/top, 1 centre, 2 right/bottom) and the area
// added is fill with the given alpha (255 opaque).
struct ImageResize {
  int width = 0;
  int height = 0;
  int horizontal = 0;
  int vertical = 0;
  int alpha = 255;
  QColor fill = Qt::white;
};

// Cuts the picture to rect (clipped to the picture).
struct Crop {
  QRect rect;
};

// Makes the corners transparent outside quarter ellipses of the given radii
// (pixels), edges antialiased. Alpha inside is kept.
struct RoundImage {
  int radiusX = 0;
  int radiusY = 0;
};

// Adds a mirrored copy of the bottom percent of the picture below it,
// fading from maxAlpha next to the picture to minAlpha at its foot. The
// picture grows by that many rows.
struct Reflection {
  int minAlpha = 0;
  int maxAlpha = 255;
  int percent = 50;
};

// ---- Colour maps (per pixel) -------------------------------------------

struct Negative {};

// Multiplies each channel by its factor, rounded to the nearest level and
// limited to 255. Brightness is 1.1 on all three.
struct WhiteBalance {
  double red = 1.0;
  double green = 1.0;
  double blue = 1.0;
};

// Stretches (positive) or flattens (negative) levels around the middle:
// v' = 128 + (v - 128) * (100 + amount) / 100.
struct Contrast {
  double amount = 0;
};

// Shifts hue (degrees), saturation and luminosity (percentage points,
// -100..100) in HSL space.
struct HslChange {
  int hue = 0;
  int saturation = 0;
  int luminosity = 0;
};

// The same in HSV space (value in percentage points).
struct HsvChange {
  int hue = 0;
  int saturation = 0;
  int value = 0;
};

// Moves colours away from (positive) or towards (negative) their grey:
// -100 gives grey, 100 doubles the colourfulness.
struct Saturation {
  int amount = 0;
};

// Adds the amounts (-255..255) to the channels.
struct IntensityRgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// v' = 255 * (v / 255) ^ (1 / gamma) on the channels of the set (1 red,
// 2 green, 4 blue; 7 all): gamma above 1 lightens the middle tones. A gamma
// of 0 or less is refused.
struct GammaCorrect {
  double gamma = 1.0;
  int channels = 7;
};

// Shifts the green-magenta balance: positive amounts (levels) add half the
// amount to red and blue and take half from green; negative ones the reverse.
struct Tint {
  int amount = 0;
};

// Gives every pixel the hue and saturation (0..100) while keeping its
// lightness, which luminosity (0..1) scales: 0.5 keeps it, 0 darkens to
// black, 1 lightens to white.
struct Colorize {
  int hue = 0;
  int saturation = 0;
  double luminosity = 0.5;
};

// Pixels whose red, green and blue each lie between those of begin and end
// (both included, in either order) become cast; alpha is kept.
struct CastColorRange {
  QColor begin;
  QColor end;
  QColor cast;
};

// Black and white: luma above threshold becomes white, else black; a
// threshold of -1 is chosen from the picture (Otsu's method).
struct BlackWhite {
  int threshold = -1;
};

// Greys by luma (0.299 R + 0.587 G + 0.114 B).
struct Grey {};

// Equalises each channel's levels between low and high (per channel, both
// included): those levels are spread over the same range by how often they
// occur; levels outside it are kept.
struct HistEqualize {
  QColor low = QColor(0, 0, 0);
  QColor high = QColor(255, 255, 255);
};

// Stretches the levels linearly so that the darkest 0.5 % of the pixels
// become black and the lightest 0.5 % white, the same on all three channels
// (colours keep their balance).
struct AutoEnhance {};

// Fills with colour, alpha included (an invalid colour is refused).
struct Fill {
  QColor colour;
};

// Takes the red out of red eyes: pixels clearly redder than their green and
// blue get red equal to the mean of green and blue.
struct RedEye {};

// ---- Kernels --------------------------------------------------------------

// A 3x3 filter: each colour channel becomes |sum of kernel x neighbourhood|
// divided by divisor in integer arithmetic, limited to 255. Rows: the line
// above, the pixel's line, the line below. Neighbours outside the picture
// repeat the nearest edge pixel. Alpha is kept. Kernels whose weights add
// up (in absolute value) to more than 128 are refused.
struct Filter3x3 {
  std::array<int, 9> kernel{0, 0, 0, 0, 1, 0, 0, 0, 0};
  int divisor = 1;
  // The editor's presets 1 to 8 (blur, line segment / edge, emboss, high pass
  // 1-3, low pass 1-2); nullopt for any other number.
  static std::optional<Filter3x3> preset(int number);
};

// Sobel edge magnitude per colour channel, limited to 255. Alpha is kept.
struct Sobel {};

// Gaussian blur of the given radius (standard deviation, pixels).
struct Blur {
  double radius = 1.0;
};

// Median of a size x size window (even sizes take the next odd one, at
// least 3).
struct Median {
  int size = 3;
};

// Sharpens by amount percent against the mean of the 4 (cross) or 8
// neighbours: v' = v + amount/100 * (v - mean). Negative amounts soften,
// down to the mean itself at -100 and below. Alpha is kept.
struct Sharpen {
  int amount = 0;
  int neighbourhood = 4;
};

// Edge-preserving smoothing: amount 0 changes nothing, 1000 is strongest.
struct RemoveNoise {
  int amount = 0;
};

// Smears along a line of angle degrees (anticlockwise from the x axis)
// reaching radius pixels to either side.
struct MotionBlur {
  double angle = 0;
  int radius = 1;
};

// v' = v + amount/100 * (v - gaussian(v, radius)) where |v - blurred| is
// above threshold (levels); radius is the blur's standard deviation in
// pixels. Alpha is kept.
struct UnsharpMask {
  double radius = 1.0;
  double amount = 0;
  double threshold = 0;
};

enum class MorphologyKind { Erode, Dilate, Open, Close };
// Morphological filter over a size x size square.
struct Morphology {
  MorphologyKind kind = MorphologyKind::Erode;
  int size = 3;
};

// Filters in the frequency domain (a Fourier transform of each colour
// channel): a low pass keeps the frequencies below cutoff percent of the
// highest (smoothing), a high pass removes them but keeps the mean level
// (leaving edges and fine texture). The cut-off is soft (Gaussian). Alpha
// is kept.
struct FrequencyFilter {
  bool highPass = false;
  double cutoff = 10;  // percent, 0..100
};

// Lights the picture as a relief whose height is its lightness: a light at
// (lightX, lightY) percent of the picture's width and height, above it,
// shades each pixel by the slope it faces; depth (1..100) scales the
// relief. Alpha is kept.
struct BumpMap {
  int lightX = 25;
  int lightY = 25;
  int depth = 20;
};

// ---- Distortions and shadows -------------------------------------------------

// A lens over the ellipse at (left, top) of width x height: the middle is
// magnified refraction times, fading to no change at the rim; refraction
// between 0 and 1 shrinks instead, and 0 or 1 changes nothing.
struct Lens {
  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;
  double refraction = 1.0;
};

// Shifts each row sideways by amplitude * sin(2 pi y / wavelength + phase
// degrees) pixels; wavelength 0 changes nothing.
struct Wave {
  int amplitude = 0;
  int wavelength = 0;
  int phase = 0;
};

// A blurred shadow of the picture's shape (its alpha), offset by dx, dy and
// coloured, intensity percent strong. With grow the picture grows to hold
// the shadow; without it the shadow shows only where the picture is
// transparent.
struct SoftShadow {
  double radius = 5.0;
  int dx = 4;
  int dy = 4;
  bool grow = true;
  QColor colour = Qt::black;
  int intensity = 100;
};

// A shadow cast inside the picture's edges, as if the picture lay below its
// surroundings lit from the offset's opposite side; the size is kept.
struct InnerShadow {
  double radius = 5.0;
  int dx = 4;
  int dy = 4;
  QColor colour = Qt::black;
};

using Operation =
    std::variant<Flip, Rotate, Resample, ImageResize, Crop, RoundImage, Reflection, Negative, WhiteBalance, Contrast,
                 HslChange, HsvChange, Saturation, IntensityRgb, GammaCorrect, Tint, Colorize, CastColorRange,
                 BlackWhite, Grey, HistEqualize, AutoEnhance, Fill, RedEye, Filter3x3, Sobel, Blur, Median, Sharpen,
                 RemoveNoise, MotionBlur, UnsharpMask, Morphology, FrequencyFilter, BumpMap, Lens, Wave, SoftShadow,
                 InnerShadow>;

// A control that never cancels and drops progress: for quick direct calls.
work::Control& noControl();

// Runs op on image. A picture in another format is converted to ARGB32
// first. Long operations report progress to control and stop when it is
// cancelled. Returns false, with image unchanged, when cancelled or when
// the parameters make no picture (a size of 0, a gamma of 0, a crop outside).
bool apply(QImage& image, const Operation& op, const Region& region = {}, work::Control& control = noControl());

// Drops image. When it was the last reference to a large picture, the
// buffer is freed on a background thread: giving back a hundred megabytes
// costs the caller milliseconds (a GUI thread would stall for them).
void release(QImage&& image);
// Puts next in image's place and releases what image held, as above.
void replace(QImage& image, QImage next);

// Whether op keeps the picture's size (only those act on a Region).
bool keepsSize(const Operation& op);

// The number of distinct colours (red, green, blue; alpha ignored).
qint64 countColours(const QImage& image);

}  // namespace imageops
