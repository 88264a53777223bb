// Every slide show transition on full-HD pictures: the time to compute one
// frame, over the frames of a whole transition (one second at 60 frames a
// second). A show runs at 60 frames a second when the 95th percentile stays
// under 8 ms. After the run, the slowest ten are listed by that percentile.
//   ./bench/bench_transitions                       all 212
//   ./bench/bench_transitions --benchmark_filter=/186$   one of them
#include "platform/transition/Transitions.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kFrames = 60;

QImage picture(bool second) {
  QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      row[x] = second ? qRgb(255 - x / 8, y / 5, (x ^ y) & 255) : qRgb(x / 8, (x + y) & 255, 255 - y / 5);
  }
  return img;
}

struct Result {
  double p95 = 0, max = 0, mean = 0;
};
std::map<int, Result>& results() {
  static std::map<int, Result> r;
  return r;
}

void runTransition(benchmark::State& state, int number) {
  static const QImage from = picture(false), to = picture(true);
  QImage out;
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 1; i <= kFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      transition::render(number, from, to, double(i) / (kFrames + 1), out);
      benchmark::DoNotOptimize(out.constBits());
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  Result r;
  r.p95 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
  r.max = ms.back();
  for (double m : ms) r.mean += m / double(ms.size());
  results()[number] = r;
  state.counters["frame_p95_ms"] = r.p95;
  state.counters["frame_mean_ms"] = r.mean;
  state.counters["frame_max_ms"] = r.max;
}

}  // namespace

int main(int argc, char** argv) {
  for (int n = 1; n <= transition::kCount; ++n)
    benchmark::RegisterBenchmark(("Transition/" + std::to_string(n)).c_str(),
                                 [n](benchmark::State& s) { runTransition(s, n); })
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::vector<std::pair<int, Result>> all(results().begin(), results().end());
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second.p95 > b.second.p95; });
  int over = 0;
  for (const auto& [n, r] : all) over += r.p95 >= 8.0;
  std::printf("\n%zu transitions measured, %d with a 95th percentile of 8 ms or more. Slowest ten:\n", all.size(), over);
  std::printf("%4s  %-42s %8s %8s %8s\n", "no.", "name", "p95 ms", "mean ms", "max ms");
  for (size_t i = 0; i < std::min<size_t>(10, all.size()); ++i) {
    const auto& [n, r] = all[i];
    std::printf("%4d  %-42s %8.2f %8.2f %8.2f\n", n, transition::info(n).name, r.p95, r.mean, r.max);
  }
  return 0;
}
