// What the program costs once its window shows, on an empty catalogue (what
// runs then is not the catalogue's work): the CPU time of the whole process
// in the first 3 s after the main window is shown, how long until it is
// quiet (no 100 ms stretch above 10% of a core any more), and the share of a
// core it takes while idle over the next 10 s.
// The argument chooses SANE's configuration: 0 = only its test backend, as
// the tests run; 1 = the system's, as users run it (its backends may probe
// the LAN).
// Each run is a child process of its own (one QApplication per process).
//
// BM_IdleOnScreen runs the program itself as a user does, on a private X
// server with a window manager (Xvfb and openbox), on the empty catalogue:
// the CPU time of the whole process in its first 3 s (its start, with what
// it sets up for drawing) and its share of a core over 20 s of idling after
// that. The program is the build's, or the one PELMORA_BENCH_PROGRAM
// names; with PELMORA_BENCH_OTHER_PROGRAM also set, the two take turns and
// the other's medians stand beside.
#include "BenchSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// CPU time of the whole process (threads that have ended included) but the
// calling thread, in ns.
qint64 processCpuNs() {
  const auto ns = [](const rusage& u) {
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000 +
           (qint64(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
  };
  rusage all{}, self{};
  getrusage(RUSAGE_SELF, &all);
  getrusage(RUSAGE_THREAD, &self);
  return ns(all) - ns(self);
}

// Samples the process's CPU every 10 ms on a thread of its own, whose own
// time it leaves out.
class CpuSampler {
 public:
  void start() {
    worker_ = std::thread([this] {
      QElapsedTimer clock;
      clock.start();
      while (!stop_) {
        samples_.push_back({clock.nsecsElapsed(), processCpuNs()});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  void finish() {
    stop_ = true;
    worker_.join();
  }
  // CPU ns between the samples nearest to the two times (ms after start).
  qint64 cpuBetween(double fromMs, double toMs) const { return at(toMs) - at(fromMs); }
  // The end of the last 100 ms stretch before untilMs above `share` of a core.
  double busyUntilMs(double untilMs, double share) const {
    double last = 0;
    for (double t = 0; t + 100 <= untilMs; t += 10)
      if (double(cpuBetween(t, t + 100)) > share * 100e6) last = t + 100;
    return last;
  }

 private:
  qint64 at(double ms) const {
    qint64 cpu = samples_.empty() ? 0 : samples_.front().second;
    for (const auto& [t, c] : samples_) {
      if (double(t) / 1e6 > ms) break;
      cpu = c;
    }
    return cpu;
  }
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::vector<std::pair<qint64, qint64>> samples_;
};

using Numbers = std::array<double, 4>;

Numbers afterShow(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterWindows();
  windows::createForms();
  CpuSampler sampler;
  sampler.start();
  Tessary1->show();
  QEventLoop loop;
  QTimer::singleShot(13000, &loop, &QEventLoop::quit);
  loop.exec();
  sampler.finish();
  return {double(sampler.cpuBetween(0, 3000)) / 1e6, sampler.busyUntilMs(3000, 0.1),
          double(sampler.cpuBetween(3000, 13000)) / 1e6 / 10000 * 100};
}

int gArgc = 1;
char** gArgv = nullptr;

void BM_AfterShow(benchmark::State& state) {
  const QString folder = benchsupport::keptProgramFolder(QStringLiteral("pelmora-bench-idle-empty"), [](db::Database&) {});
  qputenv("PELMORA_HOME", folder.toLocal8Bit());
  if (state.range(0) == 0)
    benchsupport::useSaneTestBackend();
  else
    qunsetenv("SANE_CONFIG_DIR");
  Numbers n{};
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const Numbers out = afterShow(gArgc, gArgv);
      _exit(write(fds[1], out.data(), sizeof out) == ssize_t(sizeof out) ? 0 : 1);
    }
    close(fds[1]);
    const bool ok = read(fds[0], n.data(), sizeof n) == ssize_t(sizeof n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("child failed");
    state.SetIterationTime(n[0] / 1000.0);
  }
  state.counters["cpu_first_3s_ms"] = n[0];
  state.counters["busy_until_ms"] = n[1];
  state.counters["idle_core_pct"] = n[2];
}
BENCHMARK(BM_AfterShow)->ArgName("system_sane")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- on a real display

// CPU time of every thread of a running process, in ns (threads that have
// ended no longer count).
qint64 runningCpuNs(qint64 pid) {
  qint64 sum = 0;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
    if (f.open(QIODevice::ReadOnly)) sum += f.readAll().split(' ').value(0).toLongLong();
  }
  return sum;
}

// An X server of its own with a window manager; gone with this object.
class Screen {
 public:
  Screen() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return;
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && waited.elapsed() < 10000 && server_.state() != QProcess::NotRunning) {
      server_.waitForReadyRead(200);
      number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) return;
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    const QString ready = QDir::temp().filePath(QStringLiteral("pelmora-bench-wm-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(ready);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    manager_.setProcessEnvironment(env);
    manager_.start(QStringLiteral("openbox"),
                   {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    waited.restart();
    while (!QFile::exists(ready) && waited.elapsed() < 10000) QThread::msleep(50);
    if (!QFile::remove(ready)) display_.clear();
  }
  ~Screen() {
    for (QProcess* p : {&manager_, &server_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill(), p->waitForFinished(5000);
    }
  }
  QString display() const { return display_; }
  // Whether a window whose title matches is showing.
  bool showing(const QString& title) const {
    QProcess search;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
    search.waitForFinished(10000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
  }

 private:
  QProcess server_, manager_;
  QString display_;
};

// A program folder with an empty catalogue and the start tips turned off
// (they would stand open over the window).
QString screenProgramFolder() {
  const QString folder = benchsupport::keptProgramFolder(QStringLiteral("pelmora-bench-idle-screen"), [](db::Database&) {});
  TMainWindowSettings window;
  InitDefaults(window);
  DefaultColors();
  DefaultOptions();
  AppGlobals.ShowStartTips = false;
  SaveOptions(folder + QStringLiteral("/Options.INI"), window);
  AppGlobals = TGlobals{};
  return folder;
}

struct OnScreen {
  double startCpuMs = -1;  // the first 3 s
  double idlePct = -1;     // of a core, over the idle interval
};

// One run of the program on the screen: started, shown, 3 s, then 5 s to
// settle and 20 s idle.
OnScreen runOnScreen(const Screen& screen, const QString& program, const QString& folder) {
  OnScreen out;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), screen.display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("PELMORA_HOME"), folder);
  // Run by root the browser engine starts only with its sandbox turned
  // off; a user's program has it, with what it sets up for drawing.
  if (geteuid() == 0) env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  p.start(program, {});
  if (!p.waitForStarted(10000)) return out;
  const qint64 pid = p.processId();
  bool shown = false;
  while (!shown && clock.elapsed() < 30000 && p.state() == QProcess::Running)
    shown = screen.showing(QStringLiteral("^Pelmora 7\\.6"));
  const auto sleepUntil = [&](qint64 ms) {
    while (clock.elapsed() < ms && p.state() == QProcess::Running) QThread::msleep(10);
  };
  if (shown) {
    sleepUntil(3000);
    out.startCpuMs = double(runningCpuNs(pid)) / 1e6;
    sleepUntil(8000);
    const qint64 from = runningCpuNs(pid);
    QElapsedTimer idle;
    idle.start();
    sleepUntil(28000);
    if (p.state() == QProcess::Running)
      out.idlePct = double(runningCpuNs(pid) - from) / double(idle.nsecsElapsed()) * 100;
  }
  p.terminate();
  if (!p.waitForFinished(10000)) p.kill(), p.waitForFinished(5000);
  return out;
}

void BM_IdleOnScreen(benchmark::State& state) {
  const Screen screen;
  if (screen.display().isEmpty()) return state.SkipWithError("no Xvfb or openbox here");
  const QString folder = screenProgramFolder();
  benchsupport::useSaneTestBackend();
  const QString program = qEnvironmentVariableIsEmpty("PELMORA_BENCH_PROGRAM")
                              ? QStringLiteral(PELMORA_PROGRAM_DIR "/Pelmora")
                              : qEnvironmentVariable("PELMORA_BENCH_PROGRAM");
  const QString other = qEnvironmentVariable("PELMORA_BENCH_OTHER_PROGRAM");
  constexpr int kRounds = 5;
  std::vector<double> start, idle, otherStart, otherIdle;
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  for (auto _ : state) {
    QElapsedTimer all;
    all.start();
    for (int round = 0; round < kRounds; ++round) {
      const auto runProgram = [&] {
        const OnScreen r = runOnScreen(screen, program, folder);
        if (r.idlePct < 0) return false;
        start.push_back(r.startCpuMs);
        idle.push_back(r.idlePct);
        return true;
      };
      const auto runOther = [&] {
        if (other.isEmpty()) return true;
        const OnScreen r = runOnScreen(screen, other, folder);
        if (r.idlePct < 0) return false;
        otherStart.push_back(r.startCpuMs);
        otherIdle.push_back(r.idlePct);
        return true;
      };
      const bool ok = round % 2 == 0 ? runProgram() && runOther() : runOther() && runProgram();
      if (!ok) return state.SkipWithError("the program did not show or did not stay");
    }
    state.SetIterationTime(double(all.nsecsElapsed()) / 1e9);
  }
  state.counters["cpu_first_3s_ms"] = median(start);
  state.counters["idle_core_pct"] = median(idle);
  if (!other.isEmpty()) {
    state.counters["other_cpu_first_3s_ms"] = median(otherStart);
    state.counters["other_idle_core_pct"] = median(otherIdle);
  }
}
BENCHMARK(BM_IdleOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  gArgv = argv;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
