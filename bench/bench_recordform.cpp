// Showing the picture record form on a 100,000-row Pictures table (small
// pictures in every row) and scrolling its grid.
#include "BenchSupport.h"
#include "catalogue/RecordForm.h"
#include "platform/db/Database.h"
#include "core/FileNames.h"
#include "core/Globals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <sys/resource.h>

namespace {

constexpr int kRows = 100000;

QByteArray smallPicture() {
  QImage img(160, 120, QImage::Format_RGB32);
  img.fill(QColor(40, 120, 200));
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPG");
  return bytes;
}

// A program folder kept between runs (it takes a while to fill); delete it
// to start afresh.
QString programFolder() {
  return benchsupport::keptProgramFolder(QStringLiteral("pelmora-bench-recordform"), [](db::Database& d) {
    for (const char* g : {"Family", "Friends", "Holidays", "Work"})
      d.exec(QStringLiteral("INSERT INTO Groups (GroupName) VALUES (?)"), {QString::fromLatin1(g)});
    auto st = d.prepare(QStringLiteral(
        "INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, PictPathName, PictDesc, PictGroup, FileType, "
        "DateCreated, DateLastUpdated, Picture, SDateCreated, PictureSize) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QByteArray blob = smallPicture();
    for (int i = 0; i < kRows; ++i) {
      st.reset();
      st.bindAll({QStringLiteral("Album %1").arg(i % 50), QStringLiteral("Picture %1").arg(i),
                  QStringLiteral("p%1.jpg").arg(i), QStringLiteral("/home/user/Pictures/p%1.jpg").arg(i),
                  QStringLiteral("A description of picture %1").arg(i), QStringLiteral("Family"),
                  QStringLiteral("  5 - Of Little Value"), QStringLiteral("2026-01-02 03:04:05"),
                  QStringLiteral("2026-01-02 03:04:05"), blob, QStringLiteral("20260102 3:04:05 A"),
                  qlonglong(blob.size())});
      st.step();
    }
  });
}

void useFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  const QString folder = programFolder();
  qputenv("PELMORA_HOME", folder.toLocal8Bit());
  AppGlobals.ProgramFolder = folder;
  AppGlobals.CatalogFile = files::Catalog;
  AppGlobals.CurrentAlbum = QStringLiteral("Album 1");
  AppGlobals.PlayerRecordID = -1;
}

double rssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// Show (open, first record, its picture, the first screen of the grid) and close.
void BM_ShowPictureForm(benchmark::State& state) {
  useFolder();
  TRecordForm form(Kind::Picture);
  for (auto _ : state) {
    form.show();
    form.DBGrid1->viewport()->repaint();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.ADODataSet1->recordCount());
    state.PauseTiming();
    form.close();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = form.ADODataSet1->recordCount();
  state.counters["maxrss_MB"] = rssMb();
}
BENCHMARK(BM_ShowPictureForm)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Asked for again while it is up (the Add command, records a bulk add
// reports): the rows read again, a record in the middle kept current and
// the grid painted.
void BM_ShowPictureFormAgain(benchmark::State& state) {
  useFolder();
  TRecordForm form(Kind::Picture);
  form.show();
  form.ADODataSet1->setRecNo(kRows / 2);
  const qint64 kept = form.ADODataSet1->id();
  for (auto _ : state) {
    form.ShowCatalogueNow();
    form.DBGrid1->viewport()->repaint();
    QApplication::processEvents();
  }
  if (form.ADODataSet1->id() != kept) state.SkipWithError("the current record moved");
  state.counters["maxrss_MB"] = rssMb();
  form.close();
}
BENCHMARK(BM_ShowPictureFormAgain)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One page down the grid per iteration, painted; wraps at the end.
void BM_ScrollGridPage(benchmark::State& state) {
  useFolder();
  TRecordForm form(Kind::Picture);
  form.show();
  QScrollBar* bar = form.DBGrid1->verticalScrollBar();
  QPixmap target(form.DBGrid1->viewport()->size());
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    form.DBGrid1->viewport()->render(&target);
  }
  state.counters["maxrss_MB"] = rssMb();
  form.close();
}
BENCHMARK(BM_ScrollGridPage)->Unit(benchmark::kMicrosecond);

// Jumps to scattered places of the table, as dragging the scroll bar does.
void BM_ScrollGridJump(benchmark::State& state) {
  useFolder();
  TRecordForm form(Kind::Picture);
  form.show();
  QScrollBar* bar = form.DBGrid1->verticalScrollBar();
  QPixmap target(form.DBGrid1->viewport()->size());
  unsigned x = 12345;
  for (auto _ : state) {
    x = x * 1103515245u + 12345u;
    bar->setValue(int(x % unsigned(bar->maximum() + 1)));
    form.DBGrid1->viewport()->render(&target);
  }
  form.close();
}
BENCHMARK(BM_ScrollGridJump)->Unit(benchmark::kMicrosecond);

// Next record: posts nothing, shows the next record and its picture.
void BM_NextRecord(benchmark::State& state) {
  useFolder();
  TRecordForm form(Kind::Picture);
  form.show();
  for (auto _ : state) {
    form.TNextBtnClick();
    QApplication::processEvents();
  }
  form.close();
}
BENCHMARK(BM_NextRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
