/*
 * Copies nodes of the catalogue trees into plain rows or picture records, wraps them in print jobs
 * and queues those with a chosen printer. Both print functions gather their data first, then ask
 * for the printer, and drop the data if none is chosen. List reports carry all their text with
 * them, while the album report fetches comments and pictures from the database entry by entry as
 * it prints. The trees come from the main window's host; without one the reports are simply empty.
 */
#include "output/ListReports.h"

#include "core/CatalogDb.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "output/PrintJobs.h"
#include "platform/DateText.h"
#include "platform/Strings.h"
#include "platform/db/Database.h"

#include <QPrinter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Counts the parents: a list node has depth 0, an item 1, anything below 2 or more.
int depthOf(const QTreeWidgetItem* node) {
  int depth = 0;
  for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Null without a main window; the functions that walk the tree accept that and return nothing.
QTreeWidget* treeOf(Kind k) {
  windows::Host* host = windows::host();
  return host ? host->catalogTree(k) : nullptr;
}

}  // namespace

print::TreeReportRow ItemReportRow(const QTreeWidgetItem* node) {
  const QVariant name = node->data(0, NodeNameRole);
  // Without a stored name the node was made from its caption alone, so the columns are cut from
  // the text.
  if (!name.isValid()) return print::itemRowFromNodeText(node->text(0));
  print::TreeReportRow row;
  row.level = 1;
  row.name = name.toString();
  row.description = node->data(0, NodeDescriptionRole).toString();
  row.path = node->data(0, NodePathRole).toString();
  const QVariant id = node->data(0, NodeIdRole);
  // The record number stays blank when the node has none, instead of printing a made-up 0.
  if (id.isValid()) row.recordId = QString::number(id.toLongLong());
  return row;
}

std::vector<print::TreeReportRow> TreeReportRows(const QTreeWidget* tree) {
  std::vector<print::TreeReportRow> rows;
  if (!tree) return rows;
  // Lists make their items when first opened; a report prints them all.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) FillListNode(tree->topLevelItem(i));
  // Visits parents before their children. The iterator wants a non-const tree, hence the cast.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
    const QTreeWidgetItem* node = *it;
    const int depth = depthOf(node);
    if (depth == 1) {
      rows.push_back(ItemReportRow(node));
      continue;
    }
    print::TreeReportRow row;
    // A node below the items gets a level but no text, which keeps its line in the report.
    row.level = depth;
    if (depth == 0) row.text = node->text(0);
    rows.push_back(std::move(row));
  }
  return rows;
}

QString ReportListName(const QTreeWidgetItem* node) {
  const QVariant stored = node->data(0, NodeListRole);
  if (stored.isValid()) return stored.toString();
  const QString text = node->text(0);
  const qsizetype sep = text.indexOf(QStringLiteral(" - "));
  // "Summer - 2004 - Beach" has its first separator at 6 and gives Summer; a text that begins with
  // the separator is kept whole.
  return sep > 0 ? text.left(sep) : text;
}

QStringList AlbumNames(const QTreeWidget* tree) {
  QStringList names;
  if (!tree) return names;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) names << ReportListName(tree->topLevelItem(i));
  return names;
}

std::vector<AlbumPictureNode> AlbumPictureNodes(const QTreeWidget* tree, const QString& album) {
  std::vector<AlbumPictureNode> nodes;
  if (!tree) return nodes;
  int first = 0;
  while (first < tree->topLevelItemCount() && !SameListName(ReportListName(tree->topLevelItem(first)), album)) ++first;
  // List nodes are passed over; the first picture under another album ends
  // the walk.
  for (int i = first; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* list = tree->topLevelItem(i);
    // Must come before childCount: an unopened list has no items yet and would be passed over as
    // empty.
    FillListNode(list);
    if (list->childCount() == 0) continue;
    // Tested after the empty lists are skipped, so an empty list of another name between two lists
    // of the album does not end the walk.
    if (!SameListName(ReportListName(list), album)) break;
    for (int c = 0; c < list->childCount(); ++c) {
      const QTreeWidgetItem* node = list->child(c);
      const print::TreeReportRow row = ItemReportRow(node);
      const QVariant id = node->data(0, NodeIdRole);
      // Falls back to the number in the caption when the node stores no id.
      nodes.push_back({row.name, row.description, row.path,
                       id.isValid() ? id.toLongLong() : NodeTextRecordId(node->text(0))});
    }
  }
  return nodes;
}

print::AlbumPicturesReport::EntrySource AlbumPictureEntries(std::vector<AlbumPictureNode> nodes) {
  // The returned function and its copies share one Reader, which lives as long as any of them. The
  // database is declared before the statement, so the statement is destroyed first.
  struct Reader {
    std::vector<AlbumPictureNode> nodes;
    std::shared_ptr<db::Database> database;
    db::Statement record;
  };
  auto reader = std::make_shared<Reader>();
  reader->nodes = std::move(nodes);
  reader->database = CatalogDatabase();
  // With the catalogue closed the statement stays invalid, and the entries carry just the texts
  // from the nodes.
  if (reader->database) {
    const ItemKind& pictures = KindOf(Kind::Picture);
    reader->record = reader->database->prepare(QStringLiteral("SELECT %1, \"Picture\" FROM %2 WHERE \"ID\" = ?")
                                                   .arg(text::quotedIdentifier(pictures.itemCommentsField),
                                                        text::quotedIdentifier(pictures.itemTable)));
  }
  // The index must lie within the nodes handed over; at() throws otherwise.
  return [reader](int index) {
    const AlbumPictureNode& node = reader->nodes.at(size_t(index));
    print::AlbumPictureEntry entry;
    entry.name = node.name;
    entry.description = node.description;
    entry.path = node.path;
    db::Statement& record = reader->record;
    // An id of -1 marks a node without a record, so no query is made.
    if (record.valid() && node.id >= 0) {
      record.bind(1, node.id);
      if (record.step()) {
        entry.found = true;
        entry.comments = record.text(0);
        entry.picture = record.blob(1);
      }
      // Reset at once: between entries the catalogue stays free for writers.
      record.reset();
    }
    return entry;
  };
}

print::ReportStyle CurrentReportStyle() {
  print::ReportStyle style;
  if (const windows::Host* host = windows::host()) {
    const QFont label = host->treeLabelFont();
    style.font.setFamily(label.family());
    style.font.setWeight(label.weight());
    style.font.setItalic(label.italic());
  }
  // Taken once, so date and time belong to the same moment even around midnight.
  const QDateTime now = QDateTime::currentDateTime();
  style.date = datetext::date(now.date());
  style.time = datetext::time(now.time());
  return style;
}

bool PrintListReport(Kind k, QWidget* parent) {
  // The kind's number is the index, so the table of report kinds must keep the order of Kind.
  const print::TreeReportKind& kind = print::treeReportKinds()[size_t(k)];
  // The rows first: the tree may be rebuilt while the printer is chosen.
  std::vector<print::TreeReportRow> rows = TreeReportRows(treeOf(k));
  printing::ReportTask task;
  task.printer = printing::ChoosePrinter(parent, kind.title);
  if (!task.printer) return false;
  task.job = std::make_unique<print::TreeReport>(kind, std::move(rows), CurrentReportStyle());
  task.busy = KindOf(k).printerBusy;
  // The album report keeps the normal cursor; the four others show the hourglass.
  task.hourglass = k != Kind::Picture;
  printing::QueueReport(std::move(task));
  return true;
}

bool PrintAlbumPictures(const QString& album, QWidget* parent) {
  std::vector<AlbumPictureNode> nodes = AlbumPictureNodes(treeOf(Kind::Picture), album);
  printing::ReportTask task;
  task.printer = printing::ChoosePrinter(parent, print::albumPicturesTitle(album));
  if (!task.printer) return false;
  // Counted before the nodes are moved into the entry source, after which the vector can no longer
  // be relied on.
  const int count = int(nodes.size());
  task.job = std::make_unique<print::AlbumPicturesReport>(album, count, AlbumPictureEntries(std::move(nodes)),
                                                          CurrentReportStyle());
  task.busy = &TGlobals::AlbumPicturesPrinterBusy;
  printing::QueueReport(std::move(task));
  return true;
}
