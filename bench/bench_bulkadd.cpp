// Adding picture files of 4 MB to the catalogue: the adder against reading
// the same files and inserting the same rows with plain SQL in one
// transaction, the most memory the adder adds while it runs, and, run off
// the GUI thread as the program runs it, the longest time the GUI thread
// did not answer (the longest gap between the beats of a 5 ms timer).
//
// 200 files by default; PELMORA_BENCH_BULKADD_FULL=1 adds 1,000.
// PELMORA_BENCH_BULKADD_DIR reuses the files of an earlier run.
#include "BenchSupport.h"
#include "browse/BulkAdd.h"
#include "core/FileStamps.h"
#include "platform/db/Database.h"
#include "platform/work/Background.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// Times three ways of storing one shared set of generated files in a catalogue that is recreated
// for each iteration. The set is built on first use and stays on disk until the program ends, so
// the benchmarks all read identical input. Two of them divide the megabytes stored by the measured
// time to give comparable rates, and one of these also reports memory growth sampled from progress
// calls. The third runs the adder as a background job while an event loop turns on the main
// thread, and reports stalls and batches instead of a rate.
constexpr qint64 kFileBytes = 4LL * 1024 * 1024;

// An unset or non-numeric variable reads as 0 and gives 200. Both the file list and the rate
// arithmetic call this, so the value must stay the same throughout a run.
int fileCount() { return qEnvironmentVariableIntValue("PELMORA_BENCH_BULKADD_FULL") ? 1000 : 200; }

const QStringList& files() {
  // Static so that the temporary folder outlives the call; it is removed with its files at program
  // exit. It stays null when the environment names a folder, which is therefore kept.
  static std::unique_ptr<QTemporaryDir> dir;
  static QStringList list;
  if (!list.isEmpty()) return list;
  QString path = qEnvironmentVariable("PELMORA_BENCH_BULKADD_DIR");
  if (path.isEmpty()) {
    dir = std::make_unique<QTemporaryDir>();
    path = dir->path();
  }
  QDir().mkpath(path);
  // The fixed seed makes a full set identical on each run. The generator advances only for files
  // that are written: if files 0 to 2 are reused, file 3 gets the words file 0 would have had.
  std::mt19937_64 random(7);
  QByteArray bytes(kFileBytes, Qt::Uninitialized);
  for (int i = 0; i < fileCount(); ++i) {
    const QString file = QDir(path).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
    list << file;
    // A missing file has size 0, so missing and cut-short files are both written again. Only the
    // size is compared, not the content.
    if (QFileInfo(file).size() == kFileBytes) continue;
    // Bytes that do not compress, as a photo's do not.
    auto* words = reinterpret_cast<quint64*>(bytes.data());
    // 4,194,304 bytes make 524,288 words, which fill the whole buffer, so nothing uninitialized
    // reaches a file.
    for (qint64 w = 0; w < kFileBytes / 8; ++w) words[w] = random();
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  return list;
}

// A new, empty catalogue for each run.
QString freshCatalogue(QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("Kesmere.MDB"));
  // Connections are pooled, so they are closed before the file goes; a kept one could otherwise
  // still refer to the deleted catalogue.
  db::Database::closeAll();
  QFile::remove(path);
  db::Database::createFromSchema(path, benchsupport::catalogSchema(), nullptr);
  return path;
}

double residentMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  // The second field of statm is the resident size in pages: 25,600 pages of 4,096 bytes give 100
  // MB.
  return parts.size() > 1 ? double(parts[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The default set is 200 files of 4 MB, 800 MB per iteration.
double totalMb() { return double(fileCount()) * double(kFileBytes) / (1024.0 * 1024.0); }

// The same rows as the adder writes, with the SQLite API alone.
void BM_ReadFilesAndInsertWithPlainSql(benchmark::State& state) {
  const QStringList& list = files();
  QTemporaryDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = freshCatalogue(dir);
    state.ResumeTiming();
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // Takes the write lock at once and keeps all inserts in one transaction; without it each
    // insert would commit on its own.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, PictPathName, PictDesc, PictSearch1, "
                       "PictGroup, FileType, DateCreated, DateLastUpdated, SDateCreated, PictureSize, PictComments, "
                       "Picture) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    for (const QString& file : list) {
      QFile f(file);
      f.open(QIODevice::ReadOnly);
      const QByteArray bytes = f.readAll();
      const QFileInfo info(file);
      const QByteArray name = info.fileName().toUtf8(), full = file.toUtf8(),
                       desc = (info.fileName() + QStringLiteral(" Description")).toUtf8(),
                       modified = info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
                       now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
                       sortable = SortableDateTime(info.lastModified()).toUtf8();
      // SQLITE_STATIC means SQLite keeps the pointer without copying, so the buffers must live
      // until the step below. They do, and the next file binds all 14 parameters again before
      // stepping.
      sqlite3_bind_text(st, 1, "Holiday", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, name.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 4, full.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 5, desc.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 6, name.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 7, "Family", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 8, "7 - Valuable", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 9, modified.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 10, now.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 11, sortable.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(st, 12, bytes.size());
      sqlite3_bind_text(st, 13, "", -1, SQLITE_STATIC);
      sqlite3_bind_blob64(st, 14, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
      sqlite3_step(st);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The commit falls inside the timed part, so its writing to disk counts towards the rate.
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(h);
  }
  // kIsRate divides by the measured time: two iterations of 800 MB in 4 seconds show 400.
  state.counters["MB_per_s"] = benchmark::Counter(totalMb() * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Samples the resident memory at every file.
class MemoryControl : public work::Control {
 public:
  bool cancelled() const override { return false; }
  void progress(qint64, qint64, const QString&) override { peak = std::max(peak, residentMb()); }
  double peak = 0;
};

void BM_AddFilesToCatalogue(benchmark::State& state) {
  const QStringList& list = files();
  QTemporaryDir dir;
  double grew = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = freshCatalogue(dir);
    MemoryControl control;
    state.ResumeTiming();
    const double before = residentMb();
    // Starting the peak at the current level keeps the growth from going below zero: 120 MB before
    // and a 135 MB peak give 15.
    control.peak = before;
    const auto database = db::Database::open(path, {}, nullptr);
    const AddOutcome o = AddFilesToCatalogue(database, {Kind::Picture, "Holiday", "Family"}, list, control, {});
    if (o.added != list.size()) state.SkipWithError("not every file was added");
    grew = std::max(grew, control.peak - before);
  }
  state.counters["MB_per_s"] = benchmark::Counter(totalMb() * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rss_growth_MB"] = grew;
}

// As the program runs it: off the GUI thread, the records handed over in
// batches, progress delivered to the GUI thread.
void BM_AddFilesWhileTheWindowAnswers(benchmark::State& state) {
  const QStringList& list = files();
  QTemporaryDir dir;
  qint64 worst = 0;
  int batches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = freshCatalogue(dir);
    const auto database = db::Database::open(path, {}, nullptr);
    state.ResumeTiming();
    benchsupport::StallMeter stalls;
    QObject owner;
    QEventLoop loop;
    auto* task = work::run(&owner, [&](work::Control& c) {
      return AddFilesToCatalogue(database, {Kind::Picture, "Holiday", "Family"}, list, c,
                                 [&batches](const std::vector<AddedRecord>&) { ++batches; });
    });
    QObject::connect(task, &work::Job::finished, &loop, &QEventLoop::quit);
    // A failed job must end the loop too, or exec would never return.
    QObject::connect(task, &work::Job::failed, &loop, &QEventLoop::quit);
    // The timer beats only while the event loop below runs. Even an idle loop shows about 5 ms,
    // the timer's own interval.
    stalls.start();
    loop.exec();
    stalls.stop();
    worst = std::max(worst, stalls.longestMs());
  }
  state.counters["longest_stall_ms"] = double(worst);
  // Counts the calls of the batch callback, averaged over the iterations.
  state.counters["commits"] = double(batches) / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_ReadFilesAndInsertWithPlainSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AddFilesToCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// Wall time is what matters here, since the adding happens on another thread than the one being
// timed.
BENCHMARK(BM_AddFilesWhileTheWindowAnswers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which picks the platform plugin; a value
  // already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
