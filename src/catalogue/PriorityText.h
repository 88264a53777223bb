#pragma once
// The ten priorities of an item, stored as text in the item's FileType
// column, highest first. The one-digit ones begin with two blanks so that
// the texts sort by value.

#include "core/FileStamps.h"

#include <QString>
#include <QStringList>

const QStringList& PriorityText();
inline const QString NewRecordPriority = QStringLiteral("  4 - Keep");
