// The effect dialogs on a 24-megapixel picture: handing it over as a
// dialog opens, and one slider move to its redrawn preview (the budget is
// 50 ms); and a long operation in a picture window, how long the window's
// event loop is kept from painting meanwhile and whether the progress
// dialog shows.
#include "core/Globals.h"
#include "picture/PictureWindow.h"
#include "picture/CommandTable.h"
#include "picture/EffectDialogs.h"
#include "picture/PictureView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDial>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kW = 6000, kH = 4000;

// Soft colour fields with fine grain, 24 megapixels.
const QImage& largePicture() {
  static const QImage image = [] {
    QImage p(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(p.scanLine(y));
      for (int x = 0; x < kW; ++x) {
        const int g = (x * 7 + y * 13) % 11;
        row[x] = qRgb((x / 24 + g) & 255, (y / 16 + 2 * g) & 255, ((x + y) / 40) & 255);
      }
    }
    return p;
  }();
  return image;
}

// A dialog with the picture handed over, shown; move(i) moves its control.
template <class D>
void sliderMoves(benchmark::State& state, const char* mode, const std::function<void(D&, int)>& move) {
  AppGlobals.EffectMode = QString::fromLatin1(mode);
  AppGlobals.ImagPrmptMode = QString::fromLatin1(mode);
  D dialog;
  dialog.HandOver(largePicture());
  dialog.show();
  int i = 0;
  for (auto _ : state) {
    move(dialog, i++);
    QApplication::processEvents();  // the preview painted
  }
  dialog.reject();
}

template <class D>
void moves(const char* name, const char* mode, std::function<void(D&, int)> move) {
  benchmark::RegisterBenchmark((std::string("BM_SliderMove/") + name).c_str(),
                               [mode, move](benchmark::State& state) { sliderMoves<D>(state, mode, move); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// Each alternates between two values near the top of the range (the
// slowest previews).
void registerSliderMoves() {
  moves<TAddEffect1>("median", "M", [](TAddEffect1& d, int i) { d.TrackBar1->setValue(i % 2 ? 100 : 95); });
  moves<TAddEffect1>("remove_noise", "N", [](TAddEffect1& d, int i) { d.TrackBar1->setValue(i % 2 ? 1000 : 975); });
  moves<TAddEffect1>("tint", "A", [](TAddEffect1& d, int i) { d.TrackBar1->setValue(i % 2 ? 200 : 100); });
  moves<TAddEffect1>("sharpen", "S", [](TAddEffect1& d, int i) { d.TrackBar1->setValue(i % 2 ? 1000 : -1000); });
  moves<TADDBlur1>("motion_blur", "B", [](TADDBlur1& d, int i) { d.TrackBar1->setValue(i % 2 ? 100 : 95); });
  moves<TADDBlur1>("motion_blur_angle", "B", [](TADDBlur1& d, int i) { d.Gauge1->setValue(i % 2 ? 45 : -45); });
  moves<TAddUnShrp1>("unsharp_radius", "U", [](TAddUnShrp1& d, int i) {
    d.TrackBar1->setValue(300);
    d.TrackBar2->setValue(i % 2 ? 1000 : 950);
  });
  moves<TAddUnShrp1>("reflection", "R", [](TAddUnShrp1& d, int i) { d.TrackBar3->setValue(i % 2 ? 80 : 40); });
  moves<TAddUnShrp1>("colorize", "C", [](TAddUnShrp1& d, int i) { d.TrackBar1->setValue(i % 2 ? 300 : 100); });
  moves<TImagPrmpt1>("rotate", "ROTATE", [](TImagPrmpt1& d, int i) { d.TrackBar1->setValue(i % 2 ? 33 : 210); });
  moves<TImagPrmpt1>("saturation", "SATURATION",
                     [](TImagPrmpt1& d, int i) { d.TrackBar1->setValue(i % 2 ? 80 : -80); });
  moves<TImagPrmpt1>("gamma", "GAMMA CORRECT", [](TImagPrmpt1& d, int i) { d.TrackBar1->setValue(i % 2 ? 40 : 3); });
  moves<TAddLens1>("lens_preview", "L", [](TAddLens1& d, int i) {
    d.SpinEdit[0]->setValue(800);
    d.SpinEdit[1]->setValue(1200);
    d.SpinEdit[2]->setValue(2000);
    d.SpinEdit[3]->setValue(3000);
    d.SpinEdit[4]->setValue(i % 2 ? 3 : 2);
    d.PreViewBtnClick();
  });
}

// What opening a dialog on the picture costs: the reduced copy the
// previews start from.
void BM_HandOver(benchmark::State& state) {
  TAddEffect1 dialog;
  for (auto _ : state) dialog.HandOver(largePicture());
}
BENCHMARK(BM_HandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

// A picture window on the large picture, shown; null (the state told)
// when it did not open.
std::unique_ptr<TMDIChild1> openLargeWindow(benchmark::State& state) {
  static QTemporaryDir folder;
  AppGlobals.ProgramFolder = folder.path();
  const QString file = folder.filePath(QStringLiteral("large.jpg"));
  if (!QFile::exists(file)) QImageWriter(file, "jpeg").write(largePicture());
  AppGlobals.OpenFromFile = true;
  const windows::PictureRequest request{file, true, false, -1, file};
  request.store(AppGlobals);
  auto window = std::make_unique<TMDIChild1>(request);
  QSignalSpy shown(window.get(), &TMDIChild1::pictureShown);
  window->Start();
  window->resize(1000, 700);
  window->show();
  if (!QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60000)) {
    state.SkipWithError("the picture did not open");
    return nullptr;
  }
  window->Document->settle();
  return window;
}

// A median of 31 on the whole picture from a window's command: the longest
// the event loop went without turning (painting waits on it), and whether
// the progress dialog showed.
void BM_LongOperationInWindow(benchmark::State& state) {
  auto window = openLargeWindow(state);
  if (!window) return;
  qint64 longestGap = 0;
  bool progressShown = false;
  for (auto _ : state) {
    window->Modified = false;
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, gap.restart());
      if (auto* p = window->findChild<QProgressDialog*>(); p && p->isVisible()) progressShown = true;
    });
    tick.start(5);
    picturecommands::RunEdit(*window, imageops::Median{31}, SnapshotPolicy::None);
    if (!QTest::qWaitFor([&] { return window->Modified; }, 120000)) state.SkipWithError("the operation did not end");
  }
  state.counters["longest_gap_ms"] = double(longestGap);
  state.counters["progress_shown"] = progressShown ? 1 : 0;
  window->Modified = false;
  window->close();
}
BENCHMARK(BM_LongOperationInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One command on the whole 24-megapixel picture in a picture window, the
// way its menu item runs it (off the GUI thread, the result swapped in,
// no snapshot): the time to the swapped-in picture, and the longest the
// GUI thread was kept from turning meanwhile (freeing the replaced picture
// on it would show here).
void BM_CommandInWindow(benchmark::State& state, const imageops::Operation& op) {
  auto window = openLargeWindow(state);
  if (!window) return;
  qint64 longestGap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window->Document->setPicture(largePicture().copy());
    QTest::qWait(300);  // the view's reduced copies made, the old picture gone
    window->Modified = false;
    state.ResumeTiming();
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, gap.restart()); });
    tick.start(1);
    picturecommands::RunEdit(*window, op, SnapshotPolicy::None);
    while (!window->Modified) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    longestGap = std::max(longestGap, gap.elapsed());
  }
  state.counters["longest_gap_ms"] = double(longestGap);
  window->Modified = false;
  window->close();
}
BENCHMARK_CAPTURE(BM_CommandInWindow, resample_half,
                  imageops::Operation(imageops::Resample{kW / 2, kH / 2, imageops::ResampleFilter::Linear}))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandInWindow, negative, imageops::Operation(imageops::Negative{}))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandInWindow, brightness, imageops::Operation(imageops::WhiteBalance{1.1, 1.1, 1.1}))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandInWindow, saturation, imageops::Operation(imageops::Saturation{30}))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  registerSliderMoves();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
