#include "shell/TreeLoaders.h"

#include "platform/DateText.h"
#include "platform/db/DataSet.h"
#include "shell/CatalogDb.h"
#include "shell/Globals.h"
#include "shell/Tessary.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <array>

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
constexpr int kRowsPerStep = 20000;

// One rebuild of one tree: the list step, then the item step in slices.
class TreeLoader : public QObject {
 public:
  TreeLoader(Kind k, int generation);
  ~TreeLoader() override;

  void LoadLists();

 private:
  void LoadItems();
  void LoadItemSlice();
  bool current() const;
  QTreeWidget* tree() const { return Tessary1 ? Tessary1->TreeOf(kind_.kind) : nullptr; }
  void queue(void (TreeLoader::*step)());
  // Ends the run: busy flag and cursor back, the loader freed.
  void finish(bool completed);

  const ItemKind& kind_;
  const int generation_;
  db::DataSet items_;
  int row_ = 0;
  int nameField_ = -1, descField_ = -1, pathField_ = -1, listField_ = -1, idField_ = -1;
  QHash<QString, int> rootIndex_;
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

bool TreeLoader::current() const { return Tessary1 && generations()[size_t(kind_.kind)] == generation_; }

void TreeLoader::queue(void (TreeLoader::*step)()) {
  QMetaObject::invokeMethod(this, [this, step] { (this->*step)(); }, Qt::QueuedConnection);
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
  db::DataSet lists;
  if (OpenCatalogTable(lists, kind_.listTable, kind_.listIndexFieldNames, true) != OpenResult::Opened)
    return finish(false);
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
  if (OpenCatalogTable(items_, kind_.itemTable, kind_.itemIndexFieldNames, true) != OpenResult::Opened)
    return finish(false);
  QTreeWidget* t = tree();
  if (kind_.kind == Kind::Picture) {
    t->setCursor(Qt::WaitCursor);
    Tessary1->TreeSorted(kind_.kind) = false;
  }
  nameField_ = items_.fieldIndex(kind_.itemNameField);
  descField_ = items_.fieldIndex(kind_.itemDescField);
  pathField_ = items_.fieldIndex(kind_.itemPathField);
  listField_ = items_.fieldIndex(kind_.itemListField);
  row_ = 0;
  LoadItemSlice();
}

void TreeLoader::LoadItemSlice() {
  if (!current()) return finish(false);
  QTreeWidget* t = tree();
  const int end = std::min(items_.recordCount(), row_ + kRowsPerStep);
  const int child = kind_.childImage;
  const QIcon image = Tessary1->Images().value(child);
  // Children are gathered per list and added in one call: far cheaper than
  // one insertion per node.
  QTreeWidgetItem* parent = nullptr;
  QString parentKey;
  bool keyKnown = false;
  QList<QTreeWidgetItem*> batch;
  auto flush = [&] {
    if (parent && !batch.isEmpty()) parent->addChildren(batch);
    batch.clear();
  };
  t->setUpdatesEnabled(false);
  for (; row_ < end; ++row_) {
    const QString list = items_.valueAtRow(row_, listField_).toString();
    const QString key = ListNameKey(list);
    if (!keyKnown || key != parentKey) {
      flush();
      parentKey = key;
      keyKnown = true;
      const int at = rootIndex_.value(key, -1);
      // The tree may have been changed by others since the list step.
      parent = at >= 0 && at < t->topLevelItemCount() ? t->topLevelItem(at) : nullptr;
    }
    if (!parent) continue;  // an item whose list has no node is not shown
    const qint64 id = items_.idAtRow(row_);
    const QString name = items_.valueAtRow(row_, nameField_).toString();
    auto* node = new QTreeWidgetItem(QStringList{ItemNodeText(name, items_.valueAtRow(row_, descField_).toString(),
                                                              items_.valueAtRow(row_, pathField_).toString(), id)});
    node->setData(0, NodeKindRole, int(kind_.kind));
    node->setData(0, NodeListRole, parent->data(0, NodeListRole));
    node->setData(0, NodeIdRole, id);
    node->setIcon(0, image);
    batch.append(node);
  }
  flush();
  t->setUpdatesEnabled(true);
  if (row_ < items_.recordCount()) return queue(&TreeLoader::LoadItemSlice);
  items_.close();
  finish(true);
}

}  // namespace

bool TreeLoaderRunning(Kind k) { return running()[size_t(k)] > 0; }

void StartTreeLoader(Kind k) {
  if (!Tessary1) return;
  const int generation = ++generations()[size_t(k)];
  auto* loader = new TreeLoader(k, generation);
  loader->setParent(Tessary1);
  // The steps run from the event loop, after the starter has returned.
  QMetaObject::invokeMethod(loader, [loader] { loader->LoadLists(); }, Qt::QueuedConnection);
}
