// Printing to PDF: a list report of 100,000 items, and the album-pictures
// report of 1,000 stored JPEG pictures (12 megapixels on disk each) with the
// peak memory it reaches, which must not grow with the album.
#include "BenchSupport.h"
#include "platform/print/Printers.h"
#include "platform/print/Reports.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

using namespace print;

ReportStyle style() {
  ReportStyle s;
  s.date = QStringLiteral("12/6/2026");
  s.time = QStringLiteral("9:05:03 PM");
  return s;
}

// Peak resident memory in MB since the last reset.
double peakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_TreeReport100k(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tree.pdf"));
  for (auto _ : state) {
    // 1,000 lists of 99 items with texts of the catalogue's usual lengths;
    // made as the caller would copy them from the tree (timed separately).
    state.PauseTiming();
    QElapsedTimer made;
    made.start();
    std::vector<TreeReportRow> rows;
    rows.reserve(100000);
    for (int l = 0; l < 1000; ++l) {
      rows.push_back({0, QStringLiteral("Album %1 - Trips and family days - 6/12/2026 9:05:03 PM").arg(l), {}, {}, {}, {}});
      for (int i = 0; i < 99; ++i)
        rows.push_back({1, {}, QStringLiteral("Picture %1-%2").arg(l).arg(i), QStringLiteral("Beach in the evening"),
                        QStringLiteral("/home/user/Pictures/%1/IMG_%2.JPG").arg(l).arg(i),
                        QString::number(l * 100 + i)});
    }
    state.counters["rowsMs"] = double(made.elapsed());
    state.ResumeTiming();
    TreeReport job(treeReportKinds()[0], std::move(rows), style());
    auto printer = makePdfPrinter(file);
    work::SimpleControl control;
    if (!job.run(printer.get(), control, 500)) state.SkipWithError(qPrintable(job.error()));
    state.counters["pages"] = job.pages();
  }
  state.counters["MB"] = QFileInfo(file).size() / 1e6;
}
BENCHMARK(BM_TreeReport100k)->Unit(benchmark::kMillisecond)->Iterations(2);

const std::vector<QByteArray>& storedPictures() {
  static const std::vector<QByteArray> pictures = benchsupport::cameraJpegs();
  return pictures;
}

void BM_AlbumPictures(benchmark::State& state) {
  const int count = int(state.range(0));
  const auto& pictures = storedPictures();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("album.pdf"));
  double peak = 0;
  for (auto _ : state) {
    resetPeakRss();
    const double before = peakRssMb();
    // The source copies a stored picture as reading its record would.
    AlbumPicturesReport job(
        QStringLiteral("Summer"), count,
        [&](int i) {
          return AlbumPictureEntry{QStringLiteral("Picture %1").arg(i), QStringLiteral("On the beach"),
                                   QStringLiteral("/pics/%1.jpg").arg(i),
                                   QStringLiteral("A comment long enough to take two lines of the text column here."),
                                   true, QByteArray(pictures[i % pictures.size()].constData(), pictures[i % pictures.size()].size())};
        },
        style());
    auto printer = makePdfPrinter(file);
    work::SimpleControl control;
    if (!job.run(printer.get(), control, 1)) state.SkipWithError(qPrintable(job.error()));
    peak = peakRssMb();
    state.counters["startMB"] = before;
    state.counters["pages"] = job.pages();
  }
  state.counters["peakMB"] = peak;
  state.counters["fileMB"] = QFileInfo(file).size() / 1e6;
}
BENCHMARK(BM_AlbumPictures)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
