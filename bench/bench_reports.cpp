// The printed reports as the program runs them, from a catalogue to a PDF:
// the photo albums report of a tree of 100,000 pictures loaded by the main
// window, and the pictures report of an album of 1,000 stored 12-megapixel
// JPEGs read record by record, each printed in slices through the event
// loop. The album's peak heap memory is reported for 250 and 1,000 pictures.
#include "BenchSupport.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "core/TreeNodes.h"
#include "output/ListReports.h"
#include "output/PrintJobs.h"
#include "platform/db/Database.h"
#include "platform/print/Printers.h"
#include "shell/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeWidget>


namespace {

constexpr int kTreePictures = 100000;
constexpr int kTreeAlbums = 200;
constexpr int kAlbumPictures = 1000;

using benchsupport::statusMb;

// A program folder whose catalogue holds 200 albums of 500 pictures without
// stored pictures, and the album "Big" of 1,000 stored pictures.
class Catalogue {
 public:
  Catalogue() {
    const QString path = dir_.filePath(QStringLiteral("Kesmere.MDB"));
    db::Database::createFromSchema(path, benchsupport::catalogSchema(), nullptr);
    auto d = db::Database::open(path, {}, nullptr);
    db::Transaction t(*d);
    auto album = d->prepare(QStringLiteral("INSERT INTO \"PhotoAlbum\" (\"PhotoAlbum\", \"PhotoAlbumDesc\") VALUES (?, ?)"));
    auto picture = d->prepare(
        QStringLiteral("INSERT INTO \"Pictures\" (\"PhotoAlbum\", \"PictureName\", \"PictDesc\", \"PictPathName\", "
                       "\"PictComments\", \"Picture\") VALUES (?, ?, ?, ?, ?, ?)"));
    const auto addAlbum = [&](const QString& name) {
      album.reset();
      album.bindAll({name, QStringLiteral("Trips and family days")});
      album.step();
    };
    for (int a = 0; a < kTreeAlbums; ++a) addAlbum(QStringLiteral("Album %1").arg(a));
    for (int i = 0; i < kTreePictures; ++i) {
      picture.reset();
      picture.bindAll({QStringLiteral("Album %1").arg(i % kTreeAlbums), QStringLiteral("Picture %1").arg(i),
                       QStringLiteral("Beach in the evening"), QStringLiteral("/home/user/Pictures/IMG_%1.JPG").arg(i),
                       QVariant(), QVariant()});
      picture.step();
    }
    addAlbum(QStringLiteral("Big"));
    const std::vector<QByteArray> stored = benchsupport::cameraJpegs();
    for (int i = 0; i < kAlbumPictures; ++i) {
      picture.reset();
      picture.bindAll({QStringLiteral("Big"), QStringLiteral("Big %1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("On the beach"), QStringLiteral("/pics/%1.jpg").arg(i),
                       QStringLiteral("A comment long enough to take two lines of the text column here."),
                       stored[size_t(i) % stored.size()]});
      picture.step();
    }
    t.commit();
    qputenv("PELMORA_HOME", dir_.path().toLocal8Bit());
  }
  QString pdf() const { return dir_.filePath(QStringLiteral("report.pdf")); }

 private:
  QTemporaryDir dir_;
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

// The main window with its trees loaded from the catalogue.
std::unique_ptr<TTessary1> loadedWindow() {
  AppGlobals = TGlobals{};
  db::Database::closeAll();
  auto window = std::make_unique<TTessary1>();
  window->show();
  while (window->Trees->anyLoaderRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return window;
}

void printToPdf() {
  printing::SetPrinterSource([](QWidget*, const QString&) { return print::makePdfPrinter(catalogue().pdf()); });
}

// Runs the event loop until the reports have printed; the highest heap
// (anonymous) memory seen meanwhile. The catalogue's file is mapped into
// memory, so the pages of the pictures read add to the resident size as
// file pages the system can drop at any time; they are not counted here.
double waitForReports() {
  double peakAnon = 0;
  while (printing::ReportsPending() > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    peakAnon = std::max(peakAnon, statusMb("RssAnon"));
  }
  return peakAnon;
}

// From the command to the finished PDF: the tree's rows copied, then
// printed in slices.
void BM_PhotoAlbumsReportFromLoadedTree(benchmark::State& state) {
  catalogue();
  printToPdf();
  auto window = loadedWindow();
  for (auto _ : state) {
    QElapsedTimer copy;
    copy.start();
    const auto rows = TreeReportRows(window->TreeOf(Kind::Picture));
    state.counters["copyRowsMs"] = double(copy.elapsed());
    state.counters["rows"] = double(rows.size());
    PrintListReport(Kind::Picture);
    waitForReports();
  }
  state.counters["fileMB"] = QFileInfo(catalogue().pdf()).size() / 1e6;
}
BENCHMARK(BM_PhotoAlbumsReportFromLoadedTree)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first 250 or all 1,000 pictures of the album (the tree shows only as
// many), each record read when its entry prints.
void BM_AlbumPicturesFromCatalogue(benchmark::State& state) {
  catalogue();
  printToPdf();
  auto window = loadedWindow();
  QTreeWidget* tree = window->TreeOf(Kind::Picture);
  QTreeWidgetItem* big = nullptr;
  for (int i = 0; i < tree->topLevelItemCount() && !big; ++i)
    if (tree->topLevelItem(i)->data(0, NodeListRole).toString() == QStringLiteral("Big")) big = tree->topLevelItem(i);
  if (!big) return state.SkipWithError("no album");
  // An album makes its picture nodes when first opened, and the report
  // opens it: trimmed before that, it would print all 1,000 again.
  FillListNode(big);
  while (big->childCount() > state.range(0)) delete big->child(big->childCount() - 1);
  if (big->childCount() != state.range(0)) return state.SkipWithError("album not filled");
  double peak = 0, before = 0;
  for (auto _ : state) {
    before = statusMb("RssAnon");
    PrintAlbumPictures(QStringLiteral("Big"));
    peak = waitForReports();
  }
  state.counters["startAnonMB"] = before;
  state.counters["peakAnonMB"] = peak;
  state.counters["fileMappedMB"] = statusMb("RssFile");
  state.counters["fileMB"] = QFileInfo(catalogue().pdf()).size() / 1e6;
  state.counters["pictures"] = double(big->childCount());
}
BENCHMARK(BM_AlbumPicturesFromCatalogue)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
