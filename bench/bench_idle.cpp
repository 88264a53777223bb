// What the program costs once its window shows, on an empty catalogue (what
// runs then is not the catalogue's work): the CPU time of the whole process
// in the first 3 s after the main window is shown, how long until it is
// quiet (no 100 ms stretch above 10% of a core any more), and the share of a
// core it takes while idle over the next 10 s.
// The argument chooses SANE's configuration: 0 = only its test backend, as
// the tests run; 1 = the system's, as users run it (its backends may probe
// the LAN).
// Each run is a child process of its own (one QApplication per process).
#include "BenchSupport.h"
#include "core/WindowRegistry.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
