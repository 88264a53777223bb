// The table cursor against plain SQL on a 100,000-row Pictures table with
// small pictures, and the cost of reopening a keyed catalogue.
#include "BenchSupport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int kRows = 100000;

// Kept between runs (it takes a while to fill); delete it to start afresh.
const QString& catalogue() {
  static QString path;
  if (path.isEmpty()) {
    // Every record its own times: decoding them is part of what a scan costs.
    path = QDir::tempPath() + QStringLiteral("/pelmora-bench-100k-v2.MDB");
    if (QFile::exists(path)) return path;
    db::Database::createFromSchema(path, benchsupport::catalogSchema(), nullptr);
    auto d = db::Database::open(path, {}, nullptr);
    db::Transaction t(*d);
    auto st = d->prepare(QStringLiteral(
        "INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, PictPathName, PictDesc, PictGroup, FileType, "
        "DateCreated, DateLastUpdated, Picture, SDateCreated, PictureSize) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QByteArray blob(2048, 'p');
    const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5));
    for (int i = 0; i < kRows; ++i) {
      st.reset();
      const QString created = start.addSecs(qint64(i) * 37).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      const QString updated = start.addSecs(qint64(i) * 53 + 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      st.bindAll({QStringLiteral("Album %1").arg(i % 50), QStringLiteral("Picture %1").arg(i),
                  QStringLiteral("p%1.jpg").arg(i), QStringLiteral("/home/user/Pictures/p%1.jpg").arg(i),
                  QStringLiteral("A description of picture %1").arg(i), QStringLiteral("Family Pictures"),
                  QStringLiteral("5 - Average"), created, updated, blob, QStringLiteral("2026/01/02 3:04:0"), 2048});
      st.step();
    }
    t.commit();
  }
  return path;
}

double rssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

const char* kColumns =
    "ID, PhotoAlbum, PictureName, PictFileName, PictPathName, PictDesc, PictSearch1, PictGroup, FileType, "
    "PictComments, DateCreated, DateLastUpdated, SDateCreated, PictureSize";

// Every column but the picture, row by row, with plain SQL in the order of
// the index fields ("" = by ID).
void plainScan(db::Database& d, const QString& index) {
  QString order;
  for (const QString& f : index.split(QLatin1Char(';'), Qt::SkipEmptyParts)) order += f + QStringLiteral(" COLLATE NOCASE, ");
  auto st = d.prepare(QStringLiteral("SELECT %1 FROM Pictures%2")
                          .arg(QLatin1String(kColumns),
                               order.isEmpty() ? QString() : QStringLiteral(" ORDER BY %1ID").arg(order)));
  qint64 n = 0;
  while (st.step())
    for (int c = 0; c < st.columnCount(); ++c) benchmark::DoNotOptimize(st.value(c)), ++n;
  benchmark::DoNotOptimize(n);
}

// The same through the table cursor, opened on the index fields.
void cursorScan(const std::shared_ptr<db::Database>& d, const QString& index) {
  db::DataSet ds;
  ds.setDatabase(d);
  ds.setTableName(QStringLiteral("Pictures"));
  ds.setIndexFieldNames(index);
  ds.open();
  const int picture = ds.fieldIndex(QStringLiteral("Picture"));
  for (ds.first(); !ds.eof(); ds.next()) {
    for (int f = 0; f < ds.fieldCount(); ++f)
      if (f != picture) benchmark::DoNotOptimize(ds.valueAt(f));
  }
}

// The file read once by both ways before anything is timed, so that
// neither pays its first page faults.
std::shared_ptr<db::Database> warmCatalogue() {
  static const bool warmed = [] {
    auto d = db::Database::open(catalogue(), {}, nullptr);
    plainScan(*d, {});
    cursorScan(d, {});
    return true;
  }();
  (void)warmed;
  return db::Database::open(catalogue(), {}, nullptr);
}

void BM_PlainSqlScan(benchmark::State& state) {
  auto d = warmCatalogue();
  for (auto _ : state) plainScan(*d, {});
  state.counters["maxrss_MB"] = rssMb();
}
BENCHMARK(BM_PlainSqlScan)->Unit(benchmark::kMillisecond);

// The same in the order of the album index, as a cursor by album and name reads.
void BM_PlainSqlScanByAlbumAndName(benchmark::State& state) {
  auto d = warmCatalogue();
  for (auto _ : state) plainScan(*d, QStringLiteral("PhotoAlbum;PictureName"));
}
BENCHMARK(BM_PlainSqlScanByAlbumAndName)->Unit(benchmark::kMillisecond);

void scanDataSet(benchmark::State& state, const QString& index) {
  auto d = warmCatalogue();
  for (auto _ : state) cursorScan(d, index);
  state.counters["maxrss_MB"] = rssMb();
}

void BM_DataSetOpenAndScan(benchmark::State& state) { scanDataSet(state, {}); }
BENCHMARK(BM_DataSetOpenAndScan)->Unit(benchmark::kMillisecond);

void BM_DataSetOpenAndScanByAlbumAndName(benchmark::State& state) {
  scanDataSet(state, QStringLiteral("PhotoAlbum;PictureName"));
}
BENCHMARK(BM_DataSetOpenAndScanByAlbumAndName)->Unit(benchmark::kMillisecond);

// The cursor against plain SQL side by side: rounds that time one of each,
// the two taking turns at going first, and the medians of the rounds, in
// wall time and in the thread's CPU time (which other work on the machine
// disturbs less). Ratios are the cursor's medians over plain SQL's.
// Argument 0: by ID; 1: by album and name.
void BM_CursorOverPlainSql(benchmark::State& state) {
  const QString index = state.range(0) ? QStringLiteral("PhotoAlbum;PictureName") : QString();
  auto d = warmCatalogue();
  constexpr int kRounds = 9;
  struct Times {
    std::vector<double> wall, cpu;
  } plain, cursor;
  const auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  const auto timed = [&](Times& into, const std::function<void()>& scan) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuNow();
    scan();
    into.cpu.push_back(cpuNow() - cpu);
    into.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
  };
  for (auto _ : state) {
    plain = {};
    cursor = {};
    for (int round = 0; round < kRounds; ++round) {
      const auto timePlain = [&] { timed(plain, [&] { plainScan(*d, index); }); };
      const auto timeCursor = [&] { timed(cursor, [&] { cursorScan(d, index); }); };
      if (round % 2 == 0) timePlain(), timeCursor();
      else timeCursor(), timePlain();
    }
    state.SetIterationTime((std::accumulate(plain.wall.begin(), plain.wall.end(), 0.0) +
                            std::accumulate(cursor.wall.begin(), cursor.wall.end(), 0.0)) / 1000.0);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["plain_ms"] = median(plain.wall);
  state.counters["cursor_ms"] = median(cursor.wall);
  state.counters["ratio"] = median(cursor.wall) / median(plain.wall);
  state.counters["plain_cpu_ms"] = median(plain.cpu);
  state.counters["cursor_cpu_ms"] = median(cursor.cpu);
  state.counters["cpu_ratio"] = median(cursor.cpu) / median(plain.cpu);
}
BENCHMARK(BM_CursorOverPlainSql)->ArgName("by_album")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DataSetOpenOnly(benchmark::State& state) {
  auto d = warmCatalogue();
  for (auto _ : state) {
    db::DataSet ds;
    ds.setDatabase(d);
    ds.setTableName(QStringLiteral("Pictures"));
    ds.setIndexFieldNames(QStringLiteral("PhotoAlbum;PictureName"));
    ds.open();
    benchmark::DoNotOptimize(ds.valueAt(2));
  }
}
BENCHMARK(BM_DataSetOpenOnly)->Unit(benchmark::kMillisecond);

// Keyed catalogue: the first open pays the key derivation, a second open in
// the same run takes the pooled connection.
const QString& keyedCatalogue() {
  static QTemporaryDir dir;
  static QString path;
  if (path.isEmpty()) {
    path = dir.path() + QStringLiteral("/Keyed.MDB");
    // ATTACH can only create the keyed copy on a connection opened with CREATE.
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key(h, "secret", 6);
    sqlite3_exec(h, benchsupport::catalogSchema().toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close_v2(h);
  }
  return path;
}

void BM_KeyedFirstOpen(benchmark::State& state) {
  for (auto _ : state) {
    db::Database::closeFile(keyedCatalogue());
    benchmark::DoNotOptimize(db::Database::open(keyedCatalogue(), QStringLiteral("secret"), nullptr));
  }
}
BENCHMARK(BM_KeyedFirstOpen)->Unit(benchmark::kMillisecond);

void BM_KeyedSecondOpen(benchmark::State& state) {
  auto keep = db::Database::open(keyedCatalogue(), QStringLiteral("secret"), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(db::Database::open(keyedCatalogue(), QStringLiteral("secret"), nullptr));
}
BENCHMARK(BM_KeyedSecondOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // As the program does: local time from the zone file, without a stat per conversion.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
