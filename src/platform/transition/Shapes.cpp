/*
 * Computes polygon outlines around the origin, places them in a picture and finds how far one must
 * grow to cover a rectangle. The outlines are built once into a table that unitShape() hands out
 * by reference. placeShape() scales, turns and moves such an outline, while coverScale() casts
 * rays from the origin and compares where the outline and the rectangle end.
 */
#include "platform/transition/Shapes.h"

#include "platform/transition/Raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace transition::detail {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Outer and inner corners alternate, starting straight up because y points down. Five points give
// ten corners 36 degrees apart, with the even ones outside.
std::vector<QPointF> star(int points, double inner, double outerJitter = 0, int seed = 0) {
  std::vector<QPointF> v;
  Random rnd(std::uint64_t(seed) + 1);
  for (int i = 0; i < 2 * points; ++i) {
    double r = (i % 2 == 0) ? 1.0 : inner;
    double a = -kPi / 2 + i * kPi / points;
    if (outerJitter > 0) {
      if (i % 2 == 0) r = 1.0 - outerJitter * rnd.uniform();
      // With uniform() between 0 and 1 the shift is at most a quarter of the corner spacing either
      // way, so neighbours keep their angular order.
      a += (rnd.uniform() - 0.5) * kPi / points * 0.5;
    }
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}

std::vector<QPointF> make(Shape shape) {
  switch (shape) {
    case Shape::Rectangle:
      return {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    case Shape::Triangle:
      return {{0, -1}, {0.8660254, 0.5}, {-0.8660254, 0.5}};
    case Shape::Diamond:
      return {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    case Shape::Circle: {
      std::vector<QPointF> v;
      for (int i = 0; i < 128; ++i) v.push_back({std::cos(i * kPi / 64), std::sin(i * kPi / 64)});
      return v;
    }
    case Shape::Heart: {
      // The classic heart curve, its point downwards.
      std::vector<QPointF> v;
      for (int i = 0; i < 96; ++i) {
        const double t = i * 2 * kPi / 96;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        // The raw y runs from about -12 at the lobes to 17 at the tip, so taking off 2.5 centres
        // the height; the tip lands at 14.5 / 16.5, about 0.88.
        v.push_back({x / 16.5, (y - 2.5) / 16.5});
      }
      return v;
    }
    case Shape::Star5:
      return star(5, 0.382);
    case Shape::Star6:
      return star(6, 0.577);
    case Shape::Explosion:
      return star(14, 0.42, 0.35, 5);
    case Shape::Lightning:
      return {{-0.15, -1.0}, {0.5, -1.0}, {0.12, -0.22}, {0.55, -0.22}, {-0.35, 1.0}, {-0.05, 0.12}, {-0.5, 0.12}};
    case Shape::Cross:
      return {{-0.3, -1}, {0.3, -1}, {0.3, -0.3}, {1, -0.3}, {1, 0.3}, {0.3, 0.3},
              {0.3, 1},   {-0.3, 1}, {-0.3, 0.3}, {-1, 0.3}, {-1, -0.3}, {-0.3, -0.3}};
    case Shape::DiagonalCross: {
      std::vector<QPointF> v = make(Shape::Cross);
      const double c = std::sqrt(0.5);
      // A turn by 45 degrees, where sine and cosine are both c.
      for (QPointF& p : v) p = {(p.x() - p.y()) * c, (p.x() + p.y()) * c};
      return v;
    }
    case Shape::None:
      break;
  }
  // None gets the rectangle too, so no table entry is empty.
  return make(Shape::Rectangle);
}

// Distance along the ray from the origin to the first crossing of the outline.
double firstHit(const std::vector<QPointF>& poly, double c, double s) {
  double best = std::numeric_limits<double>::infinity();
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const QPointF a = poly[i], b = poly[(i + 1) % n];
    const double ex = b.x() - a.x(), ey = b.y() - a.y();
    // Solves t * (c, s) = a + u * (ex, ey) by cross products; den is zero when the edge runs
    // parallel to the ray.
    const double den = c * ey - s * ex;
    if (std::abs(den) < 1e-15) continue;
    const double t = (a.x() * ey - a.y() * ex) / den;
    const double u = (a.x() * s - a.y() * c) / den;
    // Both ends of the edge count, so a ray through a corner is not lost between two edges. With
    // no hit at all the result stays infinite, which coverScale() tests for.
    if (t > 1e-12 && u >= 0 && u <= 1) best = std::min(best, t);
  }
  return best;
}

// Distance along the ray from the origin to where it leaves the rectangle.
double exitDistance(const QRectF& r, double c, double s) {
  // Only sides the ray heads towards can end it, and the nearest one does.
  double t = std::numeric_limits<double>::infinity();
  if (c > 1e-12) t = std::min(t, r.right() / c);
  if (c < -1e-12) t = std::min(t, r.left() / c);
  if (s > 1e-12) t = std::min(t, r.bottom() / s);
  if (s < -1e-12) t = std::min(t, r.top() / s);
  return std::max(t, 0.0);
}

}  // namespace

const std::vector<QPointF>& unitShape(Shape shape) {
  // The size must match the number of Shape values, since the enum value is used as the index
  // unchecked.
  static const std::array<std::vector<QPointF>, 12> shapes = [] {
    std::array<std::vector<QPointF>, 12> all;
    for (int i = 0; i < 12; ++i) all[size_t(i)] = make(Shape(i));
    return all;
  }();
  return shapes[size_t(shape)];
}

std::vector<QPointF> placeShape(const std::vector<QPointF>& unit, QPointF centre, double sx, double sy,
                                double degrees) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  std::vector<QPointF> v;
  v.reserve(unit.size());
  for (const QPointF& p : unit) {
    // Scaling comes before turning, so sx and sy stretch the shape along its own axes.
    const double x = p.x() * sx, y = p.y() * sy;
    v.push_back({centre.x() + x * c - y * s, centre.y() + x * s + y * c});
  }
  return v;
}

double coverScale(const std::vector<QPointF>& outline, const QRectF& rect) {
  double scale = 0;
  auto probe = [&](double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double need = exitDistance(rect, c, s);
    const double have = firstHit(outline, c, s);
    if (need > 0 && have > 0 && std::isfinite(have)) scale = std::max(scale, need / have);
  };
  constexpr int kRays = 720;
  for (int i = 0; i < kRays; ++i) probe(i * 2 * kPi / kRays);
  // The outline is nearest the centre at its inner corners, the rectangle
  // farthest at its corners: probe those directions exactly.
  for (const QPointF& p : outline) probe(std::atan2(p.y(), p.x()));
  for (const QPointF& p : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
    probe(std::atan2(p.y(), p.x()));
  // A diamond over a square reaching 100 each way needs 141.4 / 0.7071 = 200 towards the corners,
  // so 204 is returned.
  return scale * 1.02;
}

}  // namespace transition::detail
