#pragma once
// The explorer's history of visited folders, oldest first, with a position
// in it for Back and Forward. A folder already in the history (compared
// exactly, case included) is not added again and does not move the
// position.

#include <QString>
#include <QStringList>

#include <optional>

class FolderHistory {
 public:
  // The list opened folder.
  void visit(const QString& folder);
  bool contains(const QString& folder) const { return lines_.contains(folder); }
  // The folder to open, or nothing when there is nowhere to go.
  std::optional<QString> back();
  std::optional<QString> forward();

  const QStringList& lines() const { return lines_; }
  int index() const { return index_; }

 private:
  QStringList lines_;
  int index_ = -1;
};
