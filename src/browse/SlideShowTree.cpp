/*
 * Keeps a show's pictures and audio as children of two top-level nodes, so that child order is the
 * playing order and nothing else has to store it. Reset must come before any addition: the roots
 * are found by position (0 pictures, 1 audio), and adding to a tree without them makes no node and
 * returns null. Fill turns a loaded show into nodes, AddCatalogItems appends copies of catalogue
 * nodes, and Pictures and Audio read the tree back as SlideShowItem lists. The remaining functions
 * walk the catalogue trees to collect the nodes to copy.
 */
#include "browse/SlideShowTree.h"

#include "core/CatalogDb.h"
#include "core/MainWindowImages.h"
#include "core/TreeNodes.h"
#include "platform/Strings.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace slidetree {

namespace {

constexpr int kPictureImage = 1;
constexpr int kAudioImage = 3;

const QIcon& treeImage(int index) {
  // Built on the first call instead of at program start, because icons need the application
  // object. The list is never changed afterwards, so the returned reference stays valid.
  static const QList<QIcon> images = MakeTreeImages();
  return images.at(index);
}

QTreeWidgetItem* root(const QTreeWidget* tree, int index) {
  return tree && tree->topLevelItemCount() > index ? tree->topLevelItem(index) : nullptr;
}

// The item constructor appends to the parent's children, so files play in the order of these
// calls. The parent owns the node; a null parent makes nothing.
QTreeWidgetItem* addUnder(QTreeWidgetItem* parent, int image, const QString& text, qint64 id, const QString& path) {
  if (!parent) return nullptr;
  auto* node = new QTreeWidgetItem(parent, {text});
  node->setIcon(0, treeImage(image));
  node->setData(0, NodeIdRole, id);
  node->setData(0, NodePathRole, path);
  return node;
}

std::vector<SlideShowItem> itemsUnder(const QTreeWidgetItem* parent) {
  std::vector<SlideShowItem> out;
  if (!parent) return out;
  out.reserve(size_t(parent->childCount()));
  for (int i = 0; i < parent->childCount(); ++i) out.push_back(ItemOf(parent->child(i)));
  return out;
}

// The new index is worked out before the node is taken, and it holds in both directions. With A,
// B, C, moving A by +1 takes it from 0, leaving B, C, and inserts it at 1: B, A, C. Moving C by +1
// gives 3, which equals the child count, so nothing changes and the result is false.
bool move(QTreeWidget* tree, QTreeWidgetItem* node, int by) {
  if (!node || IsRoot(node)) return false;
  QTreeWidgetItem* parent = node->parent();
  const int from = parent->indexOfChild(node);
  const int to = from + by;
  if (to < 0 || to >= parent->childCount()) return false;
  // Read before takeChild, because a node outside the tree is neither selected nor current.
  const bool selected = node->isSelected();
  parent->takeChild(from);
  parent->insertChild(to, node);
  tree->setCurrentItem(node);
  node->setSelected(selected || tree->currentItem() == node);
  return true;
}

}  // namespace

void Reset(QTreeWidget* tree) {
  tree->clear();
  auto* pictures = new QTreeWidgetItem(tree, {kPicturesRoot});
  pictures->setIcon(0, treeImage(kPictureImage));
  auto* audio = new QTreeWidgetItem(tree, {kAudioRoot});
  audio->setIcon(0, treeImage(kAudioImage));
}

QTreeWidgetItem* PicturesRoot(const QTreeWidget* tree) { return root(tree, 0); }
QTreeWidgetItem* AudioRoot(const QTreeWidget* tree) { return root(tree, 1); }
bool IsRoot(const QTreeWidgetItem* node) { return node && !node->parent(); }

int NodeCount(const QTreeWidget* tree) {
  int n = 0;
  // The iterator takes only a non-const tree, but this walk just reads. A tree fresh from Reset
  // counts 2.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) ++n;
  return n;
}

QTreeWidgetItem* AddPicture(QTreeWidget* tree, const QString& text, qint64 recordId, const QString& path) {
  return addUnder(PicturesRoot(tree), kPictureImage, text, recordId, path);
}

QTreeWidgetItem* AddAudio(QTreeWidget* tree, const QString& text, qint64 recordId, const QString& path) {
  return addUnder(AudioRoot(tree), kAudioImage, text, recordId, path);
}

bool MoveUp(QTreeWidget* tree, QTreeWidgetItem* node) { return move(tree, node, -1); }
bool MoveDown(QTreeWidget* tree, QTreeWidgetItem* node) { return move(tree, node, +1); }

bool Delete(QTreeWidget*, QTreeWidgetItem* node) {
  if (!node || IsRoot(node)) return false;
  // Deleting the item also takes it out of its parent, so the tree argument is not needed. Any
  // pointer the caller still holds to the node is dead afterwards.
  delete node;
  return true;
}

// The node must not be null. A node without the item data gives an empty path and ID 0.
SlideShowItem ItemOf(const QTreeWidgetItem* node) {
  return {node->data(0, NodePathRole).toString(), node->data(0, NodeIdRole).toLongLong()};
}

std::vector<SlideShowItem> Pictures(const QTreeWidget* tree) { return itemsUnder(PicturesRoot(tree)); }
std::vector<SlideShowItem> Audio(const QTreeWidget* tree) { return itemsUnder(AudioRoot(tree)); }

// A file a.jpg with description Beach and record 7 gives "a.jpg - Beach - full path - 7". The path
// must match a key exactly, case included. A record whose description is empty keeps the empty
// text; only a missing key gives kNoDescription.
QString PictureNodeText(const SlideShowItem& item, const QHash<QString, QString>& descriptions) {
  if (text::lastSeparator(item.path) < 0) return item.path;
  const QString sep = QStringLiteral(" - ");
  const auto found = descriptions.constFind(item.path);
  const QString desc = found == descriptions.constEnd() ? kNoDescription : *found;
  return text::afterLastSeparator(item.path) + sep + desc + sep + item.path + sep + QString::number(item.recordId);
}

QString AudioNodeText(const SlideShowItem& item) {
  const QString sep = QStringLiteral(" - ");
  const QString file = text::afterLastSeparator(item.path);
  return file + sep + file + sep + item.path + sep + QString::number(item.recordId);
}

void Fill(QTreeWidget* tree, const SlideShow& show, const QHash<QString, QString>& descriptions) {
  Reset(tree);
  for (const SlideShowItem& p : show.pictures) AddPicture(tree, PictureNodeText(p, descriptions), p.recordId, p.path);
  for (const SlideShowItem& a : show.music) AddAudio(tree, AudioNodeText(a), a.recordId, a.path);
}

// ------------------------------------------------------------ catalogue trees

std::vector<QTreeWidgetItem*> SelectedItems(const QTreeWidget* catalogTree) {
  // Top-level nodes and nodes with a negative record ID are skipped, even when selected. The
  // pointers still belong to the catalogue tree, so they are good only while its nodes exist.
  std::vector<QTreeWidgetItem*> out;
  if (!catalogTree) return out;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(catalogTree), QTreeWidgetItemIterator::Selected); *it; ++it)
    if ((*it)->parent() && NodeRecordId(*it) >= 0) out.push_back(*it);
  return out;
}

std::vector<QTreeWidgetItem*> ListItems(const QTreeWidget* catalogTree, const QString& name) {
  std::vector<QTreeWidgetItem*> out;
  QTreeWidgetItem* list = FindListItem(catalogTree, name);
  if (!list) return out;
  FillListNode(list);  // a list makes its items when first opened
  out.reserve(size_t(list->childCount()));
  for (int i = 0; i < list->childCount(); ++i) out.push_back(list->child(i));
  return out;
}

QString CatalogItemPath(Kind kind, const QTreeWidgetItem* node) {
  const QVariant path = node->data(0, NodePathRole);
  // Tests whether a path was stored at all, not whether it has text: a stored empty path is
  // returned as it is, without the lookup by ID.
  if (path.isValid()) return path.toString();
  return ItemPathById(kind, NodeRecordId(node));
}

int AddCatalogItems(QTreeWidget* tree, Kind kind, const std::vector<QTreeWidgetItem*>& nodes) {
  if (kind == Kind::Document) return 0;
  int added = 0;
  for (const QTreeWidgetItem* node : nodes) {
    const qint64 id = NodeRecordId(node);
    const QString path = CatalogItemPath(kind, node);
    const QTreeWidgetItem* made = kind == Kind::Picture ? AddPicture(tree, node->text(0), id, path)
                                                        : AddAudio(tree, node->text(0), id, path);
    // The node is null only when the tree lacks the root for its kind, so the count covers just
    // what was really added.
    if (made) ++added;
  }
  return added;
}

// The node count includes the two roots. At 2, an empty show, videos pass but music and sounds do
// not; one file of either sort brings it to 3 and lets them through.
bool SelectAllowed(Kind kind, int treeNodeCount, bool hasSelection) {
  switch (kind) {
    case Kind::Picture: return hasSelection;
    case Kind::Video: return treeNodeCount > 0;
    case Kind::Music:
    case Kind::Sound: return treeNodeCount >= 3;
    case Kind::Document: break;
  }
  return false;
}

}  // namespace slidetree
