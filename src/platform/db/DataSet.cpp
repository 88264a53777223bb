#include "platform/db/DataSet.h"

#include "platform/Strings.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/RowInserter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace db {
namespace {

constexpr int kPageSize = 256;  // rows read per query; stays under SQLite's 999 bound parameters
constexpr size_t kMaxPages = 64;   // pages kept before the cache is dropped

QStringList splitFields(const QString& names) {
  QStringList out;
  for (const QString& f : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString t = f.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A local date and time. Working out the zone offset is most of the cost of
// building a local QDateTime, and a table holds many times of the same
// hours: the offset is kept per hour, for hours without a zone change.
QDateTime localDateTime(const QDate& d, const QTime& t) {
  static thread_local std::unordered_map<qint64, int> offsets;  // hour -> seconds east of UTC
  constexpr int kChanges = std::numeric_limits<int>::min();    // the zone changes in this hour
  const qint64 hour = d.toJulianDay() * 24 + t.hour();
  auto it = offsets.find(hour);
  if (it == offsets.end()) {
    if (offsets.size() > 8192) offsets.clear();
    const int first = QDateTime(d, QTime(t.hour(), 0)).offsetFromUtc();
    const int last = QDateTime(d, QTime(t.hour(), 59, 59)).offsetFromUtc();
    it = offsets.emplace(hour, first == last ? first : kChanges).first;
  }
  if (it->second == kChanges) return QDateTime(d, t);
  return QDateTime(d, t, Qt::OffsetFromUTC, it->second);
}

// "yyyy-MM-dd HH:mm:ss" read by hand: QDateTime::fromString with a format
// costs more than the whole row read. Chars: QString or the UTF-8 bytes
// as stored; whatever else the field holds goes to the ISO reader.
template <class Chars>
QDateTime parseStoredDateTime(const Chars& s) {
  auto at = [&](qsizetype i) -> char16_t {
    if constexpr (std::is_same_v<Chars, QString>)
      return s[i].unicode();
    else
      return char16_t(uchar(s[i]));
  };
  auto num = [&](int from, int len, bool* ok) {
    int v = 0;
    for (int i = from; i < from + len; ++i) {
      const char16_t ch = at(i);
      if (ch < u'0' || ch > u'9') {
        *ok = false;
        return 0;
      }
      v = v * 10 + (ch - u'0');
    }
    return v;
  };
  bool ok = true;
  if (s.size() == 19 && at(4) == u'-' && at(7) == u'-' && at(13) == u':') {
    const QDate d(num(0, 4, &ok), num(5, 2, &ok), num(8, 2, &ok));
    const QTime t(num(11, 2, &ok), num(14, 2, &ok), num(17, 2, &ok));
    if (ok && d.isValid() && t.isValid()) return localDateTime(d, t);
  }
  if (s.size() == 10) {
    const QDate d(num(0, 4, &ok), num(5, 2, &ok), num(8, 2, &ok));
    if (ok && d.isValid()) return QDateTime(d, QTime(0, 0));
  }
  if constexpr (std::is_same_v<Chars, QString>)
    return QDateTime::fromString(s, Qt::ISODate);
  else
    return QDateTime::fromString(QString::fromUtf8(s), Qt::ISODate);
}

// The record behind the cursor is gone: another program deleted it.
Error rowMissing(const QString& what) {
  return {ErrorKind::RowMissing, 0,
          QStringLiteral("The record cannot be located for %1: another program has deleted it.").arg(what)};
}

// A field the user changed no longer holds what was read: saving would
// silently undo another program's change.
Error changedElsewhere() {
  return {ErrorKind::RowChanged, 0,
          QStringLiteral("The record cannot be located for updating: another program has changed it since it was "
                         "read. Cancel shows the values it holds now.")};
}

}  // namespace

namespace {
// The datasets alive on each thread, for closeAllOn.
thread_local std::vector<DataSet*> t_dataSets;
}  // namespace

// A scan reading page after page takes its rows from one statement that
// runs along the order, instead of one query per page.
struct DataSet::Stream {
  Statement st;
  int nextRow = 0;      // the row the next page starts with
  bool onRow = false;   // st holds a row not yet taken
};


DataSet::DataSet(QObject* parent) : QObject(parent) { t_dataSets.push_back(this); }

DataSet::~DataSet() { std::erase(t_dataSets, this); }

int DataSet::closeAllOn(const QString& path) {
  const QString file = QFileInfo(path).canonicalFilePath();
  if (file.isEmpty()) return 0;
  int closed = 0;
  // A copy: closing runs handlers that may make or free datasets.
  const std::vector<DataSet*> all = t_dataSets;
  for (DataSet* ds : all) {
    if (std::find(t_dataSets.begin(), t_dataSets.end(), ds) == t_dataSets.end()) continue;
    if (!ds->active() || !ds->database_ || ds->database_->path() != file) continue;
    if (ds->editing()) ds->cancel();
    ds->close();
    // Also a connection the owner handed in: the file is about to go.
    ds->database_.reset();
    ++closed;
  }
  return closed;
}

void DataSet::fail(const Error& e) { lastError_ = e; }

void DataSet::setState(DataSetState s) {
  if (state_ == s) return;
  state_ = s;
  emit stateChanged();
}

QString DataSet::quoted(const QString& identifier) const { return text::quotedIdentifier(identifier); }

bool DataSet::openConnection() {
  QString path = connectionPath_, key = connectionKey_;
  if (!connectionString_.isEmpty()) {
    const ConnectionInfo info = parseConnectionString(connectionString_);
    if (!info.valid) {
      fail({ErrorKind::Other, 0, QStringLiteral("The connection string names no database file.")});
      return false;
    }
    path = info.path;
    key = info.password;
  }
  if (!path.isEmpty()) {
    Error e;
    database_ = Database::open(path, key, &e);
    if (!database_) {
      fail(e);
      return false;
    }
  }
  if (!database_) {
    fail({ErrorKind::Other, 0, QStringLiteral("No database connection.")});
    return false;
  }
  return true;
}

bool DataSet::open() {
  if (active()) return true;
  lastError_ = {};
  if (!openConnection()) return false;
  Error e;
  const bool hasTable = database_->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"),
                                          {table_}, &e).toInt() > 0;
  if (e) {
    fail(e);  // a damaged schema is not a missing table
    return false;
  }
  if (!hasTable) {
    // Another database than the one expected.
    fail({ErrorKind::NotADatabase, 1, QStringLiteral("The table \"%1\" does not exist in %2.").arg(table_, database_->path()),
          database_->path()});
    return false;
  }
  columns_.clear();
  selectFields_.clear();
  idField_ = -1;
  QStringList select;
  const QHash<QString, int> widths = columnWidths(*database_, table_);
  const auto cols = database_->columns(table_);
  for (int i = 0; i < cols.size(); ++i) {
    ColumnInfo c;
    c.name = cols[i].name;
    c.type = cols[i].type;
    c.blob = c.type.contains(QLatin1String("BLOB"));
    c.dateTime = c.type.contains(QLatin1String("DATE"));
    c.boolean = c.type.contains(QLatin1String("BOOL"));
    c.integer = c.type.contains(QLatin1String("INT"));
    c.real = c.type.contains(QLatin1String("REAL")) || c.type.contains(QLatin1String("FLOA")) ||
             c.type.contains(QLatin1String("DOUB"));
    c.size = widths.value(c.name.toLower());
    if (c.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) idField_ = i;
    if (!c.blob) {
      select << quoted(c.name);
      selectFields_.push_back(i);
    }
    columns_.push_back(c);
  }
  if (idField_ < 0) {
    fail({ErrorKind::Other, 1, QStringLiteral("The table \"%1\" has no ID column.").arg(table_)});
    return false;
  }
  selectList_ = select.join(QLatin1Char(','));
  idColumn_ = 0;
  for (int c = 0; c < int(selectFields_.size()); ++c)
    if (selectFields_[size_t(c)] == idField_) idColumn_ = c;
  buffer_.assign(columns_.size(), QVariant());
  dirty_.assign(columns_.size(), false);
  blobLoaded_.assign(columns_.size(), false);
  currentBlobs_.assign(columns_.size(), QVariant());
  currentBlobsId_ = 0;
  lastDates_.assign(columns_.size(), DecodedDate{});
  current_.assign(columns_.size(), QVariant());
  currentKnown_.assign(columns_.size(), false);
  currentRow_ = -1;
  if (!loadOrder(0)) {
    columns_.clear();
    return false;
  }
  bof_ = true;
  eof_ = ids_.empty();
  setState(DataSetState::Browse);
  emit rowsReset();
  if (afterOpen) afterOpen(*this);
  emit currentChanged();
  if (afterScroll) afterScroll(*this);
  return true;
}

void DataSet::close() {
  if (!active()) return;
  if (beforeClose) beforeClose(*this);
  if (editing()) cancel();
  ids_.clear();
  positions_.clear();
  positionsValid_ = false;
  invalidateCache();
  columns_.clear();
  pos_ = 0;
  eof_ = bof_ = true;
  // A connection the dataset opened itself goes with it, so a closed
  // dataset keeps no file open.
  if (!connectionString_.isEmpty() || !connectionPath_.isEmpty()) database_.reset();
  setState(DataSetState::Inactive);
  emit rowsReset();
}

bool DataSet::loadOrder(qint64 keepId) {
  QStringList order;
  for (const QString& f : splitFields(indexFieldNames_)) {
    const int i = fieldIndex(f);
    if (i < 0) {
      fail({ErrorKind::Other, 1, QStringLiteral("Field '%1' not found in \"%2\".").arg(f, table_)});
      return false;
    }
    if (columns_[i].blob) continue;
    order << quoted(columns_[i].name) + QStringLiteral(" COLLATE NOCASE");
  }
  // By ID alone, any covering index is a smaller read than the table with
  // its pictures: read the IDs unordered and sort them here.
  const bool byIdOnly = order.isEmpty();
  order << QStringLiteral("\"ID\"");
  orderById_ = byIdOnly;
  orderBy_ = order.join(QLatin1Char(','));
  streamOrder_.reset();
  Error e;
  Statement st = database_->prepare(
      byIdOnly ? QStringLiteral("SELECT \"ID\" FROM %1").arg(quoted(table_))
               : QStringLiteral("SELECT \"ID\" FROM %1 ORDER BY %2").arg(quoted(table_), order.join(QLatin1Char(','))),
      &e);
  if (!st.valid()) {
    fail(e);
    return false;
  }
  std::vector<qint64> ids;
  while (st.step(&e)) ids.push_back(st.int64(0));
  if (e) {
    fail(e);
    return false;
  }
  if (byIdOnly) std::sort(ids.begin(), ids.end());
  ids_ = std::move(ids);
  positions_.clear();
  positionsValid_ = false;
  invalidateCache();
  int p = 0;
  if (keepId != 0) {
    const int found = positionOf(keepId);
    if (found >= 0) p = found;
  }
  pos_ = ids_.empty() ? 0 : std::min(p, int(ids_.size()) - 1);
  eof_ = bof_ = ids_.empty();
  return true;
}

bool DataSet::setIndexFieldNames(const QString& names) {
  if (names == indexFieldNames_) return true;
  const QString old = indexFieldNames_;
  indexFieldNames_ = names;
  if (!active()) return true;
  if (!checkBrowseMode()) return false;
  if (!loadOrder(id())) {
    indexFieldNames_ = old;
    loadOrder(0);
    return false;
  }
  emit rowsReset();
  emit currentChanged();
  return true;
}

bool DataSet::requery() {
  if (!active()) return open();
  if (!checkBrowseMode()) return false;
  const qint64 keep = id();
  const int oldPos = pos_;
  if (!loadOrder(keep)) return false;
  if (keep != 0 && positionOf(keep) < 0 && !ids_.empty()) pos_ = std::min(oldPos, int(ids_.size()) - 1);
  emit rowsReset();
  emit currentChanged();
  return true;
}

void DataSet::invalidateCache() {
  stream_.reset();
  lastFetched_ = -1;
  pages_.clear();
  lastPage_ = nullptr;
  currentRow_ = -1;
  currentBlobsId_ = 0;
}

int DataSet::positionOf(qint64 id) {
  if (!positionsValid_) {
    positions_.clear();
    positions_.reserve(qsizetype(ids_.size()));
    for (int i = 0; i < int(ids_.size()); ++i) positions_.insert(ids_[size_t(i)], i);
    positionsValid_ = true;
  }
  return positions_.value(id, -1);
}

void DataSet::dropStream() { stream_.reset(); }

void DataSet::storeRow(const Statement& st, Page& page, size_t row) {
  // Values stay as the file gave them until read: turning every cell into
  // a QVariant (and every date into a QDateTime) was most of a scan's cost.
  Cell* cells = page.cells.data() + row * columns_.size();
  const int n = int(selectFields_.size());
  for (int c = 0; c < n; ++c) {
    Cell& cell = cells[selectFields_[size_t(c)]];
    const Statement::Type type = st.type(c);
    switch (type) {
      case Statement::Type::Null:
        cell.kind = Cell::Null;
        break;
      case Statement::Type::Integer:
        cell.kind = Cell::Integer;
        cell.integer = st.int64(c);
        break;
      case Statement::Type::Real:
        cell.kind = Cell::Real;
        cell.real = st.real(c);
        break;
      case Statement::Type::Text:
      case Statement::Type::Blob: {
        const QByteArrayView bytes = type == Statement::Type::Text ? st.utf8(c) : st.blobBytes(c);
        cell.kind = type == Statement::Type::Text ? Cell::Text : Cell::Bytes;
        cell.offset = quint32(page.bytes.size());
        cell.size = quint32(bytes.size());
        page.bytes.insert(page.bytes.end(), bytes.begin(), bytes.end());
        break;
      }
    }
  }
}

void DataSet::startStream(int begin) {
  stream_.reset();
  if (!streamOrder_.has_value()) {
    // Only an order the file can give without sorting first: the table by
    // ID, or an index.
    streamOrder_ = QString();
    Error e;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(selectList_, quoted(table_), orderBy_);
    Statement plan = database_->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, &e);
    bool sorts = !plan.valid();
    while (plan.step(&e))
      if (plan.text(3).contains(QLatin1String("TEMP B-TREE"))) sorts = true;
    if (!sorts && !e) streamOrder_ = sql;
  }
  if (streamOrder_->isEmpty()) return;
  auto stream = std::make_unique<Stream>();
  Error e;
  if (orderById_) {
    stream->st = database_->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" >= ? ORDER BY \"ID\"").arg(selectList_, quoted(table_)), &e);
    stream->st.bind(1, ids_[size_t(begin)]);
    stream->nextRow = begin;
  } else {
    // From the start; the rows before begin must be the ones the order holds.
    stream->st = database_->prepare(*streamOrder_, &e);
    for (int r = 0; r < begin; ++r)
      if (!stream->st.step() || stream->st.int64(idColumn_) != ids_[size_t(r)]) return;
    stream->nextRow = begin;
  }
  if (!stream->st.valid()) return;
  stream_ = std::move(stream);
  // Not kept past the scan: an open statement holds the file against
  // other programs' writes.
  if (QCoreApplication::instance()) QTimer::singleShot(0, this, [this] { dropStream(); });
}

bool DataSet::readFromStream(Page& out, int begin, int end) {
  Stream& s = *stream_;
  for (int r = begin; r < end; ++r) {
    const qint64 want = ids_[size_t(r)];
    for (;;) {
      if (!s.onRow && !(s.onRow = s.st.step())) break;  // no more rows: the rest have gone
      const qint64 have = s.st.int64(idColumn_);
      if (orderById_) {
        if (have < want) {  // a row stored since the order was read
          s.onRow = false;
          continue;
        }
        if (have > want) break;  // want has gone
      } else if (have != want) {
        // The table changed since its order was read: this page by its IDs.
        stream_.reset();
        return false;
      }
      storeRow(s.st, out, size_t(r - begin));
      out.present[size_t(r - begin)] = true;
      s.onRow = false;
      break;
    }
  }
  s.nextRow = end;
  if (end >= int(ids_.size())) stream_.reset();
  return true;
}

void DataSet::fetchPage(int page) {
  std::map<int, Page>::node_type reused;
  // A scan leaves its pages behind: the one before last makes room (its
  // rows are freed while still in the cache), the last stays for prior().
  if (page == lastFetched_ + 1 && page >= 2 && pages_.count(page - 2)) {
    if (lastPage_ == &pages_.find(page - 2)->second) lastPage_ = nullptr;
    reused = pages_.extract(page - 2);
  } else if (pages_.size() >= kMaxPages) {
    // Drop the page farthest from the one wanted, keeping its storage.
    auto far = pages_.begin();
    if (std::abs(std::prev(pages_.end())->first - page) > std::abs(far->first - page)) far = std::prev(pages_.end());
    if (&far->second == lastPage_) lastPage_ = nullptr;
    reused = pages_.extract(far);
  }
  const int begin = page * kPageSize;
  const int end = std::min(begin + kPageSize, int(ids_.size()));
  const size_t width = columns_.size();
  Page* slot = nullptr;
  if (reused) {
    reused.key() = page;
    slot = &pages_.insert(std::move(reused)).position->second;
  } else {
    slot = &pages_[page];
  }
  Page& out = *slot;
  out.cells.assign(size_t(std::max(0, end - begin)) * width, Cell());
  out.bytes.clear();
  out.present.assign(size_t(std::max(0, end - begin)), false);
  currentRow_ = -1;  // a page read again may hold other values
  const bool sequential = page == lastFetched_ + 1;
  lastFetched_ = page;
  if (begin >= end) return;

  if (stream_ && stream_->nextRow != begin) stream_.reset();
  // Along an index a stream starts at the top and steps over the rows
  // before its page: only a scan from the top pays for that once. Pages
  // on from a jump are read by their IDs, or the rows up to the jump would
  // all be read first.
  if (!stream_ && sequential && page > 0 && (orderById_ || page == 1)) startStream(begin);
  if (stream_ && readFromStream(out, begin, end)) return;
  std::fill(out.present.begin(), out.present.end(), false);

  qint64 lo = ids_[size_t(begin)], hi = lo;
  bool ascending = true;
  for (int i = begin + 1; i < end; ++i) {
    const qint64 v = ids_[size_t(i)];
    if (v < ids_[size_t(i - 1)]) ascending = false;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  QHash<qint64, int> slotOf;
  if (!ascending) {
    slotOf.reserve(end - begin);
    for (int i = begin; i < end; ++i) slotOf.insert(ids_[size_t(i)], i - begin);
  }

  Error e;
  Statement st;
  // A page in ID order is one range scan; otherwise the page's IDs are
  // looked up directly.
  if (ascending) {
    st = database_->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" BETWEEN ? AND ? ORDER BY \"ID\"").arg(selectList_, quoted(table_)),
        &e);
    st.bind(1, lo);
    st.bind(2, hi);
  } else {
    QString marks;
    marks.reserve((end - begin) * 2);
    for (int i = begin; i < end; ++i) marks += i == begin ? QStringLiteral("?") : QStringLiteral(",?");
    st = database_->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" IN (%3)").arg(selectList_, quoted(table_), marks), &e);
    for (int i = begin; i < end; ++i) st.bind(i - begin + 1, ids_[size_t(i)]);
  }
  int next = 0;  // ascending: rows arrive in page order, with gaps for deleted records
  while (st.step(&e)) {
    const qint64 id = st.int64(idColumn_);
    int r = -1;
    if (ascending) {
      while (next < end - begin && ids_[size_t(begin + next)] < id) ++next;
      if (next < end - begin && ids_[size_t(begin + next)] == id) r = next++;
    } else {
      r = slotOf.value(id, -1);
    }
    if (r < 0) continue;
    storeRow(st, out, size_t(r));
    out.present[size_t(r)] = true;
  }
}

const DataSet::Cell* DataSet::rowAt(int row) {
  if (row < 0 || row >= int(ids_.size())) return nullptr;
  const int page = row / kPageSize;
  // Readers walk row by row: the page last used is nearly always the one.
  if (page != lastPageIndex_ || !lastPage_) {
    auto it = pages_.find(page);
    if (it == pages_.end()) {
      fetchPage(page);
      it = pages_.find(page);
    }
    lastPageIndex_ = page;
    lastPage_ = &it->second;
  }
  const int r = row - page * kPageSize;
  if (!lastPage_->present[size_t(r)]) return nullptr;
  return lastPage_->cells.data() + size_t(r) * columns_.size();
}

QVariant DataSet::rawValue(const Cell& cell) const {
  // Built as Statement::value builds them: an empty text is an empty (not
  // a null) string, an empty blob a null byte array.
  switch (cell.kind) {
    case Cell::Integer:
      return QVariant(qlonglong(cell.integer));
    case Cell::Real:
      return QVariant(cell.real);
    case Cell::Text:
      return QVariant(QString::fromUtf8(cell.size ? lastPage_->bytes.data() + cell.offset : "", cell.size));
    case Cell::Bytes:
      return cell.size ? QVariant(QByteArray(lastPage_->bytes.data() + cell.offset, cell.size)) : QVariant(QByteArray());
    case Cell::Null:
      break;
  }
  return QVariant();
}

QVariant DataSet::decoded(int field, const Cell& cell) {
  const ColumnInfo& col = columns_[size_t(field)];
  if (col.boolean) return fromStorage(field, rawValue(cell));
  if (!col.dateTime || cell.kind != Cell::Text) return rawValue(cell);
  // Records stored together carry the same times: the last one decoded is
  // kept per column.
  DecodedDate& last = lastDates_[size_t(field)];
  const QByteArrayView raw(lastPage_->bytes.data() + cell.offset, cell.size);
  const bool same = last.known && last.raw.size() == raw.size() &&
                    (raw.empty() || std::memcmp(last.raw.constData(), raw.data(), size_t(raw.size())) == 0);
  if (!same) {
    last.raw.resize(raw.size());
    std::copy(raw.begin(), raw.end(), last.raw.begin());
    const QDateTime value = parseStoredDateTime(raw);
    last.value = value.isValid() ? QVariant(value) : QVariant();
    last.known = true;
  }
  return last.value;
}

const QVariant& DataSet::currentValue(int field) {
  static const QVariant none;
  const Cell* r = rowAt(pos_);  // may read the page again, which forgets the values kept
  if (!r) return none;
  if (currentRow_ != pos_) {
    currentKnown_.assign(columns_.size(), false);
    currentRow_ = pos_;
  }
  if (!currentKnown_[size_t(field)]) {
    current_[size_t(field)] = decoded(field, r[field]);
    currentKnown_[size_t(field)] = true;
  }
  return current_[size_t(field)];
}

QVariant DataSet::fromStorage(int field, const QVariant& v) const {
  if (v.isNull() || !v.isValid()) return QVariant();
  const ColumnInfo& c = columns_[size_t(field)];
  if (c.dateTime) {
    const QDateTime dt = parseStoredDateTime(v.toString());
    return dt.isValid() ? QVariant(dt) : QVariant();
  }
  if (c.boolean) return QVariant(v.toLongLong() != 0);
  return v;
}

QVariant DataSet::toStorage(int field, const QVariant& v) const {
  if (!v.isValid() || v.isNull()) return QVariant();
  const ColumnInfo& c = columns_[size_t(field)];
  if (c.dateTime) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(kDateTimeFormat);
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0)).toString(kDateTimeFormat);
    return v;
  }
  if (c.boolean) return QVariant(qlonglong(v.toBool() ? 1 : 0));
  if (c.integer && v.typeId() == QMetaType::QString) {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : v;
  }
  if (c.blob) return v.toByteArray();
  if (!c.integer && !c.real && !c.boolean && v.typeId() != QMetaType::QString) return v.toString();
  return v;
}

// ------------------------------------------------------------------ fields

QStringList DataSet::fieldNames() const {
  QStringList out;
  for (const auto& c : columns_) out << c.name;
  return out;
}

int DataSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < int(columns_.size()); ++i)
    if (columns_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool DataSet::isBlobField(const QString& name) const {
  const int i = fieldIndex(name);
  return i >= 0 && columns_[size_t(i)].blob;
}

bool DataSet::isDateTimeField(const QString& name) const {
  const int i = fieldIndex(name);
  return i >= 0 && columns_[size_t(i)].dateTime;
}

const QVariant& DataSet::valueAt(int f) {
  static const QVariant none;
  if (f < 0 || f >= int(columns_.size())) return none;
  const ColumnInfo& c = columns_[size_t(f)];
  if (editing()) {
    if (c.blob && !blobLoaded_[size_t(f)]) {
      if (state_ == DataSetState::Edit) {
        buffer_[size_t(f)] = database_->scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\"=?").arg(quoted(c.name), quoted(table_)), {id()});
        original_[size_t(f)] = buffer_[size_t(f)];
        originalKnown_[size_t(f)] = true;
      }
      blobLoaded_[size_t(f)] = true;
    }
    return buffer_[size_t(f)];
  }
  if (ids_.empty() || !active()) return none;
  if (c.blob) {
    const qint64 current = ids_[size_t(pos_)];
    if (currentBlobsId_ != current) {
      currentBlobs_.assign(columns_.size(), QVariant());
      blobLoaded_.assign(columns_.size(), false);
      currentBlobsId_ = current;
    }
    if (!blobLoaded_[size_t(f)]) {
      currentBlobs_[size_t(f)] = database_->scalar(
          QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\"=?").arg(quoted(c.name), quoted(table_)), {current});
      blobLoaded_[size_t(f)] = true;
    }
    return currentBlobs_[size_t(f)];
  }
  return currentValue(f);
}

QVariant DataSet::value(const QString& name) { return valueAt(fieldIndex(name)); }

QString DataSet::asString(const QString& name) {
  const QVariant v = value(name);
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(kDateTimeFormat);
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return v.toString();
}

qint64 DataSet::asInteger(const QString& name) { return value(name).toLongLong(); }

QDateTime DataSet::asDateTime(const QString& name) { return value(name).toDateTime(); }

QByteArray DataSet::blob(const QString& name) { return value(name).toByteArray(); }

bool DataSet::isNull(const QString& name) {
  const QVariant v = value(name);
  return !v.isValid() || v.isNull();
}

int DataSet::fieldSize(const QString& name) const {
  const int f = fieldIndex(name);
  return f < 0 ? 0 : columns_[size_t(f)].size;
}

bool DataSet::setValue(const QString& name, const QVariant& v) {
  const int f = fieldIndex(name);
  if (f < 0) {
    fail({ErrorKind::Other, 1, QStringLiteral("Field '%1' not found.").arg(name)});
    return false;
  }
  if (!editing()) {
    fail({ErrorKind::Other, 1, QStringLiteral("Dataset not in edit or insert mode.")});
    return false;
  }
  if (f == idField_) return false;  // the key is the database's to give
  const ColumnInfo& c = columns_[size_t(f)];
  QVariant stored = v;
  if (c.dateTime && v.typeId() == QMetaType::QDate) stored = QDateTime(v.toDate(), QTime(0, 0));
  if (c.boolean && v.isValid() && !v.isNull()) stored = v.toBool();
  if ((c.integer && !c.boolean) && v.typeId() == QMetaType::QString) {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    stored = v.toString().trimmed().isEmpty() ? QVariant() : (ok ? QVariant(n) : v);
  }
  buffer_[size_t(f)] = stored;
  dirty_[size_t(f)] = true;
  if (c.blob) blobLoaded_[size_t(f)] = true;
  modified_ = true;
  emit valueChanged(f);
  return true;
}

qint64 DataSet::id() {
  if (state_ == DataSetState::Insert) return 0;
  if (ids_.empty() || !active()) return 0;
  return ids_[size_t(pos_)];
}

qint64 DataSet::idAtRow(int row) const {
  return row >= 0 && row < int(ids_.size()) ? ids_[size_t(row)] : 0;
}

QVariant DataSet::valueAtRow(int row, int field) {
  if (field < 0 || field >= int(columns_.size()) || columns_[size_t(field)].blob) return QVariant();
  if (editing() && row == pos_ && state_ == DataSetState::Edit) return buffer_[size_t(field)];
  const Cell* r = rowAt(row);
  return r ? decoded(field, r[field]) : QVariant();
}

// -------------------------------------------------------------- navigation

bool DataSet::checkBrowseMode() {
  if (!editing()) return true;
  if (modified_) return post();
  cancel();
  return true;
}

void DataSet::setPos(int p) {
  if (!active()) return;
  if (!checkBrowseMode()) return;
  if (ids_.empty()) {
    eof_ = bof_ = true;
    return;
  }
  const int clamped = std::clamp(p, 0, int(ids_.size()) - 1);
  eof_ = p > int(ids_.size()) - 1;
  bof_ = p < 0;
  if (clamped == pos_) return;
  if (beforeScroll && !beforeScroll(*this)) return;
  pos_ = clamped;
  emit currentChanged();
  if (afterScroll) afterScroll(*this);
}

void DataSet::first() {
  setPos(0);
  bof_ = true;
  eof_ = ids_.empty();
}

void DataSet::last() {
  setPos(int(ids_.size()) - 1);
  eof_ = true;
  bof_ = ids_.empty();
}

void DataSet::next() { setPos(pos_ + 1); }

void DataSet::prior() { setPos(pos_ - 1); }

void DataSet::moveBy(int d) { setPos(pos_ + d); }

void DataSet::setRecNo(int recNo) { setPos(recNo - 1); }

bool DataSet::locateId(qint64 wanted) {
  if (!active() || !checkBrowseMode()) return false;
  const int p = positionOf(wanted);
  if (p < 0) return false;
  setPos(p);
  eof_ = bof_ = false;
  return true;
}

bool DataSet::locate(const QString& fieldsText, const QVariantList& values, LocateOptions opt) {
  if (!active() || ids_.empty() || !checkBrowseMode()) return false;
  const QStringList fields = splitFields(fieldsText);
  if (fields.isEmpty() || fields.size() != values.size()) return false;
  std::vector<int> idx;
  QStringList cols;
  for (const QString& f : fields) {
    const int i = fieldIndex(f);
    if (i < 0 || columns_[size_t(i)].blob) {
      fail({ErrorKind::Other, 1, QStringLiteral("Field '%1' not found.").arg(f)});
      return false;
    }
    idx.push_back(i);
    cols << quoted(columns_[size_t(i)].name);
  }
  // Case-sensitive exact matches are left to SQL; the others compare here,
  // so that letters beyond ASCII fold too.
  const bool inSql = !opt.caseInsensitive && !opt.partialKey;
  QString sql = QStringLiteral("SELECT \"ID\",%1 FROM %2").arg(cols.join(QLatin1Char(',')), quoted(table_));
  QVariantList params;
  if (inSql) {
    QStringList where;
    for (size_t k = 0; k < idx.size(); ++k) {
      if (!values[int(k)].isValid() || values[int(k)].isNull()) {
        where << cols[int(k)] + QStringLiteral(" IS NULL");
      } else {
        where << cols[int(k)] + QStringLiteral("=?");
        params << toStorage(idx[k], values[int(k)]);
      }
    }
    sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  }
  const Qt::CaseSensitivity cs = opt.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  std::vector<QString> wanted;
  for (size_t k = 0; k < idx.size(); ++k) {
    const QVariant s = toStorage(idx[k], values[int(k)]);
    wanted.push_back(s.toString());
  }
  Error e;
  Statement st = database_->prepare(sql, &e);
  st.bindAll(params);
  int best = -1;
  while (st.step(&e)) {
    if (!inSql) {
      bool match = true;
      for (size_t k = 0; k < idx.size() && match; ++k) {
        const QString have = st.text(int(k) + 1);
        match = opt.partialKey ? have.startsWith(wanted[k], cs) : have.compare(wanted[k], cs) == 0;
      }
      if (!match) continue;
    }
    const int p = positionOf(st.int64(0));
    if (p >= 0 && (best < 0 || p < best)) best = p;
  }
  if (best < 0) return false;
  setPos(best);
  eof_ = bof_ = false;
  return true;
}

// ----------------------------------------------------------------- editing

bool DataSet::append() {
  if (!active()) return false;
  if (!checkBrowseMode()) return false;
  if (beforeInsert && !beforeInsert(*this)) return false;
  buffer_.assign(columns_.size(), QVariant());
  dirty_.assign(columns_.size(), false);
  blobLoaded_.assign(columns_.size(), true);
  currentBlobsId_ = 0;
  modified_ = false;
  setState(DataSetState::Insert);
  if (onNewRecord) onNewRecord(*this);
  // Defaults given to a new record are not the user's edit: a new record
  // nobody touched is dropped, not posted, when the cursor moves on.
  modified_ = false;
  if (afterInsert) afterInsert(*this);
  emit currentChanged();
  return true;
}

bool DataSet::edit() {
  if (!active()) return false;
  if (editing()) return true;
  if (ids_.empty()) return append();
  if (beforeEdit && !beforeEdit(*this)) return false;
  const Cell* r = rowAt(pos_);
  const size_t width = columns_.size();
  buffer_.assign(width, QVariant());
  original_.assign(width, QVariant());
  originalKnown_.assign(width, false);
  // A picture already read for this record is the one the user saw: it is
  // kept, not read again.
  const bool blobsRead = r && currentBlobsId_ == ids_[size_t(pos_)];
  std::vector<bool> loaded(width, false);
  for (int f = 0; r && f < int(width); ++f) {
    const size_t i = size_t(f);
    if (columns_[i].blob) {
      if (blobsRead && blobLoaded_[i]) {
        buffer_[i] = original_[i] = currentBlobs_[i];
        originalKnown_[i] = loaded[i] = true;
      }
      continue;
    }
    buffer_[i] = decoded(f, r[f]);
    // As stored, for the update's check: a date's text, a flag's 0 or 1.
    original_[i] = columns_[i].boolean ? toStorage(f, buffer_[i]) : rawValue(r[f]);
    originalKnown_[i] = true;
  }
  dirty_.assign(width, false);
  blobLoaded_ = std::move(loaded);
  currentBlobsId_ = 0;
  modified_ = false;
  setState(DataSetState::Edit);
  if (afterEdit) afterEdit(*this);
  return true;
}

bool DataSet::post() {
  if (!editing()) return true;
  lastError_ = {};
  // What the caller changed, before BeforePost stamps its own bookkeeping
  // (dates, sizes): only these fields are checked against other programs.
  const std::vector<bool> changedBefore = dirty_;
  if (beforePost && !beforePost(*this)) {
    if (!lastError_) lastError_ = {ErrorKind::Other, 0, QStringLiteral("Operation aborted.")};
    return false;
  }
  QStringList names;
  QVariantList params;
  for (int f = 0; f < int(columns_.size()); ++f) {
    if (f == idField_ || !dirty_[size_t(f)]) continue;
    // Said here, by field: the database's own refusal names only the table.
    const ColumnInfo& c = columns_[size_t(f)];
    const QVariant& v = buffer_[size_t(f)];
    if (c.size > 0 && v.typeId() == QMetaType::QString) {
      const qsizetype length = v.toString().toUcs4().size();  // characters, as the database counts them
      if (length > c.size) {
        fail(textTooLong(c.name, c.size, length));
        return false;
      }
    }
    names << quoted(columns_[size_t(f)].name);
    params << toStorage(f, buffer_[size_t(f)]);
  }
  Error e;
  if (state_ == DataSetState::Insert) {
    QString sql;
    if (names.isEmpty()) {
      sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table_));
    } else {
      QStringList marks;
      for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
      sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(table_), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    // The new ID is read with the insert: the connection is shared with
    // other threads, whose inserts would change the last ID in between.
    qint64 newId = 0;
    if (!database_->exec(sql, params, &e, nullptr, &newId)) {
      fail(e);
      return false;
    }
    // A new record stays where appended records go: at the end, until the
    // next requery sorts it in.
    ids_.push_back(newId);
    pos_ = int(ids_.size()) - 1;
    positionsValid_ = false;
  } else if (!names.isEmpty()) {
    QStringList sets;
    for (const QString& n : names) sets << n + QStringLiteral("=?");
    params << id();
    // Another program's change to a field the user did not touch is kept
    // by writing only the changed fields; one to a field the user changed
    // makes the update find no row.
    QString where = QStringLiteral("\"ID\"=?");
    for (int f = 0; f < int(columns_.size()); ++f) {
      const size_t i = size_t(f);
      if (f == idField_ || !changedBefore[i] || !dirty_[i] || !originalKnown_[i]) continue;
      const QString column = quoted(columns_[i].name);
      // A flag reads as true for any non-zero number.
      where += columns_[i].boolean ? QStringLiteral(" AND (%1<>0) IS ?").arg(column)
                                   : QStringLiteral(" AND %1 IS ?").arg(column);
      params << original_[i];
    }
    int changed = 0;
    if (!database_->exec(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(table_), sets.join(QLatin1Char(',')), where), params,
            &e, &changed)) {
      fail(e);
      return false;
    }
    if (changed == 0) {
      const bool stillThere =
          database_->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"ID\"=?").arg(quoted(table_)), {id()}).isValid();
      fail(stillThere ? changedElsewhere() : rowMissing(QStringLiteral("updating")));
      // The edit stays; what the record holds now shows once it is cancelled.
      invalidateCache();
      return false;
    }
  }
  const bool inserted = state_ == DataSetState::Insert;
  invalidateCache();
  modified_ = false;
  eof_ = bof_ = false;
  setState(DataSetState::Browse);
  if (inserted) {
    emit rowsReset();
    emit currentChanged();
  } else {
    emit rowChanged(pos_);
  }
  if (afterPost) afterPost(*this);
  return true;
}

void DataSet::cancel() {
  if (!editing()) return;
  const bool wasInsert = state_ == DataSetState::Insert;
  buffer_.assign(columns_.size(), QVariant());
  dirty_.assign(columns_.size(), false);
  blobLoaded_.assign(columns_.size(), false);
  currentBlobsId_ = 0;
  modified_ = false;
  setState(DataSetState::Browse);
  eof_ = bof_ = ids_.empty();
  if (wasInsert)
    emit currentChanged();
  else
    emit rowChanged(pos_);
  if (afterCancel) afterCancel(*this);
}

bool DataSet::deleteRecord() {
  if (!active()) return false;
  if (state_ == DataSetState::Insert) {
    cancel();
    return true;
  }
  if (ids_.empty()) return false;
  if (editing()) cancel();
  if (beforeDelete && !beforeDelete(*this)) return false;
  Error e;
  int changed = 0;
  if (!database_->exec(QStringLiteral("DELETE FROM %1 WHERE \"ID\"=?").arg(quoted(table_)), {id()}, &e, &changed)) {
    fail(e);
    return false;
  }
  if (changed == 0) {
    fail(rowMissing(QStringLiteral("deleting")));
    return false;
  }
  ids_.erase(ids_.begin() + pos_);
  positionsValid_ = false;
  invalidateCache();
  if (pos_ >= int(ids_.size())) pos_ = std::max(0, int(ids_.size()) - 1);
  eof_ = bof_ = ids_.empty();
  emit rowsReset();
  if (afterDelete) afterDelete(*this);
  emit currentChanged();
  if (afterScroll) afterScroll(*this);
  return true;
}

}  // namespace db
