#pragma once
// Date and time texts in fixed patterns (month/day/year, h:mm:ss AM/PM),
// independent of the desktop's locale, so stored texts stay stable.

#include <QDateTime>
#include <QString>

namespace datetext {

QString date(const QDate& d);             // 12/6/2026
QString time(const QTime& t);             // 9:05:03 PM
QString dateTime(const QDateTime& dt);    // 12/6/2026 9:05:03 PM
// As dateTime, but the time is left out at exactly midnight: 12/6/2026
QString dateTimeOrDate(const QDateTime& dt);
QString sortableDate(const QDate& d);     // 2026/12/06
QString isoDateTime(const QDateTime& dt); // 2026-12-06 21:05:03, the stored form
QDateTime parseIso(const QString& text);

}  // namespace datetext
