// The document viewer on a 50 MB text file (made here on the first run and
// kept in the temporary folder): opening it to its first painted page, and
// Find Next through it to a word near its end.
#include "browse/DocumentViewer.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "platform/TextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

const QString& textFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  const QString dir = QDir::tempPath() + QStringLiteral("/pelmora-bench-document");
  QDir().mkpath(dir);
  path = dir + QStringLiteral("/fifty.txt");
  if (QFileInfo(path).size() >= 50LL * 1000 * 1000) return path;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  QByteArray chunk;
  qint64 written = 0;
  for (int line = 0; written < 50LL * 1000 * 1000; ++line) {
    chunk += "Line " + QByteArray::number(line) + ": the quick brown fox jumps over the lazy dog, caf\xc3\xa9 au lait.\n";
    if (chunk.size() > (1 << 20)) {
      written += f.write(chunk);
      chunk.clear();
    }
  }
  f.write(chunk + "The last line holds the Needle.\n");
  return path;
}

std::unique_ptr<TMDIChild2> viewerOn(const QString& path) {
  auto w = std::make_unique<TMDIChild2>(windows::DocumentRequest{path, ClassifyFileType(FileExtension(path))});
  w->resize(900, 700);
  return w;
}

void BM_OpenFiftyMegabytes(benchmark::State& state) {
  const QString path = textFile();
  for (auto _ : state) {
    auto w = viewerOn(path);
    w->show();
    w->grab();  // the first page painted
    if (w->RichEdit1->rowCount() < 500000) state.SkipWithError("not all of it");
  }
}
BENCHMARK(BM_OpenFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindNearTheEnd(benchmark::State& state) {
  auto w = viewerOn(textFile());
  w->show();
  for (auto _ : state) {
    w->FindInText(0, QStringLiteral("needle"));
    if (w->RichEdit1->selectedText() != QStringLiteral("Needle")) state.SkipWithError("not found");
    w->grab();  // the found place painted
  }
}
BENCHMARK(BM_FindNearTheEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  textFile();  // made before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
