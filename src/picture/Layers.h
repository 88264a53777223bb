#pragma once
// A picture as layers: layer 0 is the picture itself, further layers float
// above it (the paint brush's stamp, pictures being merged) until they are
// merged into it.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

struct PictureLayer {
  QImage image;       // Format_ARGB32
  QPoint offset;      // top left over layer 0
  int alpha = 255;    // 0 transparent .. 255 opaque, over the layer's own alpha
  bool visible = true;
  QRect rect() const { return QRect(offset, image.size()); }
};

// The layers drawn onto layer 0, bottom first, each with its alpha; the
// result has layer 0's size. A single layer comes back as it is.
QImage MergeLayers(const std::vector<PictureLayer>& layers);
