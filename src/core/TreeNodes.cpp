#include "core/TreeNodes.h"

#include "platform/DateText.h"
#include "platform/Strings.h"

QString ListNodeText(const QString& name, const QString& desc, const QDateTime& lastUpdated) {
  const QString sep = QStringLiteral(" - ");
  return name + sep + desc + sep + (lastUpdated.isValid() ? datetext::dateTimeOrDate(lastUpdated) : QString());
}

QString ItemNodeText(const QString& name, const QString& desc, const QString& path, qint64 id) {
  const QString sep = QStringLiteral(" - ");
  return name + sep + desc + sep + path + sep + QString::number(id);
}

QString NodeTextListName(const QString& text) {
  const qsizetype i = text.indexOf(QStringLiteral(" - "));
  return i < 0 ? QString() : text.left(i);
}

qint64 NodeTextRecordId(const QString& text) {
  const qsizetype i = text.lastIndexOf(QLatin1Char('-'));
  if (i < 0) return -1;
  bool ok = false;
  const qint64 id = text.mid(i + 1).trimmed().toLongLong(&ok);
  return ok ? id : -1;
}

QString ListNameKey(const QString& name) { return text::asciiUpper(name); }

bool SameListName(const QString& a, const QString& b) {
  return a.size() == b.size() && ListNameKey(a) == ListNameKey(b);
}
