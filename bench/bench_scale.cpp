// The program on a large catalogue: 1,000,000 pictures (2 KiB each) in
// 2,000 albums, and 100,000 items of each other kind in 200 lists each.
// Every measurement runs in a child process of its own, so that the peak
// memory it reports is that run's alone:
// - start to idle: from the child's start (the QApplication made, the forms
//   made, the main window shown) until the five trees are loaded, with the
//   moment the album tree first shows its albums and the longest event-loop
//   gap meanwhile;
// - the plain read: the trees' columns of every item table, in file order;
// - a sorted view of the album tree, after start-up, by a key argument,
//   and one such view replaced by another;
// - the columns a sorted view reads, plain and keyed, on one connection;
// - the catalogue's part of start-up (the start on the million less the
//   start on an empty catalogue) against sqlite3 running the trees' counts
//   in one process, plain and keyed;
// - what each kind of connection reads, through a memory map and without;
// - what the shared connection serves (a record form paged through the
//   million, albums opened in the tree, the start's counts) with the
//   library's page cache and with 16 MiB, plain and keyed;
// - a sorted view by name and by size against SQLite's ORDER BY on the same
//   columns, runs of the two alternating, as a ratio of their medians.
// Start-up and the sorted views run on the plain catalogue and on a copy of
// it with a password (second argument 1).
//
// Every picture has a name, size and path of its own, as in a real
// collection: a view by any of them has one group per picture.
//
// The catalogue is made on the first run in the temporary folder (about
// 2.5 GB, and as much again for the keyed copy, a few minutes) and kept;
// delete "pelmora-bench-scale-1m" and "pelmora-bench-scale-keyed" to start afresh.
#include "BenchSupport.h"
#include "catalogue/RecordForm.h"
#include "catalogue/SortedViews.h"
#include "core/FileNames.h"
#include "core/FileStamps.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "core/CatalogDb.h"
#include "core/WindowRegistry.h"
#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "shell/Startup.h"
#include "shell/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 1000000;
constexpr int kAlbums = 2000;
constexpr int kOtherItems = 100000;
constexpr int kOtherLists = 200;
const QString kPassword = QStringLiteral("scale bench secret");

// Deterministic, so every run measures the same catalogue.
struct Lcg {
  quint64 s = 0x9E3779B97F4A7C15ull;
  quint32 next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return quint32(s >> 33);
  }
  int below(int n) { return int(next() % quint32(n)); }
};

const QString& programFolder() {
  static QString folder;
  if (!folder.isEmpty()) return folder;
  folder = QDir::tempPath() + QStringLiteral("/pelmora-bench-scale-1m");
  const QString path = folder + QStringLiteral("/Kesmere.MDB");
  if (QFile::exists(path)) return folder;
  QDir().mkpath(folder);
  const QString building = path + QStringLiteral(".part");
  QFile::remove(building);
  db::Database::createFromSchema(building, benchsupport::catalogSchema(), nullptr);
  {
    auto d = db::Database::open(building, {}, nullptr);
    db::Transaction t(*d);
    const QByteArray blob(2048, 'p');
    const QStringList priorities{QStringLiteral("  1 - Highest"), QStringLiteral("  4 - Keep"),
                                 QStringLiteral("7 - Valuable"), QStringLiteral("10 - Lowest")};
    Lcg rnd;
    const QDateTime start(QDate(2018, 3, 1), QTime(8, 0));
    for (const ItemKind& k : ItemKinds()) {
      const bool pictures = k.kind == Kind::Picture;
      const int lists = pictures ? kAlbums : kOtherLists;
      const int items = pictures ? kPictures : kOtherItems;
      benchsupport::insertLists(*d, k, lists, [&k](int i) {
        return QStringLiteral("%1 %2").arg(k.kindRoot).arg(i, 4, 10, QLatin1Char('0'));
      });
      QString sql = QStringLiteral(
                        "INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\", \"%6\", \"%7\", \"%8\", FileType, DateCreated, "
                        "SDateCreated, \"%9\"%10) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%11)")
                        .arg(k.itemTable, k.itemListField, k.itemNameField, k.itemFileNameField, k.itemPathField,
                             k.itemDescField, k.itemSearchField, k.itemGroupField, k.itemSizeField)
                        .arg(pictures ? QStringLiteral(", Picture") : QString(), pictures ? QStringLiteral(", ?") : QString());
      auto st = d->prepare(sql);
      for (int i = 0; i < items; ++i) {
        st.reset();
        const QString list = QStringLiteral("%1 %2").arg(k.kindRoot).arg(rnd.below(lists), 4, 10, QLatin1Char('0'));
        // Names, sizes and paths of their own, in an order unlike the IDs'
        // (7919 is prime to the counts, so i -> i * 7919 mod n is one to one).
        const int own = int((qint64(i) * 7919 + 13) % items);
        const QString name = QStringLiteral("IMG_%1").arg(own, 7, 10, QLatin1Char('0'));
        const QDateTime created = start.addSecs(qint64(i) * 37);
        QVariantList v{list,
                       name,
                       name + QStringLiteral(".JPG"),
                       QStringLiteral("/home/user/%1/%2/%3_%4.JPG").arg(k.kindRoot, list, name).arg(i),
                       QStringLiteral("A description of item %1").arg(i),
                       QStringLiteral("word%1").arg(rnd.below(200)),
                       QStringLiteral("Group %1").arg(rnd.below(50)),
                       priorities[rnd.below(4)],
                       created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       SortableDateTime(created),
                       100000 + qint64(own) * 8 + rnd.below(8)};
        if (pictures) v << blob;
        st.bindAll(v);
        st.step();
      }
    }
    t.commit();
  }
  db::Database::closeAll();
  QFile::rename(building, path);
  return folder;
}

// The same catalogue with a password, made once from the plain one.
const QString& keyedProgramFolder() {
  static QString folder;
  if (!folder.isEmpty()) return folder;
  folder = QDir::tempPath() + QStringLiteral("/pelmora-bench-scale-keyed");
  const QString path = folder + QStringLiteral("/Kesmere.MDB");
  if (QFile::exists(path)) return folder;
  QDir().mkpath(folder);
  const QString building = path + QStringLiteral(".part");
  QFile::remove(building);
  QFile::copy(programFolder() + QStringLiteral("/Kesmere.MDB"), building);
  db::Error e;
  if (!db::Database::changePassword(building, {}, kPassword, &e)) qFatal("keyed copy failed: %s", qPrintable(e.message));
  db::Database::closeAll();
  QFile::rename(building, path);
  return folder;
}

// The login answered as the user would, with the catalogue's password.
void answerLogin() {
  SetLoginPrompt([] {
    AppGlobals.DBUserID = QStringLiteral("Admin");
    AppGlobals.DBPassword = kPassword;
  });
}

void useProgramFolder(bool keyed = false) {
  qputenv("PELMORA_HOME", (keyed ? keyedProgramFolder() : programFolder()).toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  benchsupport::useSaneTestBackend();
}

// What a child reports back: up to eight numbers, by name in the parent.
using Numbers = std::array<double, 8>;

// Runs work in a child process; returns its numbers, peak resident memory
// (MB) and, when asked, the CPU time of the whole child (ms).
bool inChild(const std::function<Numbers()>& work, Numbers* out, double* peakMb, double* cpuMs = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Numbers n = work();
    const ssize_t w = write(fds[1], n.data(), sizeof(Numbers));
    _exit(w == ssize_t(sizeof(Numbers)) ? 0 : 1);
  }
  close(fds[1]);
  const ssize_t r = read(fds[0], out->data(), sizeof(Numbers));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  *peakMb = double(usage.ru_maxrss) / 1024.0;
  if (cpuMs)
    *cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return r == ssize_t(sizeof(Numbers)) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The anonymous (heap) part of this process's resident memory, in MB.
double anonMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The CPU time this thread has used, in ms.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time all this process's threads have used, in ms.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop until done() holds, noting the longest gap between
// two turns, how many gaps were over 50 ms, the most CPU time the thread
// used within one (on a busy machine a gap also counts the time others had
// the core), and the peak heap.
struct Loop {
  double maxGapMs = 0;
  double maxGapCpuMs = 0;
  double peakAnonMb = 0;
  int stopsOver50Ms = 0;
  void until(const std::function<bool()>& done, const std::function<void()>& eachTurn = {}) {
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    double cpuAtTurn = threadCpuMs();
    int turns = 0;
    while (!done()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const double gap = double(sinceTurn.nsecsElapsed()) / 1e6;
      maxGapMs = std::max(maxGapMs, gap);
      if (gap > 50) ++stopsOver50Ms;
      const double cpu = threadCpuMs();
      maxGapCpuMs = std::max(maxGapCpuMs, cpu - cpuAtTurn);
      cpuAtTurn = cpu;
      sinceTurn.restart();
      if (++turns % 8 == 0) peakAnonMb = std::max(peakAnonMb, anonMb());
      if (eachTurn) eachTurn();
    }
    peakAnonMb = std::max(peakAnonMb, anonMb());
  }
};

// Start-up in the child: application, forms, main window shown, trees loaded.
// Returns {idle ms, first album screen ms, max gap ms, peak heap MB}.
Numbers startUp(int argc, char** argv, bool keepRunning, const std::function<void(Numbers&)>& after = {}) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  answerLogin();
  RegisterWindows();
  windows::createForms();
  Tessary1->show();
  Loop loop;
  double firstScreen = -1;
  QTreeWidget* albums = Tessary1->TreeOf(Kind::Picture);
  loop.until([&] { return !Tessary1->Trees->anyLoaderRunning() && firstScreen >= 0; },
             [&] {
               if (firstScreen < 0 && albums->topLevelItemCount() > 0) firstScreen = double(clock.nsecsElapsed()) / 1e6;
             });
  Numbers n{double(clock.nsecsElapsed()) / 1e6, firstScreen, loop.maxGapMs, loop.peakAnonMb};
  if (keepRunning && after) after(n);
  return n;
}

int gArgc = 1;
char** gArgv = nullptr;

void BM_StartToIdle(benchmark::State& state) {
  useProgramFolder(state.range(0) != 0);
  Numbers n{};
  double peak = 0;
  for (auto _ : state) {
    if (!inChild([] { return startUp(gArgc, gArgv, false); }, &n, &peak)) state.SkipWithError("child failed");
    state.SetIterationTime(n[0] / 1000.0);
  }
  state.counters["first_screen_ms"] = n[1];
  state.counters["max_gap_ms"] = n[2];
  state.counters["peak_rss_MB"] = peak;
  state.counters["peak_heap_MB"] = n[3];
}
BENCHMARK(BM_StartToIdle)->ArgName("keyed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- the catalogue's part of start-up

// A program folder with an empty catalogue: what start-up costs without
// the catalogue's work.
const QString& emptyProgramFolder() {
  static const QString folder =
      benchsupport::keptProgramFolder(QStringLiteral("pelmora-bench-scale-empty"), [](db::Database&) {});
  return folder;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What the tree loaders ask of every item table at start-up, as sqlite3
// itself runs it on one connection with its own settings: the highest ID,
// then each list's count from the list index. Opened (and keyed, the key
// derived from the passphrase as the library does) on the clock. Returns
// the ms taken, or -1.
double sqliteTreeCounts(const QString& path, const QString& key) {
  QElapsedTimer clock;
  clock.start();
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return -1;
  }
  const QByteArray k = key.toUtf8();
  if (!k.isEmpty()) sqlite3_key(h, k.constData(), int(k.size()));
  qint64 rows = 0;
  bool ok = true;
  const auto run = [&](const QString& sql, qint64 bound, qint64* first) {
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) ok = false;
    if (st && bound >= 0) sqlite3_bind_int64(st, 1, bound);
    int rc;
    while (st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (first) *first = sqlite3_column_int64(st, 0);
      benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
      ++rows;
    }
    if (st && rc != SQLITE_DONE) ok = false;
    sqlite3_finalize(st);
  };
  for (const ItemKind& k : ItemKinds()) {
    qint64 last = 0;
    run(QStringLiteral("SELECT max(\"ID\") FROM \"%1\"").arg(k.itemTable), -1, &last);
    run(QStringLiteral("SELECT \"%1\", count(*) FROM \"%2\" WHERE \"ID\" <= ? GROUP BY \"%1\" COLLATE NOCASE")
            .arg(k.itemListField, k.itemTable),
        last, nullptr);
  }
  sqlite3_close(h);
  benchmark::DoNotOptimize(rows);
  return ok ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

// Runs of a few arms, each in a child of its own, taking turns; which goes
// first rotates too, so that a machine growing busier or calmer weighs on
// all alike. work(arm) runs in the child and reports its ms first and a
// count of what it did (rows) second; took gets that and the CPU time of the
// whole child. Returns the ms of all the runs, or -1 when a child failed.
double armsInTurn(int arms, int rounds, const std::function<Numbers(int)>& work,
                  const std::function<void(int, const Numbers&, double)>& took) {
  double total = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < arms; ++turn) {
      const int arm = (round + turn) % arms;
      Numbers n{};
      double peak = 0, used = 0;
      if (!inChild([&] { return work(arm); }, &n, &peak, &used) || n[1] <= 0) return -1;
      took(arm, n, used);
      total += n[0];
    }
  }
  return total;
}

// The catalogue's part of start-up against sqlite3 running the loaders'
// counts in one process: rounds of three children (start-up on an empty
// catalogue, start-up on the million, sqlite3's counts on the million),
// the three taking turns at going first; medians of the rounds. The
// catalogue's part is the start on the million less the start on the empty
// one; ratio is that over sqlite3's. The same in CPU time of the whole
// child (which others' work on the machine disturbs less; the start's
// threads count in it).
void BM_CatalogueStartOverSqlite(benchmark::State& state) {
  const bool keyed = state.range(0) != 0;
  const QString full = keyed ? keyedProgramFolder() : programFolder();
  const QString empty = emptyProgramFolder();
  const QString catalogue = full + QStringLiteral("/Kesmere.MDB");
  useProgramFolder(keyed);
  constexpr int kRounds = 7;
  std::array<std::vector<double>, 3> wall, cpu;
  for (auto _ : state) {
    for (auto& v : wall) v.clear();
    for (auto& v : cpu) v.clear();
    const double total = armsInTurn(
        3, kRounds,
        [&](int arm) {
          if (arm == 2) {
            const double ms = sqliteTreeCounts(catalogue, keyed ? kPassword : QString());
            return Numbers{ms, ms >= 0 ? 1.0 : 0.0};
          }
          qputenv("PELMORA_HOME", (arm == 0 ? empty : full).toLocal8Bit());
          return startUp(gArgc, gArgv, false);
        },
        [&](int arm, const Numbers& n, double used) {
          wall[size_t(arm)].push_back(n[0]);
          cpu[size_t(arm)].push_back(used);
        });
    if (total < 0) return state.SkipWithError("child failed");
    state.SetIterationTime(total / 1000.0);
  }
  const double part = median(wall[1]) - median(wall[0]);
  const double partCpu = median(cpu[1]) - median(cpu[0]);
  state.counters["empty_ms"] = median(wall[0]);
  state.counters["start_ms"] = median(wall[1]);
  state.counters["catalogue_ms"] = part;
  state.counters["sqlite3_ms"] = median(wall[2]);
  state.counters["ratio"] = part / median(wall[2]);
  state.counters["catalogue_cpu_ms"] = partCpu;
  state.counters["sqlite3_cpu_ms"] = median(cpu[2]);
  state.counters["cpu_ratio"] = partCpu / median(cpu[2]);
}
BENCHMARK(BM_CatalogueStartOverSqlite)
    ->ArgName("keyed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---------------------------------------------------------------- reading through a memory map, by role

// What each kind of connection reads, timed on one catalogue connection
// with the file mapped (up to 1 GiB) and without, in children taking turns;
// medians of the rounds. Plain catalogue only: a keyed one is never mapped.
// role 0: the trees' counts at start-up (the shared connection);
// role 1: the items of 40 albums as their nodes open (the shared connection);
// role 2: a sorted view's read of every picture, by four readers side by
//         side over parts of the ID span (connections of their own).
enum class Role { TreeCounts, ListItems, SortedRead };

// What the tree loaders ask of every item table at start-up: the highest
// ID, then each list's count from the list index. Returns the items counted.
qint64 treeCounts(db::Database& d) {
  qint64 items = 0;
  for (const ItemKind& k : ItemKinds()) {
    const qint64 last = d.scalar(QStringLiteral("SELECT max(\"ID\") FROM \"%1\"").arg(k.itemTable)).toLongLong();
    auto st = d.prepare(
        QStringLiteral("SELECT \"%1\", count(*) FROM \"%2\" WHERE \"ID\" <= ? GROUP BY \"%1\" COLLATE NOCASE")
            .arg(k.itemListField, k.itemTable));
    st.bind(1, last);
    while (st.step()) items += st.int64(1);
  }
  return items;
}

qint64 readAs(Role role, qint64 mapBytes) {
  const QString path = programFolder() + QStringLiteral("/Kesmere.MDB");
  const auto connection = [&] {
    auto d = db::Database::openPrivate(path, {}, nullptr);
    if (d) d->exec(QStringLiteral("PRAGMA mmap_size = %1").arg(mapBytes));
    return d;
  };
  qint64 rows = 0;
  switch (role) {
    case Role::TreeCounts: {
      auto d = connection();
      rows = treeCounts(*d);
      break;
    }
    case Role::ListItems: {
      auto d = connection();
      const ItemKind& k = KindOf(Kind::Picture);
      auto st = d->prepare(QStringLiteral("SELECT \"ID\", \"%1\", \"%2\", \"%3\" FROM \"%4\" WHERE \"%5\" = ? COLLATE NOCASE "
                                          "AND \"ID\" <= ? ORDER BY \"%1\" COLLATE NOCASE, \"ID\"")
                               .arg(k.itemNameField, k.itemDescField, k.itemPathField, k.itemTable, k.itemListField));
      for (int album = 0; album < kAlbums; album += kAlbums / 40) {
        st.reset();
        st.bindAll({QStringLiteral("%1 %2").arg(k.kindRoot).arg(album, 4, 10, QLatin1Char('0')), kPictures});
        while (st.step()) rows += st.text(1).size() + st.text(2).size() + st.text(3).size();
      }
      break;
    }
    case Role::SortedRead: {
      constexpr int kReaders = 4;
      std::array<qint64, kReaders> counted{};
      std::vector<std::thread> readers;
      for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&, i] {
          auto d = connection();
          const ItemKind& k = KindOf(Kind::Picture);
          auto st = d->prepare(QStringLiteral("SELECT \"ID\", \"%1\", NULL, \"%2\", \"%3\", \"%4\" FROM \"%5\" WHERE \"ID\" BETWEEN ? AND ?")
                                   .arg(k.itemNameField, k.itemDescField, k.itemPathField, k.itemListField, k.itemTable));
          st.bindAll({qint64(kPictures) * i / kReaders + 1, qint64(kPictures) * (i + 1) / kReaders});
          while (st.step()) counted[size_t(i)] += st.utf8(1).size() + st.utf8(3).size() + st.utf8(4).size() + st.utf8(5).size();
        });
      for (std::thread& t : readers) t.join();
      for (const qint64 c : counted) rows += c;
      break;
    }
  }
  return rows;
}

void BM_MapByRole(benchmark::State& state) {
  const Role role = Role(state.range(0));
  useProgramFolder();
  constexpr int kRounds = 7;
  constexpr qint64 kMapped = qint64(1) << 30;
  std::array<std::vector<double>, 2> wall, cpu;  // 0 unmapped, 1 mapped
  for (auto _ : state) {
    const double total = armsInTurn(
        2, kRounds,
        [&](int mapped) {
          QElapsedTimer clock;
          clock.start();
          const qint64 rows = readAs(role, mapped ? kMapped : 0);
          return Numbers{double(clock.nsecsElapsed()) / 1e6, double(rows)};
        },
        [&](int mapped, const Numbers& n, double used) {
          wall[size_t(mapped)].push_back(n[0]);
          cpu[size_t(mapped)].push_back(used);
        });
    if (total < 0) return state.SkipWithError("child failed");
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["unmapped_ms"] = median(wall[0]);
  state.counters["mapped_ms"] = median(wall[1]);
  state.counters["mapped_over_unmapped"] = median(wall[1]) / median(wall[0]);
  state.counters["unmapped_cpu_ms"] = median(cpu[0]);
  state.counters["mapped_cpu_ms"] = median(cpu[1]);
  state.counters["cpu_mapped_over_unmapped"] = median(cpu[1]) / median(cpu[0]);
}
BENCHMARK(BM_MapByRole)->ArgName("role")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- the page cache, by role

// What the catalogue's shared connection serves, with the library's page
// cache and with 16 MiB, plain and keyed (a page read again from a keyed
// file is decrypted again), in children taking turns; medians of the rounds.
// The shared connection is opened first in the child with the cache of its
// turn (the key derived off the clock): the program's own opens then get
// that connection from the pool.
// role 0: the picture record form shown on the million and paged through
//         as a user does: pages down and up in the grid, the last record
//         and pages up from there, jumps of the scroll bar with a click on
//         a row and pages down from there; each move shows the record's
//         stored picture (the bench's pictures are not images: the bytes
//         are read, the decoding fails at once);
// role 1: after start-up, 20 albums of the album tree opened one after
//         another, each reading its items;
// role 2: the trees' counts at start-up.
enum class CacheRole { RecordForm, AlbumItems, StartCounts };

constexpr int kBigCacheKiB = 16384;

std::shared_ptr<db::Database> sharedConnection(bool keyed, int cacheKiB) {
  const QString folder = keyed ? keyedProgramFolder() : programFolder();
  auto d = db::Database::open(folder + QStringLiteral("/Kesmere.MDB"), keyed ? kPassword : QString(), nullptr);
  if (d && cacheKiB > 0) d->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
  return d;
}

// Each returns {ms, rows or items, shown ms, paging ms, thread CPU ms}.
Numbers recordFormPaging() {
  QApplication app(gArgc, gArgv);
  answerLogin();
  AppGlobals.ProgramFolder = QString::fromLocal8Bit(qgetenv("PELMORA_HOME"));
  AppGlobals.CatalogFile = files::Catalog;
  AppGlobals.CurrentAlbum = QStringLiteral("%1 0001").arg(KindOf(Kind::Picture).kindRoot);
  AppGlobals.PlayerRecordID = -1;
  TRecordForm form(Kind::Picture);
  QTableView* grid = form.DBGrid1;
  QPixmap screen;
  const auto painted = [&] {
    QApplication::processEvents();
    if (screen.size() != grid->viewport()->size()) screen = QPixmap(grid->viewport()->size());
    grid->viewport()->render(&screen);
  };
  const auto key = [&](int code, int times) {
    for (int i = 0; i < times; ++i) {
      QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
      QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier);
      QApplication::sendEvent(grid, &down);
      QApplication::sendEvent(grid, &up);
      painted();
    }
  };
  const auto clickTopRow = [&] {
    const QModelIndex top = grid->indexAt(QPoint(4, 4));
    const QPointF at = grid->visualRect(top).center();
    const QPointF global = grid->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QApplication::sendEvent(grid->viewport(), &release);
    painted();
  };
  QElapsedTimer clock;
  clock.start();
  const double cpuStart = threadCpuMs();
  form.show();
  painted();
  const double shown = double(clock.nsecsElapsed()) / 1e6;
  key(Qt::Key_PageDown, 20);
  key(Qt::Key_PageUp, 10);
  form.TLastBtn->click();
  painted();
  key(Qt::Key_PageUp, 10);
  QScrollBar* bar = grid->verticalScrollBar();
  for (const double place : {0.5, 0.2, 0.8}) {
    bar->setValue(int(bar->maximum() * place));
    painted();
    clickTopRow();
    key(Qt::Key_PageDown, 5);
  }
  const double total = double(clock.nsecsElapsed()) / 1e6;
  // The moves must have arrived: the record near the last jump's place.
  const int recNo = form.ADODataSet1->recNo();
  const bool moved = recNo > form.ADODataSet1->recordCount() * 3 / 4;
  return Numbers{total, moved ? double(form.ADODataSet1->recordCount()) : 0, shown, total - shown,
                 threadCpuMs() - cpuStart};
}

Numbers albumItemsOpened() {
  Numbers out{};
  startUp(gArgc, gArgv, true, [&out](Numbers&) {
    QTreeWidget* albums = Tessary1->TreeOf(Kind::Picture);
    constexpr int kOpened = 20;
    const int count = albums->topLevelItemCount();
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    int items = 0;
    for (int i = 0; i < kOpened && count > 0; ++i) {
      QTreeWidgetItem* album = albums->topLevelItem(i * count / kOpened);
      albums->expandItem(album);
      QCoreApplication::processEvents();
      items += album->childCount();
    }
    out = Numbers{double(clock.nsecsElapsed()) / 1e6, double(items), 0, 0, threadCpuMs() - cpuStart};
  });
  return out;
}

Numbers startCounts(db::Database& d) {
  QElapsedTimer clock;
  clock.start();
  const double cpuStart = threadCpuMs();
  const qint64 items = treeCounts(d);
  return Numbers{double(clock.nsecsElapsed()) / 1e6, double(items), 0, 0, threadCpuMs() - cpuStart};
}

// The role's numbers, and the connection's page cache in KiB at [5].
Numbers cacheRoleChild(CacheRole role, bool keyed, int cacheKiB) {
  const auto shared = sharedConnection(keyed, cacheKiB);
  if (!shared) return Numbers{};
  const double cacheSize = -shared->scalar(QStringLiteral("PRAGMA cache_size")).toDouble();
  Numbers n = role == CacheRole::StartCounts ? startCounts(*shared)
              : role == CacheRole::RecordForm ? recordFormPaging()
                                              : albumItemsOpened();
  n[5] = cacheSize;
  return n;
}

void BM_PageCacheByRole(benchmark::State& state) {
  const auto role = CacheRole(state.range(0));
  const bool keyed = state.range(1) != 0;
  const int rounds = int(state.range(2));
  useProgramFolder(keyed);
  // By arm (0 the library's cache, 1 16 MiB): the whole, its two parts, the thread's CPU.
  std::array<std::array<std::vector<double>, 4>, 2> took;
  std::array<double, 2> cacheKiB{};
  for (auto _ : state) {
    const double total = armsInTurn(
        2, rounds, [&](int big) { return cacheRoleChild(role, keyed, big ? kBigCacheKiB : 0); },
        [&](int big, const Numbers& n, double) {
          for (size_t i = 0; i < 4; ++i) took[size_t(big)][i].push_back(n[i == 0 ? 0 : i + 1]);
          cacheKiB[size_t(big)] = n[5];
        });
    if (total < 0) return state.SkipWithError("child failed");
    state.SetIterationTime(total / 1000.0);
  }
  const auto m = [&](int arm, int what) { return median(took[size_t(arm)][size_t(what)]); };
  state.counters["default_cache_KiB"] = cacheKiB[0];
  state.counters["big_cache_KiB"] = cacheKiB[1];
  state.counters["default_ms"] = m(0, 0);
  state.counters["big_ms"] = m(1, 0);
  state.counters["default_over_big"] = m(0, 0) / m(1, 0);
  state.counters["default_cpu_ms"] = m(0, 3);
  state.counters["big_cpu_ms"] = m(1, 3);
  state.counters["cpu_default_over_big"] = m(0, 3) / m(1, 3);
  if (role == CacheRole::RecordForm) {
    state.counters["default_shown_ms"] = m(0, 1);
    state.counters["big_shown_ms"] = m(1, 1);
    state.counters["default_paging_ms"] = m(0, 2);
    state.counters["big_paging_ms"] = m(1, 2);
    state.counters["paging_default_over_big"] = m(0, 2) / m(1, 2);
  }
}
BENCHMARK(BM_PageCacheByRole)
    ->ArgNames({"role", "keyed", "rounds"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {7}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// In a child, after start-up: the album tree sorted by mode (first by
// before, unless 0), from the command to the view filled. Returns {ms, max
// gap ms, peak heap MB, groups, max gap CPU ms, stops over 50 ms, CPU ms of
// all the process's threads}.
Numbers sortedViewChild(int before, int mode) {
  return startUp(gArgc, gArgv, true, [before, mode](Numbers& out) {
    if (before != 0) {
      windows::open(windows::SortViewRequest{Kind::Picture, before});
      Loop().until([] { return !SortedViewRunning(Kind::Picture); });
    }
    Loop loop;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = processCpuMs();
    windows::open(windows::SortViewRequest{Kind::Picture, mode});
    loop.until([] { return !SortedViewRunning(Kind::Picture); });
    out = Numbers{double(clock.nsecsElapsed()) / 1e6, loop.maxGapMs, loop.peakAnonMb,
                  double(Tessary1->TreeView1->topLevelItemCount()), loop.maxGapCpuMs, double(loop.stopsOver50Ms),
                  processCpuMs() - cpuBefore};
  });
}

// Peak memory is the whole run's.
void measureSortedView(benchmark::State& state, bool keyed, int before, int mode) {
  useProgramFolder(keyed);
  Numbers n{};
  double peak = 0;
  for (auto _ : state) {
    if (!inChild([before, mode] { return sortedViewChild(before, mode); }, &n, &peak)) state.SkipWithError("child failed");
    state.SetIterationTime(n[0] / 1000.0);
  }
  state.counters["max_gap_ms"] = n[1];
  state.counters["max_gap_cpu_ms"] = n[4];
  state.counters["view_cpu_ms"] = n[6];
  state.counters["peak_heap_MB"] = n[2];
  state.counters["groups"] = n[3];
  state.counters["stops_over_50ms"] = n[5];
  state.counters["peak_rss_MB"] = peak;
}

// Each of the seven keys (name, date, size and location: a group per
// picture; group 50; search word 200; priority 4).
void BM_SortedAlbumView(benchmark::State& state) {
  measureSortedView(state, state.range(1) != 0, 0, int(state.range(0)));
}
BENCHMARK(BM_SortedAlbumView)
    ->ArgNames({"key", "keyed"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One view of a million groups replaced by another (by name, then by
// location): the previous view's nodes go while the new one is made.
void BM_SortedAlbumViewReplaced(benchmark::State& state) {
  measureSortedView(state, state.range(0) != 0, int(SortKey::Name), int(SortKey::Location));
}
BENCHMARK(BM_SortedAlbumViewReplaced)->ArgName("keyed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference for a sorted view: SQLite putting the same columns of every
// picture in the same order (ORDER BY the key, then the ID) on one
// connection, each row read as the view's readers read it, with SQLite's own
// page cache and no memory map, as its shell runs it. In a child of its own,
// the key derived before the clock starts. Returns {ms, rows}.
Numbers orderByChild(bool keyed, SortKey key) {
  const QString folder = keyed ? keyedProgramFolder() : programFolder();
  auto d = db::Database::open(folder + QStringLiteral("/Kesmere.MDB"), keyed ? kPassword : QString(), nullptr);
  if (!d) return Numbers{};
  d->exec(QStringLiteral("PRAGMA cache_size = -2000"));
  d->exec(QStringLiteral("PRAGMA mmap_size = 0"));
  const ItemKind& k = KindOf(Kind::Picture);
  const QString field = QStringLiteral("\"%1\"").arg(SortKeyField(k, key));
  QElapsedTimer clock;
  clock.start();
  auto st = d->prepare(QStringLiteral("SELECT ID, %1, NULL, \"%2\", \"%3\", \"%4\" FROM \"%5\" ORDER BY %6, ID")
                           .arg(field, k.itemDescField, k.itemPathField, k.itemListField, k.itemTable,
                                key == SortKey::Size ? field : field + QStringLiteral(" COLLATE NOCASE")));
  qint64 rows = 0, bytes = 0;
  while (st.step()) {
    bytes += st.int64(0) + st.utf8(1).size() + st.utf8(3).size() + st.utf8(4).size() + st.utf8(5).size();
    ++rows;
  }
  benchmark::DoNotOptimize(bytes);
  return Numbers{double(clock.nsecsElapsed()) / 1e6, double(rows)};
}

// A sorted view by name and by size against SQLite's ORDER BY on the same
// columns, plain and keyed: runs of the two alternate (which goes first
// alternates too, so that a machine growing busier or calmer weighs on
// both alike); the medians and their ratio. The stops are the longest of
// all the view's runs.
void BM_SortedViewAgainstOrderBy(benchmark::State& state) {
  const auto key = SortKey(state.range(0));
  const bool keyed = state.range(1) != 0;
  const int rounds = int(state.range(2));
  useProgramFolder(keyed);
  std::vector<double> viewMs, viewCpuMs, orderByMs;
  double maxGap = 0, maxGapCpu = 0, peakHeap = 0, stops = 0, groups = 0, rows = 0;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      for (int half = 0; half < 2; ++half) {
        Numbers n{};
        double peak = 0;
        if ((half == 0) == (r % 2 == 0)) {
          if (!inChild([keyed, key] { return orderByChild(keyed, key); }, &n, &peak) || n[1] == 0)
            state.SkipWithError("reference child failed");
          orderByMs.push_back(n[0]);
          rows = n[1];
        } else {
          if (!inChild([key] { return sortedViewChild(0, int(key)); }, &n, &peak)) state.SkipWithError("child failed");
          viewMs.push_back(n[0]);
          viewCpuMs.push_back(n[6]);
          maxGap = std::max(maxGap, n[1]);
          peakHeap = std::max(peakHeap, n[2]);
          groups = n[3];
          maxGapCpu = std::max(maxGapCpu, n[4]);
          stops += n[5];
        }
      }
    }
    state.SetIterationTime(median(viewMs) / 1000.0);
  }
  state.counters["view_ms"] = median(viewMs);
  state.counters["order_by_ms"] = median(orderByMs);
  state.counters["ratio"] = median(viewMs) / median(orderByMs);
  state.counters["view_cpu_ms"] = median(viewCpuMs);
  state.counters["max_gap_ms"] = maxGap;
  state.counters["max_gap_cpu_ms"] = maxGapCpu;
  state.counters["stops_over_50ms"] = stops;
  state.counters["peak_heap_MB"] = peakHeap;
  state.counters["groups"] = groups;
  state.counters["rows"] = rows;
}
BENCHMARK(BM_SortedViewAgainstOrderBy)
    ->ArgNames({"key", "keyed", "rounds"})
    ->ArgsProduct({{int(SortKey::Name), int(SortKey::Size)}, {0, 1}, {5}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The columns the trees show, of every item table, in file order.
void BM_PlainFileOrderRead(benchmark::State& state) {
  useProgramFolder();
  Numbers n{};
  double peak = 0;
  for (auto _ : state) {
    const bool ok = inChild(
        [] {
          QElapsedTimer clock;
          clock.start();
          auto d = db::Database::open(programFolder() + QStringLiteral("/Kesmere.MDB"), {}, nullptr);
          qint64 rows = 0;
          for (const ItemKind& k : ItemKinds()) {
            auto st = d->prepare(QStringLiteral("SELECT ID, \"%1\", \"%2\", \"%3\", \"%4\" FROM \"%5\"")
                                     .arg(k.itemListField, k.itemNameField, k.itemDescField, k.itemPathField, k.itemTable));
            while (st.step()) {
              benchmark::DoNotOptimize(st.int64(0));
              benchmark::DoNotOptimize(st.text(1) + st.text(2) + st.text(3) + st.text(4));
              ++rows;
            }
          }
          return Numbers{double(clock.nsecsElapsed()) / 1e6, double(rows), anonMb()};
        },
        &n, &peak);
    if (!ok) state.SkipWithError("child failed");
    state.SetIterationTime(n[0] / 1000.0);
  }
  state.counters["rows"] = n[1];
  state.counters["peak_rss_MB"] = peak;
  state.counters["heap_MB"] = n[2];
}
BENCHMARK(BM_PlainFileOrderRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of a sorted view's reading: the columns it reads of every
// picture, in file order, on one connection, plain and keyed (every page
// decrypted); with past 1 also the size, which the rows keep after the
// picture itself. The key is derived before the clock starts.
void BM_SortColumnsRead(benchmark::State& state) {
  const bool keyed = state.range(0) != 0;
  const bool past = state.range(1) != 0;
  useProgramFolder(keyed);
  Numbers n{};
  double peak = 0;
  for (auto _ : state) {
    const bool ok = inChild(
        [keyed, past] {
          const QString folder = keyed ? keyedProgramFolder() : programFolder();
          auto d = db::Database::open(folder + QStringLiteral("/Kesmere.MDB"), keyed ? kPassword : QString(), nullptr);
          if (!d) return Numbers{};
          const ItemKind& k = KindOf(Kind::Picture);
          auto st = d->prepare(QStringLiteral("SELECT ID, \"%1\", \"%2\", \"%3\", \"%4\", %5 FROM \"%6\"")
                                   .arg(k.itemNameField, k.itemDescField, k.itemPathField, k.itemListField,
                                        past ? QStringLiteral("\"%1\"").arg(k.itemSizeField) : QStringLiteral("NULL"),
                                        k.itemTable));
          QElapsedTimer clock;
          clock.start();
          qint64 rows = 0, bytes = 0;
          while (st.step()) {
            bytes += st.utf8(1).size() + st.utf8(2).size() + st.utf8(3).size() + st.utf8(4).size() + st.int64(5);
            ++rows;
          }
          benchmark::DoNotOptimize(bytes);
          return Numbers{double(clock.nsecsElapsed()) / 1e6, double(rows)};
        },
        &n, &peak);
    if (!ok || n[1] == 0) state.SkipWithError("child failed");
    state.SetIterationTime(n[0] / 1000.0);
  }
  state.counters["rows"] = n[1];
}
BENCHMARK(BM_SortColumnsRead)
    ->ArgNames({"keyed", "past"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// What the tree's row table costs when it doubles from 32 to 64 MiB (a
// million rows): its written pages are moved to a new place, and then
// written again in the same layout. Where the new place does not start at
// the old one's offset within 2 MiB, the kernel moves the table page by page
// instead of a page table at a time; on a machine that shadows page tables
// (this one) each moved page then costs a fault on its first write. The
// allocator adds a page to each block, so the table's moves are of the
// second kind, which is why a sorted view's fill makes room for all its
// rows before the first goes in. "fresh" writes the same into pages never
// written.
void BM_RowTableMoved(benchmark::State& state) {
  const size_t table = size_t(32) << 20;
  const size_t pmd = size_t(2) << 20;
  const int how = int(state.range(0));  // 0 same offset, 1 other offset, 2 fresh
  for (auto _ : state) {
    state.PauseTiming();
    void* space = mmap(nullptr, 8 * table, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (space == MAP_FAILED) {
      state.SkipWithError("no address space");
      break;
    }
    auto* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(space) + pmd - 1) & ~(pmd - 1));
    char* from = base + 0x1fe000;
    char* to = base + 3 * table + (how == 0 ? 0x1fe000 : 0x1ff000);
    mmap(from, table, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    mmap(to, 2 * table, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (how != 2) std::memset(from, 1, table);
    state.ResumeTiming();
    char* moved = to;
    if (how != 2)
      moved = static_cast<char*>(mremap(from, table, 2 * table, MREMAP_MAYMOVE | MREMAP_FIXED, to));
    for (size_t i = 0; i < table; i += 4096) moved[i] = 2;
    benchmark::DoNotOptimize(moved);
    benchmark::ClobberMemory();
    state.PauseTiming();
    munmap(space, 8 * table);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RowTableMoved)->ArgName("to")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  gArgc = 1;
  gArgv = argv;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
