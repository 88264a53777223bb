#pragma once
// A table cursor with the semantics the forms rely on: a static, ordered view
// of one table (index field names, case-insensitive), navigation, Locate,
// Append/Edit/Post/Cancel/Delete and the dataset events. Rows are read in
// pages on demand; blob columns are never read until asked for.

#include "platform/db/Database.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // the field starts with the value
};

class DataSet : public QObject {
  Q_OBJECT
 public:
  explicit DataSet(QObject* parent = nullptr);
  ~DataSet() override;

  // --- configuration
  void setConnectionString(const QString& cs) {
    connectionString_ = cs;
    connectionPath_.clear();
  }
  // Opens on this file with this key: the path and the key as data.
  void setConnection(const QString& path, const QString& key) {
    connectionString_.clear();
    connectionPath_ = path;
    connectionKey_ = key;
  }
  QString connectionString() const { return connectionString_; }
  void setTableName(const QString& table) { table_ = table; }
  QString tableName() const { return table_; }
  // Uses this connection instead of the connection string.
  void setDatabase(std::shared_ptr<Database> database) { database_ = std::move(database); }
  std::shared_ptr<Database> database() const { return database_; }
  // "PhotoAlbum;PictureName": the row order, without regard to case. Setting
  // it on an open dataset re-reads the order and keeps the current record.
  bool setIndexFieldNames(const QString& names);
  QString indexFieldNames() const { return indexFieldNames_; }

  // --- open and close
  bool open();
  void close();
  bool active() const { return state_ != DataSetState::Inactive; }
  // Closes every open dataset of this thread on the file, dropping pending
  // edits (before the file is replaced by a restore). Returns how many.
  static int closeAllOn(const QString& path);
  // Re-reads the row order (other writers may have changed the table),
  // staying on the current record when it still exists.
  bool requery();
  Error lastError() const { return lastError_; }
  QString lastErrorText() const { return errorText(lastError_); }

  // --- fields
  QStringList fieldNames() const;
  int fieldIndex(const QString& name) const;  // -1 when unknown
  bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
  bool isBlobField(const QString& name) const;
  bool isDateTimeField(const QString& name) const;
  // The most characters a text field takes (its column's width), 0 when
  // the column sets no limit.
  int fieldSize(const QString& name) const;
  int fieldCount() const { return int(columns_.size()); }
  // Value of the current record (the edit buffer while editing). Blob fields
  // are read from the file here, once per record.
  QVariant value(const QString& name);
  // The same by field index, without a copy: the reference holds until the
  // dataset moves, re-reads or changes.
  const QVariant& valueAt(int field);
  QString asString(const QString& name);
  qint64 asInteger(const QString& name);
  QDateTime asDateTime(const QString& name);
  QByteArray blob(const QString& name);
  bool isNull(const QString& name);
  bool setValue(const QString& name, const QVariant& v);  // needs Edit or Insert
  qint64 id();  // ID of the current record, 0 when none

  // Non-blob value of the row at a 0-based position, without moving.
  QVariant valueAtRow(int row, int field);
  qint64 idAtRow(int row) const;

  // --- navigation
  void first();
  void last();
  void next();
  void prior();
  void moveBy(int distance);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty() const { return ids_.empty(); }
  int recordCount() const { return int(ids_.size()); }
  int recNo() const { return ids_.empty() ? 0 : pos_ + 1; }  // 1-based
  void setRecNo(int recNo);
  int row() const { return ids_.empty() ? -1 : pos_; }  // 0-based

  bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
  bool locate(const QString& field, const QVariant& value, LocateOptions options = {}) {
    return locate(field, QVariantList{value}, options);
  }
  bool locateId(qint64 id);

  // --- editing
  bool append();
  bool insert() { return append(); }
  bool edit();
  bool post();
  void cancel();
  bool deleteRecord();
  DataSetState state() const { return state_; }
  bool modified() const { return modified_; }
  bool editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
  // Posts a pending edit (or cancels an unmodified one) before leaving the record.
  bool checkBrowseMode();

  // --- events. "Before" handlers return false to abort the operation.
  std::function<bool(DataSet&)> beforeInsert, beforeEdit, beforePost, beforeDelete, beforeScroll;
  std::function<void(DataSet&)> onNewRecord, afterInsert, afterEdit, afterPost, afterCancel, afterDelete,
      afterScroll, afterOpen, beforeClose;

 signals:
  void rowsReset();          // order or row set changed
  void currentChanged();     // another record became current
  void rowChanged(int row);  // values of one row changed
  void stateChanged();
  void valueChanged(int field);  // setValue changed a field of the edit buffer

 private:
  struct ColumnInfo {
    QString name;
    QString type;
    bool blob = false;
    bool dateTime = false;
    bool boolean = false;
    bool integer = false;
    bool real = false;
    int size = 0;  // width in characters, 0 for none
  };
  using Row = std::vector<QVariant>;

  struct Page;
  struct Stream;
  // A value as the file gave it, kept compact: a number in place, text and
  // bytes in the page's byte store. Turned into a QVariant when read.
  struct Cell {
    enum Kind : quint8 { Null, Integer, Real, Text, Bytes };
    union {
      qint64 integer = 0;
      double real;
      quint32 offset;  // of Text and Bytes in Page::bytes
    };
    quint32 size = 0;
    Kind kind = Null;
  };
  bool openConnection();
  bool loadOrder(qint64 keepId);
  // The cells of one row (fieldCount of them, in lastPage_), or null when
  // the record has gone.
  const Cell* rowAt(int row);
  // A cell of such a row as stored (text stays text), and as the fields
  // give it (a date decoded, a flag made true or false).
  QVariant rawValue(const Cell& cell) const;
  QVariant decoded(int field, const Cell& cell);
  // The same for the current row, kept until the cursor moves.
  const QVariant& currentValue(int field);
  void fetchPage(int page);
  void storeRow(const Statement& st, Page& page, size_t row);
  void startStream(int begin);
  bool readFromStream(Page& out, int begin, int end);
  void dropStream();
  void invalidateCache();
  QVariant fromStorage(int field, const QVariant& v) const;
  QVariant toStorage(int field, const QVariant& v) const;
  QString quoted(const QString& identifier) const;
  void setPos(int pos);
  int positionOf(qint64 id);
  void fail(const Error& e);
  void setState(DataSetState s);

  QString connectionString_;
  QString connectionPath_, connectionKey_;
  QString table_;
  QString indexFieldNames_;
  std::shared_ptr<Database> database_;
  bool ownsConnectionChoice_ = false;
  std::vector<ColumnInfo> columns_;
  int idField_ = -1;
  QString selectList_;  // non-blob columns, in file order
  std::vector<int> selectFields_;
  int idColumn_ = 0;     // of ID in the select list
  QString orderBy_;      // the ORDER BY of the row order
  bool orderById_ = true;
  std::optional<QString> streamOrder_;  // the ordered query a scan can run along; empty: none
  std::unique_ptr<Stream> stream_;
  int lastFetched_ = -1;
  struct DecodedDate {
    QByteArray raw;
    QVariant value;
    bool known = false;
  };
  std::vector<DecodedDate> lastDates_;  // per field
  // The current row's values once read: valueAt hands out references.
  std::vector<QVariant> current_;
  std::vector<bool> currentKnown_;
  int currentRow_ = -1;
  std::vector<qint64> ids_;
  QHash<qint64, int> positions_;  // built on demand
  bool positionsValid_ = false;
  // A page of rows, flat: row r, field f at r * fieldCount + f; a row
  // whose record has gone is not present.
  struct Page {
    std::vector<Cell> cells;
    std::vector<char> bytes;
    std::vector<bool> present;
  };
  friend struct Stream;
  std::map<int, Page> pages_;
  Page* lastPage_ = nullptr;  // std::map keeps it valid until erased
  int lastPageIndex_ = -1;
  int pos_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  DataSetState state_ = DataSetState::Inactive;
  bool modified_ = false;
  Row buffer_;
  std::vector<bool> dirty_;
  std::vector<bool> blobLoaded_;
  // While editing a stored record: each field as it was read (as stored;
  // a blob only once it was read), so that an update can tell whether
  // another program changed what the user changed.
  Row original_;
  std::vector<bool> originalKnown_;
  Row currentBlobs_;  // blob values read for the current browse record
  qint64 currentBlobsId_ = 0;
  Error lastError_;
};

}  // namespace db
