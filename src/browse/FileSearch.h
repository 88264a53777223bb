#pragma once
// The explorer's file search: one resumable walk of the disk for the whole
// run, so that Find Next goes on where the last search stopped, even after
// the explorer was closed and opened again. One search uses it at a time
// (the explorer runs at most one and waits for it to end before the next).

#include "platform/finder/FileFinder.h"

#include <QString>

// The walk. Touch it only while no search runs.
finder::ResumableFinder& SearchFinder();
// Whether the walk has been given a root yet this run.
bool SearchFinderRooted();

// Where a search begins.
struct SearchStart {
  enum class Kind {
    Continue,   // where the last search stopped (the disk of folder the first time)
    DiskStart,  // the beginning of the disk that holds folder
    Folder,     // folder and what lies below it
  };
  Kind kind = Kind::Continue;
  QString folder;
};

// The root of the file system that holds folder ("/" for most folders).
QString DiskRootOf(const QString& folder);

// Points the walk as start says; call only while no search runs.
void ApplySearchStart(const SearchStart& start);

// Runs one search on the walk (off the GUI thread).
finder::ResumableFinder::Result SearchFiles(const finder::SearchPlan& plan, work::Control& control);
