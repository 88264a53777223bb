#pragma once
// Appending many rows to one table: one statement prepared once, values
// bound by position, blobs bound without a copy, the new ID read together
// with the insert. Texts are checked against their column's width first,
// so a refusal names the field (the database's own refusal names only the
// table).

#include "platform/db/Database.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace db {

// Text widths by lower-case column name: the catalogue's tables enforce
// them as CHECK(length("Column") <= N), which the table's own SQL holds.
QHash<QString, int> columnWidths(Database& database, const QString& table);
// The refusal of a text of length characters for a column of width.
Error textTooLong(const QString& column, int width, qsizetype length);

class RowInserter {
 public:
  RowInserter(std::shared_ptr<Database> database, const QString& table, const QStringList& columns);
  bool valid() const { return statement_.valid(); }
  Error error() const { return error_; }  // why it is not valid

  // Inserts one row (values in the order of the columns); the new row's ID,
  // or 0 with *err set when nothing was inserted. QDateTime values are
  // stored as the datasets store them.
  qint64 insert(const QVariantList& values, Error* err);

 private:
  std::shared_ptr<Database> database_;
  QStringList columns_;
  std::vector<int> widths_;  // per column, 0 for none
  Statement statement_;
  Error error_;
};

}  // namespace db
