/*
 * Formats dates and times with fixed patterns through one shared C-locale object, and reads the
 * stored form back. The combined forms are built from the date and time functions, so a change to
 * either pattern shows in them too.
 */
#include "platform/DateText.h"

#include <QLocale>

namespace datetext {
namespace {
const QLocale& c() {
  static const QLocale l(QLocale::C);
  return l;
}
}  // namespace

QString date(const QDate& d) { return c().toString(d, QStringLiteral("M/d/yyyy")); }

// With AP in the pattern, h counts 12 hours: 00:05:00 gives 12:05:00 AM.
QString time(const QTime& t) { return c().toString(t, QStringLiteral("h:mm:ss AP")); }

QString dateTime(const QDateTime& dt) { return date(dt.date()) + QLatin1Char(' ') + time(dt.time()); }

QString dateTimeOrDate(const QDateTime& dt) {
  return dt.time() == QTime(0, 0) ? date(dt.date()) : dateTime(dt);
}

// Zero padding makes text order match date order for four-digit years.
QString sortableDate(const QDate& d) { return c().toString(d, QStringLiteral("yyyy/MM/dd")); }

QString isoDateTime(const QDateTime& dt) { return c().toString(dt, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDateTime parseIso(const QString& text) {
  QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Also accepts the ISO form with a T between date and time. If neither form fits, the result is
  // invalid, so callers have to check isValid().
  if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
  return dt;
}

}  // namespace datetext
