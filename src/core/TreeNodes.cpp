/*
 * Builds the display texts of catalogue nodes, reads list names and record IDs back from nodes,
 * and makes the children of lazy list nodes on demand. Item data is asked first, and the text is
 * parsed only for a node that carries none. Rebuilds of one tree are kept apart by a claim number
 * stored as a property on the tree widget.
 */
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

QString SortedListNodeText(const QString& shown, const QString& list) { return shown + QStringLiteral(" - ") + list; }

QString NodeTextListName(const QString& text) {
  const qsizetype i = text.indexOf(QStringLiteral(" - "));
  return i < 0 ? QString() : text.left(i);
}

// Searches from the end, so hyphens in the name or path do no harm: "a-b - x - C:\p-1.jpg - 42"
// gives 42.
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

void LazyListNode::setPending(int count) {
  pending_ = std::max(0, count);
  setChildIndicatorPolicy(pending_ > 0 ? ShowIndicator : DontShowIndicatorWhenChildless);
}

void LazyListNode::fill() {
  if (pending_ == 0) return;
  // Cleared before makeItems runs, so a nested call returns at once and ChildCountOf never counts
  // an item both as pending and as made.
  pending_ = 0;
  const QList<QTreeWidgetItem*> items = makeItems();
  setChildIndicatorPolicy(DontShowIndicatorWhenChildless);
  if (!items.isEmpty()) insertChildren(0, items);
}

int ChildCountOf(const QTreeWidgetItem* node) {
  const auto* lazy = dynamic_cast<const LazyListNode*>(node);
  return node->childCount() + (lazy ? lazy->pendingCount() : 0);
}

void FillListNode(QTreeWidgetItem* node) {
  if (auto* lazy = dynamic_cast<LazyListNode*>(node)) lazy->fill();
}

namespace {
const char* const kClaim = "pelmoraTreeClaim";
}

quint64 ClaimTree(QTreeWidget* tree) {
  // A tree without the property reads as 0, so the first claim is 1.
  const quint64 claim = tree->property(kClaim).toULongLong() + 1;
  tree->setProperty(kClaim, claim);
  return claim;
}

bool HoldsTree(const QTreeWidget* tree, quint64 claim) { return tree && tree->property(kClaim).toULongLong() == claim; }

QString NodeListName(const QTreeWidgetItem* node) {
  // Data that is set wins even when it is an empty string.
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
    // Without this test a root with neither data nor separator would yield an empty name and match
    // an empty search name.
    if (root->data(0, NodeListRole).isValid() || root->text(0).contains(QStringLiteral(" - ")))
      if (SameListName(NodeListName(root), name)) return root;
  }
  return nullptr;
}
