// Packages and backups against `cp` of the same bytes, from a warm cache.
//   export / import of a package of media files (random bytes: as
//   incompressible as real films and music): 256 MB by default,
//   PELMORA_BENCH_DIST_MB=2048 for the full size;
//   backup / restore of a catalogue of stored pictures: 256 MB by default,
//   PELMORA_BENCH_DIST_DB_MB=1024 for the full size.
// A restore checks the backup (integrity check) while it copies it, and
// both flush the new file to the disk before it replaces the old one, so
// they are shown beside `cp` alone and `cp` followed by `sync` of the copy.
// BM_ExportOverCp and BM_ImportOverCp time cp in the same rounds and give
// the ratios.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <sys/resource.h>

#include "BenchSupport.h"
#include "core/ItemKinds.h"
#include "output/Backup.h"
#include "output/Packages.h"
#include "platform/db/Database.h"

namespace {

qint64 envMegabytes(const char* name, qint64 fallback) {
  const int mb = qEnvironmentVariableIntValue(name);
  return mb > 0 ? mb : fallback;
}

void fillRandom(QByteArray& block, quint64& x) {
  auto* words = reinterpret_cast<quint64*>(block.data());
  for (qsizetype i = 0; i < block.size() / 8; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    words[i] = x;
  }
}

QString packageSchema() { return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/PackFile.sql")); }

bool cp(const QStringList& args) { return QProcess::execute(QStringLiteral("cp"), args) == 0; }

// Writes back what earlier rounds left in the cache: a flush to the disk
// (ours or sync's) would otherwise pay for it.
void settle() { QProcess::execute(QStringLiteral("sync"), {}); }

// A catalogue whose videos and music point at media files, and its template.
struct PackageSet {
  QTemporaryDir dir;
  QString media, catalog, packTemplate, emptyCatalog;
  std::vector<packages::Entry> entries;
  qint64 bytes = 0;
};

PackageSet& packageSet() {
  static std::unique_ptr<PackageSet> set;
  if (set) return *set;
  set = std::make_unique<PackageSet>();
  PackageSet& s = *set;
  s.media = s.dir.filePath(QStringLiteral("media"));
  QDir().mkpath(s.media);
  s.catalog = s.dir.filePath(QStringLiteral("Kesmere.MDB"));
  s.emptyCatalog = s.dir.filePath(QStringLiteral("Empty.MDB"));
  s.packTemplate = s.dir.filePath(QStringLiteral("PackFile.MDB"));
  db::Error e;
  db::Database::createFromSchema(s.catalog, benchsupport::catalogSchema(), &e);
  db::Database::createFromSchema(s.emptyCatalog, benchsupport::catalogSchema(), &e);
  db::Database::createFromSchema(s.packTemplate, packageSchema(), &e);
  auto d = db::Database::openPrivate(s.catalog, {}, &e);
  d->exec(QStringLiteral("INSERT INTO \"VideoLists\" (\"VideoListName\") VALUES ('Films')"));
  d->exec(QStringLiteral("INSERT INTO \"MusicLists\" (\"MusicListName\") VALUES ('Songs')"));
  s.entries = {{Kind::Video, true, QStringLiteral("Films")}};
  std::vector<packages::Entry> music = {{Kind::Music, true, QStringLiteral("Songs")}};
  const qint64 fileSize = 32LL << 20;
  QByteArray block(fileSize, Qt::Uninitialized);
  quint64 x = 0x9E3779B97F4A7C15ull;
  for (qint64 n = 0; n * fileSize < envMegabytes("PELMORA_BENCH_DIST_MB", 256) << 20; ++n) {
    fillRandom(block, x);
    const bool film = n % 2 == 0;
    const QString name = QStringLiteral("%1/item%2.%3").arg(s.media).arg(n).arg(film ? "mp4" : "mp3");
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(block);
    f.close();
    const Kind k = film ? Kind::Video : Kind::Music;
    const ItemKind& kind = KindOf(k);
    d->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\", \"%6\") VALUES (?, ?, ?, ?, ?)")
                .arg(kind.itemTable, kind.itemListField, kind.itemNameField, kind.itemFileNameField, kind.itemPathField,
                     kind.itemSizeField),
            {film ? QStringLiteral("Films") : QStringLiteral("Songs"), QStringLiteral("Item %1").arg(n),
             QFileInfo(name).fileName(), name, fileSize});
    (film ? s.entries : music)
        .push_back({k, false, film ? QStringLiteral("Films") : QStringLiteral("Songs"), d->lastInsertId()});
    s.bytes += fileSize;
  }
  s.entries.insert(s.entries.end(), music.begin(), music.end());
  return s;
}

packages::ExportJob exportJob(PackageSet& s, const QString& location) {
  packages::ExportJob job;
  job.catalogPath = s.catalog;
  job.templatePath = s.packTemplate;
  job.target = packages::namesFor(location);
  job.entries = s.entries;
  return job;
}

// Unpacks the package and adds all of it to the catalogue target: empty,
// or why not.
QString importAll(PackageSet& s, const QString& zip, const QString& target, work::Control& control) {
  const packages::UnzipResult u = packages::unzipPackage(zip, control);
  if (!u.ok) return u.error;
  // The package's IDs are 1.. in the order exported.
  std::vector<packages::Entry> entries = s.entries;
  std::array<qint64, 5> next{1, 1, 1, 1, 1};
  for (auto& e : entries)
    if (!e.isList) e.id = next[size_t(e.kind)]++;
  packages::ImportJob job{target, {}, u.database, {}, u.folder, entries};
  const packages::RunResult r = packages::importPackage(job, control);
  return r.ok ? QString() : r.error;
}

void BM_CpOfTheMedia(benchmark::State& state) {
  PackageSet& s = packageSet();
  const QString target = s.dir.filePath(QStringLiteral("copy"));
  for (auto _ : state) {
    state.PauseTiming();  // removing the last round's output is not timed
    QDir(target).removeRecursively();
    settle();
    state.ResumeTiming();
    if (!cp({QStringLiteral("-r"), s.media, target})) state.SkipWithError("cp failed");
  }
  QDir(target).removeRecursively();
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_ExportPackage(benchmark::State& state) {
  PackageSet& s = packageSet();
  const QString out = s.dir.filePath(QStringLiteral("out"));
  for (auto _ : state) {
    state.PauseTiming();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    settle();
    state.ResumeTiming();
    work::SimpleControl control;
    const packages::RunResult r = packages::exportPackage(exportJob(s, out + QStringLiteral("/Trip")), control);
    if (!r.ok) state.SkipWithError(r.error.toUtf8().constData());
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

// The package of the whole set, made once: its zip, or empty (and the
// benchmark skipped).
QString madePackage(benchmark::State& state) {
  PackageSet& s = packageSet();
  const QString out = s.dir.filePath(QStringLiteral("made"));
  const QString zip = out + QStringLiteral("/Trip.ZIP");
  if (QFile::exists(zip)) return zip;
  QDir().mkpath(out);
  work::SimpleControl control;
  if (packages::exportPackage(exportJob(s, out + QStringLiteral("/Trip")), control).ok) return zip;
  state.SkipWithError("export failed");
  return {};
}

// Before an import: no unpacked files, a fresh empty catalogue.
void freshTarget(PackageSet& s, const QString& unpacked, const QString& target) {
  QDir(unpacked).removeRecursively();
  QFile::remove(target);
  QFile::copy(s.emptyCatalog, target);
}

void BM_ImportPackage(benchmark::State& state) {
  const QString zip = madePackage(state);
  if (zip.isEmpty()) return;
  PackageSet& s = packageSet();
  const QString unpacked = packages::extractionFolderFor(zip);
  work::SimpleControl control;
  const QString target = s.dir.filePath(QStringLiteral("Target.MDB"));
  // One round untimed first. Writing gigabytes of new files takes page
  // cache that may have lain free for seconds, and a virtual machine that
  // hands free memory back to its host pays a fault per page on its first
  // write (2 GB: 1 s more, cp just the same); every timed round then writes
  // into memory freed just before, as each of cp's rounds does.
  bool warm = false;
  for (auto _ : state) {
    state.PauseTiming();
    freshTarget(s, unpacked, target);
    settle();
    if (!warm) {
      warm = true;
      packages::removeUnpacked(packages::unzipPackage(zip, control).unpacked);
    }
    state.ResumeTiming();
    if (const QString error = importAll(s, zip, target, control); !error.isEmpty()) {
      state.SkipWithError(error.toUtf8().constData());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

// Export and import against cp of the same media, side by side: rounds
// that time one of each, the two taking turns at going first (each after
// its last output is removed and the cache written back, untimed), and the
// medians of the rounds. The ratio is the package step's median over cp's,
// in wall time; cpu_ratio the same in the processor time each took (cp's
// process, this process's threads), which other work on a shared machine
// disturbs less.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double cpuMs(int who) {
  rusage use{};
  getrusage(who, &use);
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
         double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

struct Times {
  std::vector<double> wall, cpu;
};

void alternateWithCp(benchmark::State& state, const char* name, const std::function<void()>& prepare,
                     const std::function<bool()>& step) {
  PackageSet& s = packageSet();
  const QString copy = s.dir.filePath(QStringLiteral("copy"));
  constexpr int kRounds = 9;
  Times cpTimes, stepTimes;
  const auto timed = [](Times& into, int who, const std::function<bool()>& run) {
    QElapsedTimer clock;
    const double cpu = cpuMs(who);
    clock.start();
    const bool ok = run();
    into.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
    into.cpu.push_back(cpuMs(who) - cpu);
    return ok;
  };
  const auto timeCp = [&] {
    QDir(copy).removeRecursively();
    settle();
    return timed(cpTimes, RUSAGE_CHILDREN, [&] { return cp({QStringLiteral("-r"), s.media, copy}); });
  };
  const auto timeStep = [&] {
    prepare();
    settle();
    return timed(stepTimes, RUSAGE_SELF, step);
  };
  for (auto _ : state) {
    cpTimes = {};
    stepTimes = {};
    for (int round = 0; round < kRounds; ++round) {
      const bool ok = round % 2 == 0 ? timeCp() && timeStep() : timeStep() && timeCp();
      if (!ok) {
        state.SkipWithError("a round failed");
        return;
      }
    }
    state.SetIterationTime((std::accumulate(cpTimes.wall.begin(), cpTimes.wall.end(), 0.0) +
                            std::accumulate(stepTimes.wall.begin(), stepTimes.wall.end(), 0.0)) / 1000.0);
  }
  QDir(copy).removeRecursively();
  state.counters["MB"] = double(s.bytes >> 20);
  state.counters["cp_ms"] = median(cpTimes.wall);
  state.counters[std::string(name) + "_ms"] = median(stepTimes.wall);
  state.counters["ratio"] = median(stepTimes.wall) / median(cpTimes.wall);
  state.counters["cpu_ratio"] = median(stepTimes.cpu) / median(cpTimes.cpu);
}

void BM_ExportOverCp(benchmark::State& state) {
  PackageSet& s = packageSet();
  const QString out = s.dir.filePath(QStringLiteral("out"));
  alternateWithCp(
      state, "export",
      [&] {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
      },
      [&] {
        work::SimpleControl control;
        return packages::exportPackage(exportJob(s, out + QStringLiteral("/Trip")), control).ok;
      });
  QDir(out).removeRecursively();
}

void BM_ImportOverCp(benchmark::State& state) {
  const QString zip = madePackage(state);
  if (zip.isEmpty()) return;
  PackageSet& s = packageSet();
  const QString unpacked = packages::extractionFolderFor(zip);
  const QString target = s.dir.filePath(QStringLiteral("Target.MDB"));
  work::SimpleControl control;
  alternateWithCp(
      state, "import", [&] { freshTarget(s, unpacked, target); },
      [&] { return importAll(s, zip, target, control).isEmpty(); });
  QDir(unpacked).removeRecursively();
}

// A catalogue of stored pictures, 1 MB each.
struct CatalogueSet {
  QTemporaryDir dir;
  QString program, saved, catalog, packTemplate;
  qint64 bytes = 0;
};

CatalogueSet& catalogueSet() {
  static std::unique_ptr<CatalogueSet> set;
  if (set) return *set;
  set = std::make_unique<CatalogueSet>();
  CatalogueSet& s = *set;
  s.program = s.dir.filePath(QStringLiteral("program"));
  s.saved = s.dir.filePath(QStringLiteral("saved"));
  QDir().mkpath(s.program);
  QDir().mkpath(s.saved);
  s.catalog = s.program + QStringLiteral("/Kesmere.MDB");
  s.packTemplate = s.program + QStringLiteral("/PackFile.MDB");
  db::Error e;
  db::Database::createFromSchema(s.catalog, benchsupport::catalogSchema(), &e);
  db::Database::createFromSchema(s.packTemplate, packageSchema(), &e);
  auto d = db::Database::openPrivate(s.catalog, {}, &e);
  QByteArray picture(1 << 20, Qt::Uninitialized);
  quint64 x = 0x1234567887654321ull;
  d->exec(QStringLiteral("BEGIN"));
  for (qint64 n = 0; n < envMegabytes("PELMORA_BENCH_DIST_DB_MB", 256); ++n) {
    fillRandom(picture, x);
    d->exec(QStringLiteral("INSERT INTO \"Pictures\" (\"PhotoAlbum\", \"PictureName\", \"Picture\") VALUES (?, ?, ?)"),
            {QStringLiteral("Album"), QStringLiteral("Picture %1").arg(n), picture});
  }
  d->exec(QStringLiteral("COMMIT"));
  d.reset();
  s.bytes = QFileInfo(s.catalog).size() + QFileInfo(s.packTemplate).size();
  return s;
}

std::vector<backup::FileJob> backupJobs(CatalogueSet& s) {
  return {{s.catalog, s.saved + QStringLiteral("/Kesmere.MDB"), {QString()}},
          {s.packTemplate, s.saved + QStringLiteral("/PackFile.MDB"), {QString()}}};
}

void BM_CpOfTheCatalogue(benchmark::State& state) {
  CatalogueSet& s = catalogueSet();
  const QString target = s.dir.filePath(QStringLiteral("cp"));
  QDir().mkpath(target);
  for (auto _ : state) {
    state.PauseTiming();
    settle();
    state.ResumeTiming();
    if (!cp({s.catalog, s.packTemplate, target})) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_CpAndSyncOfTheCatalogue(benchmark::State& state) {
  CatalogueSet& s = catalogueSet();
  const QString target = s.dir.filePath(QStringLiteral("cp"));
  QDir().mkpath(target);
  for (auto _ : state) {
    state.PauseTiming();
    settle();
    state.ResumeTiming();
    if (!cp({s.catalog, s.packTemplate, target}) ||
        QProcess::execute(QStringLiteral("sync"),
                          {target + QStringLiteral("/Kesmere.MDB"), target + QStringLiteral("/PackFile.MDB")}) != 0)
      state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_Backup(benchmark::State& state) {
  CatalogueSet& s = catalogueSet();
  for (auto _ : state) {
    state.PauseTiming();
    settle();
    state.ResumeTiming();
    work::SimpleControl control;
    if (!backup::backupFiles(backupJobs(s), control).allDone()) state.SkipWithError("backup failed");
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_Restore(benchmark::State& state) {
  CatalogueSet& s = catalogueSet();
  work::SimpleControl control;
  backup::backupFiles(backupJobs(s), control);
  const std::vector<backup::FileJob> jobs = {{s.saved + QStringLiteral("/Kesmere.MDB"), s.catalog, {QString()}},
                                             {s.saved + QStringLiteral("/PackFile.MDB"), s.packTemplate, {QString()}}};
  for (auto _ : state) {
    state.PauseTiming();
    settle();
    state.ResumeTiming();
    backup::PreparedRestore p = backup::prepareRestore(jobs, control);
    backup::finishRestore(p);
    if (!p.outcome.allDone()) state.SkipWithError(p.outcome.failures().join(u'\n').toUtf8().constData());
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

}  // namespace

BENCHMARK(BM_CpOfTheMedia)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportOverCp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ImportOverCp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_CpOfTheCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CpAndSyncOfTheCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
