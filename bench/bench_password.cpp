// Password changes on a catalogue of 100 MB of picture bytes, against a
// plain copy of the same file.
#include "BenchSupport.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Measures rewriting a catalogue's password and, as a yardstick, copying a file of the same
// making. Each benchmark builds its own catalogue in a temporary folder before its loop, and that
// folder has to outlive the path returned here. The password benchmark first brings the file to
// the key its step starts from, then puts that key back after each timed change.
QString makeCatalog(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("Kesmere.MDB"));
  db::Database::createFromSchema(path, benchsupport::catalogSchema(), nullptr);
  auto d = db::Database::openExclusive(path, {}, nullptr);
  db::Transaction t(*d);
  // 500 rows of 204,800 bytes make 102,400,000 bytes of picture data, committed as one
  // transaction.
  const QByteArray picture(200 * 1024, 'p');
  for (int i = 0; i < 500; ++i)
    d->exec(QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, Picture) VALUES ('A', ?, ?)"),
            {QStringLiteral("P%1").arg(i), picture});
  t.commit();
  return path;
}

void BM_AddChangeRemove(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = makeCatalog(dir);
  // Step n goes from keys[n] to keys[n + 1], so three steps need four entries; Arg 1 times "one"
  // to "two".
  const QString keys[] = {QString(), QStringLiteral("one"), QStringLiteral("two"), QString()};
  const int step = int(state.range(0));
  for (int i = 0; i < step; ++i) db::Database::changePassword(path, keys[i], keys[i + 1], nullptr);
  for (auto _ : state) {
    db::Error e;
    if (!db::Database::changePassword(path, keys[step], keys[step + 1], &e)) state.SkipWithError("failed");
    state.PauseTiming();
    db::Database::changePassword(path, keys[step + 1], keys[step], nullptr);  // back for the next round
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_AddChangeRemove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCopy(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = makeCatalog(dir);
  for (auto _ : state) {
    // QFile::copy() does not overwrite, so without this every copy after the first would fail at
    // once.
    QFile::remove(path + QStringLiteral(".copy"));
    QFile::copy(path, path + QStringLiteral(".copy"));
  }
  state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
