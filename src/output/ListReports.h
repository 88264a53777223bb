#pragma once
// The printed reports of the catalogue trees: each kind's lists with their
// items, and the pictures of one photo album with their texts and stored
// pictures. They print the trees as the main window shows them when the
// report starts: the nodes are copied then, so a tree rebuilt while the
// report prints changes nothing in it.
//
// An item's columns come from the node's item data (name, description and
// path as stored), so texts holding hyphens print whole; a node that has
// only its text is split at its " - " separators.

#include "core/ItemKinds.h"
#include "platform/print/Reports.h"

#include <QString>
#include <QStringList>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Every node of the tree in tree order, collapsed ones included: lists,
// items, and deeper nodes (which print nothing but take their line).
std::vector<print::TreeReportRow> TreeReportRows(const QTreeWidget* tree);
// An item node's four columns.
print::TreeReportRow ItemReportRow(const QTreeWidgetItem* node);

// The name a list node stands for: its stored name, or for a node made
// elsewhere its text up to the first " - " (the whole text when there is
// no separator or it comes first).
QString ReportListName(const QTreeWidgetItem* node);
// The album names of the tree's list nodes, in tree order.
QStringList AlbumNames(const QTreeWidget* tree);

// A picture node as the album report reads it.
struct AlbumPictureNode {
  QString name;
  QString description;
  QString path;
  qint64 id = -1;
};
// The picture nodes from the first list node of the album on, up to the
// first picture of another album; empty when the tree has no such album.
std::vector<AlbumPictureNode> AlbumPictureNodes(const QTreeWidget* tree, const QString& album);
// The report's entries: each picture's comments and stored picture read
// from the catalogue when the report asks for it, one record at a time. A
// picture without a record (or with the catalogue closed) gives an entry
// that is not found.
print::AlbumPicturesReport::EntrySource AlbumPictureEntries(std::vector<AlbumPictureNode> nodes);

// The family and style of the main window's tree captions, and the date
// and time texts of now.
print::ReportStyle CurrentReportStyle();

// Prints the kind's tree (the report of its lists): asks for the printer
// and puts the report in line. False when no printer was chosen.
bool PrintListReport(Kind k, QWidget* parent = nullptr);
// Prints the pictures of the album as the album tree shows them.
bool PrintAlbumPictures(const QString& album, QWidget* parent = nullptr);
