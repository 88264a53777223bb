// The frame function and the families behind the 212 transitions. Each
// family draws a frame from the old picture, the new one and the progress,
// with row copies where whole runs of pixels come from one picture and
// per-pixel work only where pixels really differ (blends, speckles, scaling).
#include "platform/transition/Raster.h"
#include "platform/transition/Shapes.h"
#include "platform/transition/Transitions.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace transition {
namespace {

using namespace detail;

constexpr double kPi = 3.14159265358979323846;

struct Frame {
  Src from, to;
  Dst out;
  int w, h;
  double p;
  const Params& q;
  int number;
};

unsigned weight(double f) { return unsigned(std::lround(std::clamp(f, 0.0, 1.0) * 256)); }
double clamp01(double f) { return std::clamp(f, 0.0, 1.0); }

// Scale of a shape growing from nothing (t = 0) to `cover` (t = 1). Thin or
// pointed shapes must grow far beyond their own size before they cover
// everything; growing them faster towards the end keeps them recognisable:
// half-way through they are about `fit`, their own size in the frame.
double growth(double t, double cover, double fit) {
  const double k = std::max(1.0, std::log2(cover / (1.1 * fit)));
  return cover * std::pow(t, k);
}

// Integer boundaries of n equal parts of length len.
std::vector<int> splits(int len, int n) {
  std::vector<int> v(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) v[size_t(i)] = int(std::lround(double(i) * len / n));
  return v;
}

// Boundaries of n parts of random, uneven lengths.
std::vector<int> unevenSplits(int len, int n, Random& rnd) {
  std::vector<double> part(static_cast<size_t>(n));
  double sum = 0;
  for (double& d : part) sum += (d = 0.35 + 1.3 * rnd.uniform());
  std::vector<int> v(size_t(n) + 1, 0);
  double acc = 0;
  for (int i = 0; i < n; ++i) {
    acc += part[size_t(i)];
    v[size_t(i) + 1] = int(std::lround(acc / sum * len));
  }
  v[size_t(n)] = len;
  return v;
}

int gridCount(int cells, int len) { return std::clamp(cells, 1, std::max(1, len)); }

void composeFill(const Frame& f, PolygonFill& fill, bool inverted = false) {
  SpanRows rows;
  fill.fill(rows);
  composeSpans(f.out, f.from, f.to, rows, inverted);
}

// ---------------------------------------------------------------- fades

void fade(const Frame& f) {
  if (f.q.variant == 0) {
    blend(f.out, f.from, f.to, weight(f.p));
    return;
  }
  // Through black; the longer half gives the name ("out": slowly to black).
  static constexpr double kTurn[] = {0, 0.8, 0.2, 0.5};
  const double m = kTurn[f.q.variant & 3];
  if (f.p < m)
    darkenImage(f.out, f.from, weight(1 - f.p / m));
  else
    darkenImage(f.out, f.to, weight((f.p - m) / (1 - m)));
}

// ---------------------------------------------------------------- wipes

// Position across the frame along the motion, 0 at the starting side and 1
// at the far one (diagonals: the mean of both axes).
double along(int d, double centre, int len) {
  if (d > 0) return centre / len;
  if (d < 0) return 1 - centre / len;
  return 0;
}

// Runs of columns whose per-column value is none (0), full, or in between,
// so rows are copied where a column takes one picture whole.
struct Run {
  int x0, x1;
  int kind;  // 0 old, 1 new, 2 per pixel
};
template <typename T>
std::vector<Run> columnRuns(const std::vector<T>& v, T full) {
  std::vector<Run> runs;
  for (int x = 0; x < int(v.size()); ++x) {
    const int kind = v[size_t(x)] == 0 ? 0 : v[size_t(x)] >= full ? 1 : 2;
    if (!runs.empty() && runs.back().kind == kind)
      runs.back().x1 = x + 1;
    else
      runs.push_back({x, x + 1, kind});
  }
  return runs;
}

void wipe(const Frame& f) {
  const int dx = f.q.dx, dy = f.q.dy;
  const int n = std::abs(dx) + std::abs(dy);
  if (f.q.variant == 1) {  // soft edge, straight wipes only
    constexpr double band = 0.2;
    const double front = f.p * (1 + band);
    auto w = [&](double u) { return weight((front - u) / band); };
    if (dx != 0) {
      std::vector<unsigned> ws(static_cast<size_t>(f.w));
      for (int x = 0; x < f.w; ++x) ws[size_t(x)] = w(along(dx, x + 0.5, f.w));
      const std::vector<Run> runs = columnRuns(ws, 256u);
      for (int y = 0; y < f.h; ++y) {
        Pixel* d = f.out.row(y);
        const Pixel* a = f.from.row(y);
        const Pixel* b = f.to.row(y);
        for (const Run& r : runs) {
          if (r.kind != 2)
            copyPixels(d + r.x0, (r.kind ? b : a) + r.x0, r.x1 - r.x0);
          else
            for (int x = r.x0; x < r.x1; ++x) d[x] = mix(a[x], b[x], ws[size_t(x)]);
        }
      }
    } else {
      for (int y = 0; y < f.h; ++y) {
        Pixel* d = f.out.row(y);
        const Pixel* a = f.from.row(y);
        const Pixel* b = f.to.row(y);
        const unsigned k = w(along(dy, y + 0.5, f.h));
        if (k == 0)
          copyPixels(d, a, f.w);
        else if (k == 256)
          copyPixels(d, b, f.w);
        else
          for (int x = 0; x < f.w; ++x) d[x] = mix(a[x], b[x], k);
      }
    }
    return;
  }
  // Hard edge: new where the mean position is below the progress.
  SpanRows rows;
  rows.clear(f.w, f.h);
  for (int y = 0; y < f.h; ++y) {
    rows.beginRow();
    const double rest = n * f.p - along(dy, y + 0.5, f.h);  // what is left for x
    if (dx == 0) {
      if (rest > 0) rows.add(0, f.w);
    } else if (dx > 0) {
      rows.add(0, firstPixel(rest * f.w));
    } else {
      rows.add(firstPixel(f.w - rest * f.w), f.w);
    }
  }
  rows.end();
  composeSpans(f.out, f.from, f.to, rows);
}

// A rectangle of the frame grown to share s along the axes in `axes`,
// anchored at the side the motion leaves (or centred).
QRectF grownRect(const QRectF& region, double s, int dx, int dy, int axes) {
  double x = region.x(), y = region.y(), w = region.width(), h = region.height();
  if (axes & 1) {
    const double nw = w * s;
    x += dx > 0 ? 0 : dx < 0 ? w - nw : (w - nw) / 2;
    w = nw;
  }
  if (axes & 2) {
    const double nh = h * s;
    y += dy > 0 ? 0 : dy < 0 ? h - nh : (h - nh) / 2;
    h = nh;
  }
  return {x, y, w, h};
}

// The pieces of the frame that grow separately: the whole, two halves along
// the growing axis (each from its outer side) or four quarters (each from
// its outer corner). Returns region and motion per piece.
struct Piece {
  QRectF region;
  int dx, dy;
};
std::vector<Piece> pieces(const Frame& f, int variant) {
  const int mx = f.w / 2, my = f.h / 2;
  if (variant & 8)
    return {{QRectF(0, 0, mx, my), 1, 1},
            {QRectF(mx, 0, f.w - mx, my), -1, 1},
            {QRectF(0, my, mx, f.h - my), 1, -1},
            {QRectF(mx, my, f.w - mx, f.h - my), -1, -1}};
  if (variant & 4) {
    if (variant & 1) return {{QRectF(0, 0, mx, f.h), 1, 0}, {QRectF(mx, 0, f.w - mx, f.h), -1, 0}};
    return {{QRectF(0, 0, f.w, my), 0, 1}, {QRectF(0, my, f.w, f.h - my), 0, -1}};
  }
  return {{QRectF(0, 0, f.w, f.h), f.q.dx, f.q.dy}};
}

void rectWipe(const Frame& f) {
  PolygonFill fill(f.w, f.h);
  const int axes = f.q.variant & 3;
  const double s = f.q.reverse ? 1 - f.p : f.p;
  for (const Piece& piece : pieces(f, f.q.variant)) {
    const QRectF r = grownRect(piece.region, s, piece.dx, piece.dy, axes);
    fill.addRect(r.left(), r.top(), r.right(), r.bottom());
  }
  composeFill(f, fill, f.q.reverse);
}

// ---------------------------------------------------------------- moving pictures

void move(const Frame& f) {
  const int dx = f.q.dx, dy = f.q.dy;
  const auto offset = [&](double share) {
    return QPoint(int(std::lround(share * dx * f.w)), int(std::lround(share * dy * f.h)));
  };
  switch (f.q.variant) {
    case 0: {  // slide in over the old picture
      copyImage(f.out, f.from);
      const QPoint o = offset(f.p - 1);
      blitOffset(f.out, f.to, o.x(), o.y());
      break;
    }
    case 1: {  // push: both move together
      const QPoint o = offset(f.p);
      blitOffset(f.out, f.from, o.x(), o.y());
      blitOffset(f.out, f.to, o.x() - dx * f.w, o.y() - dy * f.h);
      break;
    }
    case 2: {  // slide the old one out from over the new
      copyImage(f.out, f.to);
      const QPoint o = offset(f.p);
      blitOffset(f.out, f.from, o.x(), o.y());
      break;
    }
    default: {  // pushed at half speed, slides out under the new one
      const QPoint o = offset(f.p / 2);
      blitOffset(f.out, f.from, o.x(), o.y());
      const QPoint n = offset(f.p - 1);
      blitOffset(f.out, f.to, n.x(), n.y());
      break;
    }
  }
}

void squeeze(const Frame& f) {
  const int dx = f.q.dx, dy = f.q.dy;
  const QRectF whole(0, 0, f.w, f.h);
  if (dx != 0) {
    const int in = int(std::lround(f.p * f.w));  // width of the new picture shown
    if (dx < 0) {  // comes in from the right
      blitOffset(f.out, f.to, f.w - in, 0);
      blitScaled(f.out, f.from, whole, QRectF(0, 0, f.w - in, f.h));
    } else {
      blitOffset(f.out, f.to, in - f.w, 0);
      blitScaled(f.out, f.from, whole, QRectF(in, 0, f.w - in, f.h));
    }
  } else {
    const int in = int(std::lround(f.p * f.h));
    if (dy < 0) {
      blitOffset(f.out, f.to, 0, f.h - in);
      blitScaled(f.out, f.from, whole, QRectF(0, 0, f.w, f.h - in));
    } else {
      blitOffset(f.out, f.to, 0, in - f.h);
      blitScaled(f.out, f.from, whole, QRectF(0, in, f.w, f.h - in));
    }
  }
}

// Snaps a rectangle to whole pixels so neighbouring pieces meet exactly.
QRectF snapped(const QRectF& r) {
  const int x0 = firstPixel(r.left()), x1 = firstPixel(r.right());
  const int y0 = firstPixel(r.top()), y1 = firstPixel(r.bottom());
  return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void expand(const Frame& f) {
  copyImage(f.out, f.from);
  const int axes = f.q.variant & 3;
  for (const Piece& piece : pieces(f, f.q.variant))
    blitScaled(f.out, f.to, piece.region, snapped(grownRect(piece.region, f.p, piece.dx, piece.dy, axes)));
}

void expandPush(const Frame& f) {
  const QRectF whole(0, 0, f.w, f.h);
  const int dx = f.q.dx, dy = f.q.dy;
  if (dx != 0) {
    const int in = int(std::lround(f.p * f.w));
    const int x = dx > 0 ? 0 : f.w - in;
    blitOffset(f.out, f.from, dx > 0 ? in : -in, 0);
    blitScaled(f.out, f.to, whole, QRectF(x, 0, in, f.h));
  } else {
    const int in = int(std::lround(f.p * f.h));
    const int y = dy > 0 ? 0 : f.h - in;
    blitOffset(f.out, f.from, 0, dy > 0 ? in : -in);
    blitScaled(f.out, f.to, whole, QRectF(0, y, f.w, in));
  }
}

void expandSqueeze(const Frame& f) {
  const QRectF whole(0, 0, f.w, f.h);
  if (f.q.variant & 1) {
    const int mid = f.w / 2;
    const int a = int(std::lround(f.p * mid)), b = f.w - int(std::lround(f.p * (f.w - mid)));
    blitScaled(f.out, f.to, QRectF(0, 0, mid, f.h), QRectF(0, 0, a, f.h));
    blitScaled(f.out, f.to, QRectF(mid, 0, f.w - mid, f.h), QRectF(b, 0, f.w - b, f.h));
    blitScaled(f.out, f.from, whole, QRectF(a, 0, b - a, f.h));
  } else {
    const int mid = f.h / 2;
    const int a = int(std::lround(f.p * mid)), b = f.h - int(std::lround(f.p * (f.h - mid)));
    blitScaled(f.out, f.to, QRectF(0, 0, f.w, mid), QRectF(0, 0, f.w, a));
    blitScaled(f.out, f.to, QRectF(0, mid, f.w, f.h - mid), QRectF(0, b, f.w, f.h - b));
    blitScaled(f.out, f.from, whole, QRectF(0, a, f.w, b - a));
  }
}

void zoomIn(const Frame& f) {
  const double z = 1 + 1.5 * (1 - f.p);
  const double sw = f.w / z, sh = f.h / z;
  blitScaled(f.out, f.to, QRectF((f.w - sw) / 2, (f.h - sh) / 2, sw, sh), QRectF(0, 0, f.w, f.h));
  const QRectF hole = snapped(grownRect(QRectF(0, 0, f.w, f.h), 1 - f.p, 0, 0, 3));
  blitPart(f.out, f.from, hole.toRect(), hole.toRect().topLeft());
}

void shrink(const Frame& f) {
  copyImage(f.out, f.to);
  // grownRect anchors at the side the motion leaves; shrinking towards a
  // corner keeps that corner, so the anchor is the opposite of the motion.
  const QRectF r = snapped(grownRect(QRectF(0, 0, f.w, f.h), 1 - f.p, -f.q.dx, -f.q.dy, 3));
  blitScaled(f.out, f.from, QRectF(0, 0, f.w, f.h), r);
}

void quarterSlide(const Frame& f) {
  copyImage(f.out, f.from);
  const int mx = f.w / 2, my = f.h / 2;
  const double back = 1 - f.p;
  const QRect quarters[] = {{0, 0, mx, my}, {mx, 0, f.w - mx, my}, {0, my, mx, f.h - my}, {mx, my, f.w - mx, f.h - my}};
  const int sx[] = {-1, 1, -1, 1}, sy[] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const QRect& r = quarters[i];
    const QPoint at(r.x() + int(std::lround(sx[i] * back * r.width())), r.y() + int(std::lround(sy[i] * back * r.height())));
    blitPart(f.out, f.to, r, at);
  }
}

void buildUp(const Frame& f) {
  copyImage(f.out, f.from);
  constexpr int kStrips = 8;
  const bool horizontal = f.q.dx != 0;
  const int len = horizontal ? f.w : f.h;
  const int n = gridCount(kStrips, len);
  const std::vector<int> cut = splits(len, n);
  const bool forward = (horizontal ? f.q.dx : f.q.dy) > 0;
  for (int k = 0; k < n; ++k) {
    const double local = clamp01(f.p * n - k);
    if (local <= 0) break;
    const double eased = local * local * (3 - 2 * local);  // sets off and lands softly
    // Strip k counted from the side it builds up from; it flies in from the far side.
    const int i = forward ? k : n - 1 - k;
    const int a = cut[size_t(i)], b = cut[size_t(i) + 1];
    const int start = forward ? len : -(b - a);
    const int pos = int(std::lround(start + (a - start) * eased));
    const QRect part = horizontal ? QRect(a, 0, b - a, f.h) : QRect(0, a, f.w, b - a);
    blitPart(f.out, f.to, part, horizontal ? QPoint(pos, 0) : QPoint(0, pos));
  }
}

void unroll(const Frame& f) {
  const bool horizontal = f.q.dx != 0;
  const bool forward = (horizontal ? f.q.dx : f.q.dy) > 0;
  const int len = horizontal ? f.w : f.h;
  const double r = std::max(2.0, len / 7.0);  // the roll's width
  const double e = f.p * (len + r) - r;       // where the laid-down part ends
  const int flat = std::clamp(firstPixel(e), 0, len);
  const int rollEnd = std::clamp(firstPixel(e + r), 0, len);
  // Along the roll: which line of the new picture shows, and how bright
  // (a cylinder lit from the front).
  const int rollLen = rollEnd - flat;
  std::vector<int> srcLine(size_t(std::max(rollLen, 0)));
  std::vector<unsigned> shade(srcLine.size());
  for (int i = 0; i < rollLen; ++i) {
    const double t = clamp01((flat + i + 0.5 - e) / r);
    const double phi = std::asin(2 * t - 1);
    const double along = e + (phi + kPi / 2) / kPi * r * 1.5;
    srcLine[size_t(i)] = std::clamp(int(std::floor(along)), 0, len - 1);
    shade[size_t(i)] = weight(0.4 + 0.5 * std::cos(phi));
  }
  const auto lineAt = [&](int t) { return forward ? t : len - 1 - t; };  // travel position -> line
  if (horizontal) {
    for (int y = 0; y < f.h; ++y) {
      Pixel* d = f.out.row(y);
      const Pixel* a = f.from.row(y);
      const Pixel* b = f.to.row(y);
      if (forward) {
        copyPixels(d, b, flat);
        copyPixels(d + rollEnd, a + rollEnd, f.w - rollEnd);
      } else {
        copyPixels(d + f.w - flat, b + f.w - flat, flat);
        copyPixels(d, a, f.w - rollEnd);
      }
      for (int i = 0; i < rollLen; ++i)
        d[lineAt(flat + i)] = darken(b[lineAt(srcLine[size_t(i)])], shade[size_t(i)]);
    }
  } else {
    for (int t = 0; t < f.h; ++t) {
      const int y = lineAt(t);
      Pixel* d = f.out.row(y);
      if (t < flat) {
        copyPixels(d, f.to.row(y), f.w);
      } else if (t >= rollEnd) {
        copyPixels(d, f.from.row(y), f.w);
      } else {
        const Pixel* b = f.to.row(lineAt(srcLine[size_t(t - flat)]));
        const unsigned k = shade[size_t(t - flat)];
        for (int x = 0; x < f.w; ++x) d[x] = darken(b[x], k);
      }
    }
  }
}

// ---------------------------------------------------------------- random patterns

void randomPoints(const Frame& f) {
  const std::uint16_t* tile = noiseTile(f.number);
  const std::uint32_t t = std::uint32_t(f.p * 65536);
  for (int y = 0; y < f.h; ++y) {
    Pixel* d = f.out.row(y);
    const Pixel* a = f.from.row(y);
    const Pixel* b = f.to.row(y);
    const std::uint16_t* n = tile + (y & (kNoiseSize - 1)) * kNoiseSize;
    for (int x = 0; x < f.w; ++x) d[x] = n[x & (kNoiseSize - 1)] < t ? b[x] : a[x];
  }
}

struct Grid {
  std::vector<int> xs, ys;
  int cols() const { return int(xs.size()) - 1; }
  int rows() const { return int(ys.size()) - 1; }
  QRectF cell(int c, int r) const {
    return QRectF(xs[size_t(c)], ys[size_t(r)], xs[size_t(c) + 1] - xs[size_t(c)], ys[size_t(r) + 1] - ys[size_t(r)]);
  }
};
// About `cols` columns and rows of near-square cells.
Grid grid(const Frame& f, int cols) {
  const int c = gridCount(cols, f.w);
  const int r = gridCount(int(std::lround(double(c) * f.h / f.w)), f.h);
  return {splits(f.w, c), splits(f.h, r)};
}

void randomBoxes(const Frame& f) {
  const Grid g = grid(f, f.q.variant == 1 ? 8 : 32);
  const int n = g.cols() * g.rows();
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  Random rnd(std::uint64_t(f.number));
  for (int i = n - 1; i > 0; --i) std::swap(order[size_t(i)], order[size_t(rnd.next() % std::uint64_t(i + 1))]);
  // The last box comes in before the end, as the first after the start.
  const int shown = std::min(n, int(f.p * (n + 1)));
  PolygonFill fill(f.w, f.h);
  for (int i = 0; i < shown; ++i) {
    const QRectF c = g.cell(order[size_t(i)] % g.cols(), order[size_t(i)] / g.cols());
    fill.addRect(c.left(), c.top(), c.right(), c.bottom());
  }
  composeFill(f, fill);
}

// ---------------------------------------------------------------- fronts

// Fronts written as column term + row term < threshold.
struct Separable {
  std::vector<float> a, b;
  Separable(int w, int h) : a(size_t(w)), b(size_t(h)) {}
};

void curvedWipe(const Frame& f) {
  Separable s(f.w, f.h);
  const int dx = f.q.dx, dy = f.q.dy;
  if (dx != 0 && dy != 0) {  // a circle growing from the corner
    const double cx = dx > 0 ? 0 : f.w, cy = dy > 0 ? 0 : f.h;
    for (int x = 0; x < f.w; ++x) s.a[size_t(x)] = float((x + 0.5 - cx) * (x + 0.5 - cx));
    for (int y = 0; y < f.h; ++y) s.b[size_t(y)] = float((y + 0.5 - cy) * (y + 0.5 - cy));
    const double r = f.p * std::hypot(f.w, f.h);
    composeSeparable(f.out, f.from, f.to, s.a.data(), s.b.data(), float(r * r));
    return;
  }
  // A straight front bulging forward in its middle.
  const bool horizontal = dx != 0;
  const int len = horizontal ? f.w : f.h, across = horizontal ? f.h : f.w;
  const double bulge = len / 4.0;
  std::vector<float>& pos = horizontal ? s.a : s.b;
  std::vector<float>& bend = horizontal ? s.b : s.a;
  const bool forward = (horizontal ? dx : dy) > 0;
  for (int i = 0; i < len; ++i) pos[size_t(i)] = float(forward ? i + 0.5 : len - i - 0.5);
  for (int j = 0; j < across; ++j) {
    const double v = (j + 0.5 - across / 2.0) / (across / 2.0);
    bend[size_t(j)] = float(-bulge * (1 - v * v));
  }
  composeSeparable(f.out, f.from, f.to, s.a.data(), s.b.data(), float(f.p * (len + bulge) - bulge));
}

void arrowWipe(const Frame& f) {
  Separable s(f.w, f.h);
  const bool horizontal = f.q.dx != 0;
  const int len = horizontal ? f.w : f.h, across = horizontal ? f.h : f.w;
  const double depth = len * 0.3;
  std::vector<float>& pos = horizontal ? s.a : s.b;
  std::vector<float>& bend = horizontal ? s.b : s.a;
  const bool forward = (horizontal ? f.q.dx : f.q.dy) > 0;
  for (int i = 0; i < len; ++i) pos[size_t(i)] = float(forward ? i + 0.5 : len - i - 0.5);
  for (int j = 0; j < across; ++j) {
    const double v = std::abs(j + 0.5 - across / 2.0) / (across / 2.0);
    bend[size_t(j)] = float(-depth * (1 - v));
  }
  composeSeparable(f.out, f.from, f.to, s.a.data(), s.b.data(), float(f.p * (len + depth) - depth));
}

void zigzag(const Frame& f) {
  Separable s(f.w, f.h);
  const bool horizon = f.q.variant == 0;  // fronts parallel to the horizon
  const int len = horizon ? f.h : f.w, across = horizon ? f.w : f.h;
  const double half = len / 2.0;
  const double amp = std::max(1.0, len * 0.08), period = std::max(2.0, across / 9.0);
  std::vector<float>& dist = horizon ? s.b : s.a;
  std::vector<float>& teeth = horizon ? s.a : s.b;
  for (int i = 0; i < len; ++i) {
    const double fromCentre = std::abs(i + 0.5 - half);
    dist[size_t(i)] = float(f.q.reverse ? half - fromCentre : fromCentre);
  }
  for (int j = 0; j < across; ++j) {
    const double t = std::fmod((j + 0.5) / period, 1.0);
    teeth[size_t(j)] = float(-amp * (1 - std::abs(2 * t - 1)));
  }
  composeSeparable(f.out, f.from, f.to, s.a.data(), s.b.data(), float(f.p * (half + amp) - amp));
}

void shred(const Frame& f) {
  Separable s(f.w, f.h);
  const double cx = f.w / 2.0, cy = f.h / 2.0;
  const int v = f.q.variant;
  // Strips lie across the motion: rows for fronts moving sideways, columns
  // for fronts moving up or down.
  bool rows = true;
  double sumX = 1, sumY = 1;  // weights of the two axes in the front
  std::function<double(double)> fx = [](double) { return 0.0; }, fy = fx;
  switch (v) {
    case 0:
      if (f.q.dx != 0) fx = [&](double x) { return along(f.q.dx, x, f.w); };
      if (f.q.dy != 0) fy = [&](double y) { return along(f.q.dy, y, f.h); };
      sumX = f.q.dx != 0 ? 1 : 0;
      sumY = f.q.dy != 0 ? 1 : 0;
      rows = f.q.dx != 0;
      break;
    case 1:  // from the horizon and a side
      fx = [&](double x) { return along(f.q.dx, x, f.w); };
      fy = [&](double y) { return std::abs(y - cy) / cy; };
      break;
    case 2:  // from the top or bottom and the vertical centre
      fx = [&](double x) { return std::abs(x - cx) / cx; };
      fy = [&](double y) { return along(f.q.dy, y, f.h); };
      rows = false;
      break;
    case 3:  // from the centre
    case 4:  // to the centre
      fx = [&](double x) { return std::abs(x - cx) / cx; };
      fy = [&](double y) { return std::abs(y - cy) / cy; };
      break;
    case 5:  // in to the horizon
    case 7:  // out from the horizon
      fy = [&](double y) { return std::abs(y - cy) / cy; };
      sumX = 0;
      rows = false;
      break;
    default:  // 6 in to, 8 out from the vertical centre
      fx = [&](double x) { return std::abs(x - cx) / cx; };
      sumY = 0;
      break;
  }
  const bool inward = v == 4 || v == 5 || v == 6;
  const double n = sumX + sumY;
  constexpr double kRagged = 0.3;
  const int strip = std::max(1, int(std::lround(std::min(f.w, f.h) / 270.0)));
  Random rnd(std::uint64_t(f.number) * 31);
  std::vector<float> jitter(size_t((rows ? f.h : f.w) / strip + 1));
  for (float& j : jitter) j = float(kRagged * rnd.uniform());
  for (int x = 0; x < f.w; ++x) {
    double u = sumX * fx(x + 0.5) / n;
    if (inward) u = -u;
    s.a[size_t(x)] = float(u + (rows ? 0 : jitter[size_t(x / strip)]));
  }
  for (int y = 0; y < f.h; ++y) {
    double u = sumY * fy(y + 0.5) / n;
    if (inward) u = 1 - u;
    s.b[size_t(y)] = float(u + (rows ? jitter[size_t(y / strip)] : 0));
  }
  composeSeparable(f.out, f.from, f.to, s.a.data(), s.b.data(), float(f.p * (1 + kRagged)));
}

void speckled(const Frame& f) {
  constexpr double kBand = 0.35;
  const std::uint16_t* tile = noiseTile(f.number);
  const double front = f.p * (1 + kBand);
  // Pixel new when its position plus band * noise is behind the front.
  const auto threshold = [&](double u) {
    return std::uint32_t(std::clamp((front - u) / kBand, 0.0, 1.0) * 65536);
  };
  const bool horizontal = f.q.dx != 0;
  std::vector<std::uint32_t> tx(static_cast<size_t>(horizontal ? f.w : 0));
  for (int x = 0; x < int(tx.size()); ++x) tx[size_t(x)] = threshold(along(f.q.dx, x + 0.5, f.w));
  const std::vector<Run> runs = columnRuns(tx, std::uint32_t(65536));
  for (int y = 0; y < f.h; ++y) {
    Pixel* d = f.out.row(y);
    const Pixel* a = f.from.row(y);
    const Pixel* b = f.to.row(y);
    const std::uint16_t* n = tile + (y & (kNoiseSize - 1)) * kNoiseSize;
    if (horizontal) {
      for (const Run& r : runs) {
        if (r.kind != 2)
          copyPixels(d + r.x0, (r.kind ? b : a) + r.x0, r.x1 - r.x0);
        else
          for (int x = r.x0; x < r.x1; ++x) d[x] = n[x & (kNoiseSize - 1)] < tx[size_t(x)] ? b[x] : a[x];
      }
    } else {
      const std::uint32_t t = threshold(along(f.q.dy, y + 0.5, f.h));
      if (t == 0)
        copyPixels(d, a, f.w);
      else if (t >= 65536)
        copyPixels(d, b, f.w);
      else
        for (int x = 0; x < f.w; ++x) d[x] = n[x & (kNoiseSize - 1)] < t ? b[x] : a[x];
    }
  }
}

// ---------------------------------------------------------------- strips

// Adds the part of [lo, hi) along the motion axis revealed by `share`, from
// the starting side of the motion d, for a strip [s0, s1) across it.
void addStrip(PolygonFill& fill, bool horizontal, int d, double lo, double hi, double s0, double s1, double share) {
  const double len = (hi - lo) * share;
  const double a = d > 0 ? lo : hi - len, b = a + len;
  if (horizontal)
    fill.addRect(a, s0, b, s1);
  else
    fill.addRect(s0, a, s1, b);
}

void bars(const Frame& f) {
  const bool horizontal = f.q.dx != 0;  // bars lie along the motion
  const int d = horizontal ? f.q.dx : f.q.dy;
  const int len = horizontal ? f.w : f.h, across = horizontal ? f.h : f.w;
  const int n = gridCount(18, across);
  const std::vector<int> cut = splits(across, n);
  Random rnd(std::uint64_t(f.number) * 977);
  constexpr double kDelay = 0.5;
  PolygonFill fill(f.w, f.h);
  for (int i = 0; i < n; ++i) {
    const double delay = kDelay * rnd.uniform();
    const bool second = (i % 2) == 1;
    double t = f.p;
    int side = d;
    if (f.q.variant == 1) {  // one side first, then the other (overlapping a little)
      t = second ? (f.p - 0.4) / 0.6 : f.p / 0.6;
      if (second) side = -d;
    } else if (f.q.variant == 2 && second) {
      side = -d;
    }
    const double share = clamp01((t - delay) / (1 - kDelay));
    if (share > 0) addStrip(fill, horizontal, side, 0, len, cut[size_t(i)], cut[size_t(i) + 1], share);
  }
  composeFill(f, fill);
}

void blinds(const Frame& f) {
  const bool horizontal = f.q.dx != 0;  // reveal sideways: strips stand upright
  const int len = horizontal ? f.w : f.h;
  const int d = horizontal ? f.q.dx : f.q.dy;
  Random rnd(std::uint64_t(f.number) * 131);
  const std::vector<int> cut =
      f.q.variant == 1 ? unevenSplits(len, gridCount(9, len), rnd) : splits(len, gridCount(12, len));
  PolygonFill fill(f.w, f.h);
  const int across = horizontal ? f.h : f.w;
  for (size_t i = 0; i + 1 < cut.size(); ++i) addStrip(fill, horizontal, d, cut[i], cut[i + 1], 0, across, f.p);
  composeFill(f, fill);
}

void rectangles(const Frame& f) {
  const Grid g = grid(f, 16);
  Random rnd(std::uint64_t(f.number) * 53);
  PolygonFill fill(f.w, f.h);
  constexpr double kSpread = 0.6, kJitter = 0.2, kGrow = 0.2;
  for (int r = 0; r < g.rows(); ++r) {
    for (int c = 0; c < g.cols(); ++c) {
      const double pos = f.q.dx != 0 ? along(f.q.dx, c + 0.5, g.cols()) : along(f.q.dy, r + 0.5, g.rows());
      const double start = pos * kSpread + kJitter * rnd.uniform();
      const double s = clamp01((f.p - start) / kGrow);
      if (s <= 0) continue;
      const QRectF cell = grownRect(g.cell(c, r), s, 0, 0, 3);
      fill.addRect(cell.left(), cell.top(), cell.right(), cell.bottom());
    }
  }
  composeFill(f, fill);
}

void spiral(const Frame& f) {
  const Grid g = grid(f, 8);
  const int cols = g.cols(), rows = g.rows();
  // Cells in spiral order from the top left corner, inwards.
  std::vector<QPoint> order;
  int left = 0, top = 0, right = cols - 1, bottom = rows - 1;
  while (left <= right && top <= bottom) {
    if (!f.q.reverse) {
      for (int c = left; c <= right; ++c) order.push_back({c, top});
      for (int r = top + 1; r <= bottom; ++r) order.push_back({right, r});
      if (top < bottom)
        for (int c = right - 1; c >= left; --c) order.push_back({c, bottom});
      if (left < right)
        for (int r = bottom - 1; r > top; --r) order.push_back({left, r});
    } else {
      for (int r = top; r <= bottom; ++r) order.push_back({left, r});
      for (int c = left + 1; c <= right; ++c) order.push_back({c, bottom});
      if (left < right)
        for (int r = bottom - 1; r >= top; --r) order.push_back({right, r});
      if (top < bottom)
        for (int c = right - 1; c > left; --c) order.push_back({c, top});
    }
    ++left, ++top, --right, --bottom;
  }
  const int n = int(order.size());
  const double done = f.p * n;
  const int full = std::min(n, int(done));
  PolygonFill fill(f.w, f.h);
  for (int i = 0; i < full; ++i) {
    const QRectF c = g.cell(order[size_t(i)].x(), order[size_t(i)].y());
    fill.addRect(c.left(), c.top(), c.right(), c.bottom());
  }
  if (full < n) {  // the current cell fills in the direction of travel
    const QPoint here = order[size_t(full)];
    const QPoint step = full + 1 < n ? order[size_t(full) + 1] - here : full > 0 ? here - order[size_t(full) - 1] : QPoint(1, 0);
    const QRectF c = grownRect(g.cell(here.x(), here.y()), done - full, step.x(), step.y(), step.x() != 0 ? 1 : 2);
    fill.addRect(c.left(), c.top(), c.right(), c.bottom());
  }
  composeFill(f, fill);
}

void crisscross(const Frame& f) {
  const int v = f.q.variant;
  const bool fromL = v & 1, fromR = v & 2, fromT = v & 4, fromB = v & 8, bounce = v & 16, crossed = v & 32;
  const int rows = gridCount(8, f.h);
  const int cols = gridCount(int(std::lround(8.0 * f.w / f.h)), f.w);
  const std::vector<int> ys = splits(f.h, rows), xs = splits(f.w, cols);
  PolygonFill fill(f.w, f.h);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const bool sideways = (r + c) % 2 == 0;  // woven: rows and columns take turns
      const int index = sideways ? r : c;
      int d;
      if (sideways)
        d = fromL && fromR ? (index % 2 == 0 ? 1 : -1) : fromR ? -1 : 1;
      else
        d = fromT && fromB ? ((index % 2 == 0) != bool(crossed) ? 1 : -1) : fromB ? -1 : 1;
      double share = f.p;
      if (bounce) {  // out across the frame, then back from the far side
        share = index % 2 == 0 ? f.p / 0.6 : (f.p - 0.4) / 0.6;
        if (index % 2 == 1) d = -d;
      }
      share = clamp01(share);
      if (share <= 0) continue;
      const int len = sideways ? f.w : f.h;
      const double a = d > 0 ? 0 : len * (1 - share), b = d > 0 ? len * share : len;
      if (sideways)
        fill.addRect(std::max<double>(a, xs[size_t(c)]), ys[size_t(r)], std::min<double>(b, xs[size_t(c) + 1]),
                     ys[size_t(r) + 1]);
      else
        fill.addRect(xs[size_t(c)], std::max<double>(a, ys[size_t(r)]), xs[size_t(c) + 1],
                     std::min<double>(b, ys[size_t(r) + 1]));
    }
  }
  composeFill(f, fill);
}

// ---------------------------------------------------------------- shapes

void shapeGrid(const Frame& f) {
  const Grid g = grid(f, 7);
  const std::vector<QPointF>& unit = unitShape(f.q.shape);
  const double cw = double(f.w) / g.cols(), ch = double(f.h) / g.rows();
  const bool rect = f.q.shape == Shape::Rectangle;
  // Rectangles take the cell's proportions and meet exactly; other shapes
  // keep theirs and grow until the cells are covered.
  const double sx = rect ? cw / 2 : std::min(cw, ch) / 2, sy = rect ? ch / 2 : sx;
  const double cover =
      rect ? 1.0 : coverScale(placeShape(unit, {}, sx, sy), QRectF(-cw / 2 - 1, -ch / 2 - 1, cw + 2, ch + 2));
  const double s = growth(f.p, cover, 1);
  PolygonFill fill(f.w, f.h);
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) fill.addPolygon(placeShape(unit, g.cell(c, r).center(), sx * s, sy * s));
  composeFill(f, fill);
}

void randomShapes(const Frame& f) {
  const Grid g = grid(f, 8);
  const std::vector<QPointF>& unit = unitShape(f.q.shape);
  const double cw = double(f.w) / g.cols(), ch = double(f.h) / g.rows();
  const double size = std::min(cw, ch) / 2;
  constexpr double kJitter = 0.25, kStart = 0.6, kGrow = 0.4;
  // Big enough to cover its cell from anywhere the jitter may put it.
  const double cover = coverScale(placeShape(unit, {}, size, size),
                                  QRectF(-cw * (0.5 + kJitter), -ch * (0.5 + kJitter), cw * (1 + 2 * kJitter),
                                         ch * (1 + 2 * kJitter)));
  Random rnd(std::uint64_t(f.number) * 7);
  PolygonFill fill(f.w, f.h);
  for (int r = 0; r < g.rows(); ++r) {
    for (int c = 0; c < g.cols(); ++c) {
      const QPointF centre = g.cell(c, r).center() +
                             QPointF((rnd.uniform() - 0.5) * 2 * kJitter * cw, (rnd.uniform() - 0.5) * 2 * kJitter * ch);
      const double start = kStart * rnd.uniform();
      const double local = clamp01((f.p - start) / kGrow);
      const double s = size * growth(local, cover, 1);
      if (local > 0) fill.addPolygon(placeShape(unit, centre, s, s));
    }
  }
  composeFill(f, fill);
}

void centreShape(const Frame& f) {
  const std::vector<QPointF>& unit = unitShape(f.q.shape);
  const QPointF centre(f.w / 2.0, f.h / 2.0);
  const double cover = coverScale(unit, QRectF(-centre.x(), -centre.y(), f.w, f.h));
  const double fit = std::min(f.w, f.h) / 2.0;
  PolygonFill fill(f.w, f.h);
  if (f.q.variant == 1) {
    // A shape growing inside and the border closing in from outside, both
    // the same shape; they meet at the shape's own size.
    const double inner = fit * f.p, outer = fit + (cover - fit) * (1 - f.p) * (1 - f.p);
    fill.addRect(-1, -1, f.w + 1, f.h + 1);
    fill.addPolygon(placeShape(unit, centre, outer, outer), true);
    fill.addPolygon(placeShape(unit, centre, inner, inner));
    composeFill(f, fill);
    return;
  }
  const double s = growth(f.q.reverse ? 1 - f.p : f.p, cover, fit);
  fill.addPolygon(placeShape(unit, centre, s, s));
  composeFill(f, fill, f.q.reverse);
}

// A pie slice from `pivot` between two angles (degrees, clockwise on screen
// from the positive x axis), reaching beyond the frame.
void addPie(PolygonFill& fill, QPointF pivot, double from, double to, double radius) {
  if (std::abs(to - from) < 1e-9) return;
  std::vector<QPointF> v{pivot};
  const int steps = std::max(2, int(std::ceil(std::abs(to - from) / 3)));
  for (int i = 0; i <= steps; ++i) {
    const double a = (from + (to - from) * i / steps) * kPi / 180;
    v.push_back(pivot + QPointF(std::cos(a), std::sin(a)) * radius);
  }
  fill.addPolygon(v);
}

void sweep(const Frame& f) {
  PolygonFill fill(f.w, f.h);
  const double radius = 2 * std::hypot(f.w, f.h);
  const QPointF centre(f.w / 2.0, f.h / 2.0);
  const double dir = f.q.reverse ? -1 : 1;  // clockwise: growing screen angles
  switch (f.q.variant) {
    case 0:  // a clock hand from twelve o'clock
      addPie(fill, centre, -90, -90 + dir * 360 * f.p, radius);
      break;
    case 1: {  // a line through the centre, starting on the diagonal, over half a turn
      const double a = std::atan2(f.h, f.w) * 180 / kPi;
      addPie(fill, centre, a, a + dir * 180 * f.p, radius);
      addPie(fill, centre, a + 180, a + 180 + dir * 180 * f.p, radius);
      break;
    }
    case 2:  // eight rays opening together
      for (int k = 0; k < 8; ++k) addPie(fill, centre, -90 + 45 * k, -90 + 45 * k + dir * 45 * f.p, radius);
      break;
    default: {  // a shape growing while it turns, upright again at the end
      const bool rect = f.q.shape == Shape::Rectangle;
      const std::vector<QPointF>& unit = unitShape(f.q.shape);
      const double sx = rect ? f.w / 2.0 : std::min(f.w, f.h) / 2.0, sy = rect ? f.h / 2.0 : sx;
      const double cover = coverScale(placeShape(unit, {}, sx, sy), QRectF(-centre.x(), -centre.y(), f.w, f.h));
      const double turn = rect ? 180 : 144;
      const double s = growth(f.p, cover, 1);
      fill.addPolygon(placeShape(unit, centre, sx * s, sy * s, dir * turn * (f.p - 1)));
      break;
    }
  }
  composeFill(f, fill);
}

void bowTie(const Frame& f) {
  PolygonFill fill(f.w, f.h);
  const double s = f.p * 1.5;
  if (f.q.variant == 0) {  // wedges from top and bottom leave a lying bow tie
    const double hw = s * f.w, depth = s * f.h, cx = f.w / 2.0;
    fill.addPolygon(std::vector<QPointF>{{cx - hw, 0}, {cx + hw, 0}, {cx, depth}});
    fill.addPolygon(std::vector<QPointF>{{cx - hw, double(f.h)}, {cx + hw, double(f.h)}, {cx, f.h - depth}});
  } else {
    const double hh = s * f.h, depth = s * f.w, cy = f.h / 2.0;
    fill.addPolygon(std::vector<QPointF>{{0, cy - hh}, {0, cy + hh}, {depth, cy}});
    fill.addPolygon(std::vector<QPointF>{{double(f.w), cy - hh}, {double(f.w), cy + hh}, {f.w - depth, cy}});
  }
  composeFill(f, fill);
}

// ---------------------------------------------------------------- page flips

// Half the picture turns about the centre line like a page of a book: its
// front is the old half, its back the new picture's other half. Seen in
// perspective, so the lifted page looms larger. `vertical`: the spine is
// the vertical centre line.
void pageFlip(const Frame& f) {
  const bool vertical = f.q.variant == 0;
  const bool reverse = f.q.reverse;  // the left (top) half turns instead of the right (bottom)
  const int len = vertical ? f.w : f.h;
  const int spine = len / 2;
  const double theta = f.p * kPi;
  const double cosT = std::cos(theta), sinT = std::sin(theta);
  const double dist = 4.0 * len;
  const bool front = theta < kPi / 2;
  // Base: the half not turning is old, the half the page left is new.
  // Going forward means the turning half lies after the spine.
  const bool forward = !reverse;
  const double page = forward ? len - spine : spine;
  const unsigned shade = weight(0.55 + 0.45 * std::abs(cosT));
  // Where along the page (distance from the spine) a screen line shows.
  std::vector<int> srcLine(size_t(len), -1);
  std::vector<double> grow(size_t(len), 1);
  for (int i = 0; i < len; ++i) {
    double u = i + 0.5 - spine;
    if (!forward) u = -u;  // distance from the spine towards the turning side
    if ((front && u < 0) || (!front && u > 0)) continue;
    const double r = u * dist / (dist * cosT + u * sinT);
    if (!(r >= 0 && r < page)) continue;
    const double line = front == forward ? spine + r : spine - r;
    srcLine[size_t(i)] = std::clamp(int(std::floor(line)), 0, len - 1);
    grow[size_t(i)] = dist / (dist - r * sinT);
  }
  const Src& pageSrc = front ? f.from : f.to;
  // The page's lines are contiguous: only they need per-pixel work.
  int first = len, last = 0;
  for (int i = 0; i < len; ++i)
    if (srcLine[size_t(i)] >= 0) first = std::min(first, i), last = i + 1;
  if (vertical) {
    // The lifted page is taller than the frame (it looms), so it covers its
    // columns from top to bottom. Neighbouring columns are scaled almost
    // alike: a few at a time share one source row.
    constexpr int kGroup = 8;
    const float cy = f.h / 2.0f;
    std::vector<float> inv(static_cast<size_t>(std::max(0, last - first) / kGroup + 1));
    for (size_t k = 0; k < inv.size(); ++k) {
      const int x = std::clamp(first + int(k) * kGroup + kGroup / 2, 0, std::max(last - 1, 0));
      inv[k] = float(1 / grow[size_t(x)]);
    }
    const Src& left = forward ? f.from : f.to;
    const Src& right = forward ? f.to : f.from;
    for (int y = 0; y < f.h; ++y) {
      Pixel* d = f.out.row(y);
      // The halves around the page.
      const auto copyBase = [&](int a, int b) {
        const int m = std::clamp(spine, a, b);
        copyPixels(d + a, left.row(y) + a, m - a);
        copyPixels(d + m, right.row(y) + m, b - m);
      };
      copyBase(0, std::min(first, f.w));
      copyBase(std::max(last, first), f.w);
      const float dy = y + 0.5f - cy;
      for (int x = first, k = 0; x < last; ++k) {
        const int row = std::clamp(int(cy + dy * inv[size_t(k)]), 0, f.h - 1);
        const Pixel* s = pageSrc.row(row);
        const int end = std::min(last, x + kGroup);
        for (; x < end; ++x) d[x] = darken(s[srcLine[size_t(x)]], shade);
      }
    }
  } else {
    const float cx = f.w / 2.0f;
    const bool oldTop = forward;
    for (int y = 0; y < f.h; ++y) {
      Pixel* d = f.out.row(y);
      const int sy = srcLine[size_t(y)];
      const Pixel* base = ((y < spine) == oldTop ? f.from : f.to).row(y);
      if (sy < 0) {
        copyPixels(d, base, f.w);
        continue;
      }
      const double g = grow[size_t(y)];
      const int x0 = std::max(0, firstPixel(cx - cx * g));
      const int x1 = std::min(f.w, firstPixel(cx + (f.w - cx) * g));
      copyPixels(d, base, x0);
      copyPixels(d + x1, base + x1, f.w - x1);
      // Along the row the page is a plain horizontal scale: step through it.
      const Pixel* s = pageSrc.row(sy);
      const float step = float(1 / g);
      float col = cx + (x0 + 0.5f - cx) * step;
      for (int x = x0; x < x1; ++x, col += step) d[x] = darken(s[std::clamp(int(col), 0, f.w - 1)], shade);
    }
  }
}

void draw(const Frame& f, Family family) {
  switch (family) {
    case Family::None: copyImage(f.out, f.to); break;
    case Family::Fade: fade(f); break;
    case Family::Wipe: wipe(f); break;
    case Family::RectWipe: rectWipe(f); break;
    case Family::Move: move(f); break;
    case Family::Squeeze: squeeze(f); break;
    case Family::Expand: expand(f); break;
    case Family::ExpandPush: expandPush(f); break;
    case Family::ExpandSqueeze: expandSqueeze(f); break;
    case Family::ZoomIn: zoomIn(f); break;
    case Family::Shrink: shrink(f); break;
    case Family::QuarterSlide: quarterSlide(f); break;
    case Family::BuildUp: buildUp(f); break;
    case Family::Unroll: unroll(f); break;
    case Family::RandomPoints: randomPoints(f); break;
    case Family::RandomBoxes: randomBoxes(f); break;
    case Family::CurvedWipe: curvedWipe(f); break;
    case Family::Bars: bars(f); break;
    case Family::Shred: shred(f); break;
    case Family::ShapeGrid: shapeGrid(f); break;
    case Family::RandomShapes: randomShapes(f); break;
    case Family::CenterShape: centreShape(f); break;
    case Family::Sweep: sweep(f); break;
    case Family::Crisscross: crisscross(f); break;
    case Family::Speckled: speckled(f); break;
    case Family::Blinds: blinds(f); break;
    case Family::Rectangles: rectangles(f); break;
    case Family::Spiral: spiral(f); break;
    case Family::ArrowWipe: arrowWipe(f); break;
    case Family::BowTie: bowTie(f); break;
    case Family::Zigzag: zigzag(f); break;
    case Family::PageFlip: pageFlip(f); break;
  }
}

bool is32Bit(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

// The picture as the frame needs it: that size and a format whose pixels
// mean the same as the frame's.
QImage conform(const QImage& picture, QSize size, QImage::Format format) {
  if (picture.isNull()) {
    QImage black(size, format);
    black.fill(0xff000000);
    return black;
  }
  QImage img = picture.size() == size ? picture : fitToFrame(picture, size);
  if (img.format() == format) return img;
  if (img.format() == QImage::Format_RGB32 && format != QImage::Format_RGB32) return img;  // opaque either way
  return img.convertToFormat(format);
}

}  // namespace

void render(int number, const QImage& from, const QImage& to, double progress, QImage& out) {
  const Info& t = info(number);
  const QSize size = !from.isNull() ? from.size() : to.size();
  if (size.isEmpty()) {
    out = QImage();
    return;
  }
  QImage::Format format = QImage::Format_ARGB32_Premultiplied;
  if (!from.isNull() && is32Bit(from.format()))
    format = from.format();
  else if (!to.isNull() && is32Bit(to.format()))
    format = to.format();
  const QImage a = conform(from, size, format);
  const QImage b = conform(to, size, format);
  if (&out == &from || &out == &to) {
    QImage frame;
    render(number, a, b, progress, frame);
    out = std::move(frame);
    return;
  }
  if (out.size() != size || out.format() != format) out = QImage(size, format);
  const double p = std::isnan(progress) ? 0.0 : clamp01(progress);
  Dst dst(out);
  if (p <= 0) {
    copyImage(dst, Src(a));
    return;
  }
  if (p >= 1 || t.family == Family::None) {
    copyImage(dst, Src(b));
    return;
  }
  const Frame frame{Src(a), Src(b), dst, size.width(), size.height(), p, t.params, t.number};
  draw(frame, t.family);
}

QImage fitToFrame(const QImage& picture, QSize size, QRgb background) {
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  frame.fill(QColor::fromRgba(background));
  if (picture.isNull() || size.isEmpty()) return frame;
  const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio);
  const QRect target(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  return frame;
}

}  // namespace transition
