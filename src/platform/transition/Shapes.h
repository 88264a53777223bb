#pragma once
// Outlines of the shapes the shape transitions grow, and how far one must be
// scaled to cover a rectangle.

#include "platform/transition/Transitions.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace transition::detail {

// The shape centred on the origin, about one unit in radius, y pointing
// down; the origin lies inside it.
const std::vector<QPointF>& unitShape(Shape shape);

// The outline scaled by (sx, sy), turned by `degrees` (clockwise on
// screen) and moved to `centre`.
std::vector<QPointF> placeShape(const std::vector<QPointF>& unit, QPointF centre, double sx, double sy,
                                double degrees = 0);

// The smallest factor (with a small margin) by which `outline`, given
// relative to its centre, must be scaled so that it covers `rect`, also given
// relative to that centre.
double coverScale(const std::vector<QPointF>& outline, const QRectF& rect);

}  // namespace transition::detail
