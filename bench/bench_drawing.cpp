// Drawing on a 24-megapixel picture in its window: the work of one mouse
// move of a brush stroke and of a rubber band, the view repainted as the
// event loop paints it (only the area touched); the closed-area fill of the
// whole picture; ten 12-megapixel layers merged.
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "picture/PictureWindow.h"
#include "picture/Drawing.h"
#include "picture/DrawingTool.h"
#include "picture/MergePhotosDialog.h"
#include "picture/PictureView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kW = 6000, kH = 4000;

QImage photo(int w, int h, int seed) {
  QImage p(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double base = 128 + 80 * std::sin((x + seed * 50) / 300.0) * std::cos(y / 200.0);
      row[x] = qRgb(int(base), int(base * 0.8 + 20), 255 - int(base));
    }
  }
  return p;
}

const QString& photoFile() {
  static QTemporaryDir folder;
  static const QString path = [] {
    AppGlobals.ProgramFolder = folder.path();
    const QString file = folder.filePath(QStringLiteral("photo.bmp"));
    photo(kW, kH, 0).save(file, "BMP");
    return file;
  }();
  return path;
}

std::unique_ptr<TMDIChild1> openPhoto() {
  windows::PictureRequest request{photoFile(), true, false, -1, photoFile()};
  request.store(AppGlobals);
  auto w = std::make_unique<TMDIChild1>(request);
  QSignalSpy shown(w.get(), &TMDIChild1::pictureShown);
  if (!w->Start()) return {};
  w->resize(1280, 800);
  w->show();
  if (!QTest::qWaitForWindowExposed(w.get())) return {};
  if (!QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60'000)) return {};
  if (!QTest::qWaitFor([&] { return w->Image1->reducedCopiesReady(); }, 60'000)) return {};
  w->Document->snapshotFiles().waitForWrites();
  return w;
}

// Counts the paints of a widget and the pixels they covered.
struct PaintCounter : QObject {
  int paints = 0;
  qint64 pixels = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += qint64(r.width()) * r.height();
    }
    return false;
  }
};

void send(QWidget* to, QEvent::Type type, QPointF at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, to->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(to, &e);
}

// One mouse move of a stroke, and the repaint the event loop then makes.
// Argument: the tool (0 brush, 1 rubber band line), the zoom (0: fitted).
void BM_MouseMoveWhileDrawing(benchmark::State& state) {
  std::unique_ptr<TMDIChild1> w = openPhoto();
  if (!w) {
    state.SkipWithError("open failed");
    return;
  }
  const bool band = state.range(0) == 1;
  if (state.range(1) > 0) w->Image1->setZoom(double(state.range(1)));
  QApplication::processEvents();
  w->Drawing->EnableDraw1Click();
  if (band)
    w->Drawing->ChooseObject(drawing::Line);
  else
    w->Drawing->ChooseBrush(drawing::Circle);
  w->Drawing->Tool->BrushSize = 15;
  QWidget* vp = w->Image1->viewport();
  const QSizeF area = vp->size();
  // Round and round inside the view: a band from its middle, a stroke along a circle.
  const QPointF centre(area.width() / 2, area.height() / 2);
  send(vp, QEvent::MouseButtonPress, band ? QPointF(20, 20) : centre);
  QApplication::processEvents();
  PaintCounter counter;
  vp->installEventFilter(&counter);
  int step = 0;
  double slowest = 0;
  for (auto _ : state) {
    if (step == 20) {
      // The hand rests a moment in the middle of the stroke.
      state.PauseTiming();
      QTest::qWait(400);
      state.ResumeTiming();
    }
    QElapsedTimer t;
    t.start();
    const double a = step++ * 0.05;
    const QPointF at = centre + QPointF(std::cos(a) * area.width() * 0.45, std::sin(a) * area.height() * 0.45);
    send(vp, QEvent::MouseMove, at);
    QApplication::processEvents();
    slowest = std::max(slowest, double(t.nsecsElapsed()) / 1e6);
  }
  state.counters["slowest_ms"] = slowest;
  send(vp, QEvent::MouseButtonRelease, centre);
  w->Document->snapshotFiles().waitForWrites();
  state.counters["zoom"] = w->Image1->zoom();
  state.counters["paints"] = counter.paints;
  state.counters["px_per_paint"] = double(counter.pixels) / std::max(1, counter.paints);
  w->Modified = false;
  w->close();
}
BENCHMARK(BM_MouseMoveWhileDrawing)
    ->ArgNames({"band", "zoom"})
    ->Args({0, 0})->Args({0, 100})->Args({1, 0})->Args({1, 100})
    ->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FillClosedArea(benchmark::State& state) {
  const QImage source = [] {
    QImage img(kW, kH, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
  }();
  for (auto _ : state) {
    state.PauseTiming();
    QImage img = source.copy();
    state.ResumeTiming();
    const QRect r = drawing::FillClosedArea(img, {kW / 2, kH / 2}, qRgb(255, 255, 0));
    benchmark::DoNotOptimize(r);
  }
  state.counters["megapixels"] = kW * kH / 1e6;
}
BENCHMARK(BM_FillClosedArea)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MergeTenLayers(benchmark::State& state) {
  std::vector<PictureLayer> layers;
  for (int i = 0; i < 10; ++i) layers.push_back({photo(4000, 3000, i), {}, i == 0 ? 255 : 128});
  for (auto _ : state) {
    const QImage flat = FlattenLayers(layers);
    benchmark::DoNotOptimize(flat.constBits());
  }
}
BENCHMARK(BM_MergeTenLayers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
