/*
 * Prepares one INSERT for a table and runs it once per row. The constructor reads the text widths
 * out of the table's own SQL, lines them up with the columns and prepares the statement; a failure
 * there is kept in error_, and insert hands it back without touching the database. Each insert
 * first checks the count and the text lengths, then binds, steps and resets the shared statement.
 */
#include "platform/db/RowInserter.h"

#include "platform/Strings.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace db {

QHash<QString, int> columnWidths(Database& database, const QString& table) {
  // A part such as CHECK(length("Title") <= 40) gives the pair "title" and 40. Names holding
  // spaces, quotes or brackets do not match and so get no width.
  static const QRegularExpression check(
      QStringLiteral("CHECK\\s*\\(\\s*length\\s*\\(\\s*\"?([^\"()\\s]+)\"?\\s*\\)\\s*<=\\s*(\\d+)\\s*\\)"),
      QRegularExpression::CaseInsensitiveOption);
  QHash<QString, int> widths;
  const QString sql =
      database.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {table}).toString();
  for (auto it = check.globalMatch(sql); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    widths.insert(m.captured(1).toLower(), m.captured(2).toInt());
  }
  return widths;
}

Error textTooLong(const QString& column, int width, qsizetype length) {
  return {ErrorKind::Constraint, 0,
          QStringLiteral("The field \"%1\" holds at most %2 characters; this text has %3.").arg(column).arg(width).arg(length)};
}

RowInserter::RowInserter(std::shared_ptr<Database> database, const QString& table, const QStringList& columns)
    : database_(std::move(database)), columns_(columns) {
  if (!database_) {
    error_ = {ErrorKind::Other, 0, QStringLiteral("No database is open.")};
    return;
  }
  const QHash<QString, int> widths = columnWidths(*database_, table);
  QStringList names, marks;
  for (const QString& c : columns) {
    // A column without a width check gets 0 here, which insert takes as no limit. One entry is
    // added per column, so widths_ and columns_ share their indexes.
    widths_.push_back(widths.value(c.toLower()));
    names << text::quotedIdentifier(c);
    marks << QStringLiteral("?");
  }
  statement_ = database_->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(text::quotedIdentifier(table), names.join(QLatin1Char(',')),
                                           marks.join(QLatin1Char(','))),
                                  &error_);
}

qint64 RowInserter::insert(const QVariantList& values, Error* err) {
  Error e = error_;
  qint64 id = 0;
  // The count must agree before the loops run, as both widths_ and columns_ are indexed by the
  // position of the value.
  if (valid() && values.size() != columns_.size())
    e = {ErrorKind::Other, 0, QStringLiteral("%1 values for %2 columns.").arg(values.size()).arg(columns_.size())};
  for (int i = 0; !e && i < values.size(); ++i) {
    const QVariant& v = values[i];
    if (widths_[size_t(i)] > 0 && v.typeId() == QMetaType::QString) {
      // An emoji outside the basic plane is two units in a QString but one here, so size() of the
      // string itself would refuse texts that fit.
      const qsizetype length = v.toString().toUcs4().size();  // characters, as the database counts them
      if (length > widths_[size_t(i)]) e = textTooLong(columns_[i], widths_[size_t(i)], length);
    }
  }
  if (!e) {
    sqlite3_stmt* st = statement_.handle();
    for (int i = 0; i < values.size(); ++i) {
      const QVariant& v = values[i];
      if (v.typeId() == QMetaType::QByteArray && !v.isNull()) {
        // The values outlive the step: no copy of a large picture.
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        // SQLITE_STATIC leaves the bytes where they are, so values must stay unchanged until the
        // step is over. Parameters count from 1, the list from 0.
        sqlite3_bind_blob64(st, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC);
      } else {
        statement_.bind(i + 1, v);
      }
    }
    // The last insert ID belongs to the connection: were the lock released between the two calls,
    // another insert could replace it.
    database_->locked([&] {
      statement_.step(&e);
      if (!e) id = database_->lastInsertId();
    });
    statement_.reset();
  }
  if (err) *err = e;
  return e ? 0 : id;
}

}  // namespace db
