/*
 * Trims the text, cuts an address at its first ? or #, then keeps what follows the last separator.
 */
#include "picture/PictureNames.h"

#include "platform/Strings.h"

#include <algorithm>

QString ImageNameOf(const QString& pathOrAddress) {
  QString s = pathOrAddress.trimmed();
  if (s.contains(QLatin1String("://"))) {
    // The cut comes first: a slash inside the query would otherwise count as the last separator.
    const qsizetype end = std::min<qsizetype>(s.indexOf(QLatin1Char('?')) < 0 ? s.size() : s.indexOf(QLatin1Char('?')),
                                              s.indexOf(QLatin1Char('#')) < 0 ? s.size() : s.indexOf(QLatin1Char('#')));
    s.truncate(end);
  }
  QString name = text::afterLastSeparator(s).trimmed();
  name.remove(QChar(0));
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("Picture");
  return name;
}
