// A program the tests start and kill half-way through writing, to see what
// a kill leaves behind:
//   stops_midway unzip <package.ZIP>
//   stops_midway backup <catalogue> <package template> <folder>
// It runs the unpacking or the backup as the program does, and once part of
// a file is written it prints "writing" and waits to be killed.
#include "output/Backup.h"
#include "output/Packages.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace {

class StopsWhenUnderWay : public work::Control {
 public:
  bool cancelled() const override { return false; }
  void progress(qint64 done, qint64, const QString&) override {
    if (done <= 0) return;
    std::puts("writing");
    std::fflush(stdout);
    for (;;) ::pause();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  StopsWhenUnderWay control;
  if (args.size() == 2 && args[0] == QLatin1String("unzip")) {
    packages::unzipPackage(args[1], control);
  } else if (args.size() == 4 && args[0] == QLatin1String("backup")) {
    const QDir folder(args[3]);
    backup::backupFiles({{args[1], folder.filePath(QStringLiteral("Kesmere.MDB")), {QString()}},
                         {args[2], folder.filePath(QStringLiteral("PackFile.MDB")), {QString()}}},
                        control);
  } else {
    std::fputs("usage: stops_midway unzip <zip> | backup <catalogue> <template> <folder>\n", stderr);
    return 2;
  }
  std::puts("finished");  // never under way: the test's fixture is wrong
  return 1;
}
