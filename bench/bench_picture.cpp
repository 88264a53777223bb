// The picture window on a 24-megapixel photograph: opening to the first
// painted frame (against QImageReader decoding the same file), repainting
// at each zoom step while panning, what a snapshot and an undo step block,
// and the memory one open picture with its history takes.
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "picture/PictureWindow.h"
#include "picture/PictureView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include <unistd.h>

namespace {

// Runs real picture windows on one generated photograph and times what their user would wait for.
// openPhoto() and closePhoto() bracket the window benchmarks, and a result without a window means
// that opening failed. Where work carries on after a call returns, as with snapshots and undo, the
// blocking part is reported as the iteration's time and the full wait as a counter. The memory
// benchmark compares resident size before opening with the size once writes, reduced copies and
// painting are done.
constexpr int kW = 6000, kH = 4000;

// A program folder with the photograph, made once per run.
const QString& photoFile() {
  // Declared before path because the initialiser below uses it; as a static it keeps the
  // photograph on disk until the program exits. That initialiser also sets the global program
  // folder, so the first call has to come before a window is opened.
  static QTemporaryDir folder;
  static const QString path = [] {
    AppGlobals.ProgramFolder = folder.path();
    QImage p(kW, kH, QImage::Format_RGB32);
    // The fixed seed gives the same picture in every run.
    quint32 seed = 12345;
    for (int y = 0; y < kH; ++y) {
      auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
      for (int x = 0; x < kW; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so the noise runs from -8 to 7. At the first pixel the
        // noise is -8 and base is 128, which gives red 120, green 114 and blue 119.
        const int n = int(seed >> 28) - 8;
        const double base = 128 + 80 * std::sin(x / 300.0) * std::cos(y / 200.0);
        auto c = [&](double v) { return std::clamp(int(v) + n, 0, 255); };
        row[x] = qRgb(c(base), c(base * 0.8 + 20), c(255 - base));
      }
    }
    const QString file = folder.filePath(QStringLiteral("photo.jpg"));
    p.save(file, "JPEG", 90);
    return file;
  }();
  return path;
}

double residentMB() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  // The second field of statm counts resident pages: 25,600 pages of 4,096 bytes are 100 MB. An
  // unreadable file gives 0.
  return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

struct OpenWindow {
  std::unique_ptr<TMDIChild1> window;
  double openMs = 0;  // request to the first painted frame
};

// Returns an empty OpenWindow if Start() fails or no picture is shown within 30 seconds, so
// callers must test window before using it.
OpenWindow openPhoto() {
  OpenWindow o;
  QElapsedTimer t;
  t.start();
  windows::PictureRequest request{photoFile(), true, false, -1, photoFile()};
  request.store(AppGlobals);
  o.window = std::make_unique<TMDIChild1>(request);
  // Connected before Start(), so a signal sent during that call is counted too.
  QSignalSpy shown(o.window.get(), &TMDIChild1::pictureShown);
  if (!o.window->Start()) return {};
  o.window->resize(1280, 800);
  o.window->show();
  if (!QTest::qWaitFor([&] { return !shown.isEmpty(); }, 30'000)) return {};
  // repaint() paints before it returns, which puts the first frame inside openMs.
  o.window->Image1->viewport()->repaint();
  o.openMs = double(t.nsecsElapsed()) / 1e6;
  return o;
}

// Needs a window that did open, since the pointer is used untested. Modified is cleared first so
// that close() meets a picture with no changes marked.
void closePhoto(OpenWindow& o) {
  o.window->Modified = false;
  o.window->close();
  o.window.reset();
  QApplication::processEvents();
}

void BM_DecodeWithQImageReaderAlone(benchmark::State& state) {
  const QString file = photoFile();
  for (auto _ : state) {
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DecodeWithQImageReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenToFirstPaintedFrame(benchmark::State& state) {
  // Makes the photograph now; otherwise the first openPhoto() would create it with its clock
  // already running.
  photoFile();
  for (auto _ : state) {
    OpenWindow o = openPhoto();
    if (!o.window) {
      state.SkipWithError("open failed");
      break;
    }
    // The manual time is in seconds, so 480 ms is passed as 0.48. Closing the window is not part
    // of it.
    state.SetIterationTime(o.openMs / 1000);
    state.PauseTiming();
    closePhoto(o);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One frame: the view moved by a step and painted, as while panning.
void BM_RepaintWhilePanning(benchmark::State& state) {
  OpenWindow o = openPhoto();
  if (!o.window) {
    state.SkipWithError("open failed");
    return;
  }
  PictureView* view = o.window->Image1;
  // Waits so that the timed frames do not compete with the making of these copies.
  if (!QTest::qWaitFor([&] { return view->reducedCopiesReady(); }, 30'000)) {
    state.SkipWithError("the reduced copies were not ready within 30 s");
    closePhoto(o);
    return;
  }
  view->setZoom(double(state.range(0)));
  QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    // The remainder keeps the position within 0 to maximum: with a maximum of 100, step 3 gives
    // 111 % 101 = 10. A bar that cannot scroll stays at 0.
    view->horizontalScrollBar()->setValue((step * 37) % std::max(1, view->horizontalScrollBar()->maximum() + 1));
    view->verticalScrollBar()->setValue((step * 23) % std::max(1, view->verticalScrollBar()->maximum() + 1));
    ++step;
    view->viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
  // Read back from the view, so the counter shows the zoom in force, not merely the one asked for.
  state.counters["zoom"] = view->zoom();
  state.counters["frame_px"] = frame.width() * frame.height();
  if (qEnvironmentVariableIsSet("BENCH_PICTURE_FRAMES"))
    frame.save(QStringLiteral("%1/frame-%2.png").arg(qEnvironmentVariable("BENCH_PICTURE_FRAMES")).arg(state.range(0)));
  closePhoto(o);
}
BENCHMARK(BM_RepaintWhilePanning)
    ->Arg(3)->Arg(5)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(600)
    ->Unit(benchmark::kMillisecond);

// What a snapshot holds the window up for (the file is written off the GUI
// thread), and the time until it is on disk.
void BM_SnapshotBlocks(benchmark::State& state) {
  OpenWindow o = openPhoto();
  if (!o.window) {
    state.SkipWithError("open failed");
    return;
  }
  PictureDocument& doc = *o.window->Document;
  double onDiskMs = 0;
  int n = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    doc.TakeSnapshot();
    const double blocked = double(t.nsecsElapsed()) / 1e6;
    state.SetIterationTime(blocked / 1000);
    state.PauseTiming();
    doc.snapshotFiles().waitForWrites();
    // The clock has run since before TakeSnapshot(), so this figure includes the blocked time.
    onDiskMs += double(t.nsecsElapsed()) / 1e6;
    ++n;
    state.ResumeTiming();
  }
  state.counters["on_disk_ms"] = onDiskMs / std::max(1, n);
  closePhoto(o);
}
BENCHMARK(BM_SnapshotBlocks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// What an undo step holds the window up for, and the time until the older
// picture is shown.
void BM_UndoBlocks(benchmark::State& state) {
  OpenWindow o = openPhoto();
  if (!o.window) {
    state.SkipWithError("open failed");
    return;
  }
  PictureDocument& doc = *o.window->Document;
  for (int i = 0; i < 3; ++i) doc.apply(imageops::Negative{});
  // Finishes the writes of the three edits first, so they do not run into the timed steps.
  doc.snapshotFiles().waitForWrites();
  double shownMs = 0;
  int n = 0;
  for (auto _ : state) {
    // A new spy each time starts empty, and it is connected before the click so that an immediate
    // change is not missed.
    QSignalSpy changed(&doc, &PictureDocument::pictureChanged);
    QElapsedTimer t;
    t.start();
    // At position 1 a redo is timed instead, which lets the six iterations go on with only three
    // edits made.
    if (doc.snapshots().UndoPosition > 1)
      o.window->UndoImageEdit1Click();
    else
      o.window->TRedoBtnClick();
    const double blocked = double(t.nsecsElapsed()) / 1e6;
    state.SetIterationTime(blocked / 1000);
    state.PauseTiming();
    if (!QTest::qWaitFor([&] { return !changed.isEmpty(); }, 30'000)) {
      state.SkipWithError("the older picture was not shown within 30 s");
      break;
    }
    shownMs += double(t.nsecsElapsed()) / 1e6;
    ++n;
    state.ResumeTiming();
  }
  // The max() avoids dividing by zero when the first iteration already failed.
  state.counters["shown_ms"] = shownMs / std::max(1, n);
  closePhoto(o);
}
BENCHMARK(BM_UndoBlocks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// Resident memory of one open picture with ten edits in its history,
// against the decoded picture's size.
void BM_MemoryWithHistory(benchmark::State& state) {
  // Made before the first reading, so that generating the photograph is not counted as the
  // window's memory.
  photoFile();
  for (auto _ : state) {
    const double before = residentMB();
    OpenWindow o = openPhoto();
    if (!o.window) {
      state.SkipWithError("open failed");
      break;
    }
    PictureDocument& doc = *o.window->Document;
    // Even steps flip, with true for 0, 4 and 8 and false for 2 and 6; odd steps make a negative.
    // The explicit Operation gives both branches of the conditional a common type.
    for (int i = 0; i < 10; ++i) doc.apply(i % 2 ? imageops::Operation(imageops::Negative{}) : imageops::Flip{i % 4 == 0});
    doc.snapshotFiles().waitForWrites();
    if (!QTest::qWaitFor([&] { return o.window->Image1->reducedCopiesReady(); }, 30'000)) {
      state.SkipWithError("the reduced copies were not ready within 30 s");
      closePhoto(o);
      break;
    }
    o.window->Image1->viewport()->repaint();
    const double used = residentMB() - before;
    // Four bytes a pixel: 96,000,000 bytes, or about 91.6 MB. A used_MB of 183 would thus give a
    // ratio of about 2.
    const double decoded = double(kW) * kH * 4 / (1024.0 * 1024.0);
    state.counters["used_MB"] = used;
    state.counters["decoded_MB"] = decoded;
    state.counters["ratio"] = used / decoded;
    closePhoto(o);
  }
}
// Runs once, as memory still held after a first round could raise the next one's starting figure.
BENCHMARK(BM_MemoryWithHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede QApplication, which picks its platform when constructed. A value already set,
  // such as xcb, is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
