// Slide shows on a catalogue of 1,000 full-HD pictures: saving and reading
// a show of all of them, and starting it in the runner (show read, first
// picture read from the catalogue, decoded and on screen), with the number
// of decoded pictures held at once while it plays.
#include "BenchSupport.h"
#include "browse/SlideShowRunner.h"
#include "browse/SlideShowStore.h"
#include "core/FileNames.h"
#include "core/Globals.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr int kPictures = 1000;
const QString kShow = QStringLiteral("All of them");

QByteArray fullHdJpeg(int i) {
  QImage img(1920, 1080, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 1920, 1080);
  g.setColorAt(0, QColor::fromHsv(i * 37 % 360, 200, 230));
  g.setColorAt(1, QColor::fromHsv(i * 91 % 360, 160, 90));
  p.fillRect(img.rect(), g);
  p.setPen(QPen(Qt::white, 12));
  for (int k = 0; k < 12; ++k) p.drawEllipse(QPoint(960, 540), 80 * k, 45 * k);
  p.end();
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPG", 85);
  return bytes;
}

// A program folder kept between runs (it takes a while to fill); delete it
// to start afresh.
QString programFolder() {
  return benchsupport::keptProgramFolder(QStringLiteral("pelmora-bench-slideshow"), [](db::Database& d) {
    auto st = d.prepare(QStringLiteral(
        "INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, PictPathName, PictDesc, Picture) VALUES (?,?,?,?,?,?)"));
    // A few distinct pictures, so that no decoder cache helps.
    std::vector<QByteArray> blobs;
    for (int i = 0; i < 8; ++i) blobs.push_back(fullHdJpeg(i));
    for (int i = 0; i < kPictures; ++i) {
      st.reset();
      st.bindAll({QStringLiteral("Album"), QStringLiteral("Picture %1").arg(i), QStringLiteral("p%1.jpg").arg(i),
                  QStringLiteral("/home/user/Pictures/p%1.jpg").arg(i), QStringLiteral("Picture number %1").arg(i),
                  blobs[size_t(i) % blobs.size()]});
      st.step();
    }
  });
}

SlideShow allPictures() {
  SlideShow show;
  show.name = kShow;
  show.settings.effectKind = 0;
  for (int i = 1; i <= kPictures; ++i) show.pictures.push_back({QStringLiteral("/home/user/Pictures/p%1.jpg").arg(i - 1), i});
  return show;
}

// The bench catalogue, its show of every picture saved once. The pool keeps
// the connection; nothing here outlives the program's end.
std::shared_ptr<db::Database> useFolder() {
  static bool ready = false;
  const QString folder = programFolder();
  auto database = db::Database::open(folder + QStringLiteral("/Kesmere.MDB"), {}, nullptr);
  if (!ready) {
    ready = true;
    qputenv("PELMORA_HOME", folder.toLocal8Bit());
    AppGlobals.ProgramFolder = folder;
    AppGlobals.CatalogFile = files::Catalog;
    SlideShowStore(database).save(allPictures());
  }
  return database;
}

double currentRssMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024 * 1024) : 0;
}

double rssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// Decoded pictures alive: each is copied into a buffer that counts itself
// out when the last image sharing it goes.
std::atomic<int> live{0};
int peak = 0;
void release(void* data) {
  std::free(data);
  --live;
}
QImage counted(const QImage& image) {
  const qsizetype bytes = image.sizeInBytes();
  void* data = std::malloc(size_t(bytes));
  std::memcpy(data, image.constBits(), size_t(bytes));
  ++live;
  peak = std::max(peak, live.load());
  return QImage(static_cast<uchar*>(data), image.width(), image.height(), image.bytesPerLine(), image.format(), release,
                data);
}

// Saving a show of 1,000 pictures over the same show (one transaction).
void BM_SaveShow(benchmark::State& state) {
  SlideShowStore store(useFolder());
  const SlideShow show = allPictures();
  for (auto _ : state) benchmark::DoNotOptimize(store.save(show));
  state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_SaveShow)->Unit(benchmark::kMillisecond);

// Reading it back with the pictures' descriptions, as the editor does.
void BM_ReadShow(benchmark::State& state) {
  SlideShowStore store(useFolder());
  for (auto _ : state) {
    const auto show = store.load(kShow);
    benchmark::DoNotOptimize(store.pictureDescriptions(show->pictures).size());
  }
}
BENCHMARK(BM_ReadShow)->Unit(benchmark::kMillisecond);

// From the run request to the first picture on screen, without the second
// the window waits before its first tick: the show read, the runner shown
// at 1920x1080, the first picture read, decoded, composed and shown.
void BM_StartShowFirstPicture(benchmark::State& state) {
  useFolder();
  AppGlobals.SlideShowName = kShow;
  for (auto _ : state) {
    TSLSRun1 w;
    w.LoadFromGlobals();
    w.show();
    w.resize(1920, 1080);
    QApplication::processEvents();
    w.Timer1.stop();
    w.Engine().tick();
    if (w.Image1->current().isNull()) state.SkipWithError("no picture shown");
    state.PauseTiming();
    w.close();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_StartShowFirstPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Twenty pictures played with a cross fade (each transition cut short by
// the next picture half-way): the most decoded pictures held at once.
void BM_PlayHeldPictures(benchmark::State& state) {
  auto database = useFolder();
  AppGlobals.SlideShowName = kShow;
  for (auto _ : state) {
    SlideShowStore store(database);
    TSLSRun1 w;
    w.LoadFromGlobals();
    RunPlan plan = w.Engine().plan();
    plan.settings.effectKind = 1;
    plan.settings.transition = 0;
    plan.settings.transitionSeconds = 1;
    w.setPlan(plan);
    w.setPictureSource([&store](const SlideShowItem& e, QSize size) -> std::optional<QImage> {
      const auto bytes = store.pictureBytes(e.recordId);
      if (!bytes) return std::nullopt;
      const auto image = DecodeStoredPicture(*bytes, e.path, size);
      if (!image) return std::nullopt;
      return counted(*image);
    });
    w.show();
    w.resize(1920, 1080);
    QApplication::processEvents();
    w.Timer1.stop();
    peak = 0;
    w.Engine().tick();
    QApplication::processEvents();
    const double base = currentRssMb();
    double top = base;
    for (int i = 0; i < 20; ++i) {
      w.Engine().tick();
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 600) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        top = std::max(top, currentRssMb());
      }
    }
    // Beyond the picture on screen: the transition's start, its end and its frame.
    state.counters["rss_growth_frames"] = (top - base) / (1920.0 * 1080 * 4 / (1024 * 1024));
    w.close();
    QApplication::processEvents();
  }
  state.counters["decoded_held_peak"] = peak;
  state.counters["maxrss_MB"] = rssMb();
}
BENCHMARK(BM_PlayHeldPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
