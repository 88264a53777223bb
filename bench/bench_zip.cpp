// Zipping and unzipping media files (random bytes: as incompressible as
// real pictures and films) against `cp` of the same files, all from a warm
// cache. 256 MB by default; PELMORA_BENCH_ZIP_MB=2048 for a full package.
#include "platform/zip/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

struct MediaSet {
  QTemporaryDir dir;
  QString sources;
  std::vector<ziparchive::SourceFile> files;
  qint64 bytes = 0;
  QString zip;
};

qint64 megabytes() {
  const int mb = qEnvironmentVariableIntValue("PELMORA_BENCH_ZIP_MB");
  return mb > 0 ? mb : 256;
}

// One set for the whole run: 32 MB files, half pictures, half films.
MediaSet& media() {
  static std::unique_ptr<MediaSet> set;
  if (set) return *set;
  set = std::make_unique<MediaSet>();
  set->sources = set->dir.filePath(QStringLiteral("media"));
  QDir().mkpath(set->sources);
  const qint64 fileSize = 32LL << 20;
  QByteArray block(fileSize, Qt::Uninitialized);
  quint64 x = 0x9E3779B97F4A7C15ull;
  for (qint64 n = 0; n * fileSize < megabytes() << 20; ++n) {
    auto* words = reinterpret_cast<quint64*>(block.data());
    for (qint64 i = 0; i < fileSize / 8; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      words[i] = x;
    }
    const QString name = QStringLiteral("%1/clip%2.%3").arg(set->sources).arg(n).arg(n % 2 ? "mp4" : "jpg");
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(block);
    set->files.push_back({name, {}});
    set->bytes += fileSize;
  }
  set->zip = set->dir.filePath(QStringLiteral("media.zip"));
  work::SimpleControl control;
  ziparchive::CreateOptions replace;
  replace.replaceExisting = true;
  ziparchive::createZip(set->zip, set->files, replace, control);
  return *set;
}

void BM_CpOfTheFiles(benchmark::State& state) {
  MediaSet& m = media();
  const QString target = m.dir.filePath(QStringLiteral("copy"));
  for (auto _ : state) {
    state.PauseTiming();  // removing the last round's output is not timed
    QDir(target).removeRecursively();
    state.ResumeTiming();
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), m.sources, target}) != 0)
      state.SkipWithError("cp failed");
  }
  QDir(target).removeRecursively();
  state.SetBytesProcessed(state.iterations() * m.bytes);
}

void BM_Zip(benchmark::State& state) {
  MediaSet& m = media();
  const QString zip = m.dir.filePath(QStringLiteral("made.zip"));
  for (auto _ : state) {
    state.PauseTiming();  // removing the last round's output is not timed
    QFile::remove(zip);
    state.ResumeTiming();
    work::SimpleControl control;
    if (!ziparchive::createZip(zip, m.files, {}, control).ok) state.SkipWithError("zip failed");
  }
  QFile::remove(zip);
  state.SetBytesProcessed(state.iterations() * m.bytes);
}

void BM_Unzip(benchmark::State& state) {
  MediaSet& m = media();
  const QString target = m.dir.filePath(QStringLiteral("unpacked"));
  work::SimpleControl control;
  // One round untimed first, so that every timed round writes into page
  // cache freed just before, as cp's rounds do: on a virtual machine that
  // hands free memory back to its host, memory free for seconds costs a
  // fault per page on its first write.
  QDir().mkpath(target);
  ziparchive::extractZip(m.zip, target, {}, control);
  for (auto _ : state) {
    state.PauseTiming();  // removing the last round's output is not timed
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    state.ResumeTiming();
    if (!ziparchive::extractZip(m.zip, target, {}, control).ok) state.SkipWithError("unzip failed");
  }
  QDir(target).removeRecursively();
  state.SetBytesProcessed(state.iterations() * m.bytes);
}

}  // namespace

BENCHMARK(BM_CpOfTheFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Zip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
