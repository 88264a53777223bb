// Opening the explorer on a folder of 20,000 files: how long until the
// first screen of the list is painted, how long until the whole folder is
// listed, and the longest time the window did not answer meanwhile (the
// longest gap between the beats of a 5 ms timer). Warm cache; offscreen.
// PELMORA_BENCH_EXPLORER_DIR reuses a folder made by an earlier run.
#include "BenchSupport.h"
#include "browse/ExplorerWindow.h"
#include "browse/ExplorerViews.h"
#include "core/Globals.h"
#include "core/Settings.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// Fills a flat folder with empty files once, then in each iteration opens a new explorer window on
// it and times two points: the first items painted and the whole folder listed. Folder, view style
// and filter are handed over through AppGlobals, which is set before the window is constructed.
// The counters hold the last iteration's figures, while the framework's own time covers whole
// iterations, window destruction included.
constexpr int kPictures = 18000;
constexpr int kTexts = 2000;
constexpr int kFiles = kPictures + kTexts;

// The static QTemporaryDir keeps a generated folder alive until the process exits. A folder named
// by the environment never enters it and so stays on disk.
QString folder() {
  static std::unique_ptr<QTemporaryDir> dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = qEnvironmentVariable("PELMORA_BENCH_EXPLORER_DIR");
  if (path.isEmpty()) {
    dir = std::make_unique<QTemporaryDir>();
    path = dir->path();
  }
  QDir().mkpath(path);
  auto make = [&](const QString& name) {
    const QByteArray f = QFile::encodeName(path + QLatin1Char('/') + name);
    ::close(::open(f.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  };
  // The last file made marks a complete folder: kTexts is 2000, so its number is 01999, and the
  // name must follow that count. An interrupted run lacks it, and making everything again only
  // opens the files that already exist.
  if (!QFile::exists(path + QStringLiteral("/doc_01999.txt"))) {
    for (int i = 0; i < kPictures; ++i) make(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
    for (int i = 0; i < kTexts; ++i) make(QStringLiteral("doc_%1.txt").arg(i, 5, 10, QLatin1Char('0')));
  }
  return path;
}

// Processes events until done() holds; false after 60 s.
template <class F>
bool until(F done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void openExplorer(benchmark::State& state, int style, int filter, int expected) {
  const QString dir = folder();
  double first = 0;
  double full = 0;
  double stall = 0;
  for (auto _ : state) {
    AppGlobals.ExplorerFolder = dir;
    AppGlobals.ExplorerViewStyle = style;
    AppGlobals.FilterIndex = filter;
    benchsupport::StallMeter stalls;
    QElapsedTimer t;
    t.start();
    stalls.start();
    auto* w = new TMDIChild8();
    w->resize(1000, 700);
    w->show();
    if (!until([w] { return w->count() > 0; })) state.SkipWithError("nothing listed");
    // repaint() paints before it returns, where update() would only queue the work, so the first
    // time includes the drawing.
    w->Shell->currentView()->viewport()->repaint();
    first = double(t.nsecsElapsed()) / 1e6;
    if (!until([w, expected] { return !w->loading() && w->count() == expected; })) state.SkipWithError("not all listed");
    full = double(t.nsecsElapsed()) / 1e6;
    stalls.stop();
    stall = double(stalls.longestMs());
    delete w;
    QCoreApplication::processEvents();
  }
  state.counters["first_screen_ms"] = first;
  state.counters["all_listed_ms"] = full;
  state.counters["longest_stall_ms"] = stall;
}

// Filter and expected count must agree: 37 goes with all 20,000 files, 0 with the 18,000 pictures,
// 34 with the 2,000 texts. On a mismatch the second wait runs its full 60 s.
void BM_ExplorerDetailsAllFiles(benchmark::State& state) { openExplorer(state, 3, 37, kFiles); }
void BM_ExplorerLargeIconsPictures(benchmark::State& state) { openExplorer(state, 0, 0, kPictures); }
void BM_ExplorerListTexts(benchmark::State& state) { openExplorer(state, 2, 34, kTexts); }
void BM_ExplorerSmallIconsAllFiles(benchmark::State& state) { openExplorer(state, 1, 37, kFiles); }
void BM_ExplorerListAllFiles(benchmark::State& state) { openExplorer(state, 2, 37, kFiles); }

}  // namespace

BENCHMARK(BM_ExplorerDetailsAllFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExplorerLargeIconsPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExplorerListTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExplorerSmallIconsAllFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExplorerListAllFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first; a
  // value already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TMainWindowSettings window;
  InitDefaults(window);
  DefaultColors();
  DefaultOptions();
  AppGlobals.ShowStartTips = false;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
