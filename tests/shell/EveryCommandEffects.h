#pragma once
// What each command and button of the program changes that a user sees
// (the effect table the sweep checks after every use), and the row of
// valid input each dialog is completed with.

#include "SweepSupport.h"

#include <QString>

#include <memory>
#include <vector>

namespace sweep {

// What the rows need to know of the run.
struct TableContext {
  QString fixtureDir;  // the files the choosers hand out
  QString outDir;      // where the program is asked to write
  QString catalog;     // the catalogue file
  QString password;    // its password, empty for a plain one
  SweepNotices* notices = nullptr;  // the run's choosers and questions
  QString pictureUrl;  // a picture the local web server hands out
  QString backupFolder;  // a backup of the catalogue made before the run
};

std::vector<EffectRow> effectTable(const TableContext& context);
std::vector<DialogInput> dialogInputs(const TableContext& context);

}  // namespace sweep
