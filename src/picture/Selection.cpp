/*
 * Turns mouse drags into painter paths, and paths into the pixels, masks and regions that copying,
 * cropping, pasting and the image operations need. BoundingRect() is the common first step: it
 * clips the path to the picture, and an empty result makes the other functions stop early. Where
 * the edge of the shape matters, MaskOf() supplies the coverage of each pixel, and isPlainRect()
 * spares that work for whole-pixel rectangles.
 */
#include "picture/Selection.h"

#include "platform/image/ImageRead.h"

#include <QPainter>

#include <cmath>

namespace selection {

QPainterPath ShapePath(Shape shape, QPointF press, QPointF to) {
  QPainterPath path;
  switch (shape) {
    case Shape::Rectangle:
    case Shape::Rounded: {
      // Normalizing lets the drag run in any direction, up and to the left included.
      const QRectF r = QRectF(press, to).normalized();
      if (r.width() <= 0 || r.height() <= 0) return path;
      if (shape == Shape::Rectangle)
        path.addRect(r);
      else
        path.addRoundedRect(r, kRoundedCorner / 2, kRoundedCorner / 2, Qt::AbsoluteSize);
      break;
    }
    case Shape::Ellipse: {
      const double w = std::abs(to.x() - press.x()), h = std::abs(to.y() - press.y());
      if (w <= 0 || h <= 0) return path;
      // The call takes a centre and two radii. A drag from (100, 100) to (140, 120) gives an
      // ellipse 40 wide and 20 high, from x 80 to 120 and y 90 to 110.
      path.addEllipse(press, w / 2, h / 2);
      break;
    }
    case Shape::Freehand:
    case Shape::None: break;
  }
  return path;
}

QPainterPath FreehandPath(const QPolygonF& points) {
  QPainterPath path;
  if (points.size() < 3) return path;
  path.addPolygon(points);
  path.closeSubpath();
  const QRectF b = path.boundingRect();
  if (b.width() <= 0 || b.height() <= 0) return {};
  return path;
}

// The two-point QRect includes its bottom right pixel, hence the -1 after rounding up. A shape
// from x 10.2 to 20.5 gives pixels 10 to 20, which is 11 wide.
QRect BoundingRect(const QPainterPath& path, const QSize& picture) {
  if (path.isEmpty()) return {};
  const QRectF b = path.boundingRect();
  // Whole pixels the shape touches: floor the top left, ceil the bottom right.
  const QRect r(QPoint(int(std::floor(b.left())), int(std::floor(b.top()))),
                QPoint(int(std::ceil(b.right())) - 1, int(std::ceil(b.bottom())) - 1));
  return r.intersected(QRect(QPoint(0, 0), picture));
}

QImage MaskOf(const QPainterPath& path, const QRect& rect) {
  QImage mask(rect.size(), QImage::Format_Alpha8);
  mask.fill(0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing);
  // The path is in picture coordinates; this puts the top left of rect at pixel (0, 0) of the
  // mask.
  p.translate(-rect.topLeft());
  p.fillPath(path, QColor(0, 0, 0, 255));
  return mask;
}

namespace {

// A whole-pixel rectangle: its mask would be all 255.
bool isPlainRect(const QPainterPath& path) {
  const QRectF b = path.boundingRect();
  // addRect() yields five elements, a move and four lines. The loop then requires each point to
  // lie on a corner, so a diamond with the same bounds fails.
  if (path.elementCount() != 5 || b != QRectF(b.toAlignedRect())) return false;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if ((e.x != b.left() && e.x != b.right()) || (e.y != b.top() && e.y != b.bottom())) return false;
  }
  return true;
}

}  // namespace

imageops::Region RegionOf(const QPainterPath& path, const QSize& picture) {
  imageops::Region region;
  const QRect r = BoundingRect(path, picture);
  if (r.isEmpty()) return region;
  region.rect = r;
  // A whole-pixel rectangle needs no mask.
  if (!isPlainRect(path)) region.mask = MaskOf(path, r);
  return region;
}

QImage AreaOf(const QImage& picture, const QPainterPath& path) {
  const QRect r = BoundingRect(path, picture.size());
  if (r.isEmpty()) return {};
  return picture.copy(r);
}

QImage MaskedAreaOf(const QImage& picture, const QPainterPath& path) {
  const QRect r = BoundingRect(path, picture.size());
  if (r.isEmpty()) return {};
  // The loop below reads each pixel as one 32-bit value, so the copy is converted first. Only
  // alpha is scaled by the mask: alpha 200 under a mask of 128 becomes 100.
  QImage area = imagefiles::ToArgb32(picture.copy(r));
  if (isPlainRect(path)) return area;
  const QImage mask = MaskOf(path, r);
  for (int y = 0; y < area.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(area.scanLine(y));
    const uchar* m = mask.constScanLine(y);
    for (int x = 0; x < area.width(); ++x)
      line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * m[x] / 255);
  }
  return area;
}

bool PasteInto(QImage& picture, const QImage& clip, const QPainterPath& path) {
  const QRect r = BoundingRect(path, picture.size());
  if (clip.isNull() || r.isEmpty()) return false;
  // The clip is scaled to the whole shape, not to the part inside the picture, so a selection
  // hanging over the edge does not squeeze it.
  const QRectF shape = path.boundingRect();
  picture = imagefiles::ToArgb32(std::move(picture));
  QPainter p(&picture);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipPath(path);
  // The clip replaces what the selection held, its own transparency kept.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(shape, clip);
  return true;
}

}  // namespace selection
