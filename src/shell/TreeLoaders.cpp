#include "shell/TreeLoaders.h"

#include "platform/DateText.h"
#include "platform/db/DataSet.h"
#include "shell/CatalogDb.h"
#include "shell/Globals.h"
#include "shell/Tessary.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <deque>

QString ListNodeText(const QString& name, const QString& desc, const QDateTime& lastUpdated) {
  const QString sep = QStringLiteral(" - ");
  return name + sep + desc + sep + (lastUpdated.isValid() ? datetext::dateTimeOrDate(lastUpdated) : QString());
}

QString ItemNodeText(const QString& name, const QString& desc, const QString& path, qint64 id) {
  const QString sep = QStringLiteral(" - ");
  return name + sep + desc + sep + path + sep + QString::number(id);
}

QString NodeTextListName(const QString& text) {
  const int i = text.indexOf(QStringLiteral(" - "));
  return i < 0 ? QString() : text.left(i);
}

qint64 NodeTextRecordId(const QString& text) {
  const int i = text.lastIndexOf(QLatin1Char('-'));
  if (i < 0) return -1;
  bool ok = false;
  const qint64 id = text.mid(i + 1).trimmed().toLongLong(&ok);
  return ok ? id : -1;
}

QString ListNameKey(const QString& name) {
  QString key = name;
  for (QChar& c : key)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return key;
}

bool SameListName(const QString& a, const QString& b) {
  return a.size() == b.size() && ListNameKey(a) == ListNameKey(b);
}

namespace {

// Rows added to the tree per step, so that the window keeps answering while
// a large catalogue loads.
constexpr int kRowsPerStep = 5000;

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

// One rebuild of one tree: the list step, then the item step in slices.
class TreeLoader : public QObject {
 public:
  TreeLoader(Kind k, int generation);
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
  QTreeWidget* tree() const { return Tessary1 ? Tessary1->TreeOf(kind_.kind) : nullptr; }
  // Ends the run: busy flag and cursor back, the loader freed.
  void finish(bool completed);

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
  QHash<QString, int> rootIndex_;      // folded list name -> first list node of that name
  QHash<QString, int> rootOfListText_;  // list text as stored -> its list node, -1 for none
  bool finished_ = false;  // list name key -> first root node with that name
};

std::array<int, 5>& generations() {
  static std::array<int, 5> g{};
  return g;
}

std::array<int, 5>& running() {
  static std::array<int, 5> r{};
  return r;
}

// Loaders started together (start-up, a restore) share one answer from the
// user: once the login is cancelled, or the catalogue cannot be opened at
// all, the others of the round leave their trees as they are instead of
// asking again or repeating the message.
struct LoaderRound {
  bool givenUp = false;
};
LoaderRound& round() {
  static LoaderRound r;
  return r;
}

bool anyLoaderRunning() {
  for (const int n : running())
    if (n > 0) return true;
  return false;
}

bool TreeLoader::current() const { return Tessary1 && generations()[size_t(kind_.kind)] == generation_; }

// The steps of all loaders wait in one line and run one per turn of the
// event loop, so input and painting get their turn between any two steps.
struct PendingStep {
  QPointer<TreeLoader> loader;
  void (TreeLoader::*step)();
};

std::deque<PendingStep>& pendingSteps() {
  static std::deque<PendingStep> q;
  return q;
}

bool& pumpScheduled() {
  static bool s = false;
  return s;
}

void runNextStep();

void schedulePump() {
  static QObject context;  // lives on the main thread, outlives every window
  if (pumpScheduled() || pendingSteps().empty()) return;
  pumpScheduled() = true;
  QTimer::singleShot(0, &context, runNextStep);
}

void runNextStep() {
  pumpScheduled() = false;
  auto& q = pendingSteps();
  while (!q.empty()) {
    const PendingStep next = q.front();
    q.pop_front();
    if (!next.loader) continue;  // freed with the window
    ((*next.loader).*next.step)();
    break;
  }
  schedulePump();
}

void TreeLoader::queue(void (TreeLoader::*step)()) {
  pendingSteps().push_back({this, step});
  schedulePump();
}

TreeLoader::TreeLoader(Kind k, int generation) : kind_(KindOf(k)), generation_(generation) {
  ++running()[size_t(k)];
}

TreeLoader::~TreeLoader() {
  if (!finished_) --running()[size_t(kind_.kind)];
}

void TreeLoader::finish(bool completed) {
  if (finished_) return;
  finished_ = true;
  items_ = db::Statement();
  database_.reset();
  rows_ = {};
  --running()[size_t(kind_.kind)];
  // A newer run of this kind owns the flag and the cursor now.
  if (current()) {
    AppGlobals.*(kind_.loaderBusy) = false;
    if (QTreeWidget* t = tree()) {
      t->setUpdatesEnabled(true);
      t->unsetCursor();
    }
    if (completed && kind_.kind == Kind::Picture) Tessary1->RestoreLastItem();
  }
  deleteLater();
}

void TreeLoader::LoadLists() {
  if (!current()) return finish(false);
  QTreeWidget* t = tree();
  AppGlobals.*(kind_.loaderBusy) = true;
  if (kind_.kind != Kind::Picture) {
    Tessary1->TreeSorted(kind_.kind) = false;
    t->setCursor(Qt::WaitCursor);
  }
  if (round().givenUp) return finish(false);
  db::DataSet lists;
  const OpenResult opened = OpenCatalogTable(lists, kind_.listTable, kind_.listIndexFieldNames);
  if (opened != OpenResult::Opened) {
    // A wrong password is asked again by the next loader; anything else ends the round.
    if (opened == OpenResult::Cancelled || lists.lastError().kind != db::ErrorKind::WrongPassword)
      round().givenUp = true;
    return finish(false);
  }
  if (lists.isEmpty()) {
    const QDateTime now = QDateTime::currentDateTime();
    if (!lists.append() || !lists.setValue(kind_.listNameField, kind_.defaultListName) ||
        !lists.setValue(kind_.listDescField, kind_.defaultListDesc) ||
        !lists.setValue(QStringLiteral("DateCreated"), now) ||
        !lists.setValue(kind_.listLastUpdatedField, now) || !lists.post()) {
      lists.cancel();
      return finish(false);
    }
  }
  lists.first();
  QString& currentList = AppGlobals.*(kind_.currentList);
  if (currentList.isEmpty()) currentList = lists.asString(kind_.listNameField);

  t->clear();
  const QList<QIcon>& images = Tessary1->Images();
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
    int image = icon.trimmed().isEmpty() ? -1 : Tessary1->ListIconIndex(icon);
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
    Tessary1->LabelOf(kind_.kind)->setText(currentList);
  }
  if (kind_.selectsFirstList && t->topLevelItemCount() > 0) {
    t->setCurrentItem(t->topLevelItem(0));
    Tessary1->NodeSelected(kind_.kind);
  }
  queue(&TreeLoader::LoadItems);
}

void TreeLoader::LoadItems() {
  if (!current()) return finish(false);
  database_ = CatalogDatabase(true);
  if (!database_) return finish(false);
  db::Error e;
  items_ = database_->prepare(QStringLiteral("SELECT \"ID\", \"%1\", \"%2\", \"%3\", \"%4\" FROM \"%5\"")
                                  .arg(kind_.itemListField, kind_.itemNameField, kind_.itemDescField,
                                       kind_.itemPathField, kind_.itemTable),
                              &e);
  if (!items_.valid()) return finish(false);
  QTreeWidget* t = tree();
  if (kind_.kind == Kind::Picture) {
    t->setCursor(Qt::WaitCursor);
    Tessary1->TreeSorted(kind_.kind) = false;
  }
  ReadItemSlice();
}

// The key SQLite's NOCASE orders by (ASCII letters in lower case).
QString foldedLower(const QString& s) {
  QString key = s;
  for (QChar& c : key)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
  return key;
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
    r.nameKey = foldedLower(r.name);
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
  const QIcon image = Tessary1->Images().value(kind_.childImage);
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

}  // namespace

bool TreeLoaderRunning(Kind k) { return running()[size_t(k)] > 0; }

void StartTreeLoader(Kind k) {
  if (!Tessary1) return;
  if (!anyLoaderRunning()) round() = LoaderRound{};
  const int generation = ++generations()[size_t(k)];
  auto* loader = new TreeLoader(k, generation);
  loader->setParent(Tessary1);
  // The steps run from the event loop, after the starter has returned.
  loader->queue(&TreeLoader::LoadLists);
}
