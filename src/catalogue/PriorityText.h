#pragma once
// The ten priorities of an item, stored as text in the item's FileType
// column, highest first. The one-digit ones begin with two blanks so that
// the texts sort by value.

#include <QString>
#include <QStringList>

const QStringList& PriorityText();
// What records made without the user (bulk add, hand-overs) store: no blanks.
inline const QString AutomaticPriority = QStringLiteral("7 - Valuable");
inline const QString NewRecordPriority = QStringLiteral("  4 - Keep");
