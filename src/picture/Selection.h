#pragma once
// The geometry of the picture window's selections, in picture coordinates:
// the shape a mouse drag selects, the rectangle a crop keeps, the selected
// area as a picture of its own (with and without its mask) and the paste
// into a selection. No widgets here, so each rule can be tested alone.

#include "platform/image/ImageOps.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRect>

namespace selection {

enum class Shape { None, Rectangle, Rounded, Ellipse, Freehand };

// Corners of a rounded selection: 25 by 25 pixels.
inline constexpr double kRoundedCorner = 25.0;

// The area a drag from press to to selects:
// - rectangle and rounded rectangle: the rectangle spanned by both points;
// - ellipse: centred on press, |to.x - press.x| wide and |to.y - press.y|
//   high (half of each on either side of the centre).
// A width or height of 0 selects nothing (an empty path). Free-hand shapes
// come from FreehandPath.
QPainterPath ShapePath(Shape shape, QPointF press, QPointF to);
// The closed polygon through the points a free-hand drag passed; empty for
// fewer than three points or no area.
QPainterPath FreehandPath(const QPolygonF& points);

// The bounding rectangle of the selection in whole pixels, clipped to the
// picture; empty when nothing of the picture is selected.
QRect BoundingRect(const QPainterPath& path, const QSize& picture);

// The selection's mask over rect: 255 inside, 0 outside, edges blended.
QImage MaskOf(const QPainterPath& path, const QRect& rect);
// The selection as the image operations take it; the whole picture for an
// empty path.
imageops::Region RegionOf(const QPainterPath& path, const QSize& picture);

// The pixels of the selection's bounding rectangle (what the hidden view
// Image2 holds); null when nothing is selected.
QImage AreaOf(const QImage& picture, const QPainterPath& path);
// The same with the pixels outside the shape made transparent (what Copy
// puts on the clipboard).
QImage MaskedAreaOf(const QImage& picture, const QPainterPath& path);

// Pastes clip into the selection: scaled to the selection's bounding
// rectangle and drawn through its mask. False (picture unchanged) when the
// clip is null or nothing is selected.
bool PasteInto(QImage& picture, const QImage& clip, const QPainterPath& path);

}  // namespace selection
