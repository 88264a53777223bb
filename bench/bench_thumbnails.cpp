// The thumbnail window on a folder of 24-megapixel photos and on an album
// of stored pictures: how long until the first screen of thumbnails is
// painted, how long until all are shown, and the longest time the window
// did not answer meanwhile (the longest gap between the beats of a 5 ms
// timer); against decoding the same pictures at thumbnail scale
// (QImageReader::setScaledSize) on every core. Warm cache; offscreen.
//
// 120 photos and 1,000 stored pictures by default;
// PELMORA_BENCH_THUMBS_FULL=1 takes 1,000 photos and 10,000 stored ones.
// PELMORA_BENCH_THUMBS_DIR reuses the files of an earlier run.
#include "BenchSupport.h"
#include "browse/ThumbnailWindow.h"
#include "core/FileNames.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

namespace {

// Builds two sets of generated JPEGs, files in a folder and blobs in a catalogue, and times each
// set twice: decoded directly by a pool of threads, and shown by a real thumbnail window. The sets
// are made on first use and cached in statics, and each benchmark asks for its set before its
// timed loop, so generating is never measured. Both window benchmarks share one measuring routine,
// which pumps the event loop until the window reports it is filled. The application object and the
// global settings must be in place before a window is built, so main prepares them before running
// anything.
bool full() { return qEnvironmentVariableIntValue("PELMORA_BENCH_THUMBS_FULL") != 0; }
int photoCount() { return full() ? 1000 : 120; }
int storedCount() { return full() ? 10000 : 1000; }
// Pictures encoded per set; the rest are copies. Item i gets picture i % 4, so 120 photos cost
// four encodings, not 120.
constexpr int kDistinct = 4;
const QSize kThumb(88, 88);
const QSize kPictureBox(80, 80);  // the thumbnail less its border

// The first call settles the folder for the whole process. A temporary folder is held by the
// static pointer and removed at exit; a folder named by the environment never gets such an owner,
// so its files stay for the next run.
QString baseDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = qEnvironmentVariable("PELMORA_BENCH_THUMBS_DIR");
  if (path.isEmpty()) {
    dir = std::make_unique<QTemporaryDir>();
    path = dir->path();
  }
  QDir().mkpath(path);
  return path;
}

// A photo-like picture: soft gradients, shapes and grain.
QByteArray jpeg(QSize size, int seed) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, size.width(), size.height());
  g.setColorAt(0, QColor::fromHsv((seed * 70) % 360, 120, 220));
  g.setColorAt(1, QColor::fromHsv((seed * 70 + 150) % 360, 160, 90));
  p.fillRect(image.rect(), g);
  // Seeded, so a given size and seed draw the same shapes and grain each time.
  std::mt19937 random(seed);
  for (int i = 0; i < 60; ++i) {
    p.setBrush(QColor::fromHsv(int(random() % 360), 140, 200, 120));
    p.setPen(Qt::NoPen);
    const int w = int(random() % (size.width() / 4)) + 20;
    p.drawEllipse(int(random() % size.width()), int(random() % size.height()), w, w * 2 / 3);
  }
  // The painter must let go of the image before its pixels are written directly.
  p.end();
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      // Grain from -8 to 8, added equally to red, green and blue so that it changes brightness;
      // the clamps keep a channel of 250 plus 8 at 255 instead of wrapping.
      const int n = int(random() % 17) - 8;
      const QRgb c = line[x];
      line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
    }
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 88);
  return out;
}

const QStringList& photos() {
  static QStringList list;
  if (!list.isEmpty()) return list;
  const QString folder = baseDir() + QStringLiteral("/photos");
  QDir().mkpath(folder);
  std::vector<QByteArray> distinct;
  for (int i = 0; i < photoCount(); ++i) {
    const QString file = QDir(folder).filePath(QStringLiteral("DSC_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
    list << file;
    // An existing file is kept by name alone, without looking at its content. The large pictures
    // are encoded only once a file is found missing, so a complete folder costs no encoding.
    if (QFile::exists(file)) continue;
    if (distinct.empty())
      for (int d = 0; d < kDistinct; ++d) distinct.push_back(jpeg(QSize(6000, 4000), d));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.write(distinct[size_t(i % kDistinct)]);
  }
  return list;
}

// A catalogue with the stored pictures, and their IDs.
const QList<qint64>& storedIds() {
  static QList<qint64> ids;
  if (!ids.isEmpty()) return ids;
  const QString path = baseDir() + QStringLiteral("/Kesmere.MDB");
  // Must be asked before the next call, which can create the file: true means the catalogue was
  // there already.
  const bool made = QFile::exists(path);
  db::Database::createFromSchema(path, benchsupport::catalogSchema(), nullptr);
  auto database = db::Database::open(path, {}, nullptr);
  // A kept catalogue is reused only if its row count fits this run. Going from 1,000 to 10,000
  // pictures empties the table and fills it again.
  if (!made || database->scalar(QStringLiteral("SELECT count(*) FROM Pictures")).toInt() != storedCount()) {
    database->exec(QStringLiteral("DELETE FROM Pictures"));
    std::vector<QByteArray> distinct;
    for (int d = 0; d < kDistinct; ++d) distinct.push_back(jpeg(QSize(1600, 1200), d + 10));
    // One transaction around all the inserts, as otherwise each would be committed on its own.
    database->exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < storedCount(); ++i)
      database->exec(QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, Picture) VALUES "
                                    "('Holiday', ?, ?, ?)"),
                     {QStringLiteral("P%1").arg(i), QStringLiteral("P%1.JPG").arg(i), distinct[size_t(i % kDistinct)]});
    database->exec(QStringLiteral("COMMIT"));
  }
  db::Statement st = database->prepare(QStringLiteral("SELECT ID FROM Pictures ORDER BY ID"));
  while (st.step()) ids << st.int64(0);
  return ids;
}

// Memory of the process's own (a mapped catalogue file does not count).
double residentMb() {
  // The line reads like "RssAnon: 20480 kB"; the number after the 8-character label, divided by
  // 1024, gives 20 MB. Without the file or the line the result is 0.
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("RssAnon:")) return double(line.mid(8).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
  return 0;
}

QImage scaledDecode(QIODevice* device) {
  QImageReader reader(device);
  const QSize size = reader.size();
  // The size comes from the header, before any pixels are decoded. 6000 x 4000 fits the box as 80
  // x 53, and 1600 x 1200 as 80 x 60. If the size is unknown, the picture is decoded at full size.
  if (size.isValid()) reader.setScaledSize(size.scaled(kPictureBox, Qt::KeepAspectRatio));
  return reader.read();
}

// count pictures decoded at thumbnail scale by every core.
template <class Decode>
void onEveryCore(int count, Decode decode) {
  // Threads draw indexes from one shared counter, so each index is decoded once and a slow picture
  // holds up only its own thread. decode runs on several threads at once and must not change
  // shared state.
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < QThread::idealThreadCount(); ++t)
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) benchmark::DoNotOptimize(decode(i));
    });
  for (std::thread& t : threads) t.join();
}

void BM_DecodePhotosOnEveryCore(benchmark::State& state) {
  const QStringList& list = photos();
  for (auto _ : state)
    onEveryCore(int(list.size()), [&](int i) {
      QFile f(list[i]);
      f.open(QIODevice::ReadOnly);
      return scaledDecode(&f);
    });
}

void BM_DecodeStoredOnEveryCore(benchmark::State& state) {
  const QList<qint64>& ids = storedIds();
  const QByteArray path = QFile::encodeName(baseDir() + QStringLiteral("/Kesmere.MDB"));
  for (auto _ : state) {
    // Each core reads through a connection of its own.
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < QThread::idealThreadCount(); ++t)
      threads.emplace_back([&] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT Picture FROM Pictures WHERE ID = ?", -1, &st, nullptr);
        for (int i = next++; i < ids.size(); i = next++) {
          sqlite3_bind_int64(st, 1, ids[i]);
          if (sqlite3_step(st) == SQLITE_ROW) {
            // Copies the blob, since SQLite's pointer is good only until the statement is stepped,
            // reset or finalized.
            QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(scaledDecode(&buffer));
          }
          // A stepped statement must be reset before the next ID can be bound to it.
          sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close_v2(h);
      });
    for (std::thread& t : threads) t.join();
  }
}

// Opens the window for the request and measures it until it is filled.
void thumbnailWindow(benchmark::State& state, const windows::ThumbnailRequest& request, int expected) {
  double first = 0, whole = 0, memory = 0;
  qint64 stall = 0;
  for (auto _ : state) {
    const double before = residentMb();
    benchsupport::StallMeter stalls;
    QElapsedTimer t;
    t.start();
    stalls.start();
    auto* w = new TMDIChild5(request);
    bool filled = false;
    // The handler writes to a local of this round, so the window has to be deleted before the
    // round ends.
    QObject::connect(w, &TMDIChild5::filled, [&] { filled = true; });
    w->resize(1000, 700);
    w->show();
    // The first screen: as many thumbnails as the view has room for.
    const QSize cell = w->ImageEnMView1->gridSize();
    const QSize room = w->ImageEnMView1->viewport()->size();
    // Whole columns times rows, counting a row that is partly visible. A 980 x 690 view with 100 x
    // 110 cells gives 9 x 7 = 63. The inner limits avoid dividing by zero, and the outer one stops
    // the loop below from waiting for more pictures than exist.
    const int screen = std::min(expected, std::max(1, room.width() / std::max(1, cell.width())) *
                                              std::max(1, (room.height() + cell.height() - 1) / std::max(1, cell.height())));
    while (w->Thumbs->rowCount() < screen && !filled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Paints at once rather than queuing an update, so the first-screen time includes the drawing.
    w->ImageEnMView1->viewport()->repaint();
    first = double(t.nsecsElapsed()) / 1e6;
    while (!filled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    whole = double(t.nsecsElapsed()) / 1e6;
    stalls.stop();
    // Stall and memory keep the worst round, while the two times reported are those of the last
    // round.
    stall = std::max(stall, stalls.longestMs());
    memory = std::max(memory, residentMb() - before);
    if (w->Thumbs->rowCount() != expected) state.SkipWithError("not every picture was shown");
    delete w;
    // Handles events left over from the closed window before the next round starts. This and the
    // deletion count in the benchmark's own time, but not in the counters.
    QCoreApplication::processEvents();
  }
  state.counters["first_screen_ms"] = first;
  state.counters["all_shown_ms"] = whole;
  state.counters["longest_stall_ms"] = double(stall);
  state.counters["rss_growth_MB"] = memory;
}

void BM_FolderWindow(benchmark::State& state) {
  const QStringList& list = photos();
  const QString folder = QFileInfo(list.first()).path();
  thumbnailWindow(state, {QLatin1Char('C'), folder, {}, folder, QStringLiteral("*.JPG;*.JPEG")}, int(list.size()));
}

void BM_AlbumWindow(benchmark::State& state) {
  const QList<qint64>& ids = storedIds();
  thumbnailWindow(state, {QLatin1Char('T'), QStringLiteral("Photo Album - Holiday"), ids, {}, {}}, int(ids.size()));
}

}  // namespace

// Real time, because the decoding happens on other threads, whose work the main thread's CPU time
// would leave out.
BENCHMARK(BM_DecodePhotosOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FolderWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecodeStoredOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AlbumWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, which picks the platform then; a platform
  // chosen by the caller is respected.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TMainWindowSettings window;
  InitDefaults(window);
  DefaultColors();
  DefaultOptions();
  // These overrides follow the default setters, which could otherwise overwrite them.
  AppGlobals.ShowStartTips = false;
  AppGlobals.MaximizeWindows = false;
  AppGlobals.ThumbWidth = AppGlobals.ThumbHeight = 2.2;
  AppGlobals.ProgramFolder = baseDir();
  AppGlobals.CatalogFile = files::Catalog;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
