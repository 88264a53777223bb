#include "catalogue/SortedViews.h"

#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/TessaryImages.h"
#include "core/TreeNodes.h"
#include "core/Windows.h"
#include "platform/DateText.h"
#include "platform/Notices.h"
#include "platform/Strings.h"
#include "platform/db/Database.h"
#include "platform/work/Background.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <limits>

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
  const qint64 grows = keyText.size() + created.size() + desc.size() + path.size() + list.size();
  if (text_.size() + grows > qint64(std::numeric_limits<quint32>::max())) {
    full_ = true;
    return;
  }
  ids_.push_back(id);
  for (const QByteArrayView f : {keyText, created, desc, path, list}) {
    text_.append(f);
    offsets_.push_back(quint32(text_.size()));
  }
  if (key_ == SortKey::Size) {
    sizes_.push_back(size.value_or(0));
    sizeNull_.push_back(!size.has_value());
  } else {
    keyNull_.push_back(keyText.isNull());
  }
}

// ---------------------------------------------------------------- the view

namespace {

inline uchar fold(char c) {
  const auto u = uchar(c);
  return u >= 'A' && u <= 'Z' ? uchar(u + 32) : u;
}

// SQLite's NOCASE order on the stored UTF-8: A to Z folded, bytes compared,
// a text before any longer one it begins.
int nocaseCompare(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const uchar x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first eight folded bytes as one number: most comparisons end there.
quint64 foldedPrefix(QByteArrayView t) {
  quint64 p = 0;
  for (int i = 0; i < 8; ++i) p = (p << 8) | (i < t.size() ? fold(t[i]) : 0u);
  return p;
}

}  // namespace

SortedView::SortedView(SortRows rows, const QLocale& locale, Kind kind)
    : kind_(kind), rows_(std::move(rows)), locale_(locale) {
  // Thousands are always grouped, also where the locale leaves them out.
  locale_.setNumberOptions(locale_.numberOptions() & ~QLocale::OmitGroupSeparator);
  const auto n = quint32(rows_.size());
  order_.resize(n);
  for (quint32 i = 0; i < n; ++i) order_[i] = i;

  // The order of the key's index: NULL first, texts without regard to the
  // case of A to Z, numbers by value; the record ID last.
  if (key() == SortKey::Size) {
    std::sort(order_.begin(), order_.end(), [this](quint32 a, quint32 b) {
      const bool na = rows_.sizeIsNull(a), nb = rows_.sizeIsNull(b);
      if (na != nb) return na;
      if (!na && rows_.sizeValue(a) != rows_.sizeValue(b)) return rows_.sizeValue(a) < rows_.sizeValue(b);
      return rows_.id(a) < rows_.id(b);
    });
  } else {
    std::vector<quint64> prefix(n);
    for (quint32 i = 0; i < n; ++i) prefix[i] = foldedPrefix(rows_.keyText(i));
    std::sort(order_.begin(), order_.end(), [this, &prefix](quint32 a, quint32 b) {
      const bool na = rows_.keyIsNull(a), nb = rows_.keyIsNull(b);
      if (na != nb) return na;
      if (prefix[a] != prefix[b]) return prefix[a] < prefix[b];
      if (const int c = nocaseCompare(rows_.keyText(a), rows_.keyText(b)); c != 0) return c < 0;
      return rows_.id(a) < rows_.id(b);
    });
  }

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
        // The group names the list of its first record.
        case NodeListRole: return view_->rootList(group_);
        default: break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }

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

// ---------------------------------------------------------------- the run

// Longest a step keeps the event loop waiting.
constexpr int kStepMs = 20;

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
  void next(void (SortRun::*step)()) {
    QTimer::singleShot(0, this, [this, step] { (this->*step)(); });
  }
  // Ends the run; the cursor stays with whoever holds the tree now.
  void end() {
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
    const OpenResult opened = OpenCatalogDatabase(database);
    opening = false;
    // Cancelled or failed: the tree and its sorted flag stay as they were.
    if (opened != OpenResult::Opened) return end();
    const QString dateField = key_ == SortKey::DateCreated ? QStringLiteral("DateCreated") : QStringLiteral("NULL");
    db::Error e;
    read_ = database->prepare(
        QStringLiteral("SELECT \"ID\", %1, %2, %3, %4, %5 FROM %6")
            .arg(text::quotedIdentifier(SortKeyField(kind_, key_)),
                 key_ == SortKey::DateCreated ? text::quotedIdentifier(dateField) : dateField,
                 text::quotedIdentifier(kind_.itemDescField), text::quotedIdentifier(kind_.itemPathField),
                 text::quotedIdentifier(kind_.itemListField), text::quotedIdentifier(kind_.itemTable)),
        &e);
    if (!read_.valid()) {
      notices::error(db::errorText(e));
      return end();
    }
    database_ = std::move(database);
    tree_->setCursor(Qt::WaitCursor);
    read();
  }

  // The table in file order, in steps.
  void read() {
    if (!holds()) return end();
    QElapsedTimer spent;
    spent.start();
    db::Error e;
    while (spent.elapsed() < kStepMs) {
      for (int i = 0; i < 256; ++i) {
        if (!read_.step(&e) || rows_.full()) {
          if (e) notices::error(db::errorText(e));
          return sort();
        }
        if (key_ == SortKey::Size) {
          std::optional<qint64> size;
          if (read_.type(1) != db::Statement::Type::Null) size = read_.int64(1);
          rows_.add(read_.int64(0), {}, size, {}, read_.utf8(3), read_.utf8(4), read_.utf8(5));
        } else {
          rows_.add(read_.int64(0), read_.utf8(1), std::nullopt, read_.utf8(2), read_.utf8(3), read_.utf8(4),
                    read_.utf8(5));
        }
      }
    }
    next(&SortRun::read);
  }

  // Off the main thread: the rows are this run's alone. A read error ends
  // the reading; the rows read so far are shown.
  void sort() {
    read_ = db::Statement();
    database_.reset();
    auto* task = work::run(this, [rows = std::make_shared<SortRows>(std::move(rows_)), kind = kind_.kind](work::Control&) {
      return buildSortedView(std::move(*rows), QLocale(), kind);
    });
    task->onResult(this, [this](const std::shared_ptr<SortedView>& view) {
      view->icon = TreeImages().value(int(key_) + 5);
      view_ = view;
      fill();
    });
    connect(task, &work::Job::failed, this, [this] { end(); });
  }

  // Replaces the tree's nodes with the view's groups, in steps.
  void fill() {
    if (!holds()) return end();
    if (group_ == 0) {
      tree_->clear();
      if (windows::Host* host = windows::host()) host->setTreeSorted(kind_.kind, true);
    }
    QElapsedTimer spent;
    spent.start();
    QList<QTreeWidgetItem*> batch;
    while (group_ < view_->groupCount() && spent.elapsed() < kStepMs) {
      for (int i = 0; i < 1024 && group_ < view_->groupCount(); ++i) batch.append(new SortedGroupNode(view_, group_++));
    }
    tree_->addTopLevelItems(batch);
    if (group_ < view_->groupCount()) return next(&SortRun::fill);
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
  std::shared_ptr<db::Database> database_;
  db::Statement read_;
  SortRows rows_{key_};
  std::shared_ptr<const SortedView> view_;
  qsizetype group_ = 0;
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
