// Image operations on a 24-megapixel picture against the same OpenCV call
// on the same pixels; colour maps against cv::LUT; undo snapshots; decoding
// a 24-megapixel JPEG against QImageReader alone.
//
// BM_Command/<what> runs the same operation the way the editor's commands
// do, through the picture document (selection handling, result swapped in,
// no snapshot): compare it with BM_Cv/<what>. BM_CommandShared/<what> keeps
// a second reference to the picture alive, as the window's view does.
//
// Pairs share a name: BM_Op/<what> is ours, BM_Cv/<what> the reference.
// Operations that make a new picture allocate their output in every
// iteration on both sides; colour maps work in place on both sides.
#include "picture/PictureDocument.h"
#include "platform/image/ImageOps.h"
#include "platform/image/ImageRead.h"
#include "platform/image/Snapshot.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// Times image operations and their OpenCV references on one synthetic 6000 x 4000 picture, made
// once and used throughout. A few loop functions do the timing, and the macros bind an operation
// or a lambda to one of them under a BM_ name, so that matching names can be compared. Loops that
// write into their pixels begin with a deep copy, because the shared picture must stay unchanged
// for the benchmarks after them. The last group writes and reads that picture as files in a
// temporary folder.
constexpr int kW = 6000, kH = 4000;

// A photograph's character: smooth shading, edges, a little sensor noise.
const QImage& photo() {
  static const QImage image = [] {
    QImage p(kW, kH, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < kH; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(p.scanLine(y));
      for (int x = 0; x < kW; ++x) {
        // A linear congruential generator that relies on unsigned 32-bit wrap-around; the fixed
        // seed gives the same pixels in every run. Its high bits vary best, so the top four are
        // taken: 0 to 15, less 8, gives noise from -8 to 7.
        seed = seed * 1664525u + 1013904223u;
        const int n = int(seed >> 28) - 8;
        // Tiles of 500 x 400 pixels, alternately 20 darker and 20 lighter, supply the hard edges.
        // At (0, 0) the sine is 0 and the tile even, so base is 128 - 20 = 108; before noise that
        // gives red 108, green 106 and blue 147.
        const double base = 128 + 80 * std::sin(x / 300.0) * std::cos(y / 200.0) + ((x / 500 + y / 400) % 2 ? 20 : -20);
        auto c = [&](double v) { return std::clamp(int(v) + n, 0, 255); };
        row[x] = qRgb(c(base), c(base * 0.8 + 20), c(255 - base));
      }
    }
    return p;
  }();
  return image;
}

// Wraps the image's own pixels without copying, so the image must outlive the matrix and keep its
// buffer. The const_cast makes the pixels writable past QImage's sharing: write only through a
// view of a deep copy, as lutInPlace does.
cv::Mat view(const QImage& image) {
  return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                 size_t(image.bytesPerLine()));
}

void ours(benchmark::State& state, const imageops::Operation& op) {
  const QImage& src = photo();
  for (auto _ : state) {
    QImage image = src;  // shared: an out-of-place operation never copies it
    if (!imageops::apply(image, op)) state.SkipWithError("operation failed");
    benchmark::DoNotOptimize(image.constBits());
  }
}

// In place, as the editor runs a colour map on its picture.
void oursInPlace(benchmark::State& state, const imageops::Operation& op) {
  // copy() gives this loop pixels of its own, so no iteration pays for detaching from photo(). The
  // image is not reset in between: each iteration works on the result of the one before.
  QImage image = photo().copy();
  for (auto _ : state) {
    imageops::apply(image, op);
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The destination starts empty in each iteration, so its allocation is timed as well. The source
// is a view of the shared photo, so a call must not write to it.
template <class F>
void reference(benchmark::State& state, F call) {
  const cv::Mat src = view(photo());
  for (auto _ : state) {
    cv::Mat dst;
    call(src, dst);
    benchmark::DoNotOptimize(dst.data);
  }
}

void lutInPlace(benchmark::State& state) {
  QImage image = photo().copy();
  cv::Mat m = view(image);
  cv::Mat lut(1, 256, CV_8UC4);
  // Each channel has its own column in the table: blue, green and red are inverted and alpha is
  // passed through. A value of 200 becomes 55 in a colour channel and stays 200 in alpha.
  for (int v = 0; v < 256; ++v) lut.at<cv::Vec4b>(v) = cv::Vec4b(uchar(255 - v), uchar(255 - v), uchar(255 - v), uchar(v));
  for (auto _ : state) {
    // Source and destination are the same matrix with the same size and type, so OpenCV keeps the
    // buffer and the result lands in image.
    cv::LUT(m, lut, m);
    benchmark::DoNotOptimize(m.data);
  }
}

// The reference is variadic because the preprocessor splits a lambda at commas that only braces
// enclose; __VA_ARGS__ joins it again. An operation with commas in its braces needs parentheses of
// its own, as in (imageops::Sharpen{100, 4}).
#define PAIR(name, op, ...)                                                                                     \
  BENCHMARK_CAPTURE(ours, name, op)->Name("BM_Op/" #name)->Unit(benchmark::kMillisecond)->UseRealTime();        \
  BENCHMARK_CAPTURE(reference, name, __VA_ARGS__)->Name("BM_Cv/" #name)->Unit(benchmark::kMillisecond)->UseRealTime()

// Fills the kernel row by row: value 5 goes to row 1, column 2. The list must hold nine values,
// since the iterator advances nine times without looking at the length.
cv::Mat floatKernel(std::initializer_list<float> k, float scale) {
  cv::Mat m(3, 3, CV_32F);
  auto it = k.begin();
  for (int i = 0; i < 9; ++i, ++it) m.at<float>(i / 3, i % 3) = *it * scale;
  return m;
}

PAIR(preset_low_pass_2, *imageops::Filter3x3::preset(8), [](const cv::Mat& s, cv::Mat& d) {
  // The weights add up to 16, so the scale of 1/16 leaves flat areas at their level.
  cv::filter2D(s, d, -1, floatKernel({1, 2, 1, 2, 4, 2, 1, 2, 1}, 1.f / 16), cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
});
PAIR(preset_emboss, *imageops::Filter3x3::preset(3), [](const cv::Mat& s, cv::Mat& d) {
  // These weights already add up to 1, so no scaling is needed.
  cv::filter2D(s, d, -1, floatKernel({-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1.f), cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
});
PAIR(sobel, imageops::Sobel{}, [](const cv::Mat& s, cv::Mat& d) {
  cv::Mat gx, gy, ax, ay;
  // Slopes of 8-bit pixels can be negative and reach 1020 in size, so they are kept in 16 bits.
  // Only their absolute values go back to 8 bits, where the sum of both directions saturates at
  // 255.
  cv::Sobel(s, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
  cv::Sobel(s, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
  cv::convertScaleAbs(gx, ax);
  cv::convertScaleAbs(gy, ay);
  cv::add(ax, ay, d);
});
PAIR(blur_sigma3, imageops::Blur{3.0}, [](const cv::Mat& s, cv::Mat& d) {
  // With an empty size OpenCV derives the kernel from sigma; for 8-bit pixels, sigma 3 gives 19 x
  // 19.
  cv::GaussianBlur(s, d, cv::Size(0, 0), 3.0, 3.0, cv::BORDER_REPLICATE);
});
// The floor of the frequency filter: the three channels' dft/idft round
// trips, padded and weighted the same way, on three threads at once.
PAIR(frequency_low_pass, (imageops::FrequencyFilter{false, 20}), [](const cv::Mat& s, cv::Mat& d) {
  // The transform is fastest for sizes whose only factors are 2, 3 and 5. 4000 and 6000 are such
  // sizes already, so here the padding adds nothing; another picture size could change that.
  const int rows = cv::getOptimalDFTSize(s.rows), cols = cv::getOptimalDFTSize(s.cols);
  // Static, so it is built once and only read by the threads afterwards. One constant weight is
  // enough, as the multiplication costs the same whatever the values.
  static const cv::Mat gain(rows, cols, CV_32FC2, cv::Scalar(0.5, 0.5));
  d.create(s.rows, s.cols, CV_8UC4);
  cv::Mat levels[3];
  std::vector<std::thread> threads;
  // Each thread writes only its own levels[c], and c is captured by value because the loop moves
  // on while the threads run.
  for (int c = 0; c < 3; ++c)
    threads.emplace_back([&, c] {
      cv::Mat channel, padded, spectrum, back;
      cv::extractChannel(s, channel, c);
      channel.convertTo(channel, CV_32F);
      cv::copyMakeBorder(channel, padded, 0, rows - s.rows, 0, cols - s.cols, cv::BORDER_REFLECT);
      cv::dft(padded, spectrum, cv::DFT_COMPLEX_OUTPUT);
      cv::multiply(spectrum, gain, spectrum);
      // DFT_SCALE divides by the number of elements; without it the round trip would return values
      // 24 million times too large.
      cv::idft(spectrum, back, cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
      back(cv::Rect(0, 0, s.cols, s.rows)).convertTo(levels[c], CV_8U);
    });
  for (auto& t : threads) t.join();
  // The channels are interleaved in d, so they are put together here, after the joins, on one
  // thread.
  for (int c = 0; c < 3; ++c) cv::insertChannel(levels[c], d, c);
});
PAIR(median5, imageops::Median{5}, [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 5); });
PAIR(sharpen, (imageops::Sharpen{100, 4}), [](const cv::Mat& s, cv::Mat& d) {
  // The centre weight 2 and four neighbours of -0.25 add up to 1: a flat area of 100 gives 200 -
  // 100 = 100.
  cv::filter2D(s, d, -1, floatKernel({0, -0.25f, 0, -0.25f, 2, -0.25f, 0, -0.25f, 0}, 1.f), cv::Point(-1, -1), 0,
               cv::BORDER_REPLICATE);
});
PAIR(unsharp_sigma2, (imageops::UnsharpMask{2.0, 100, 0}), [](const cv::Mat& s, cv::Mat& d) {
  cv::Mat blurred;
  cv::GaussianBlur(s, blurred, cv::Size(0, 0), 2.0, 2.0, cv::BORDER_REPLICATE);
  // Twice the source minus the blur is the source plus its full difference from the blur: a pixel
  // of 120 whose blur is 100 becomes 140.
  cv::addWeighted(s, 2.0, blurred, -1.0, 0, d);
});
PAIR(motion_blur_r10, (imageops::MotionBlur{30, 10}), [](const cv::Mat& s, cv::Mat& d) {
  cv::Mat line = cv::Mat::zeros(21, 21, CV_8U);
  // Radius 10 needs a kernel of 2 x 10 + 1 = 21 with its centre at (10, 10). At 30 degrees the
  // ends lie 8.66 across and 5 up or down from there, rounded to (1, 15) and (19, 5).
  cv::line(line, cv::Point(1, 15), cv::Point(19, 5), cv::Scalar(255), 1, cv::LINE_AA);
  cv::Mat k;
  // Dividing by the sum makes the weights add up to 1, so the blur keeps the brightness.
  line.convertTo(k, CV_32F, 1.0 / cv::sum(line)[0]);
  cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
});
PAIR(rotate_7_5, (imageops::Rotate{7.5, true, 1, QColor(Qt::white)}), [](const cv::Mat& s, cv::Mat& d) {
  const double a = 7.5 * CV_PI / 180;
  // The bounding box of the turned picture: 6000 x cos + 4000 x sin gives a width of 6471, and the
  // same with sine and cosine exchanged a height of 4749.
  const int w = int(std::lround(s.cols * std::cos(a) + s.rows * std::sin(a)));
  const int h = int(std::lround(s.cols * std::sin(a) + s.rows * std::cos(a)));
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(s.cols / 2.f, s.rows / 2.f), 7.5, 1.0);
  // The matrix turns about the source's centre. Adding half the growth, 235.5 across and 374.5
  // down, moves that centre to the middle of the larger output; without it corners would be cut
  // off.
  m.at<double>(0, 2) += (w - s.cols) / 2.0;
  m.at<double>(1, 2) += (h - s.rows) / 2.0;
  cv::warpAffine(s, d, m, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
});
PAIR(rotate_90, (imageops::Rotate{90}), [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_COUNTERCLOCKWISE); });
PAIR(resample_half, (imageops::Resample{kW / 2, kH / 2, imageops::ResampleFilter::Linear}),
     [](const cv::Mat& s, cv::Mat& d) { cv::resize(s, d, cv::Size(kW / 2, kH / 2), 0, 0, cv::INTER_LINEAR); });
PAIR(flip, imageops::Flip{0}, [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 1); });
#define CV(name, ...) \
  BENCHMARK_CAPTURE(reference, name, __VA_ARGS__)->Name("BM_Cv/" #name)->Unit(benchmark::kMillisecond)->UseRealTime()
// Grey and hue in place (BM_Map below) against OpenCV's colour conversions.
CV(grey, [](const cv::Mat& s, cv::Mat& d) {
  cv::Mat g;
  cv::cvtColor(s, g, cv::COLOR_BGRA2GRAY);
  cv::cvtColor(g, d, cv::COLOR_GRAY2BGRA);
});
CV(hsl_hue_30, [](const cv::Mat& s, cv::Mat& d) {
  cv::Mat bgr, hls;
  cv::cvtColor(s, bgr, cv::COLOR_BGRA2BGR);
  cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS_FULL);
  // The _FULL conversions spread the 360 degrees of hue over the whole byte, so 30 degrees come to
  // about 21 steps.
  cv::add(hls, cv::Scalar(21, 0, 0), hls);
  cv::cvtColor(hls, bgr, cv::COLOR_HLS2BGR_FULL);
  cv::cvtColor(bgr, d, cv::COLOR_BGR2BGRA);
});

// Colour maps, in place, against cv::LUT in place.
BENCHMARK(lutInPlace)->Name("BM_Cv/lut_in_place")->Unit(benchmark::kMillisecond)->UseRealTime();
#define MAP(name, op) \
  BENCHMARK_CAPTURE(oursInPlace, name, op)->Name("BM_Map/" #name)->Unit(benchmark::kMillisecond)->UseRealTime()
MAP(brightness, (imageops::WhiteBalance{1.1, 1.1, 1.1}));
MAP(contrast, imageops::Contrast{30});
MAP(gamma, (imageops::GammaCorrect{1.8, 7}));
MAP(negative, imageops::Negative{});
MAP(intensity, (imageops::IntensityRgb{10, -5, 3}));
MAP(threshold, imageops::BlackWhite{128});
MAP(threshold_auto, imageops::BlackWhite{-1});
MAP(equalize, (imageops::HistEqualize{QColor(30, 30, 30), QColor(150, 150, 150)}));
MAP(saturation, imageops::Saturation{30});
MAP(cast_range, (imageops::CastColorRange{QColor(10, 10, 10), QColor(90, 90, 90), QColor(Qt::red)}));
MAP(red_eye, imageops::RedEye{});
MAP(grey, imageops::Grey{});
MAP(hsl_hue_30, (imageops::HslChange{30, 0, 0}));
MAP(colorize, (imageops::Colorize{200, 50, 0.5}));

// ---- The editor's command path

void command(benchmark::State& state, const imageops::Operation& op, bool shared) {
  // One document serves all iterations. Each gets a fresh deep copy while the clock is paused, so
  // the operation starts from the same pixels and the copying is not timed.
  PictureDocument doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc.setPicture(photo().copy());
    // Must follow setPicture, so that it refers to the new picture. While it lives, a write to the
    // document's picture has to detach first, and that extra copy is what the shared variant
    // measures.
    QImage view = shared ? doc.picture() : QImage();
    state.ResumeTiming();
    if (!doc.apply(op, SnapshotPolicy::None)) state.SkipWithError("operation failed");
    benchmark::DoNotOptimize(view.constBits());
  }
}

#define COMMAND(name, op)                                                          \
  BENCHMARK_CAPTURE(command, name, op, false)                                      \
      ->Name("BM_Command/" #name)                                                  \
      ->Unit(benchmark::kMillisecond)                                              \
      ->UseRealTime()
COMMAND(preset_low_pass_2, *imageops::Filter3x3::preset(8));
COMMAND(preset_emboss, *imageops::Filter3x3::preset(3));
COMMAND(sobel, imageops::Sobel{});
COMMAND(blur_sigma3, imageops::Blur{3.0});
COMMAND(median5, imageops::Median{5});
COMMAND(sharpen, (imageops::Sharpen{100, 4}));
COMMAND(unsharp_sigma2, (imageops::UnsharpMask{2.0, 100, 0}));
COMMAND(motion_blur_r10, (imageops::MotionBlur{30, 10}));
COMMAND(rotate_7_5, (imageops::Rotate{7.5, true, 1, QColor(Qt::white)}));
COMMAND(resample_half, (imageops::Resample{kW / 2, kH / 2, imageops::ResampleFilter::Linear}));
COMMAND(brightness, (imageops::WhiteBalance{1.1, 1.1, 1.1}));
COMMAND(negative, imageops::Negative{});
COMMAND(gamma, (imageops::GammaCorrect{1.8, 7}));
COMMAND(contrast, imageops::Contrast{30});
// Written out because COMMAND fixes the last argument to false.
BENCHMARK_CAPTURE(command, negative, imageops::Operation(imageops::Negative{}), true)
    ->Name("BM_CommandShared/negative")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(command, frequency_low_pass, imageops::Operation(imageops::FrequencyFilter{false, 20}), false)
    ->Name("BM_Command/frequency_low_pass")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Files

const QString& folder() {
  // Static, so the files last through all benchmarks and are removed when the process ends.
  static QTemporaryDir dir;
  static const QString path = dir.path();
  return path;
}

// Encoded once, so the JPEG benchmarks all decode the same bytes.
const QString& jpeg() {
  static const QString path = [] {
    const QString p = folder() + QStringLiteral("/photo.jpg");
    QImageWriter w(p, "jpeg");
    w.setQuality(90);
    w.write(photo());
    return p;
  }();
  return path;
}

void BM_SnapshotWrite(benchmark::State& state) {
  const QString path = folder() + QStringLiteral("/photo@1");
  for (auto _ : state)
    if (!imagefiles::WriteSnapshot(photo(), path)) state.SkipWithError("write failed");
  state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotRead(benchmark::State& state) {
  const QString path = folder() + QStringLiteral("/photo@2");
  // Written ahead of the loop, so that only the reading is timed.
  imagefiles::WriteSnapshot(photo(), path);
  for (auto _ : state) {
    const imagefiles::ReadResult r = imagefiles::ReadSnapshot(path);
    if (!r.ok()) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_SnapshotRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngWrite(benchmark::State& state) {  // what a plain PNG snapshot would cost
  const QString path = folder() + QStringLiteral("/photo.png");
  for (auto _ : state) {
    QImageWriter w(path, "png");
    w.setCompression(1);
    w.write(photo());
  }
  state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_JpegDecodeQtAlone(benchmark::State& state) {
  for (auto _ : state) {
    // A new reader in each iteration, since one that has read its picture does not start again at
    // the beginning.
    QImageReader reader(jpeg());
    const QImage image = reader.read();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_JpegDecodeQtAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the same file as BM_JpegDecodeQtAlone, so the difference between the two is down to
// ReadImage.
void BM_JpegDecodeReadImage(benchmark::State& state) {
  for (auto _ : state) {
    const imagefiles::ReadResult r = imagefiles::ReadImage(jpeg());
    if (!r.ok()) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_JpegDecodeReadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegThumbnail(benchmark::State& state) {
  for (auto _ : state) {
    // The same call as above but with a size of 256 x 256 asked for; set against the full decode,
    // it shows what a small picture saves.
    const imagefiles::ReadResult r = imagefiles::ReadImage(jpeg(), imagefiles::ReadOptions{QSize(256, 256)});
    if (!r.ok()) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_JpegThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The supplied main creates no Qt application object. QImage and its readers and writers work
// without one, but code that needs it, such as QPixmap, cannot be added here as it stands.
BENCHMARK_MAIN();
