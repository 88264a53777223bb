#include "catalogue/SortedViews.h"

#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/DateText.h"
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
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <thread>

// ---------------------------------------------------------------- rows

namespace {

// Below this many, work stays on one thread: starting threads costs more.
constexpr size_t kSideBySideFrom = size_t(1) << 16;

// How many parts work on n things goes into.
size_t partsFor(size_t n, size_t from = kSideBySideFrom) {
  if (n < from) return 1;
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// Runs fn(begin, end, part) over [0, n) in partsFor(n, from) parts side by
// side, the first on this thread. What a part throws (memory running out)
// is thrown here once all are done.
void inParts(size_t n, const std::function<void(size_t, size_t, size_t)>& fn, size_t from = kSideBySideFrom) {
  const size_t parts = partsFor(n, from);
  std::vector<std::exception_ptr> thrown(parts);
  const auto run = [&](size_t p) {
    try {
      fn(n * p / parts, n * (p + 1) / parts, p);
    } catch (...) {
      thrown[p] = std::current_exception();
    }
  };
  std::vector<std::thread> others;
  others.reserve(parts - 1);
  for (size_t p = 1; p < parts; ++p) others.emplace_back(run, p);
  run(0);
  for (std::thread& t : others) t.join();
  for (const std::exception_ptr& e : thrown)
    if (e) std::rethrow_exception(e);
}

}  // namespace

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

void SortRows::reserve(qsizetype rows, qsizetype textBytes) {
  if (parts_.empty()) parts_.emplace_back();
  Part& p = parts_.back();
  const size_t n = p.ids.size() + size_t(std::max<qsizetype>(rows, 0));
  p.ids.reserve(n);
  p.offsets.reserve(n * FieldCount + 1);
  if (key_ == SortKey::Size) {
    p.sizes.reserve(n);
    p.sizeNull.reserve(n);
  } else {
    p.keyNull.reserve(n);
  }
  const qint64 text = std::min<qint64>(qint64(p.text.size()) + std::max<qsizetype>(textBytes, 0),
                                       std::numeric_limits<quint32>::max());
  if (text > p.text.capacity()) p.text.reserve(qsizetype(text));
}

void SortRows::add(qint64 id, QByteArrayView keyText, std::optional<qint64> size, QByteArrayView created,
                   QByteArrayView desc, QByteArrayView path, QByteArrayView list) {
  if (full_) return;
  if (parts_.empty()) parts_.emplace_back();
  Part& p = parts_.back();
  const std::array<QByteArrayView, FieldCount> fields{keyText, created, desc, path, list};
  qsizetype grows = 0;
  for (const QByteArrayView f : fields) grows += f.size();
  const qsizetype at = p.text.size();
  if (qint64(at) + grows > qint64(std::numeric_limits<quint32>::max())) {
    full_ = true;
    return;
  }
  // One copy per field straight into the room made: appending field by
  // field costs more than reading the row did.
  p.text.resize(at + grows);
  char* out = p.text.data() + at;
  auto end = quint32(at);
  for (const QByteArrayView f : fields) {
    if (!f.isEmpty()) std::memcpy(out, f.data(), size_t(f.size()));
    out += f.size();
    end += quint32(f.size());
    p.offsets.push_back(end);
  }
  if (size_ > 0 && id < lastId_) inIdOrder_ = false;
  lastId_ = id;
  p.ids.push_back(id);
  if (key_ == SortKey::Size) {
    p.sizes.push_back(size.value_or(0));
    p.sizeNull.push_back(!size.has_value());
  } else {
    p.keyNull.push_back(keyText.isNull());
  }
  ++size_;
}

qint64 SortRows::textBytes() const {
  qint64 n = 0;
  for (const Part& p : parts_) n += p.text.size();
  return n;
}

void SortRows::append(SortRows&& other) {
  for (Part& p : other.parts_) {
    if (p.ids.empty()) continue;
    if (size_ > 0 && p.ids.front() < lastId_) inIdOrder_ = false;
    lastId_ = p.ids.back();
    p.first = size_;
    size_ += qsizetype(p.ids.size());
    parts_.push_back(std::move(p));
  }
  full_ = full_ || other.full_;
  inIdOrder_ = inIdOrder_ && other.inIdOrder_;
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
  quint32 rank;  // the row's place in ID order
  bool null;
  bool more;  // the key goes on past this word
};

bool entryLess(const SortEntry& a, const SortEntry& b) {
  if (a.null != b.null) return a.null;
  if (a.word != b.word) return a.word < b.word;
  // A key that ends here comes before one that goes on.
  if (a.more != b.more) return b.more;
  return a.rank < b.rank;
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
        const QByteArrayView k = key(x->rank);
        x->word = foldedWord(k, depth + 8);
        x->more = k.size() > depth + 16;
      }
      sortByKey(run, end, depth + 8, key);
    }
    run = end;
  }
}

// Keys that sort into one bucket of a sort side by side: the same key
// beginning always goes to the same bucket.
bool beginningLess(const SortEntry& a, const SortEntry& b) {
  if (a.null != b.null) return a.null;
  if (a.word != b.word) return a.word < b.word;
  return !a.more && b.more;
}

// Sorts the entries as sortByKey does; a large table on several cores: the
// entries are dealt into buckets by key beginnings taken from a sample,
// then the buckets, which follow each other in key order, are sorted side
// by side.
void sortEntries(std::vector<SortEntry>& entries, qsizetype depth,
                 const std::function<QByteArrayView(quint32)>& key) {
  const size_t n = entries.size();
  const size_t parts = partsFor(n);
  if (parts == 1) return sortByKey(entries.data(), entries.data() + n, depth, key);
  std::vector<SortEntry> sample;
  const size_t samples = 64 * parts;
  sample.reserve(samples);
  for (size_t i = 0; i < samples; ++i) sample.push_back(entries[i * n / samples]);
  std::sort(sample.begin(), sample.end(), beginningLess);
  std::vector<SortEntry> splitters;
  for (size_t b = 1; b < parts; ++b) splitters.push_back(sample[b * samples / parts]);
  const auto bucketOf = [&](const SortEntry& x) {
    return size_t(std::upper_bound(splitters.begin(), splitters.end(), x, beginningLess) - splitters.begin());
  };
  // How many entries of each part go to each bucket; then where they go.
  std::vector<size_t> at(parts * parts, 0);
  inParts(n, [&](size_t b, size_t e, size_t part) {
    for (size_t i = b; i < e; ++i) ++at[part * parts + bucketOf(entries[i])];
  });
  std::vector<size_t> bucketStart(parts + 1, 0);
  size_t next = 0;
  for (size_t bucket = 0; bucket < parts; ++bucket) {
    bucketStart[bucket] = next;
    for (size_t part = 0; part < parts; ++part) {
      const size_t count = at[part * parts + bucket];
      at[part * parts + bucket] = next;
      next += count;
    }
  }
  bucketStart[parts] = n;
  std::vector<SortEntry> dealt(n);
  inParts(n, [&](size_t b, size_t e, size_t part) {
    for (size_t i = b; i < e; ++i) dealt[at[part * parts + bucketOf(entries[i])]++] = entries[i];
  });
  inParts(parts, [&](size_t b, size_t e, size_t) {
    for (size_t bucket = b; bucket < e; ++bucket)
      sortByKey(dealt.data() + bucketStart[bucket], dealt.data() + bucketStart[bucket + 1], depth, key);
  }, 1);
  entries.swap(dealt);
}

}  // namespace

SortedView::SortedView(SortRows rows, const QLocale& locale, Kind kind)
    : kind_(kind), rows_(std::move(rows)), locale_(locale) {
  // Thousands are always grouped, also where the locale leaves them out.
  locale_.setNumberOptions(locale_.numberOptions() & ~QLocale::OmitGroupSeparator);
  const auto n = size_t(rows_.size());

  // The order of the key's index: NULL first, texts without regard to the
  // case of A to Z, numbers by value; the record ID last.
  const bool bySize = key() == SortKey::Size;
  // The keys' common beginning decides nothing: the sort starts after it.
  qsizetype depth = 0;
  if (!bySize) {
    size_t f = 0;
    while (f < n && rows_.keyIsNull(qsizetype(f))) ++f;
    if (f < n) {
      const QByteArrayView first = rows_.keyText(qsizetype(f));
      std::vector<qsizetype> common(partsFor(n), first.size());
      inParts(n, [&](size_t b, size_t e, size_t part) {
        qsizetype& c = common[part];
        for (size_t i = b; i < e && c > 0; ++i) {
          if (rows_.keyIsNull(qsizetype(i))) continue;
          const QByteArrayView k = rows_.keyText(qsizetype(i));
          const qsizetype most = std::min(c, k.size());
          qsizetype same = 0;
          while (same < most && fold(first[same]) == fold(k[same])) ++same;
          c = same;
        }
      });
      depth = *std::min_element(common.begin(), common.end());
    }
  }
  // Equal keys go by ID. Rows read in ID order are ranked by their place;
  // others by a table of their places in ID order.
  std::vector<quint32> byId;
  if (!rows_.inIdOrder()) {
    byId.resize(n);
    std::iota(byId.begin(), byId.end(), quint32(0));
    std::stable_sort(byId.begin(), byId.end(), [this](quint32 a, quint32 b) { return rows_.id(a) < rows_.id(b); });
  }
  const auto rowOf = [&byId](size_t rank) { return qsizetype(byId.empty() ? rank : byId[rank]); };
  std::vector<SortEntry> entries(n);
  inParts(n, [&](size_t b, size_t e, size_t) {
    for (size_t i = b; i < e; ++i) {
      const qsizetype r = rowOf(i);
      SortEntry& x = entries[i];
      x.rank = quint32(i);
      if (bySize) {
        x.null = rows_.sizeIsNull(r);
        // Signed order as unsigned: the sign bit flipped.
        x.word = quint64(rows_.sizeValue(r)) ^ (quint64(1) << 63);
        x.more = false;
      } else {
        const QByteArrayView k = rows_.keyText(r);
        x.null = rows_.keyIsNull(r);
        x.word = foldedWord(k, depth);
        x.more = k.size() > depth + 8;
      }
    }
  });
  sortEntries(entries, depth, [&](quint32 rank) { return rows_.keyText(rowOf(rank)); });
  order_.resize(n);
  inParts(n, [&](size_t b, size_t e, size_t) {
    for (size_t i = b; i < e; ++i) order_[i] = quint32(rowOf(entries[i].rank));
  });
  entries = {};

  // A new group wherever the key text differs from the previous record's.
  std::vector<std::vector<quint32>> starts(partsFor(n));
  inParts(n, [&](size_t b, size_t e, size_t part) {
    // Room for a group at every item: memory not written is never met.
    starts[part].reserve(e - b);
    for (size_t p = b; p < e; ++p) {
      if (p > 0) {
        const qsizetype x = order_[p - 1], y = order_[p];
        if (bySize ? rows_.sizeValue(x) == rows_.sizeValue(y) : rows_.keyText(x) == rows_.keyText(y)) continue;
      }
      starts[part].push_back(quint32(p));
    }
  });
  size_t count = 1;
  for (const auto& part : starts) count += part.size();
  groups_.reserve(count);
  for (const auto& part : starts) groups_.insert(groups_.end(), part.begin(), part.end());
  groups_.push_back(quint32(n));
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

// A reader makes room ahead for at most this many rows; past them the room
// grows as rows come.
constexpr qint64 kMostRowsReserved = qint64(1) << 22;
// The rows whose texts tell how much room the rest of a reader's take.
constexpr int kTextSample = 1024;

// One reader: the records of an ID span, in file order, on a connection of
// its own.
SortRows readSpan(const ReadPlan& plan, qint64 from, qint64 to, work::Control& c, QString* error) {
  SortRows rows(plan.key);
  db::Error e;
  // The rows are read in ID order, which is mostly the file's order: read
  // ahead, a million pages take a few thousand reads of the file.
  const auto database = db::Database::openPrivate(plan.path, plan.password, &e, db::Database::Reading::FrontToBack);
  if (!database) {
    *error = db::errorText(e);
    return rows;
  }
  // One pass over the table: a page is read once and not again, so a few
  // pages of cache do, where a larger cache is only fresh memory to fill.
  database->exec(QStringLiteral("PRAGMA cache_size = 64"));
  const ItemKind& k = KindOf(plan.kind);
  const bool dated = plan.key == SortKey::DateCreated;
  auto st = database->prepare(QStringLiteral("SELECT \"ID\", %1, %2, %3, %4, %5 FROM %6 WHERE \"ID\" BETWEEN ? AND ? ORDER BY \"ID\"")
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
  // Room for every row of the span at once (there are no more rows than
  // IDs; where IDs are sparse the room never written costs address space
  // only), and for their texts once the first rows tell how long they are.
  const qint64 expected = std::clamp<qint64>(to - from + 1, 0, kMostRowsReserved);
  rows.reserve(expected, 0);
  for (int n = 0;; ++n) {
    if ((n & 4095) == 0 && c.cancelled()) return rows;
    if (n == kTextSample) rows.reserve(0, (expected - n) * (rows.textBytes() / n) * 5 / 4);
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

// What a step of the run's work on the window's thread may take.
constexpr qint64 kStepMs = 12;
// Nodes added or taken out at a time.
constexpr int kBatch = 4096;

// One sorted view being made: read, sort, fill. Later runs of the kind, and
// its loader, replace it (the tree claim).
//
// The tree's nodes go while the rows are read and sorted off the window's
// thread; meanwhile the tree is rooted at a node of the run's own that has
// no children, so it shows nothing, and neither taking the nodes out nor
// adding the view's (after it) lays the tree's rows out: it lays them out
// once, when the view is all in, a part at a time. Laying a tree of a
// million rows out takes tens of milliseconds; doing so at every step would
// cost more than the rest of the fill, and at once it would stop the window.
class SortRun : public QObject {
 public:
  // The command claims the tree: a loader or sort started before it gives
  // up, one started after it replaces it.
  SortRun(QTreeWidget* tree, Kind k, SortKey key)
      : QObject(tree), tree_(tree), kind_(KindOf(k)), key_(key), claim_(ClaimTree(tree)) {
    if (++runningCounts()[size_t(k)] == 1) AppGlobals.*(kind_.sorterBusy) = true;
    QTimer::singleShot(0, this, [this] { open(); });
  }
  ~SortRun() override {
    if (--runningCounts()[size_t(kind_.kind)] == 0) AppGlobals.*(kind_.sorterBusy) = false;
  }

 private:
  // Ends the run; the cursor stays with whoever holds the tree now.
  void end() {
    if (ended_) return;
    ended_ = true;
    // Cut short: the tree shows what is left of its nodes.
    unroot();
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
    const KeyStep key = PrepareCatalogKey(this, [this] { QTimer::singleShot(0, this, [this] { open(); }); });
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
      // The tree's row table can be made ready for the groups meanwhile.
      const auto groups = size_t(out.view->groupCount());
      c.progress(qint64(groups), qint64(groups));
      // Making a million nodes takes a while too: here, not between the
      // window's events, and on several cores. Each part's nodes share a
      // holder of the view of their own: a million counts of one shared
      // pointer changed side by side would queue on it.
      out.groups = std::make_shared<GroupNodes>();
      std::vector<QTreeWidgetItem*>& nodes = out.groups->nodes;
      nodes.resize(groups, nullptr);
      inParts(groups, [&](size_t b, size_t e, size_t) {
        const auto holder = std::make_shared<std::shared_ptr<const SortedView>>(out.view);
        const std::shared_ptr<const SortedView> view(holder, holder->get());
        for (size_t g = b; g < e; ++g) {
          if ((g & 4095) == 0 && c.cancelled()) return;
          nodes[g] = new SortedGroupNode(view, qsizetype(g));
        }
      });
      return out;
    });
    connect(task, &work::Job::progress, this, [this](qint64 groups) {
      // Room for every row at once: a table of a million rows growing as
      // it is laid out stalls the window.
      if (tree_) rowtable::reserve(tree_, groups);
      tableRows_ = groups;
      step();
    });
    task->onResult(this, [this](const ReadResult& r) {
      // A read error ends the reading: the rows read so far are shown.
      if (!r.error.isEmpty()) notices::error(r.error);
      r.view->icon = TreeImages().value(int(key_) + 5);
      view_ = r.view;
      groups_ = r.groups;
      step();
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
    step();
  }

  // The run's work on the window's thread, a step at a time: the tree's
  // nodes out, its row table readied for the view, the view's nodes in.
  // Waiting for the rows, it takes no step.
  void step() {
    if (ended_ || stepQueued_) return;
    if (!holds()) return end();
    QElapsedTimer spent;
    spent.start();
    if (!cleared_) clear(spent);
    if (cleared_ && tableReady_ < tableRows_ && spent.elapsed() < kStepMs) readyTable(spent);
    if (cleared_ && groups_ && spent.elapsed() < kStepMs) {
      GroupNodes& g = *groups_;
      while (g.taken < g.nodes.size() && spent.elapsed() < kStepMs) {
        const size_t part = std::min(size_t(kBatch), g.nodes.size() - g.taken);
        const auto from = g.nodes.begin() + qsizetype(g.taken);
        tree_->insertTopLevelItems(tree_->topLevelItemCount() - 1, QList<QTreeWidgetItem*>(from, from + qsizetype(part)));
        g.taken += part;
      }
      if (g.taken == g.nodes.size() && tableReady_ >= tableRows_) return later([this] { show(); });
    }
    // More to do now, or only the rows to wait for.
    if (!cleared_ || tableReady_ < tableRows_ || groups_) {
      stepQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        stepQueued_ = false;
        step();
      });
    }
  }

  void clear(const QElapsedTimer& spent) {
    if (!placeholder_) {
      tree_->selectionModel()->clear();
      const int count = tree_->topLevelItemCount();
      // A previous sorted view's rows go with its last node: not here.
      if (const auto* group = count > 0 ? dynamic_cast<const SortedGroupNode*>(tree_->topLevelItem(0)) : nullptr)
        previous_ = group->view();
      // Rooted first at a childless node it has, the tree does not lay all
      // its rows out again for the placeholder.
      for (int i = 0; i < std::min(count, 64); ++i) {
        if (tree_->topLevelItem(i)->childCount() == 0) {
          tree_->setRootIndex(tree_->model()->index(i, 0));
          break;
        }
      }
      placeholder_ = new QTreeWidgetItem;
      tree_->addTopLevelItem(placeholder_);
      tree_->setRootIndex(tree_->indexFromItem(placeholder_));
    }
    // The placeholder stays last: the nodes before it go from the last.
    QAbstractItemModel* model = tree_->model();
    while (spent.elapsed() < kStepMs) {
      const int before = model->rowCount() - 1;
      if (before == 0) break;
      const int n = std::min(before, kBatch);
      model->removeRows(before - n, n);
    }
    if (model->rowCount() > 1) return;
    cleared_ = true;
    if (windows::Host* host = windows::host()) host->setTreeSorted(kind_.kind, true);
    // The previous view's rows, before the next view's nodes are made.
    if (previous_)
      work::run(tree_, [view = std::move(previous_)](work::Control&) mutable {
        view.reset();
        return true;
      });
  }

  // Writes to the row table's room for the view, a part at a time, so that
  // laying the rows out at the end does not meet that memory for the first
  // time (a fault a page, on machines that shadow page tables).
  void readyTable(const QElapsedTimer& spent) {
    while (tableReady_ < tableRows_ && spent.elapsed() < kStepMs) {
      const qsizetype to = std::min(tableRows_, tableReady_ + qsizetype(kBatch));
      tableReady_ = rowtable::touch(tree_, tableReady_, to) < to ? tableRows_ : to;
    }
  }

  // All in: the tree shows the view from its top. Showing, laying the rows
  // out (once, a part at a time) and selecting the first group take turns
  // of their own, so that none adds to another's wait, nor to the last
  // nodes' step.
  void show() {
    unroot();
    if (tree_->topLevelItemCount() > 0 && rowtable::beginTopLevel(tree_)) return later([this] { layOut(); });
    layOutAtOnce();
  }
  void layOut() {
    QElapsedTimer spent;
    spent.start();
    const qsizetype rows = tree_->topLevelItemCount();
    while (laid_ < rows && spent.elapsed() < kStepMs) {
      const qsizetype n = rowtable::layOutTopLevel(tree_, laid_, laid_ + kBatch);
      // The tree was changed meanwhile (a group opened, say): it lays
      // itself out.
      if (n <= 0) return layOutAtOnce();
      laid_ += n;
    }
    later([this, rows] { laid_ < rows ? layOut() : select(); });
  }
  void layOutAtOnce() {
    later([this] {
      if (tree_->topLevelItemCount() > 0) tree_->visualItemRect(tree_->topLevelItem(0));
      later([this] { select(); });
    });
  }
  void select() {
    if (tree_->topLevelItemCount() > 0) {
      tree_->setCurrentItem(tree_->topLevelItem(0));
      if (windows::Host* host = windows::host()) host->nodeSelected(kind_.kind);
    }
    end();
  }
  // Runs f at a later turn of the event loop, while the run holds the tree.
  void later(std::function<void()> f) {
    QTimer::singleShot(0, this, [this, f = std::move(f)] {
      if (ended_) return;
      if (!holds()) return end();
      f();
    });
  }

  // The tree shown from its top again, without the placeholder; unless a
  // later run has rooted it elsewhere (and takes the placeholder out itself).
  void unroot() {
    QTreeWidgetItem* placeholder = std::exchange(placeholder_, nullptr);
    if (!tree_ || !placeholder || tree_->itemFromIndex(tree_->rootIndex()) != placeholder) return;
    tree_->setRootIndex(QModelIndex());
    const int last = tree_->topLevelItemCount() - 1;
    delete tree_->takeTopLevelItem(tree_->topLevelItem(last) == placeholder ? last
                                                                            : tree_->indexOfTopLevelItem(placeholder));
  }

  QPointer<QTreeWidget> tree_;
  const ItemKind& kind_;
  const SortKey key_;
  const quint64 claim_;
  std::shared_ptr<const SortedView> view_;
  std::shared_ptr<GroupNodes> groups_;
  QTreeWidgetItem* placeholder_ = nullptr;  // the tree's root meanwhile
  bool cleared_ = false;
  qsizetype tableRows_ = 0;   // rows the view will have in the tree
  qsizetype tableReady_ = 0;  // of which the row table has been written to
  qsizetype laid_ = 0;        // top-level rows laid out once all are in
  bool stepQueued_ = false;
  bool ended_ = false;
  std::shared_ptr<const SortedView> previous_;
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
