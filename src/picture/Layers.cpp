/*
 * Composites a stack of layers onto a copy of the lowest one.
 */
#include "picture/Layers.h"

#include "platform/image/ImageRead.h"

#include <QPainter>

QImage MergeLayers(const std::vector<PictureLayer>& layers) {
  if (layers.empty()) return {};
  if (layers.size() == 1) return layers.front().image;
  QImage out = imagefiles::ToArgb32(layers.front().image.copy());
  QPainter p(&out);
  // Layer 0's alpha and visible flag are not consulted here; FlattenLayers applies that alpha
  // beforehand.
  for (size_t i = 1; i < layers.size(); ++i) {
    const PictureLayer& l = layers[i];
    if (!l.visible || l.image.isNull() || l.alpha <= 0) continue;
    p.setOpacity(qBound(0, l.alpha, 255) / 255.0);
    p.drawImage(l.offset, l.image);
  }
  p.end();
  return out;
}
