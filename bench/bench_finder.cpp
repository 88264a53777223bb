// Searching a generated tree of 200,000 files for a name that is not there,
// against `find <root> -iname <name>` on the same tree, warm cache, in one
// run. PELMORA_BENCH_FINDER_ROOT reuses a tree made by an earlier run.
#include "platform/finder/FileFinder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

// 20 x 10 x 10 folders of 100 files each, two folder levels above them.
QString tree() {
  static std::unique_ptr<QTemporaryDir> dir;
  static QString root;
  if (!root.isEmpty()) return root;
  root = qEnvironmentVariable("PELMORA_BENCH_FINDER_ROOT");
  if (root.isEmpty()) {
    dir = std::make_unique<QTemporaryDir>();
    root = dir->path();
  }
  if (!QFile::exists(root + "/t19/s9/f9/IMG_00099.JPG")) {
    for (int t = 0; t < 20; ++t)
      for (int s = 0; s < 10; ++s)
        for (int f = 0; f < 10; ++f) {
          const QString folder = QStringLiteral("%1/t%2/s%3/f%4").arg(root).arg(t).arg(s).arg(f);
          QDir().mkpath(folder);
          for (int i = 0; i < 100; ++i) {
            const QByteArray name = QFile::encodeName(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
            ::close(::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
          }
        }
  }
  QProcess::execute(QStringLiteral("find"), {root, QStringLiteral("-name"), QStringLiteral("warm-up")});
  return root;
}

const char* const kMissing = "holiday-2031.jpg";

void BM_FindIname(benchmark::State& state) {
  const QString root = tree();
  for (auto _ : state) {
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QString::fromLatin1(kMissing)});
    find.waitForFinished(-1);
    if (!find.readAllStandardOutput().isEmpty()) state.SkipWithError("found");
  }
}

void BM_FinderMissingName(benchmark::State& state) {
  const QString root = tree();
  const auto plan = finder::SearchPlan::make(QString::fromLatin1(kMissing), finder::kTypedNameCode);
  work::SimpleControl control;
  qint64 files = 0;
  for (auto _ : state) {
    finder::ResumableFinder f(root);
    const auto r = f.find(plan, control);
    if (r.outcome != finder::ResumableFinder::Outcome::Exhausted) state.SkipWithError("found");
    files = r.filesSearched;
  }
  state.counters["files"] = static_cast<double>(files);
}

// A file type that is not there: every full path goes through the masks.
void BM_FinderMissingType(benchmark::State& state) {
  const QString root = tree();
  const auto plan = finder::SearchPlan::make(QStringLiteral("*.XYZ;*.ABC;*Q2K"), 0);
  work::SimpleControl control;
  for (auto _ : state) {
    finder::ResumableFinder f(root);
    if (f.find(plan, control).outcome != finder::ResumableFinder::Outcome::Exhausted) state.SkipWithError("found");
  }
}

}  // namespace

BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FinderMissingName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FinderMissingType)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
