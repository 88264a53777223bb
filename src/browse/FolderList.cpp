/*
 * Turns quick folder entries into lines and back, and steps through them. FolderListLine writes
 * what ParseFolderListLine reads, with the same separator for both; QuickFolderWalk keeps the
 * lines and a selected index and parses a line only when next reaches it.
 */
#include "browse/FolderList.h"

#include "core/FileTypes.h"
#include "core/Globals.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"

namespace {
const QString kSeparator = QStringLiteral(" - ");

// Reads ASCII digits from the front and stops at the first other character: "12x" gives 12, "-3"
// gives 0. The cut-off keeps n from overflowing on a long run of digits.
int leadingNumber(const QString& text) {
  int n = 0;
  for (const QChar c : text) {
    if (!c.isDigit() || c.unicode() > 0x7F) break;
    n = n * 10 + c.digitValue();
    if (n > 100000) break;  // far beyond any filter index
  }
  return n;
}
}  // namespace

QString FolderListPath() { return paths::join(AppGlobals.ProgramFolder, FolderListFile); }

QString FolderListLine(const QString& folder, const QString& filterName, int filterIndex) {
  return folder + kSeparator + filterName + kSeparator + QString::number(filterIndex);
}

// Example with a name N at table index 3: "/pics - old - N - 3" splits at the last separator into
// the index 3 and "/pics - old - N", and cutting the tail " - N" leaves "/pics - old".
std::optional<QuickFolder> ParseFolderListLine(const QString& line) {
  const qsizetype last = line.lastIndexOf(kSeparator);
  if (last < 0) return std::nullopt;
  QuickFolder q;
  q.filterIndex = leadingNumber(line.mid(last + kSeparator.size()).trimmed());
  const QString rest = line.left(last);
  // The filter name is one of the table's names, so it is known exactly
  // where it is intact; otherwise the folder ends at the " - " before it.
  if (q.filterIndex >= 0 && q.filterIndex < FileFilterCount) {
    const QString tail = kSeparator + FileFilterTable()[size_t(q.filterIndex)].name;
    if (rest.endsWith(tail)) {
      q.folder = rest.left(rest.size() - tail.size());
      return q;
    }
  }
  // Reached when the name does not match the table or the index is outside it; "/pics - 3" has no
  // second separator, so all of "/pics" is the folder.
  const qsizetype before = rest.lastIndexOf(kSeparator);
  q.folder = before < 0 ? rest : rest.left(before);
  return q;
}

std::optional<QStringList> ReadFolderList(const QString& path) { return textfiles::readLines(path); }

bool SaveFolderList(const QString& path, const QStringList& lines) { return textfiles::writeLines(path, lines); }

void QuickFolderWalk::setLines(const QStringList& lines) {
  lines_ = lines;
  selected_ = -1;
}

std::optional<QuickFolder> QuickFolderWalk::next() {
  if (lines_.isEmpty()) return std::nullopt;
  if (selected_ < 0 || selected_ >= lines_.size()) selected_ = 0;
  const std::optional<QuickFolder> entry = ParseFolderListLine(lines_.at(selected_));
  // A line without " - " does nothing, not even move on.
  if (!entry) return std::nullopt;
  // With three lines the selection goes 0, 1, 2, 0.
  selected_ = (selected_ + 1) % int(lines_.size());
  return entry;
}

int MoveLineUp(QStringList& lines, int index) {
  // The first line, and an index outside the list such as -1, come back unchanged.
  if (index < 1 || index >= lines.size()) return index;
  lines.swapItemsAt(index, index - 1);
  return index - 1;
}

int MoveLineDown(QStringList& lines, int index) {
  if (index < 0 || index + 1 >= lines.size()) return index;
  lines.swapItemsAt(index, index + 1);
  return index + 1;
}
