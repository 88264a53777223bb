/*
 * Gives the caller's paint function a prepared painter and wraps the result in an icon.
 */
#include "platform/DrawnIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon DrawnIcon(const std::function<void(QPainter&)>& paint) {
  constexpr int kSize = 32;
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return QIcon(pm);
}
