#include "core/TreeNodes.h"

#include "platform/DateText.h"
#include "platform/Strings.h"

#include <QTreeWidget>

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

QString NodeListName(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, NodeListRole);
  return v.isValid() ? v.toString() : NodeTextListName(node->text(0));
}

qint64 NodeRecordId(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, NodeIdRole);
  return v.isValid() ? v.toLongLong() : NodeTextRecordId(node->text(0));
}

QTreeWidgetItem* FindListItem(const QTreeWidget* tree, const QString& name) {
  if (!tree) return nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree->topLevelItem(i);
    if (root->data(0, NodeListRole).isValid() || root->text(0).contains(QStringLiteral(" - ")))
      if (SameListName(NodeListName(root), name)) return root;
  }
  return nullptr;
}
