// The media layer on a local 1080p video (H.264 at 8 Mbit/s + AAC, 60 s of
// scrolling colour bars, made here on
// the first run and kept in the temporary folder): opening it to its first
// frame, taking a still (the frame on show, and the frame at a position),
// and saving a one-minute selection as AVI against gst-launch-1.0 running
// the same pipeline as a process. The same three again through the player
// window, as the user's commands run them.
#include "BenchSupport.h"
#include "browse/MediaPlayer.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "platform/Notices.h"
#include "platform/media/FrameGrab.h"
#include "platform/media/Player.h"
#include "platform/media/SaveSelection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

constexpr int kSeconds = 60;

bool runGst(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("gst-launch-1.0"), QStringList{QStringLiteral("-q")} + args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Waits in a real event loop, as the program does: objects a player hands
// to deleteLater() are deleted only by one (processEvents() alone keeps
// them, and every player's pipeline and buffers with them).
bool waitFor(const std::function<bool()>& done, int ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QElapsedTimer t;
  t.start();
  bool ok = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    ok = done();
    if (ok || t.elapsed() > ms) loop.quit();
  });
  poll.start(1);
  loop.exec();
  return ok;
}

// After a player is gone: what it left for deleteLater() goes now, as it
// would in the program's event loop.
void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The resident size (MB): with deferred deletes run, it stays level from
// one player to the next.
double rssMb() { return benchsupport::statusMb("VmRSS"); }

QString folder() { return QDir::tempPath() + QStringLiteral("/pelmora-bench-media"); }

// Delete the folder to make the video afresh.
const QString& video1080() {
  static QString path;
  if (!path.isEmpty()) return path;
  QDir().mkpath(folder());
  path = folder() + QStringLiteral("/film1080.mp4");
  if (QFile::exists(path)) return path;
  const QString tmp = path + QStringLiteral(".part");
  const int frames = kSeconds * 25;
  const bool ok = runGst(QStringList{
      "-e", "videotestsrc", "num-buffers=" + QString::number(frames), "pattern=smpte", "horizontal-speed=4", "!",
      "video/x-raw,width=1920,height=1080,framerate=25/1", "!", "openh264enc", "bitrate=8000000", "gop-size=50",
      "multi-thread=4", "!", "h264parse", "!", "queue", "!", "mp4mux", "name=m", "!", "filesink",
      "location=" + tmp, "audiotestsrc", "num-buffers=" + QString::number(frames * 44100 / 25 / 1024 + 1), "!",
      "audioconvert", "!", "avenc_aac", "!", "queue", "!", "m."});
  if (ok) QFile::rename(tmp, path);
  return path;
}

// What saving the selection runs, spelt for gst-launch-1.0 (the bit rate is
// the one the encoder gets for 1080p at 25 frames a second).
QStringList sameCut(const QString& out, bool reencode) {
  QStringList a{"filesrc", "location=" + video1080(), "!", "qtdemux", "name=d", "avimux", "name=m", "!",
                "filesink", "location=" + out};
  if (reencode)
    a << QStringList{"d.video_0", "!", "queue", "!", "h264parse", "!", "avdec_h264", "!", "queue", "!",
                     "videoconvert", "!", "avenc_msmpeg4", "bitrate=6220800", "threads=auto", "!", "m.",
                     "d.audio_0", "!", "queue", "!", "aacparse", "!", "avdec_aac", "!", "audioconvert", "!",
                     "audioresample", "!", "lamemp3enc", "!", "m."};
  else
    a << QStringList{"d.video_0", "!", "queue", "!", "h264parse", "config-interval=-1", "!",
                     "video/x-h264,stream-format=byte-stream,alignment=au", "!", "m.", "d.audio_0", "!", "queue", "!",
                     "aacparse", "!", "audio/mpeg,mpegversion=4,stream-format=raw", "!", "m."};
  return a;
}

void BM_OpenToFirstFrame(benchmark::State& state) {
  const QString path = video1080();
  settle();
  const double before = rssMb();
  for (auto _ : state) {
    {
      media::Player player;
      bool shown = false;
      QObject::connect(&player, &media::Player::frameShown, [&] { shown = true; });
      QElapsedTimer t;
      t.start();
      player.open(path);
      if (!waitFor([&] { return shown; }, 10000)) state.SkipWithError("no frame");
      state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    settle();
  }
  state.counters["rss_growth_MB_per_player"] = (rssMb() - before) / double(state.iterations());
}
BENCHMARK(BM_OpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StillOfTheFrameOnShow(benchmark::State& state) {
  media::Player player;
  bool shown = false;
  QObject::connect(&player, &media::Player::frameShown, [&] { shown = true; });
  player.open(video1080());
  player.setPosition(30000);
  waitFor([&] { return shown && player.currentFrameTimeMs() >= 29000; }, 10000);
  for (auto _ : state) {
    const QImage still = player.currentFrame();
    if (still.size() != QSize(1920, 1080)) state.SkipWithError("wrong size");
    benchmark::DoNotOptimize(still.constBits());
  }
}
BENCHMARK(BM_StillOfTheFrameOnShow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StillAtAPosition(benchmark::State& state) {
  const QString path = video1080();
  for (auto _ : state) {
    const QImage still = media::grabFrame(path, 31234);
    if (still.size() != QSize(1920, 1080)) state.SkipWithError("wrong size");
  }
}
BENCHMARK(BM_StillAtAPosition)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 0: streams copied (what this input gets); 1: encoded anew.
void BM_SaveOneMinute(benchmark::State& state) {
  const QString path = video1080();
  const QString out = folder() + QStringLiteral("/cut.avi");
  const auto method = state.range(0) ? media::CutMethod::Reencode : media::CutMethod::Auto;
  for (auto _ : state) {
    work::SimpleControl control;
    const media::SaveResult r = media::saveSelection(path, out, 0, kSeconds * 1000, control, method);
    if (!r.ok()) state.SkipWithError(r.message.toUtf8().constData());
    state.counters["seconds_saved"] = r.durationMs / 1000.0;
  }
  QFile::remove(out);
}
BENCHMARK(BM_SaveOneMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SameCutWithGstLaunch(benchmark::State& state) {
  const QString out = folder() + QStringLiteral("/cut-gst.avi");
  const QStringList args = sameCut(out, state.range(0) != 0);
  for (auto _ : state)
    if (!runGst(args)) state.SkipWithError("gst-launch-1.0 failed");
  QFile::remove(out);
}
BENCHMARK(BM_SameCutWithGstLaunch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// ------------------------------------------------------------ through the player window

// Answers the save dialog with a fixed file; every other notice is dropped.
class SaveAnswer : public notices::Service {
 public:
  QString target;
  notices::Answer message(QWidget*, const QString&, const QString&, notices::Icon, notices::Buttons) override {
    return notices::Answer::Ok;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&, int*) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&, int*) override { return target; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString folder(QWidget*, const QString&, const QString&) override { return {}; }
  std::optional<QColor> colour(QWidget*, const QColor&) override { return std::nullopt; }
};

std::unique_ptr<TMDIChild3> playerOn(const QString& path) {
  auto w = std::make_unique<TMDIChild3>(windows::PlayerRequest{path, ClassifyFileType(FileExtension(path))});
  w->resize(960, 600);
  return w;
}

void BM_PlayerWindowOpenToFirstFrame(benchmark::State& state) {
  const QString path = video1080();
  settle();
  const double before = rssMb();
  for (auto _ : state) {
    {
      QElapsedTimer t;
      t.start();
      auto w = playerOn(path);
      w->show();
      if (!waitFor([&] { return !w->Media->currentFrame().isNull(); }, 10000)) state.SkipWithError("no frame");
      state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    settle();
  }
  state.counters["rss_growth_MB_per_player"] = (rssMb() - before) / double(state.iterations());
}
BENCHMARK(BM_PlayerWindowOpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The capture command: the frame on show written as a new picture file.
void BM_PlayerWindowCapture(benchmark::State& state) {
  QTemporaryDir program;
  AppGlobals.ProgramFolder = program.path();
  auto w = playerOn(video1080());
  w->show();
  w->Media->pause();
  w->Media->setPosition(30000);
  waitFor([&] { return w->Media->currentFrameTimeMs() >= 29000; }, 10000);
  for (auto _ : state) w->CaptureBtnClick();
  state.counters["stills"] = double(QDir(program.filePath("Pictures")).entryList(QDir::Files).size());
  w.reset();
  settle();
}
BENCHMARK(BM_PlayerWindowCapture)->Unit(benchmark::kMillisecond)->Iterations(10);

// The save command on a selection of the whole minute, to its result.
void BM_PlayerWindowSaveOneMinute(benchmark::State& state) {
  const QString target = folder() + QStringLiteral("/cut-window.avi");
  auto* answer = new SaveAnswer;
  answer->target = target;
  auto previous = notices::setService(std::unique_ptr<notices::Service>(answer));
  auto w = playerOn(video1080());
  w->show();
  waitFor([&] { return w->Media->duration() > 0; }, 10000);
  for (auto _ : state) {
    int result = -1;  // -1: not yet; 0: failed; 1: saved
    const auto c = QObject::connect(w.get(), &TMDIChild3::selectionSaved, [&](bool ok) { result = ok; });
    w->SelectionStart = 0;
    w->SelectionEnd = kSeconds * 1000;
    w->MedBtnSaveClick();
    if (!waitFor([&] { return result >= 0; }, 600000) || result != 1) state.SkipWithError("not saved");
    QObject::disconnect(c);
  }
  w.reset();
  settle();
  notices::setService(std::move(previous));
  QFile::remove(target);
}
BENCHMARK(BM_PlayerWindowSaveOneMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  video1080();  // made before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
