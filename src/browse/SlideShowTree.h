#pragma once
// The slide show editor's tree: two roots, "Pictures" and "Audio", each
// holding its files in playing order. Every file node carries its record
// ID and full path in item data (NodeIdRole, NodePathRole), so nothing is
// parsed back out of the node's text. Also the walks over the main
// window's catalogue trees that fill it.

#include "browse/SlideShowStore.h"
#include "core/ItemKinds.h"

#include <QHash>
#include <QString>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace slidetree {

inline const QString kPicturesRoot = QStringLiteral("Pictures");
inline const QString kAudioRoot = QStringLiteral("Audio");

// Clears the tree and makes the two roots.
void Reset(QTreeWidget* tree);
QTreeWidgetItem* PicturesRoot(const QTreeWidget* tree);
QTreeWidgetItem* AudioRoot(const QTreeWidget* tree);
bool IsRoot(const QTreeWidgetItem* node);
// Every node of the tree, roots included.
int NodeCount(const QTreeWidget* tree);

QTreeWidgetItem* AddPicture(QTreeWidget* tree, const QString& text, qint64 recordId, const QString& path);
QTreeWidgetItem* AddAudio(QTreeWidget* tree, const QString& text, qint64 recordId, const QString& path);

// Moves a file node one place within its group; false when it cannot move
// (a root, the first or last of its group). The node stays current.
bool MoveUp(QTreeWidget* tree, QTreeWidgetItem* node);
bool MoveDown(QTreeWidget* tree, QTreeWidgetItem* node);
// Deletes a file node; false for a root or nothing.
bool Delete(QTreeWidget* tree, QTreeWidgetItem* node);

std::vector<SlideShowItem> Pictures(const QTreeWidget* tree);
std::vector<SlideShowItem> Audio(const QTreeWidget* tree);
SlideShowItem ItemOf(const QTreeWidgetItem* node);

// The node texts of a show read back: "file - description - path - ID" for
// a picture ("No Description Found" when no record has its path; the path
// alone when it has no folder), "file - file - path - ID" for audio.
inline const QString kNoDescription = QStringLiteral("No Description Found");
QString PictureNodeText(const SlideShowItem& item, const QHash<QString, QString>& descriptions);
QString AudioNodeText(const SlideShowItem& item);
// Resets the tree and fills it with a show's files.
void Fill(QTreeWidget* tree, const SlideShow& show, const QHash<QString, QString>& descriptions);

// --- the main window's catalogue trees

// The selected item nodes of a catalogue tree in tree order (list nodes
// are no files and are left out).
std::vector<QTreeWidgetItem*> SelectedItems(const QTreeWidget* catalogTree);
// The item nodes of the list named name; empty when the list is not there.
std::vector<QTreeWidgetItem*> ListItems(const QTreeWidget* catalogTree, const QString& name);
// The path of a catalogue item node: its item data, else its record's.
QString CatalogItemPath(Kind kind, const QTreeWidgetItem* node);
// Adds catalogue nodes of a kind: pictures under "Pictures", videos, music
// and sounds under "Audio"; documents add nothing. Returns how many.
int AddCatalogItems(QTreeWidget* tree, Kind kind, const std::vector<QTreeWidgetItem*>& nodes);

// What the select button lets through before adding: pictures need a
// selection, videos a non-empty tree, music and sounds at least 3 nodes;
// documents never.
bool SelectAllowed(Kind kind, int treeNodeCount, bool hasSelection);

}  // namespace slidetree
