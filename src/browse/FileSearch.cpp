/*
 * Keeps one finder for the whole process and steers where its next search starts: ApplySearchStart
 * sets the root, then SearchFiles runs a plan from there. The rooted flag beside the finder
 * records that a root was set here, which is what lets Continue leave the walk alone.
 */
#include "browse/FileSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {
struct Walk {
  finder::ResumableFinder finder;
  bool rooted = false;
};
Walk& walk() {
  static Walk w;
  return w;
}
}  // namespace

finder::ResumableFinder& SearchFinder() { return walk().finder; }

bool SearchFinderRooted() { return walk().rooted; }

QString DiskRootOf(const QString& folder) {
  // An empty folder, or one that is not an existing directory, is answered with the disk of the
  // home directory.
  const QString f = folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder;
  const QStorageInfo disk(f);
  const QString root = disk.isValid() ? disk.rootPath() : QString();
  return root.isEmpty() ? QStringLiteral("/") : root;
}

void ApplySearchStart(const SearchStart& start) {
  Walk& w = walk();
  switch (start.kind) {
    case SearchStart::Kind::Continue:
      // Returning without setRoot leaves the walk as the last search left it, whatever
      // start.folder holds.
      if (w.rooted) return;
      w.finder.setRoot(DiskRootOf(start.folder));
      break;
    case SearchStart::Kind::DiskStart:
      w.finder.setRoot(DiskRootOf(start.folder));
      break;
    case SearchStart::Kind::Folder:
      w.finder.setRoot(QDir::cleanPath(start.folder));
      break;
  }
  w.rooted = true;
}

finder::ResumableFinder::Result SearchFiles(const finder::SearchPlan& plan, work::Control& control) {
  return walk().finder.find(plan, control);
}
