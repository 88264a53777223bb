// The main window's five trees on a large catalogue (100,000 pictures in 200
// albums, 20,000 items of each other kind): from the first showing to all
// trees filled, against reading the same columns with plain SQL, and the
// cost of the tree widget alone; a sorted view of the album tree, and
// deleting 10,000 selected pictures.
#include "BenchSupport.h"
#include "platform/db/Database.h"
#include "core/FileNames.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "core/TreeNodes.h"
#include "catalogue/SortedViews.h"
#include "platform/Notices.h"
#include "shell/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QItemSelectionModel>
#include <QTreeWidget>

#include <unistd.h>

namespace {

constexpr int kPictures = 100000;
constexpr int kAlbums = 200;
constexpr int kOtherItems = 20000;
constexpr int kOtherLists = 40;

// A program folder with the catalogue; kept between runs (it takes a while
// to fill): delete the folder to start afresh.
const QString& programFolder() {
  static const QString folder = benchsupport::keptProgramFolder(QStringLiteral("pelmora-bench-trees"), [](db::Database& d) {
    const QByteArray blob(2048, 'p');
    for (const ItemKind& k : ItemKinds()) {
      const bool pictures = k.kind == Kind::Picture;
      const int lists = pictures ? kAlbums : kOtherLists;
      const int items = pictures ? kPictures : kOtherItems;
      benchsupport::insertLists(d, k, lists, [&k](int i) { return QStringLiteral("%1 %2").arg(k.kindRoot).arg(i); });
      QString sql = QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\", \"%6\"%7) VALUES (?, ?, ?, ?, ?%8)")
                        .arg(k.itemTable, k.itemListField, k.itemNameField, k.itemFileNameField, k.itemPathField,
                             k.itemDescField, pictures ? QStringLiteral(", Picture") : QString(),
                             pictures ? QStringLiteral(", ?") : QString());
      auto st = d.prepare(sql);
      for (int i = 0; i < items; ++i) {
        st.reset();
        QVariantList v{QStringLiteral("%1 %2").arg(k.kindRoot).arg(i % lists), QStringLiteral("Item %1").arg(i),
                       QStringLiteral("f%1.dat").arg(i), QStringLiteral("/home/user/%1/f%2.dat").arg(k.kindRoot).arg(i),
                       QStringLiteral("A description of item %1").arg(i)};
        if (pictures) v << blob;
        st.bindAll(v);
        st.step();
      }
    }
  });
  return folder;
}

void useProgramFolder() {
  qputenv("PELMORA_HOME", programFolder().toLocal8Bit());
  benchsupport::useSaneTestBackend();
}

bool loadersIdle(const TTessary1& window) { return !window.Trees->anyLoaderRunning(); }

void runUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A main window on the catalogue with its trees loaded.
std::unique_ptr<TTessary1> loadedWindow() {
  AppGlobals = TGlobals{};
  db::Database::closeAll();
  auto window = std::make_unique<TTessary1>();
  window->show();
  runUntil([&] { return loadersIdle(*window); });
  return window;
}

// First showing to all five trees filled.
void BM_TreesFilledFromFirstShowing(benchmark::State& state) {
  useProgramFolder();
  qint64 nodes = 0;
  double maxGap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AppGlobals = TGlobals{};
    db::Database::closeAll();
    auto window = std::make_unique<TTessary1>();
    benchsupport::StallMeter gaps;
    state.ResumeTiming();
    window->show();
    gaps.start();
    runUntil([&] { return loadersIdle(*window); });
    state.PauseTiming();
    gaps.stop();
    maxGap = std::max(maxGap, double(gaps.longestMs()));
    nodes = 0;
    for (const ItemKind& k : ItemKinds()) {
      QTreeWidget* t = window->TreeOf(k.kind);
      for (int i = 0; i < t->topLevelItemCount(); ++i) nodes += 1 + ChildCountOf(t->topLevelItem(i));
    }
    window.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = double(nodes);
  state.counters["max_gap_ms"] = maxGap;
}
BENCHMARK(BM_TreesFilledFromFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(3);

// The album tree sorted by name (every picture its own group), by group
// (none has one: a single group) or by location, from the command to the
// view filled.
void BM_SortedAlbumView(benchmark::State& state) {
  useProgramFolder();
  RegisterSortedViews();
  auto window = loadedWindow();
  double maxGap = 0;
  for (auto _ : state) {
    benchsupport::StallMeter gaps;
    gaps.start();
    windows::open(windows::SortViewRequest{Kind::Picture, int(state.range(0))});
    runUntil([] { return !SortedViewRunning(Kind::Picture); });
    gaps.stop();
    maxGap = std::max(maxGap, double(gaps.longestMs()));
  }
  state.counters["groups"] = window->TreeView1->topLevelItemCount();
  state.counters["max_gap_ms"] = maxGap;
}
BENCHMARK(BM_SortedAlbumView)->Arg(1)->Arg(2)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(3);

// Says Yes to every question.
class SayYes : public notices::Service {
 public:
  notices::Answer message(QWidget*, const QString&, const QString&, notices::Icon, notices::Buttons) override {
    return notices::Answer::Yes;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&, int*) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&, int*) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString folder(QWidget*, const QString&, const QString&) override { return {}; }
  std::optional<QColor> colour(QWidget*, const QColor&) override { return {}; }
};

// 10,000 pictures of 20 albums selected, the Del key's command: from the
// command to the tree rebuilt (until_committed_ms: to the records gone).
// Each run works on a copy of the catalogue, on disk before it starts.
void BM_DeleteTenThousandSelectedPictures(benchmark::State& state) {
  useProgramFolder();
  auto previous = notices::setService(std::make_unique<SayYes>());
  qint64 deleted = 0;
  double commitMs = 0;
  for (auto _ : state) {
    QTemporaryDir copy;
    db::Database::closeAll();
    QFile::copy(programFolder() + QStringLiteral("/Kesmere.MDB"), copy.filePath(QStringLiteral("Kesmere.MDB")));
    {
      // On disk before the run: the run's commit must not pay for the copy.
      QFile f(copy.filePath(QStringLiteral("Kesmere.MDB")));
      if (f.open(QIODevice::ReadWrite)) fsync(f.handle());
    }
    qputenv("PELMORA_HOME", copy.path().toLocal8Bit());
    auto window = loadedWindow();
    QTreeWidget* tree = window->TreeView1;
    for (int i = 0; i < 20; ++i) {
      QTreeWidgetItem* album = tree->topLevelItem(i);
      album->setExpanded(true);
      // As a Shift-click selects: one range per album.
      const QModelIndex parent = tree->model()->index(i, 0);
      tree->selectionModel()->select(
          QItemSelection(tree->model()->index(0, 0, parent), tree->model()->index(album->childCount() - 1, 0, parent)),
          QItemSelectionModel::Select);
    }
    const qint64 before = db::Database::open(copy.filePath(QStringLiteral("Kesmere.MDB")), {}, nullptr)
                              ->scalar(QStringLiteral("SELECT count(*) FROM Pictures")).toLongLong();
    QElapsedTimer clock;
    clock.start();
    window->DeleteSelectedPictures();
    commitMs = double(clock.nsecsElapsed()) / 1e6;
    runUntil([&] { return loadersIdle(*window); });
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    deleted = before - db::Database::open(copy.filePath(QStringLiteral("Kesmere.MDB")), {}, nullptr)
                           ->scalar(QStringLiteral("SELECT count(*) FROM Pictures")).toLongLong();
    window.reset();
    db::Database::closeAll();
  }
  notices::setService(std::move(previous));
  qputenv("PELMORA_HOME", programFolder().toLocal8Bit());
  state.counters["deleted"] = double(deleted);
  state.counters["until_committed_ms"] = commitMs;
}
BENCHMARK(BM_DeleteTenThousandSelectedPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same columns of the same rows, in the same order, with plain SQL.
void BM_SameColumnsWithPlainSql(benchmark::State& state) {
  useProgramFolder();
  qint64 rows = 0;
  for (auto _ : state) {
    // A fresh connection, as at start-up.
    db::Database::closeAll();
    auto d = db::Database::open(programFolder() + QStringLiteral("/Kesmere.MDB"), {}, nullptr);
    rows = 0;
    for (const ItemKind& k : ItemKinds()) {
      auto ls = d->prepare(QStringLiteral("SELECT ID, \"%1\", \"%2\", \"%3\", \"%4\" FROM \"%5\" ORDER BY \"%1\" COLLATE NOCASE, ID")
                               .arg(k.listNameField, k.listDescField, k.listIconField, k.listLastUpdatedField, k.listTable));
      while (ls.step()) {
        benchmark::DoNotOptimize(ls.text(1) + ls.text(2) + ls.text(3) + ls.text(4));
        ++rows;
      }
      auto st = d->prepare(QStringLiteral("SELECT ID, \"%1\", \"%2\", \"%3\", \"%4\" FROM \"%5\" ORDER BY \"%1\" COLLATE NOCASE, "
                                          "\"%2\" COLLATE NOCASE, ID")
                               .arg(k.itemListField, k.itemNameField, k.itemDescField, k.itemPathField, k.itemTable));
      while (st.step()) {
        benchmark::DoNotOptimize(st.int64(0));
        benchmark::DoNotOptimize(st.text(1) + st.text(2) + st.text(3) + st.text(4));
        ++rows;
      }
    }
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SameColumnsWithPlainSql)->Unit(benchmark::kMillisecond);

// The same columns in file order: what reading costs without any ordering,
// on the connection kept open (0) or on a fresh one each time (1), as a
// first showing has it.
void BM_SameColumnsInFileOrder(benchmark::State& state) {
  useProgramFolder();
  const QString path = programFolder() + QStringLiteral("/Kesmere.MDB");
  auto d = db::Database::open(path, {}, nullptr);
  qint64 rows = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      d.reset();
      db::Database::closeAll();
      d = db::Database::open(path, {}, nullptr);
    }
    rows = 0;
    for (const ItemKind& k : ItemKinds()) {
      auto st = d->prepare(QStringLiteral("SELECT ID, \"%1\", \"%2\", \"%3\", \"%4\" FROM \"%5\"")
                               .arg(k.itemListField, k.itemNameField, k.itemDescField, k.itemPathField, k.itemTable));
      while (st.step()) {
        benchmark::DoNotOptimize(st.int64(0));
        benchmark::DoNotOptimize(st.text(1) + st.text(2) + st.text(3) + st.text(4));
        ++rows;
      }
    }
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SameColumnsInFileOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The tree widget alone: 100,000 prepared nodes under 200 roots.
void BM_TreeWidgetAlone(benchmark::State& state) {
  QStringList texts;
  for (int i = 0; i < kPictures; ++i)
    texts << QStringLiteral("Item %1 - A description of item %1 - /home/user/Pictures/f%1.dat - %1").arg(i);
  for (auto _ : state) {
    QTreeWidget tree;
    QList<QTreeWidgetItem*> roots;
    for (int r = 0; r < kAlbums; ++r) roots << new QTreeWidgetItem(QStringList{QStringLiteral("Album %1").arg(r)});
    tree.addTopLevelItems(roots);
    const int per = kPictures / kAlbums;
    for (int r = 0; r < kAlbums; ++r) {
      QList<QTreeWidgetItem*> children;
      for (int i = 0; i < per; ++i) {
        auto* n = new QTreeWidgetItem(QStringList{texts[r * per + i]});
        n->setData(0, Qt::UserRole + 3, qint64(r * per + i));
        children << n;
      }
      roots[r]->addChildren(children);
    }
    benchmark::DoNotOptimize(tree.topLevelItemCount());
  }
}
BENCHMARK(BM_TreeWidgetAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
