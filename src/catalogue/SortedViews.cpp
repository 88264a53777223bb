#include "catalogue/SortedViews.h"

#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/DateText.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/Strings.h"
#include "platform/db/Database.h"
#include "platform/rowtable/RowTable.h"
#include "platform/work/Background.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <thread>

// ---------------------------------------------------------------- rows

QString SortKeyField(const ItemKind& k, SortKey key) {
  switch (key) {
    case SortKey::Name: return k.itemNameField;
    case SortKey::Group: return k.itemGroupField;
    case SortKey::SearchWord: return k.itemSearchField;
    case SortKey::DateCreated: return QStringLiteral("SDateCreated");
    case SortKey::Size: return k.itemSizeField;
    case SortKey::Priority: return QStringLiteral("FileType");
    case SortKey::Location: return k.itemPathField;
  }
  return k.itemNameField;
}

void SortRows::add(qint64 id, QByteArrayView keyText, std::optional<qint64> size, QByteArrayView created,
                   QByteArrayView desc, QByteArrayView path, QByteArrayView list) {
  if (full_) return;
  if (parts_.empty()) parts_.emplace_back();
  Part& p = parts_.back();
  const qint64 grows = keyText.size() + created.size() + desc.size() + path.size() + list.size();
  if (p.text.size() + grows > qint64(std::numeric_limits<quint32>::max())) {
    full_ = true;
    return;
  }
  p.ids.push_back(id);
  for (const QByteArrayView f : {keyText, created, desc, path, list}) {
    p.text.append(f);
    p.offsets.push_back(quint32(p.text.size()));
  }
  if (key_ == SortKey::Size) {
    p.sizes.push_back(size.value_or(0));
    p.sizeNull.push_back(!size.has_value());
  } else {
    p.keyNull.push_back(keyText.isNull());
  }
  ++size_;
}

void SortRows::append(SortRows&& other) {
  for (Part& p : other.parts_) {
    if (p.ids.empty()) continue;
    p.first = size_;
    size_ += qsizetype(p.ids.size());
    parts_.push_back(std::move(p));
  }
  full_ = full_ || other.full_;
  other = SortRows(key_);
}

// ---------------------------------------------------------------- the view

namespace {

inline uchar fold(char c) {
  const auto u = uchar(c);
  return u >= 'A' && u <= 'Z' ? uchar(u + 32) : u;
}

// Eight folded bytes of t from at on, as one number that orders as they do
// (missing bytes count as 0).
quint64 foldedWord(QByteArrayView t, qsizetype at) {
  quint64 p = 0;
  for (qsizetype i = at; i < at + 8; ++i) p = (p << 8) | (i < t.size() ? fold(t[i]) : 0u);
  return p;
}

// An entry of the sort: small, side by side, so that comparisons rarely
// leave the array.
struct SortEntry {
  quint64 word;  // eight folded key bytes at the current depth; the number for the size key
  qint64 id;
  quint32 row;
  bool null;
  bool more;  // the key goes on past this word
};

bool entryLess(const SortEntry& a, const SortEntry& b) {
  if (a.null != b.null) return a.null;
  if (a.word != b.word) return a.word < b.word;
  // A key that ends here comes before one that goes on.
  if (a.more != b.more) return b.more;
  return a.id < b.id;
}

// Sorts [b, e) by key from byte depth on, then by ID, in SQLite's NOCASE
// order of the stored UTF-8 (A to Z folded, bytes compared, a text before
// any longer one it begins): eight bytes at a time, going deeper only where
// keys agree so far (paths share long beginnings).
void sortByKey(SortEntry* b, SortEntry* e, qsizetype depth, const std::function<QByteArrayView(quint32)>& key) {
  std::sort(b, e, entryLess);
  for (SortEntry* run = b; run != e;) {
    SortEntry* end = run + 1;
    while (end != e && end->null == run->null && end->word == run->word && end->more == run->more) ++end;
    if (run->more && end - run > 1) {
      for (SortEntry* x = run; x != end; ++x) {
        const QByteArrayView k = key(x->row);
        x->word = foldedWord(k, depth + 8);
        x->more = k.size() > depth + 16;
      }
      sortByKey(run, end, depth + 8, key);
    }
    run = end;
  }
}

}  // namespace

SortedView::SortedView(SortRows rows, const QLocale& locale, Kind kind)
    : kind_(kind), rows_(std::move(rows)), locale_(locale) {
  // Thousands are always grouped, also where the locale leaves them out.
  locale_.setNumberOptions(locale_.numberOptions() & ~QLocale::OmitGroupSeparator);
  const auto n = quint32(rows_.size());
  order_.resize(n);

  // The order of the key's index: NULL first, texts without regard to the
  // case of A to Z, numbers by value; the record ID last.
  const bool bySize = key() == SortKey::Size;
  // The keys' common beginning decides nothing: the sort starts after it.
  qsizetype depth = 0;
  if (!bySize) {
    qsizetype common = -1;
    QByteArrayView first;
    for (quint32 i = 0; i < n && common != 0; ++i) {
      if (rows_.keyIsNull(i)) continue;
      const QByteArrayView k = rows_.keyText(i);
      if (common < 0) {
        first = k;
        common = k.size();
        continue;
      }
      qsizetype c = 0;
      const qsizetype most = std::min(common, k.size());
      while (c < most && fold(first[c]) == fold(k[c])) ++c;
      common = c;
    }
    depth = std::max<qsizetype>(common, 0);
  }
  std::vector<SortEntry> entries(n);
  for (quint32 i = 0; i < n; ++i) {
    SortEntry& e = entries[i];
    e.id = rows_.id(i);
    e.row = i;
    if (bySize) {
      e.null = rows_.sizeIsNull(i);
      // Signed order as unsigned: the sign bit flipped.
      e.word = quint64(rows_.sizeValue(i)) ^ (quint64(1) << 63);
      e.more = false;
    } else {
      const QByteArrayView k = rows_.keyText(i);
      e.null = rows_.keyIsNull(i);
      e.word = foldedWord(k, depth);
      e.more = k.size() > depth + 8;
    }
  }
  sortByKey(entries.data(), entries.data() + n, depth, [this](quint32 row) { return rows_.keyText(row); });
  for (quint32 i = 0; i < n; ++i) order_[i] = entries[i].row;
  entries = {};

  // A new group wherever the key text differs from the previous record's.
  groups_.reserve(n / 4 + 2);
  for (quint32 p = 0; p < n; ++p) {
    if (p > 0) {
      const quint32 a = order_[p - 1], b = order_[p];
      const bool same = key() == SortKey::Size ? rows_.sizeValue(a) == rows_.sizeValue(b)
                                               : rows_.keyText(a) == rows_.keyText(b);
      if (same) continue;
    }
    groups_.push_back(p);
  }
  groups_.push_back(n);
  groups_.shrink_to_fit();
}

QString SortedView::shownText(qsizetype position) const {
  const qsizetype r = row(position);
  switch (key()) {
    case SortKey::DateCreated: {
      const QDateTime created = datetext::parseIso(QString::fromUtf8(rows_.created(r)));
      return created.isValid() ? datetext::dateTimeOrDate(created) : QString();
    }
    case SortKey::Size: {
      // A picture of "###,###,###,###": nothing at all for 0.
      const qint64 size = rows_.sizeValue(r);
      return size == 0 ? QString() : locale_.toString(size);
    }
    default:
      return QString::fromUtf8(rows_.keyText(r));
  }
}

QString SortedView::rootText(qsizetype g) const { return SortedListNodeText(shownText(groupBegin(g)), rootList(g)); }

QString SortedView::itemText(qsizetype position) const {
  const qsizetype r = row(position);
  return ItemNodeText(shownText(position), QString::fromUtf8(rows_.desc(r)), QString::fromUtf8(rows_.path(r)),
                      rows_.id(r));
}

std::shared_ptr<SortedView> buildSortedView(SortRows rows, const QLocale& locale, Kind kind) {
  return std::make_shared<SortedView>(std::move(rows), locale, kind);
}

// ---------------------------------------------------------------- nodes

namespace {

// An item of a sorted view: its texts are made when shown.
class SortedItemNode : public QTreeWidgetItem {
 public:
  SortedItemNode(std::shared_ptr<const SortedView> view, qsizetype position)
      : view_(std::move(view)), position_(position) {}
  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return view_->itemText(position_);
        case Qt::DecorationRole: return view_->icon;
        case NodeKindRole: return int(view_->kind());
        case NodeListRole: return view_->listOf(position_);
        case NodeIdRole: return view_->itemId(position_);
        default: break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }

 private:
  std::shared_ptr<const SortedView> view_;
  qsizetype position_;
};

// A group of a sorted view; its items are made when it is first opened.
class SortedGroupNode : public LazyListNode {
 public:
  SortedGroupNode(std::shared_ptr<const SortedView> view, qsizetype group) : view_(std::move(view)), group_(group) {
    setPending(int(view_->groupEnd(group) - view_->groupBegin(group)));
  }
  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return view_->rootText(group_);
        case Qt::DecorationRole: return view_->icon;
        case NodeKindRole: return int(view_->kind());
        // The group names the list of its first record; it has no record.
        case NodeListRole: return view_->rootList(group_);
        case NodeIdRole: return qint64(-1);
        default: break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }
  const std::shared_ptr<const SortedView>& view() const { return view_; }

 protected:
  QList<QTreeWidgetItem*> makeItems() override {
    QList<QTreeWidgetItem*> out;
    out.reserve(pendingCount());
    for (qsizetype p = view_->groupBegin(group_); p < view_->groupEnd(group_); ++p)
      out.append(new SortedItemNode(view_, p));
    return out;
  }

 private:
  std::shared_ptr<const SortedView> view_;
  qsizetype group_;
};

// ---------------------------------------------------------------- reading

// What the readers need: the file and its key, the table, the key column,
// and the span of record IDs they share out.
struct ReadPlan {
  QString path;
  QString password;
  Kind kind;
  SortKey key;
  qint64 firstId = 0;
  qint64 lastId = 0;
};

// A view's group nodes, made beside it off the main thread; those the tree
// has not taken yet go with the last holder.
struct GroupNodes {
  std::vector<QTreeWidgetItem*> nodes;
  size_t taken = 0;
  GroupNodes() = default;
  GroupNodes(const GroupNodes&) = delete;
  GroupNodes& operator=(const GroupNodes&) = delete;
  ~GroupNodes() {
    for (size_t i = taken; i < nodes.size(); ++i) delete nodes[i];
  }
};

struct ReadResult {
  std::shared_ptr<SortedView> view;
  std::shared_ptr<GroupNodes> groups;
  QString error;
};

// One reader: the records of an ID span, in file order, on a connection of
// its own.
SortRows readSpan(const ReadPlan& plan, qint64 from, qint64 to, work::Control& c, QString* error) {
  SortRows rows(plan.key);
  db::Error e;
  const auto database = db::Database::openPrivate(plan.path, plan.password, &e);
  if (!database) {
    *error = db::errorText(e);
    return rows;
  }
  const ItemKind& k = KindOf(plan.kind);
  const bool dated = plan.key == SortKey::DateCreated;
  auto st = database->prepare(QStringLiteral("SELECT \"ID\", %1, %2, %3, %4, %5 FROM %6 WHERE \"ID\" BETWEEN ? AND ?")
                                  .arg(text::quotedIdentifier(SortKeyField(k, plan.key)),
                                       dated ? QStringLiteral("\"DateCreated\"") : QStringLiteral("NULL"),
                                       text::quotedIdentifier(k.itemDescField), text::quotedIdentifier(k.itemPathField),
                                       text::quotedIdentifier(k.itemListField), text::quotedIdentifier(k.itemTable)),
                              &e);
  if (!st.valid()) {
    *error = db::errorText(e);
    return rows;
  }
  st.bindAll({from, to});
  for (int n = 0;; ++n) {
    if ((n & 4095) == 0 && c.cancelled()) return rows;
    if (!st.step(&e) || rows.full()) break;
    if (plan.key == SortKey::Size) {
      std::optional<qint64> size;
      if (st.type(1) != db::Statement::Type::Null) size = st.int64(1);
      rows.add(st.int64(0), {}, size, {}, st.utf8(3), st.utf8(4), st.utf8(5));
    } else {
      rows.add(st.int64(0), st.utf8(1), std::nullopt, st.utf8(2), st.utf8(3), st.utf8(4), st.utf8(5));
    }
  }
  if (e) *error = db::errorText(e);
  return rows;
}

// The whole table, read by a few readers side by side over parts of the ID
// span: reading a table that holds pictures is mostly moving its pages,
// which several cores do faster than one. A keyed catalogue's pages are
// each decrypted too, which is work for every core there is.
SortRows readSortRows(const ReadPlan& plan, work::Control& c, QString* error) {
  const qint64 span = plan.lastId - plan.firstId + 1;
  const qint64 cores = std::max(1u, std::thread::hardware_concurrency());
  const qint64 most = plan.password.isEmpty() ? std::min<qint64>(cores, 4) : cores;
  const int readers = int(std::clamp<qint64>(most, 1, std::max<qint64>(1, span / 20000)));
  std::vector<SortRows> parts;
  std::vector<QString> errors;
  errors.resize(size_t(readers));
  parts.reserve(size_t(readers));
  for (int i = 0; i < readers; ++i) parts.emplace_back(plan.key);
  auto spanOf = [&](int i) {
    return std::pair{plan.firstId + span * i / readers, plan.firstId + span * (i + 1) / readers - 1};
  };
  std::vector<std::thread> others;
  for (int i = 1; i < readers; ++i)
    others.emplace_back([&, i] { parts[size_t(i)] = readSpan(plan, spanOf(i).first, spanOf(i).second, c, &errors[size_t(i)]); });
  parts[0] = readSpan(plan, spanOf(0).first, spanOf(0).second, c, &errors[0]);
  for (std::thread& t : others) t.join();
  SortRows all(plan.key);
  for (int i = 0; i < readers; ++i) {
    all.append(std::move(parts[size_t(i)]));
    if (error->isEmpty()) *error = errors[size_t(i)];
  }
  return all;
}

// ---------------------------------------------------------------- the run

std::array<int, 5>& runningCounts() {
  static std::array<int, 5> counts{};
  return counts;
}

// One sorted view being made: read, sort, fill. Later runs of the kind, and
// its loader, replace it (the tree claim).
class SortRun : public QObject {
 public:
  // The command claims the tree: a loader or sort started before it gives
  // up, one started after it replaces it.
  SortRun(QTreeWidget* tree, Kind k, SortKey key)
      : QObject(tree), tree_(tree), kind_(KindOf(k)), key_(key), claim_(ClaimTree(tree)) {
    if (++runningCounts()[size_t(k)] == 1) AppGlobals.*(kind_.sorterBusy) = true;
    next(&SortRun::open);
  }
  ~SortRun() override {
    if (--runningCounts()[size_t(kind_.kind)] == 0) AppGlobals.*(kind_.sorterBusy) = false;
  }

 private:
  void next(MemberSlot<SortRun> step) {
    QTimer::singleShot(0, this, [this, step = step.get()] { (this->*step)(); });
  }
  // Ends the run; the cursor stays with whoever holds the tree now.
  void end() {
    if (ended_) return;
    ended_ = true;
    // Cut short while clearing: the tree shows what is left of its nodes.
    if (tree_ && rootRow_ >= 0) tree_->setRootIndex(QModelIndex());
    if (holds()) tree_->unsetCursor();
    deleteLater();
  }
  bool holds() const { return HoldsTree(tree_, claim_); }

  void open() {
    if (!holds()) return end();
    // One login at a time: another sort may be asking already.
    static bool opening = false;
    if (opening) return void(QTimer::singleShot(50, this, [this] { open(); }));
    std::shared_ptr<db::Database> database;
    opening = true;
    // A keyed catalogue's key is made off this thread; the run comes back then.
    const KeyStep key = PrepareCatalogKey(this, [this] { next(&SortRun::open); });
    const OpenResult opened = key == KeyStep::Ready ? OpenCatalogDatabase(database) : OpenResult::Cancelled;
    opening = false;
    if (key == KeyStep::Deriving) return;
    // Cancelled or failed: the tree and its sorted flag stay as they were.
    if (opened != OpenResult::Opened) return end();
    if (!holds()) return end();
    db::Error e;
    // Two sub-selects: each aggregate alone reads one end of the table's
    // tree, both in one SELECT scan all of it.
    const QString table = text::quotedIdentifier(kind_.itemTable);
    auto range = database->prepare(
        QStringLiteral("SELECT (SELECT min(\"ID\") FROM %1), (SELECT max(\"ID\") FROM %1)").arg(table), &e);
    if (!range.valid() || !range.step(&e)) {
      if (e) notices::error(db::errorText(e));
      return end();
    }
    ReadPlan plan{database->path(),
                  db::isPlainDatabaseFile(database->path()) ? QString() : AppGlobals.DBPassword,
                  kind_.kind,
                  key_,
                  range.int64(0),
                  range.int64(1)};
    tree_->setCursor(Qt::WaitCursor);
    // Read and sorted off the main thread; the window answers meanwhile.
    auto* task = work::run(this, [plan, kind = kind_.kind](work::Control& c) {
      ReadResult out;
      SortRows rows = readSortRows(plan, c, &out.error);
      out.view = buildSortedView(std::move(rows), QLocale(), kind);
      // Making a million nodes takes a while too: here, not between the window's events.
      out.groups = std::make_shared<GroupNodes>();
      out.groups->nodes.reserve(size_t(out.view->groupCount()));
      for (qsizetype g = 0; g < out.view->groupCount(); ++g) {
        if ((g & 4095) == 0 && c.cancelled()) break;
        out.groups->nodes.push_back(new SortedGroupNode(out.view, g));
      }
      return out;
    });
    task->onResult(this, [this](const ReadResult& r) {
      // A read error ends the reading: the rows read so far are shown.
      if (!r.error.isEmpty()) notices::error(r.error);
      r.view->icon = TreeImages().value(int(key_) + 5);
      view_ = r.view;
      groups_ = r.groups;
      fill();
    });
    connect(task, &work::Job::failed, this, [this] { end(); });
    // A later command on the tree ends this run at once.
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this, task = QPointer<work::Job>(task)] {
      if (holds()) return;
      if (task) task->cancel();
      end();
    });
    watch->start(100);
  }

  // Takes the tree's previous nodes out, a step's worth at a time (a
  // million take longer than a step); true once none is left. Meanwhile
  // the tree is rooted at one of them that has no children, so it shows
  // nothing and removing the others does not lay out those left.
  bool clearStep() {
    QElapsedTimer spent;
    spent.start();
    if (!clearing_) {
      clearing_ = true;
      tree_->selectionModel()->clear();
      const int count = tree_->topLevelItemCount();
      // A previous sorted view's rows go with its last node: not here.
      if (const auto* group = count > 0 ? dynamic_cast<const SortedGroupNode*>(tree_->topLevelItem(0)) : nullptr)
        previous_ = group->view();
      QTreeWidgetItem* root = nullptr;
      for (int i = 0; i < std::min(count, 64) && !root; ++i)
        if (tree_->topLevelItem(i)->childCount() == 0) root = tree_->topLevelItem(i);
      if (count > int(FillPace::kBatch) && root) {
        rootRow_ = tree_->indexOfTopLevelItem(root);
        tree_->setRootIndex(tree_->model()->index(rootRow_, 0));
      }
    }
    QAbstractItemModel* model = tree_->model();
    while (rootRow_ >= 0 && spent.elapsed() < FillPace::kStepMs) {
      const int after = model->rowCount() - rootRow_ - 1;
      if (after == 0) break;
      const int n = std::min(after, int(FillPace::kBatch) * 4);
      model->removeRows(model->rowCount() - n, n);
    }
    if (rootRow_ >= 0 && model->rowCount() > rootRow_ + 1) return false;
    tree_->clear();
    tree_->setRootIndex(QModelIndex());
    rootRow_ = -1;
    if (previous_)
      work::run(tree_, [view = std::move(previous_)](work::Control&) mutable {
        view.reset();
        return true;
      });
    return true;
  }

  // Replaces the tree's nodes with the view's groups, in steps. A tree lays
  // out all its rows again once rows were added (tens of milliseconds at a
  // million), so each step lays the tree out itself, at once, and adds only
  // as many nodes as leave room for that.
  void fill() {
    if (!holds()) return end();
    if (!filling_) {
      if (!clearStep()) return next(&SortRun::fill);
      filling_ = true;
      if (windows::Host* host = windows::host()) host->setTreeSorted(kind_.kind, true);
      // Room for every row at once: a table of a million rows doubling
      // mid-fill stalls the window for one step.
      rowtable::reserve(tree_, qsizetype(groups_->nodes.size()));
    }
    GroupNodes& g = *groups_;
    const auto rows = size_t(tree_->topLevelItemCount());
    // A tree out of sight lays out when it is shown: only the adding counts.
    const bool shown = tree_->isVisible();
    const size_t most = std::min(g.nodes.size() - g.taken, shown ? pace_.rowsToAdd(rows) : g.nodes.size());
    QElapsedTimer spent;
    spent.start();
    size_t n = 0;
    while (n < most && (shown || spent.elapsed() < FillPace::kStepMs)) {
      const size_t part = std::min(FillPace::kBatch, most - n);
      const auto from = g.nodes.begin() + qsizetype(g.taken);
      tree_->addTopLevelItems(QList<QTreeWidgetItem*>(from, from + qsizetype(part)));
      g.taken += part;
      n += part;
    }
    if (shown && rows + n > 0) {
      const qint64 added = spent.nsecsElapsed();
      spent.restart();
      tree_->visualItemRect(tree_->topLevelItem(0));  // lays the rows out now
      pace_.measured(rows + n, n, added, spent.nsecsElapsed());
    }
    if (g.taken < g.nodes.size()) return next(&SortRun::fill);
    if (tree_->topLevelItemCount() > 0) {
      tree_->setCurrentItem(tree_->topLevelItem(0));
      if (windows::Host* host = windows::host()) host->nodeSelected(kind_.kind);
    }
    end();
  }

  QPointer<QTreeWidget> tree_;
  const ItemKind& kind_;
  const SortKey key_;
  const quint64 claim_;
  std::shared_ptr<const SortedView> view_;
  std::shared_ptr<GroupNodes> groups_;
  bool clearing_ = false;
  bool filling_ = false;
  bool ended_ = false;
  int rootRow_ = -1;  // while clearing: the row the tree is rooted at
  std::shared_ptr<const SortedView> previous_;
  FillPace pace_;
};

}  // namespace

void RegisterSortedViews() {
  windows::registerOpener<windows::SortViewRequest>([](const windows::SortViewRequest& r) -> QWidget* {
    windows::Host* host = windows::host();
    QTreeWidget* tree = host ? host->catalogTree(r.kind) : nullptr;
    if (!tree || r.mode < int(SortKey::Name) || r.mode > int(SortKey::Location)) return nullptr;
    new SortRun(tree, r.kind, SortKey(r.mode));
    return nullptr;  // no window: the tree is the view
  });
}

bool SortedViewRunning(Kind k) { return runningCounts()[size_t(k)] > 0; }

size_t FillPace::rowsToAdd(size_t rows) const {
  if (rowNs_ < 0) return kBatch;
  const double each = addNs_ + rowNs_ + newRowNs_;
  const auto fits = [&](double ms) { return size_t(std::max(0.0, (ms * 1e6 - rowNs_ * double(rows)) / each)); };
  return std::max({kBatch, rows / 64, fits(kStepMs), std::min(rows / 16, fits(kMostMs))});
}

void FillPace::measured(size_t rows, size_t added, qint64 addNs, qint64 layoutNs) {
  if (added == 0 || rows == 0) return;
  addNs_ = double(addNs) / double(added);
  // What this step's new rows cost beyond the rows the last step held. It
  // varies from step to step (memory touched for the first time costs
  // more): the highest, halved at each step after it.
  if (rowNs_ >= 0) newRowNs_ = std::max(newRowNs_ / 2, (double(layoutNs) - rowNs_ * double(rows)) / double(added));
  rowNs_ = double(layoutNs) / double(rows);
}
