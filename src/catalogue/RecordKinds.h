#pragma once
// How the five record forms differ: one row per item kind. The form class
// reads its captions, sizes, texts and rules from here; the tables and
// columns come from the kind table (ItemKinds).

#include "platform/DataSetModel.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class RememberChoice { Never, OnClick, OnDoubleClick };
enum class PathDoubleClick { Nothing, LoadPicture, FileDialog };

struct RecordFormKind {
  Kind kind;
  const char* variable;   // "PictInfo1"
  const char* className;  // "TPictInfo1"
  QString caption;
  int height = 0, width = 0;
  QString messageWord;  // "Picture", "Text": the check messages
  QString deleteWord;   // "Picture", "Document": the delete question
  // Tool bar hints: Add, Delete, Edit, Save, Cancel, Find, Help.
  QStringList hints;
  QString groupBoxName, priorityBoxName;
  RememberChoice remember = RememberChoice::Never;
  bool priorityReversed = false;
  bool findCaseInsensitive = false;
  QString TGlobals::*currentList = nullptr;
  QString helpPage;
  std::vector<ModelColumn> gridColumns;
  // Label2 (list) .. Label8 (comments); Label9, Label10 are shared.
  QStringList labels;
  QString findPrompt, findHint;
  PathDoubleClick pathDoubleClick = PathDoubleClick::Nothing;
  QString dialogTitle;
  std::vector<int> filterIndexes;  // into the file filter table
  bool askSaveAnyway = false;      // missing file on an existing record
  bool webAddressesAllowed = false;
  bool takesPlayerHandOver = false;
};

const RecordFormKind& RecordFormKindOf(Kind k);

// The check messages, each ending with a blank.
QString BlankMessage(const RecordFormKind& k, const QString& what);  // what: "Name", "Description", "Path"
QString NotFoundMessage(const RecordFormKind& k);
inline const QString SaveAnywayQuestion = QStringLiteral("  Do you want to Save Anyway? ");
