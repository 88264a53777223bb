#pragma once
// The sorted views of the catalogue trees: a kind's items grouped by one of
// seven keys in place of its lists. One routine serves the five kinds from
// the kinds table; the sort command starts it with a windows::SortViewRequest.
//
// The item table is read once, in file order, by a few readers off the main
// thread (the pictures it holds are never read) and put in the order of the
// key's index there, while the tree's nodes are taken out in steps; the tree
// is then filled in steps: the window answers input throughout. A group's
// items are made when it is first opened.

#include "core/ItemKinds.h"

#include <QByteArray>
#include <QIcon>
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Sort modes 1..7, as the sort menu numbers them.
enum class SortKey { Name = 1, Group, SearchWord, DateCreated, Size, Priority, Location };

// The column a key orders by; DateCreated orders by the sortable date text.
QString SortKeyField(const ItemKind& k, SortKey key);

// The rows of an item table as a sorted view uses them, packed: the texts
// of a part's rows as UTF-8 in one buffer. Parts read side by side are
// joined without copying.
class SortRows {
 public:
  explicit SortRows(SortKey key) : key_(key) {}
  SortKey key() const { return key_; }

  // Room for rows more records holding textBytes more bytes of text, so
  // that adding them moves nothing added before.
  void reserve(qsizetype rows, qsizetype textBytes);
  // One record. keyText: the key column's text (null for NULL); for the
  // size key, size holds the number (null: NULL). created: the stored
  // DateCreated text, for the date key's shown text.
  void add(qint64 id, QByteArrayView keyText, std::optional<qint64> size, QByteArrayView created, QByteArrayView desc,
           QByteArrayView path, QByteArrayView list);
  // Adds the rows of other after these.
  void append(SortRows&& other);
  // True once a part's texts reached 4 GiB: nothing more is added.
  bool full() const { return full_; }
  qsizetype size() const { return size_; }
  qint64 textBytes() const;
  // True while every record came after those of lower IDs.
  bool inIdOrder() const { return inIdOrder_; }

  qint64 id(qsizetype row) const { return at(row).part.ids[at(row).index]; }
  QByteArrayView keyText(qsizetype row) const { return field(row, Key); }
  QByteArrayView created(qsizetype row) const { return field(row, Created); }
  QByteArrayView desc(qsizetype row) const { return field(row, Desc); }
  QByteArrayView path(qsizetype row) const { return field(row, Path); }
  QByteArrayView list(qsizetype row) const { return field(row, List); }
  bool keyIsNull(qsizetype row) const { return at(row).part.keyNull[at(row).index]; }
  bool sizeIsNull(qsizetype row) const { return at(row).part.sizeNull[at(row).index]; }
  qint64 sizeValue(qsizetype row) const { return at(row).part.sizes[at(row).index]; }

 private:
  enum Field { Key, Created, Desc, Path, List, FieldCount };
  struct Part {
    qsizetype first = 0;  // the row number of its first row
    std::vector<qint64> ids;
    std::vector<quint32> offsets{0};  // FieldCount per row, and the end
    QByteArray text;
    std::vector<bool> keyNull;   // the text keys
    std::vector<qint64> sizes;   // the size key
    std::vector<bool> sizeNull;
  };
  struct Where {
    const Part& part;
    size_t index;
  };
  Where at(qsizetype row) const {
    size_t p = parts_.size() - 1;
    while (parts_[p].first > row) --p;
    return {parts_[p], size_t(row - parts_[p].first)};
  }
  QByteArrayView field(qsizetype row, Field f) const {
    const Where w = at(row);
    const size_t i = w.index * FieldCount + f;
    return QByteArrayView(w.part.text.data() + w.part.offsets[i], qsizetype(w.part.offsets[i + 1] - w.part.offsets[i]));
  }

  SortKey key_;
  std::vector<Part> parts_;
  qsizetype size_ = 0;
  bool full_ = false;
  bool inIdOrder_ = true;
  qint64 lastId_ = 0;
};

// A sorted view: the rows in the key's index order (case-insensitive for
// texts, the record ID after the key), a group starting wherever the key
// text differs from the previous record's (exactly, case counts).
class SortedView {
 public:
  SortedView(SortRows rows, const QLocale& locale, Kind kind);

  Kind kind() const { return kind_; }
  SortKey key() const { return rows_.key(); }
  qsizetype groupCount() const { return qsizetype(groups_.size()) - 1; }
  // Positions (in view order) of the group's items: [first, end).
  qsizetype groupBegin(qsizetype g) const { return qsizetype(groups_[size_t(g)]); }
  qsizetype groupEnd(qsizetype g) const { return qsizetype(groups_[size_t(g) + 1]); }
  qsizetype itemCount() const { return qsizetype(order_.size()); }

  // The key as the nodes show it: the date key shows DateCreated as date
  // and time, the size key the number with thousands separators (nothing
  // for 0).
  QString shownText(qsizetype position) const;
  // "shown key - list of the group's first record".
  QString rootText(qsizetype g) const;
  QString rootList(qsizetype g) const { return listOf(groupBegin(g)); }
  // "shown key - description - path - ID".
  QString itemText(qsizetype position) const;
  qint64 itemId(qsizetype position) const { return rows_.id(row(position)); }
  QString listOf(qsizetype position) const { return QString::fromUtf8(rows_.list(row(position))); }

  // The image of roots and items: the sort mode + 5.
  QIcon icon;

 private:
  qsizetype row(qsizetype position) const { return qsizetype(order_[size_t(position)]); }

  Kind kind_;
  SortRows rows_;
  QLocale locale_;
  std::vector<quint32> order_;   // rows in view order
  std::vector<quint32> groups_;  // first position of every group, and the end
};

// Builds the view from the rows: sorts and groups them.
std::shared_ptr<SortedView> buildSortedView(SortRows rows, const QLocale& locale, Kind kind);

// Registers the opener of windows::SortViewRequest.
void RegisterSortedViews();
// True while a sorted view of the kind is being made.
bool SortedViewRunning(Kind k);
