#include "shell/CatalogTrees.h"

#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/TessaryImages.h"
#include "platform/Notices.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"

#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <deque>
#include <limits>
#include <utility>

namespace {

// Rows added to the tree per step, so that the window keeps answering while
// a large catalogue loads.
constexpr int kRowsPerStep = 5000;

int nodeCount(const QTreeWidgetItem* node) {
  int n = 1;
  for (int i = 0; i < node->childCount(); ++i) n += nodeCount(node->child(i));
  return n;
}

// An item node keeps its parts and builds its text when asked (only the
// rows on screen ask); kind, record ID and image live in the node too. At
// 100,000 nodes this halves the cost of filling a tree. The list name is
// the parent's.
class ItemNode : public QTreeWidgetItem {
 public:
  ItemNode(Kind kind, QString name, QString desc, QString path, qint64 id, const QIcon& icon)
      : kind_(kind), id_(id), name_(std::move(name)), desc_(std::move(desc)), path_(std::move(path)), icon_(icon) {}

  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          return text_.isNull() ? ItemNodeText(name_, desc_, path_, id_) : text_;
        case NodeKindRole: return int(kind_);
        case NodeIdRole: return id_;
        case NodeListRole: return parent() ? parent()->data(0, NodeListRole) : QVariant();
        case NodeNameRole: return text_.isNull() ? QVariant(name_) : QVariant();
        case NodeDescriptionRole: return text_.isNull() ? QVariant(desc_) : QVariant();
        case NodePathRole: return text_.isNull() ? QVariant(path_) : QVariant();
        case Qt::DecorationRole: return icon_;
        default: break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column != 0) return QTreeWidgetItem::setData(column, role, value);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: text_ = value.toString(); break;
      case NodeIdRole: id_ = value.toLongLong(); break;
      case Qt::DecorationRole: icon_ = value.value<QIcon>(); break;
      default: return QTreeWidgetItem::setData(column, role, value);
    }
    emitDataChanged();
  }

 private:
  Kind kind_;
  qint64 id_;
  QString name_, desc_, path_;
  QString text_;  // set when someone gives the node another text
  QIcon icon_;
};

}  // namespace

// One rebuild of one tree: the list step, then the item step in slices.
class TreeLoader : public QObject {
 public:
  TreeLoader(CatalogTrees& trees, Kind k, int generation);
  ~TreeLoader() override;

  void LoadLists();
  // Puts a step in line to run from the event loop.
  void queue(void (TreeLoader::*step)());

 private:
  void LoadItems();
  void ReadItemSlice();
  void SortItems();
  void AddItemSlice();
  bool current() const;
  QTreeWidget* tree() const { return trees_.tree(kind_.kind); }
  // Ends the run: busy flag and cursor back, the loader freed.
  void finish(bool completed);

  CatalogTrees& trees_;
  const ItemKind& kind_;
  const int generation_;
  // The item rows are read in file order, in slices, then put in the list
  // and name order: a scan reads the table once, where walking the index
  // would jump through the whole file for every row.
  struct ItemRow {
    int root;  // the list node it goes under
    qint64 id;
    QString name, desc, path;
    QString nameKey;  // case-folded as SQLite's NOCASE folds
  };
  std::shared_ptr<db::Database> database_;
  db::Statement items_;
  std::vector<ItemRow> rows_;
  size_t next_ = 0;
  QHash<QString, int> rootIndex_;       // list name key -> first list node of that name
  QHash<QString, int> rootOfListText_;  // list text as stored -> its list node, -1 for none
  bool finished_ = false;
};

struct CatalogTrees::Loading {
  std::array<int, 5> generations{};
  std::array<int, 5> running{};
  // Loaders started together (start-up, a restore) share one answer from
  // the user: once the login is cancelled, or the catalogue cannot be opened
  // at all, the others of the round leave their trees as they are instead
  // of asking again or repeating the message.
  bool roundGivenUp = false;
  // A default list that could not be stored has been reported this round.
  bool writeFailureShown = false;

  struct PendingStep {
    QPointer<TreeLoader> loader;
    void (TreeLoader::*step)();
  };
  std::deque<PendingStep> pending;
  bool pumpScheduled = false;
};

// ---------------------------------------------------------------- loader steps

TreeLoader::TreeLoader(CatalogTrees& trees, Kind k, int generation)
    : QObject(&trees), trees_(trees), kind_(KindOf(k)), generation_(generation) {
  ++trees_.loading_->running[size_t(k)];
}

TreeLoader::~TreeLoader() {
  if (!finished_) --trees_.loading_->running[size_t(kind_.kind)];
}

bool TreeLoader::current() const { return trees_.loading_->generations[size_t(kind_.kind)] == generation_; }

void TreeLoader::queue(void (TreeLoader::*step)()) {
  trees_.loading_->pending.push_back({this, step});
  trees_.schedulePump();
}

void TreeLoader::finish(bool completed) {
  if (finished_) return;
  finished_ = true;
  items_ = db::Statement();
  database_.reset();
  rows_ = {};
  --trees_.loading_->running[size_t(kind_.kind)];
  // A newer run of this kind owns the flag and the cursor now.
  if (current()) {
    AppGlobals.*(kind_.loaderBusy) = false;
    if (QTreeWidget* t = tree()) {
      t->setUpdatesEnabled(true);
      t->unsetCursor();
    }
    emit trees_.treeLoaded(kind_.kind, completed);
  }
  deleteLater();
}

void TreeLoader::LoadLists() {
  if (!current()) return finish(false);
  QTreeWidget* t = tree();
  AppGlobals.*(kind_.loaderBusy) = true;
  if (kind_.kind != Kind::Picture) {
    trees_.TreeSorted(kind_.kind) = false;
    t->setCursor(Qt::WaitCursor);
  }
  if (trees_.loading_->roundGivenUp) return finish(false);
  db::DataSet lists;
  OpenResult opened;
  // After a wrong password this loader asks again itself, so the round ends
  // with its tree loaded too, however many wrong answers came first.
  do opened = OpenCatalogTable(lists, kind_.listTable, kind_.listIndexFieldNames);
  while (opened == OpenResult::Failed && lists.lastError().kind == db::ErrorKind::WrongPassword);
  if (opened != OpenResult::Opened) {
    trees_.loading_->roundGivenUp = true;
    return finish(false);
  }
  if (lists.isEmpty()) {
    const QDateTime now = QDateTime::currentDateTime();
    if (!lists.append() || !lists.setValue(kind_.listNameField, kind_.defaultListName) ||
        !lists.setValue(kind_.listDescField, kind_.defaultListDesc) ||
        !lists.setValue(QStringLiteral("DateCreated"), now) ||
        !lists.setValue(kind_.listLastUpdatedField, now) || !lists.post()) {
      const QString reason = lists.lastErrorText();
      lists.cancel();
      // The other trees of a catalogue that cannot be written fail alike: one message.
      if (!std::exchange(trees_.loading_->writeFailureShown, true))
        notices::error(QStringLiteral("The list \"%1\" could not be stored, so the tree stays empty. %2")
                           .arg(kind_.defaultListName, reason));
      return finish(false);
    }
  }
  lists.first();
  QString& currentList = AppGlobals.*(kind_.currentList);
  if (currentList.isEmpty()) currentList = lists.asString(kind_.listNameField);

  t->clear();
  const QList<QIcon>& images = trees_.Images();
  const int nameF = lists.fieldIndex(kind_.listNameField);
  const int descF = lists.fieldIndex(kind_.listDescField);
  const int dateF = lists.fieldIndex(kind_.listLastUpdatedField);
  const int iconF = lists.fieldIndex(kind_.listIconField);
  QList<QTreeWidgetItem*> roots;
  QTreeWidgetItem* selected = nullptr;
  for (int r = 0; r < lists.recordCount(); ++r) {
    const QString name = lists.valueAtRow(r, nameF).toString();
    const QString icon = lists.valueAtRow(r, iconF).toString();
    auto* node = new QTreeWidgetItem(
        QStringList{ListNodeText(name, lists.valueAtRow(r, descF).toString(), lists.valueAtRow(r, dateF).toDateTime())});
    node->setData(0, NodeKindRole, int(kind_.kind));
    node->setData(0, NodeListRole, name);
    node->setData(0, NodeIdRole, lists.idAtRow(r));
    int image = icon.trimmed().isEmpty() ? -1 : trees_.ListIconIndex(icon);
    if (image < 0 || image >= images.size()) image = kind_.rootImage;
    node->setIcon(0, images.value(image));
    if (!rootIndex_.contains(ListNameKey(name))) rootIndex_.insert(ListNameKey(name), int(roots.size()));
    if (!kind_.selectsFirstList && !selected && SameListName(name, currentList)) selected = node;
    roots.append(node);
  }
  lists.close();
  t->addTopLevelItems(roots);
  if (selected) {
    t->setCurrentItem(selected);
    emit trees_.listSelected(kind_.kind, currentList);
  }
  if (kind_.selectsFirstList && t->topLevelItemCount() > 0) {
    t->setCurrentItem(t->topLevelItem(0));
    trees_.NodeSelected(kind_.kind);
  }
  queue(&TreeLoader::LoadItems);
}

void TreeLoader::LoadItems() {
  if (!current()) return finish(false);
  database_ = CatalogDatabase(true);
  if (!database_) return finish(false);
  db::Error e;
  items_ = database_->prepare(QStringLiteral("SELECT \"ID\", %1, %2, %3, %4 FROM %5")
                                  .arg(text::quotedIdentifier(kind_.itemListField),
                                       text::quotedIdentifier(kind_.itemNameField),
                                       text::quotedIdentifier(kind_.itemDescField),
                                       text::quotedIdentifier(kind_.itemPathField),
                                       text::quotedIdentifier(kind_.itemTable)),
                              &e);
  if (!items_.valid()) return finish(false);
  if (kind_.kind == Kind::Picture) {
    tree()->setCursor(Qt::WaitCursor);
    trees_.TreeSorted(kind_.kind) = false;
  }
  ReadItemSlice();
}

void TreeLoader::ReadItemSlice() {
  if (!current()) return finish(false);
  for (int n = 0; n < kRowsPerStep; ++n) {
    if (!items_.step()) {
      items_ = db::Statement();
      database_.reset();
      return queue(&TreeLoader::SortItems);
    }
    const QString list = items_.text(1);
    auto it = rootOfListText_.constFind(list);
    if (it == rootOfListText_.constEnd()) it = rootOfListText_.insert(list, rootIndex_.value(ListNameKey(list), -1));
    // Rows of lists without a node are never shown: drop them now.
    if (*it < 0) continue;
    ItemRow r{*it, items_.int64(0), items_.text(2), items_.text(3), items_.text(4), {}};
    r.nameKey = text::asciiLower(r.name);
    rows_.push_back(std::move(r));
  }
  queue(&TreeLoader::ReadItemSlice);
}

void TreeLoader::SortItems() {
  if (!current()) return finish(false);
  // List nodes are in list name order, so their index orders the lists.
  std::sort(rows_.begin(), rows_.end(), [](const ItemRow& a, const ItemRow& b) {
    if (a.root != b.root) return a.root < b.root;
    if (const int c = QString::compare(a.nameKey, b.nameKey); c != 0) return c < 0;
    return a.id < b.id;
  });
  next_ = 0;
  queue(&TreeLoader::AddItemSlice);
}

void TreeLoader::AddItemSlice() {
  if (!current()) return finish(false);
  QTreeWidget* t = tree();
  const QIcon image = trees_.Images().value(kind_.childImage);
  // Children are gathered per list and added in one call: far cheaper than
  // one insertion per node.
  QTreeWidgetItem* parent = nullptr;
  int parentRoot = -1;
  QList<QTreeWidgetItem*> batch;
  auto flush = [&] {
    if (parent && !batch.isEmpty()) parent->addChildren(batch);
    batch.clear();
  };
  t->setUpdatesEnabled(false);
  const size_t end = std::min(rows_.size(), next_ + size_t(kRowsPerStep));
  for (; next_ < end; ++next_) {
    ItemRow& r = rows_[next_];
    if (r.root != parentRoot) {
      flush();
      parentRoot = r.root;
      // The tree may have been changed by others since the list step.
      parent = r.root < t->topLevelItemCount() ? t->topLevelItem(r.root) : nullptr;
    }
    if (parent) batch.append(new ItemNode(kind_.kind, std::move(r.name), std::move(r.desc), std::move(r.path), r.id, image));
  }
  flush();
  t->setUpdatesEnabled(true);
  if (next_ < rows_.size()) return queue(&TreeLoader::AddItemSlice);
  finish(true);
}

// ---------------------------------------------------------------- the trees

CatalogTrees::CatalogTrees(QObject* parent)
    : QObject(parent), IconCache(251, QString()), images_(MakeTreeImages()), loading_(std::make_unique<Loading>()) {}

CatalogTrees::~CatalogTrees() {
  // The loaders are children; they must go while the queue still exists.
  qDeleteAll(findChildren<TreeLoader*>(Qt::FindDirectChildrenOnly));
}

QTreeWidget* CatalogTrees::createTree(Kind k, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QStringLiteral("TreeView%1").arg(int(k) + 1));
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setDragEnabled(true);
  tree->setUniformRowHeights(true);
  tree->setIconSize(QSize(18, 18));
  // Bound to the mouse click, not to selection changes: arrow keys move
  // without changing the current list.
  connect(tree, &QTreeWidget::itemClicked, this, [this, k](QTreeWidgetItem*, int) { NodeSelected(k); });
  trees_[size_t(k)] = tree;
  return tree;
}

void CatalogTrees::schedulePump() {
  if (loading_->pumpScheduled || loading_->pending.empty()) return;
  loading_->pumpScheduled = true;
  QTimer::singleShot(0, this, [this] { runNextStep(); });
}

void CatalogTrees::runNextStep() {
  loading_->pumpScheduled = false;
  auto& q = loading_->pending;
  while (!q.empty()) {
    const Loading::PendingStep next = q.front();
    q.pop_front();
    if (!next.loader) continue;  // freed meanwhile
    ((*next.loader).*next.step)();
    break;
  }
  schedulePump();
}

bool CatalogTrees::loaderRunning(Kind k) const { return loading_->running[size_t(k)] > 0; }

bool CatalogTrees::anyLoaderRunning() const {
  for (const int n : loading_->running)
    if (n > 0) return true;
  return false;
}

void CatalogTrees::startLoader(Kind k) {
  if (!tree(k)) return;
  if (!anyLoaderRunning()) loading_->roundGivenUp = loading_->writeFailureShown = false;
  const int generation = ++loading_->generations[size_t(k)];
  auto* loader = new TreeLoader(*this, k, generation);
  // The steps run from the event loop, after the starter has returned.
  loader->queue(&TreeLoader::LoadLists);
}

QString CatalogTrees::ListNameOf(const QTreeWidgetItem* node) { return NodeListName(node); }

qint64 CatalogTrees::RecordIdOf(const QTreeWidgetItem* node) { return NodeRecordId(node); }

int CatalogTrees::FindListNode(Kind k, const QString& name) const {
  const QTreeWidget* t = tree(k);
  if (!t) return -1;
  int index = 0;
  const QTreeWidgetItem* found = FindListItem(t, name);
  if (!found) return -1;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* root = t->topLevelItem(i);
    if (root == found) return index;
    index += nodeCount(root);
  }
  return -1;
}

QTreeWidgetItem* CatalogTrees::NodeAtIndex(QTreeWidget* tree, int index) {
  if (index < 0) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (index-- == 0) return *it;
  return nullptr;
}

int CatalogTrees::FindIconPath(const QString& path) const {
  const int last = std::min<int>(AppGlobals.ListIconNext, int(IconCache.size()) - 1);
  for (int slot = 0; slot <= last; ++slot)
    if (!IconCache[slot].isEmpty() && IconCache[slot] == path) return slot;
  return -1;
}

int CatalogTrees::ListIconIndex(const QString& iconPath) {
  const QString path = iconPath.trimmed();
  const int slot = FindIconPath(path);
  if (slot >= 0) return AppGlobals.ListIconBase + slot;
  const QString ext = QFileInfo(path).suffix().toUpper();
  if (ext != QLatin1String("BMP") && ext != QLatin1String("ICO")) return -1;
  // Slot k must stay image ListIconBase + k; a full cache gives the default image.
  const int next = AppGlobals.ListIconNext;
  if (next < 1 || next >= IconCache.size() || images_.size() != AppGlobals.ListIconBase + next) return -1;
  const QPixmap image(path, ext.toLatin1().constData());
  if (image.isNull()) return -1;
  images_.append(QIcon(image));
  IconCache[next] = path;
  AppGlobals.ListIconNext = next + 1;
  return int(images_.size()) - 1;
}

void CatalogTrees::NodeSelected(Kind k) {
  const QTreeWidgetItem* node = tree(k) ? tree(k)->currentItem() : nullptr;
  if (!node) return;
  QString name;
  if (!node->parent()) {
    name = ListNameOf(node);
  } else {
    name = ListNameOf(node->parent());
    const qint64 id = RecordIdOf(node);
    if (id >= 0 && id <= std::numeric_limits<int>::max()) SelectedId(k) = int(id);
  }
  AppGlobals.*(KindOf(k).currentList) = name;
  emit listSelected(k, name);
}
