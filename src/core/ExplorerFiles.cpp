/*
 * Keeps an unowned pointer to the open explorer's list; drop targets ask IsExplorerDrag first,
 * then read the paths with ExplorerDragFiles.
 */
#include "core/ExplorerFiles.h"

#include <QMimeData>
#include <QObject>
#include <QStringList>

namespace {
ExplorerFileList* openList = nullptr;
}

ExplorerFileList* OpenExplorerFileList() { return openList; }

void SetOpenExplorerFileList(ExplorerFileList* list) { openList = list; }

bool IsExplorerDrag(const QMimeData* data, const QObject* source) {
  if (!data || !source || !openList) return false;
  if (!data->hasFormat(QString::fromLatin1(ExplorerDragMimeType))) return false;
  return openList->isDragSource(source);
}

QStringList ExplorerDragFiles(const QMimeData* data) {
  if (!data) return {};
  // Skipping empty parts makes absent or empty data give an empty list.
  return QString::fromUtf8(data->data(QString::fromLatin1(ExplorerDragMimeType)))
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
