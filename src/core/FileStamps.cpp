/*
 * Builds date text that sorts by day and reads a file's size by opening it.
 */
#include "core/FileStamps.h"

#include "platform/DateText.h"

#include <QFile>

QString SortableDateTime(const QDateTime& d) {
  const QString t = datetext::dateTimeOrDate(d);
  const qsizetype blank = t.indexOf(QLatin1Char(' '));
  // Without a blank indexOf gives -1, so mid(0) keeps all but the last character.
  const QString tail = t.left(t.size() - 1).mid(blank + 1);
  const QDate day = d.date();
  return QString::number(day.year()) +
         QStringLiteral("%1%2").arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.day(), 2, 10, QLatin1Char('0')) +
         QLatin1Char(' ') + tail;
}

qint64 FileSizeOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const qint64 size = f.size();
  return size < 0 ? 0 : size;
}
