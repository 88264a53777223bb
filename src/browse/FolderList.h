#pragma once
// The quick folder list "FldrList.Ini": one entry a line,
// folder + " - " + filter name + " - " + filter index. Written whole by the
// folder list dialog; read by it and by the explorer, whose quick folder
// button walks the lines one per click.

#include <QString>
#include <QStringList>

#include <optional>

inline const QString FolderListFile = QStringLiteral("\\FldrList.Ini");

// The file's full path in the program folder.
QString FolderListPath();

// One line of the file.
QString FolderListLine(const QString& folder, const QString& filterName, int filterIndex);

// What a line names: its folder and filter code. The line is read from its
// end, so a folder that itself holds " - " comes back whole: the code is
// the number after the last " - " (its leading digits, none gives 0), the
// folder the text before the filter name. Nothing for a line without " - ".
struct QuickFolder {
  QString folder;
  int filterIndex = 0;
};
std::optional<QuickFolder> ParseFolderListLine(const QString& line);

// The lines of the file; nothing when it is missing or unreadable.
std::optional<QStringList> ReadFolderList(const QString& path);
// Rewrites the file whole; false (old file intact) on any error.
bool SaveFolderList(const QString& path, const QStringList& lines);

// The quick folder button's walk: each call takes the selected line (line 0
// when none is) and moves the selection one on, back to line 0 after the
// last.
class QuickFolderWalk {
 public:
  void setLines(const QStringList& lines);
  const QStringList& lines() const { return lines_; }
  bool isEmpty() const { return lines_.isEmpty(); }
  int selected() const { return selected_; }
  // The line's entry; nothing when the list is empty or the line holds no " - ".
  std::optional<QuickFolder> next();

 private:
  QStringList lines_;
  int selected_ = -1;
};

// Moving a line of an edited list one place up or down; the new index of
// the line, or the old one when it cannot move.
int MoveLineUp(QStringList& lines, int index);
int MoveLineDown(QStringList& lines, int index);
