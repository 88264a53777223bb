#include "shell/CatalogTrees.h"

#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"
#include "core/WindowRegistry.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Longest a loader step keeps the event loop waiting.
constexpr int kStepMs = 15;

// An item node keeps its parts and builds its text when asked (only the
// rows on screen ask); kind, record ID and image live in the node too. The
// list name is the parent's.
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

// What the list nodes of one load share for reading their items.
struct LoadedItems {
  Kind kind;
  std::weak_ptr<db::Database> database;  // the connection of the load, while it stays open
  qint64 lastId = 0;                     // the highest record ID at load time
  QIcon icon;
};

// A list node of a loaded tree. Its items are read when first needed, in
// name order, as the table held them at load time: records added since
// have higher IDs and wait for the next load (a bulk add shows its own).
class ListNode : public LazyListNode {
 public:
  using LazyListNode::LazyListNode;
  void setItems(std::shared_ptr<const LoadedItems> items, int count) {
    items_ = std::move(items);
    setPending(count);
  }

 protected:
  QList<QTreeWidgetItem*> makeItems() override {
    QList<QTreeWidgetItem*> out;
    if (!items_) return out;
    const ItemKind& k = KindOf(items_->kind);
    std::shared_ptr<db::Database> database = items_->database.lock();
    if (!database) database = CatalogDatabase(true);
    if (!database) return out;
    db::Statement st = database->prepare(
        QStringLiteral("SELECT \"ID\", %1, %2, %3 FROM %4 WHERE %5 = ? COLLATE NOCASE AND \"ID\" <= ? "
                       "ORDER BY %1 COLLATE NOCASE, \"ID\"")
            .arg(text::quotedIdentifier(k.itemNameField), text::quotedIdentifier(k.itemDescField),
                 text::quotedIdentifier(k.itemPathField), text::quotedIdentifier(k.itemTable),
                 text::quotedIdentifier(k.itemListField)));
    if (!st.valid()) return out;
    st.bindAll({data(0, NodeListRole), items_->lastId});
    out.reserve(pendingCount());
    while (st.step()) out.append(new ItemNode(k.kind, st.text(1), st.text(2), st.text(3), st.int64(0), items_->icon));
    items_.reset();
    return out;
  }

 private:
  std::shared_ptr<const LoadedItems> items_;
};

}  // namespace

// One rebuild of one tree: the list step, then the item counts in slices.
class TreeLoader : public QObject {
 public:
  TreeLoader(CatalogTrees& trees, Kind k, int generation);
  ~TreeLoader() override;

  void LoadLists();
  // Puts a step in line to run from the event loop.
  void queue(MemberSlot<TreeLoader> step);

 private:
  void LoadItems();
  void CountItems();
  bool current() const;
  QTreeWidget* tree() const { return trees_.tree(kind_.kind); }
  // Ends the run: busy flag and cursor back, the loader freed.
  void finish(bool completed);

  CatalogTrees& trees_;
  const ItemKind& kind_;
  const int generation_;
  const quint64 claim_;
  // Items are counted per list from the list index; each list node reads
  // its own items when it is first opened. Nothing reads the item table
  // itself, which holds the pictures.
  std::shared_ptr<db::Database> database_;
  db::Statement counts_;
  std::shared_ptr<LoadedItems> items_;
  QHash<QString, int> rootIndex_;  // list name key -> first list node of that name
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
  // The loaders waiting for the catalogue's key: they go on together, in
  // turn, once it is there (so none runs inside another's login).
  bool keyPending = false;
  std::vector<QPointer<TreeLoader>> awaitingKey;

  struct PendingStep {
    QPointer<TreeLoader> loader;
    void (TreeLoader::*step)();
  };
  std::deque<PendingStep> pending;
  bool pumpScheduled = false;
};

// ---------------------------------------------------------------- loader steps

TreeLoader::TreeLoader(CatalogTrees& trees, Kind k, int generation)
    : QObject(&trees), trees_(trees), kind_(KindOf(k)), generation_(generation), claim_(ClaimTree(trees.tree(k))) {
  ++trees_.loading_->running[size_t(k)];
}

TreeLoader::~TreeLoader() {
  if (!finished_) --trees_.loading_->running[size_t(kind_.kind)];
}

// A later loader of the kind, or a sorted view of its tree, replaces this run.
bool TreeLoader::current() const {
  return trees_.loading_->generations[size_t(kind_.kind)] == generation_ && HoldsTree(tree(), claim_);
}

void TreeLoader::queue(MemberSlot<TreeLoader> step) {
  trees_.loading_->pending.push_back({this, step.get()});
  trees_.schedulePump();
}

void TreeLoader::finish(bool completed) {
  if (finished_) return;
  finished_ = true;
  counts_ = db::Statement();
  database_.reset();
  --trees_.loading_->running[size_t(kind_.kind)];
  // A newer run of this kind owns the flag now; a sorted view of the tree
  // owns its cursor.
  if (trees_.loading_->generations[size_t(kind_.kind)] == generation_) {
    AppGlobals.*(kind_.loaderBusy) = false;
    if (QTreeWidget* t = tree(); t && HoldsTree(t, claim_)) {
      t->setUpdatesEnabled(true);
      t->unsetCursor();
    }
    emit trees_.treeLoaded(kind_.kind, completed && current());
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
  // A keyed catalogue's key is derived while the window goes on; this step
  // comes back then.
  CatalogTrees::Loading* loading = trees_.loading_.get();
  if (loading->keyPending) return loading->awaitingKey.push_back(this);
  const auto keyReady = [loading] {
    loading->keyPending = false;
    for (const QPointer<TreeLoader>& l : std::exchange(loading->awaitingKey, {}))
      if (l) l->queue(&TreeLoader::LoadLists);
  };
  switch (PrepareCatalogKey(&trees_, keyReady)) {
    case KeyStep::Deriving:
      loading->keyPending = true;
      return loading->awaitingKey.push_back(this);
    case KeyStep::Cancelled: loading->roundGivenUp = true; return finish(false);
    case KeyStep::Ready: break;
  }
  db::DataSet lists;
  const OpenResult opened = OpenCatalogTable(lists, kind_.listTable, kind_.listIndexFieldNames);
  // After a wrong password this loader asks again itself, so the round ends
  // with its tree loaded too, however many wrong answers came first; the
  // key of the next answer is made off this thread like the first's.
  if (opened == OpenResult::Failed && lists.lastError().kind == db::ErrorKind::WrongPassword) return LoadLists();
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
  roots.reserve(lists.recordCount());
  QTreeWidgetItem* selected = nullptr;
  for (int r = 0; r < lists.recordCount(); ++r) {
    const QString name = lists.valueAtRow(r, nameF).toString();
    const QString icon = lists.valueAtRow(r, iconF).toString();
    auto* node = new ListNode(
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
  const QString table = text::quotedIdentifier(kind_.itemTable);
  const QString list = text::quotedIdentifier(kind_.itemListField);
  db::Error e;
  const QVariant lastId = database_->scalar(QStringLiteral("SELECT max(\"ID\") FROM %1").arg(table), {}, &e);
  if (e) return finish(false);
  // A scan of the list index alone: it holds list name and ID of every item.
  counts_ = database_->prepare(
      QStringLiteral("SELECT %1, count(*) FROM %2 WHERE \"ID\" <= ? GROUP BY %1 COLLATE NOCASE").arg(list, table), &e);
  if (!counts_.valid()) return finish(false);
  counts_.bind(1, lastId.toLongLong());
  items_ = std::make_shared<LoadedItems>(
      LoadedItems{kind_.kind, database_, lastId.toLongLong(), trees_.Images().value(kind_.childImage)});
  if (kind_.kind == Kind::Picture) {
    tree()->setCursor(Qt::WaitCursor);
    trees_.TreeSorted(kind_.kind) = false;
  }
  CountItems();
}

void TreeLoader::CountItems() {
  if (!current()) return finish(false);
  QTreeWidget* t = tree();
  QElapsedTimer spent;
  spent.start();
  db::Error e;
  while (spent.elapsed() < kStepMs) {
    if (!counts_.step(&e)) return finish(!e);
    if (counts_.isNull(0)) continue;
    // Lists whose name matches no list node are never shown; a name that
    // two list nodes share goes to the first of them.
    const int root = rootIndex_.value(ListNameKey(counts_.text(0)), -1);
    // The tree may have been changed by others since the list step.
    auto* node = root >= 0 && root < t->topLevelItemCount() ? dynamic_cast<ListNode*>(t->topLevelItem(root)) : nullptr;
    if (!node) continue;
    node->setItems(items_, int(std::min<qint64>(counts_.int64(1), std::numeric_limits<int>::max())));
    // Opened before its items were counted.
    if (node->isExpanded()) node->fill();
  }
  queue(&TreeLoader::CountItems);
}

// ---------------------------------------------------------------- the trees

// Drags over a tree: only the explorer's files are taken; the tree's own
// nodes and anything else are refused.
class TreeDrops : public QObject {
 public:
  TreeDrops(CatalogTrees& trees, Kind k, QObject* parent) : QObject(parent), trees_(trees), kind_(k) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(e);
        if (trees_.AcceptsDrop(d->source()))
          d->acceptProposedAction();
        else
          d->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (trees_.DropFiles(kind_, d->source()))
          d->acceptProposedAction();
        else
          d->ignore();
        return true;
      }
      default:
        return QObject::eventFilter(watched, e);
    }
  }

 private:
  CatalogTrees& trees_;
  const Kind kind_;
};

bool CatalogTrees::AcceptsDrop(const QObject* source) const {
  return AppGlobals.FindWindowOpen && windows::isExplorerFileList(source);
}

bool CatalogTrees::DropFiles(Kind k, const QObject* source) {
  if (!AcceptsDrop(source)) return false;
  // The builder reads the explorer's selected files and the current list.
  windows::open(windows::BulkAddRequest{k});
  return true;
}

CatalogTrees::CatalogTrees(QObject* parent)
    : QObject(parent), IconCache(251, QString()), images_(TreeImages()), loading_(std::make_unique<Loading>()) {}

CatalogTrees::~CatalogTrees() {
  // The loaders are children; they must go while the queue still exists.
  // TreeLoader has no meta-object of its own, so findChildren<TreeLoader*>
  // would take every child (a background task too): pick them by type.
  std::vector<QPointer<TreeLoader>> loaders;
  for (QObject* child : children())
    if (auto* loader = dynamic_cast<TreeLoader*>(child)) loaders.emplace_back(loader);
  for (const QPointer<TreeLoader>& loader : loaders) delete loader.data();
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
  // A list's items are made when it is first opened.
  connect(tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) { FillListNode(node); });
  tree->setAcceptDrops(true);
  tree->viewport()->installEventFilter(new TreeDrops(*this, k, tree));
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
  // The roots of a sorted view are sort groups, not lists.
  if (!t || sorted_[size_t(k)]) return -1;
  int index = 0;
  const QTreeWidgetItem* found = FindListItem(t, name);
  if (!found) return -1;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* root = t->topLevelItem(i);
    if (root == found) return index;
    index += 1 + ChildCountOf(root);
  }
  return -1;
}

QTreeWidgetItem* CatalogTrees::NodeAtIndex(QTreeWidget* tree, int index) {
  if (!tree || index < 0) return nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree->topLevelItem(i);
    const int span = 1 + ChildCountOf(root);
    if (index < span) {
      if (index == 0) return root;
      FillListNode(root);
      return root->child(index - 1);
    }
    index -= span;
  }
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
    // An item of a sorted view names its own list; one made elsewhere may
    // carry none.
    const QVariant list = node->data(0, NodeListRole);
    name = list.isValid() ? list.toString() : ListNameOf(node->parent());
    const qint64 id = RecordIdOf(node);
    if (id >= 0 && id <= std::numeric_limits<int>::max()) SelectedId(k) = int(id);
  }
  AppGlobals.*(KindOf(k).currentList) = name;
  emit listSelected(k, name);
}
