/*
 * Moves a position through a list of folders in which each occurs once; visit appends at the end
 * and puts the position there.
 */
#include "browse/FolderHistory.h"

void FolderHistory::visit(const QString& folder) {
  if (folder.isEmpty() || contains(folder)) return;
  lines_.append(folder);
  index_ = int(lines_.size()) - 1;
}

std::optional<QString> FolderHistory::back() {
  if (lines_.isEmpty() || index_ <= 0) return std::nullopt;
  --index_;
  return lines_.at(index_);
}

std::optional<QString> FolderHistory::forward() {
  if (lines_.isEmpty() || index_ < 0) return std::nullopt;
  // At the newest entry the position stays and that folder is returned again, unlike back, which
  // returns nothing at the oldest.
  if (index_ < lines_.size() - 1) ++index_;
  return lines_.at(index_);
}
