/*
 * Turns shapes into runs of pixels per row, and copies, scales or mixes rows of 32-bit pictures
 * into a frame. Edges gather in PolygonFill, fill() sweeps them from top to bottom into SpanRows,
 * and composeSpans() copies each run from one picture or the other. The blit functions clip to
 * both pictures, whereas the copy, compose, blend and darken loops run over the size of out and
 * need sources at least that large. Polygon edges and scaled rectangles share the rounding of
 * firstPixel(), so neighbouring shapes meet without gap or overlap. The noise tiles are kept for
 * the whole process behind a mutex.
 */
#include "platform/transition/Raster.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace transition::detail {

int firstPixel(double a) {
  // Far outside any frame: keep the conversion defined.
  if (!(a > -1e9)) return -1000000000;
  if (a > 1e9) return 1000000000;
  // A centre exactly on the boundary counts as inside: 2.5 gives pixel 2, 2.6 gives 3.
  return int(std::ceil(a - 0.5));
}

// Leaves rowStart empty, so beginRow() has to come before the first add(), which reads the row's
// start from it.
void SpanRows::clear(int w, int h) {
  width = w;
  height = h;
  spans.clear();
  rowStart.clear();
  rowStart.reserve(size_t(h) + 1);
}

// Spans of a row must arrive from left to right, since only the last one is compared.
void SpanRows::add(int x0, int x1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width);
  if (x1 <= x0) return;
  const int rowFirst = rowStart.back();
  // The row check keeps a span from merging into the row above. Touching spans join: [2, 5) and
  // then [5, 9) become [2, 9).
  if (int(spans.size()) > rowFirst && spans.back().x1 >= x0) {
    spans.back().x1 = std::max(spans.back().x1, x1);
    return;
  }
  spans.push_back({x0, x1});
}

void PolygonFill::addEdge(QPointF a, QPointF b, int orientation) {
  if (a.y() == b.y()) return;
  int wind = orientation;
  // Edges are stored running downwards; the flipped sign remembers which way they ran.
  if (a.y() > b.y()) {
    std::swap(a, b);
    wind = -wind;
  }
  const int r0 = std::max(firstPixel(a.y()), 0);
  const int r1 = std::min(firstPixel(b.y()), h_);
  // An edge passing between two row centres crosses none and is dropped.
  if (r1 <= r0) return;
  const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
  // x is taken at the centre of the first row kept, so an edge clipped at the top still starts in
  // the right place: (0, -10) to (20, 10) starts at row 0 with x = 10.5.
  edges_.push_back({a.x() + (r0 + 0.5 - a.y()) * dxdy, dxdy, r0, r1, wind});
}

void PolygonFill::addPolygon(const QPointF* pts, int n, bool hole) {
  if (n < 3) return;
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const QPointF& p = pts[i];
    const QPointF& q = pts[(i + 1) % n];
    area += p.x() * q.y() - q.x() * p.y();
  }
  if (area == 0) return;
  // The sign of the area tells which way round the points run, so callers may list them either
  // way.
  const int orientation = (area > 0) != hole ? 1 : -1;
  for (int i = 0; i < n; ++i) addEdge(pts[i], pts[(i + 1) % n], orientation);
}

// Only the upright sides matter, as level edges cross no row centre. Their directions match a
// polygon of orientation 1, so rectangles and polygons unite.
void PolygonFill::addRect(double x0, double y0, double x1, double y1) {
  if (x1 <= x0 || y1 <= y0) return;
  addEdge({x1, y0}, {x1, y1}, 1);
  addEdge({x0, y1}, {x0, y0}, 1);
}

// Sorts the edges in place and keeps them, so later shapes can be added and filled again.
void PolygonFill::fill(SpanRows& rows) {
  rows.clear(w_, h_);
  std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.r0 < b.r0; });
  // Active edges, kept in order of their crossing: from one row to the next
  // the order hardly changes, so an insertion sort is close to linear.
  std::vector<Edge> active;
  size_t next = 0;
  for (int r = 0; r < h_; ++r) {
    rows.beginRow();
    active.erase(std::remove_if(active.begin(), active.end(), [r](const Edge& e) { return e.r1 <= r; }),
                 active.end());
    // Steps the edges already active before new ones join, whose x is already right for this row.
    for (Edge& e : active) e.x += e.dxdy;
    while (next < edges_.size() && edges_[next].r0 <= r) active.push_back(edges_[next++]);
    for (size_t i = 1; i < active.size(); ++i) {
      const Edge e = active[i];
      size_t j = i;
      for (; j > 0 && active[j - 1].x > e.x; --j) active[j] = active[j - 1];
      active[j] = e;
    }
    int winding = 0;
    double start = 0;
    for (const Edge& e : active) {
      const int before = winding;
      winding += e.wind;
      // A span runs from where the winding leaves zero to where it returns: -1, -2, -1, 0 over two
      // overlapping shapes gives one span.
      if (before == 0 && winding != 0) {
        start = e.x;
      } else if (before != 0 && winding == 0) {
        rows.add(firstPixel(start), firstPixel(e.x));
      }
    }
  }
  // Closes the last row; composeSpans() reads the offset after each row as its end.
  rows.end();
}

void composeSpans(Dst out, Src base, Src over, const SpanRows& spans, bool inverted) {
  const Src& in = inverted ? base : over;
  const Src& outside = inverted ? over : base;
  for (int y = 0; y < out.h; ++y) {
    Pixel* d = out.row(y);
    const Pixel* si = in.row(y);
    const Pixel* so = outside.row(y);
    int x = 0;
    // x marks how far the row is written, so the gap before each span comes from the other
    // picture.
    for (int i = spans.rowStart[y]; i < spans.rowStart[y + 1]; ++i) {
      const Span& s = spans.spans[i];
      copyPixels(d + x, so + x, s.x0 - x);
      copyPixels(d + s.x0, si + s.x0, s.x1 - s.x0);
      x = s.x1;
    }
    copyPixels(d + x, so + x, out.w - x);
  }
}

void copyImage(Dst out, Src src) {
  for (int y = 0; y < out.h; ++y) copyPixels(out.row(y), src.row(y), out.w);
}

void blitOffset(Dst out, Src src, int dx, int dy) {
  const int x0 = std::max(0, dx), x1 = std::min(out.w, dx + src.w);
  const int y0 = std::max(0, dy), y1 = std::min(out.h, dy + src.h);
  for (int y = y0; y < y1; ++y) copyPixels(out.row(y) + x0, src.row(y - dy) + (x0 - dx), x1 - x0);
}

void blitPart(Dst out, Src src, const QRect& part, QPoint at) {
  const QRect r = part.intersected(QRect(0, 0, src.w, src.h));
  // Where the source cuts off the part's left or top, the target moves along: a part starting at x
  // = -2 lands 2 pixels further right.
  const int dx = at.x() + (r.x() - part.x()), dy = at.y() + (r.y() - part.y());
  const int x0 = std::max(0, dx), x1 = std::min(out.w, dx + r.width());
  const int y0 = std::max(0, dy), y1 = std::min(out.h, dy + r.height());
  for (int y = y0; y < y1; ++y)
    copyPixels(out.row(y) + x0, src.row(r.y() + y - dy) + r.x() + (x0 - dx), x1 - x0);
}

void blitScaled(Dst out, Src src, const QRectF& srcRect, const QRectF& dstRect, const QRect& clip) {
  if (dstRect.width() <= 0 || dstRect.height() <= 0 || srcRect.width() <= 0 || srcRect.height() <= 0) return;
  const int x0 = std::max({firstPixel(dstRect.left()), clip.left(), 0});
  const int x1 = std::min({firstPixel(dstRect.right()), clip.right() + 1, out.w});
  const int y0 = std::max({firstPixel(dstRect.top()), clip.top(), 0});
  const int y1 = std::min({firstPixel(dstRect.bottom()), clip.bottom() + 1, out.h});
  if (x1 <= x0 || y1 <= y0) return;
  const double sx = srcRect.width() / dstRect.width();
  const double sy = srcRect.height() / dstRect.height();
  // Limits sampling to the pixels srcRect touches, so a piece never picks up colour from its
  // neighbour.
  const int sxMin = std::max(0, int(std::floor(srcRect.left())));
  const int sxMax = std::min(src.w - 1, int(std::ceil(srcRect.right())) - 1);
  const int syMin = std::max(0, int(std::floor(srcRect.top())));
  const int syMax = std::min(src.h - 1, int(std::ceil(srcRect.bottom())) - 1);
  // Reused between calls to save allocations, one buffer per thread.
  thread_local std::vector<int> cols;
  cols.resize(size_t(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    // Maps the pixel's centre back to the source: at half size (sx = 2), with both rectangles at
    // 0, pixel 0 reads column 1.
    const int c = int(std::floor(srcRect.left() + (x + 0.5 - dstRect.left()) * sx));
    cols[size_t(x - x0)] = std::clamp(c, sxMin, sxMax);
  }
  // At scale 1, columns that clamping has not repeated are consecutive, so whole rows can be
  // copied.
  const bool identityCols = sx == 1.0 && cols.front() + (x1 - x0 - 1) == cols.back();
  for (int y = y0; y < y1; ++y) {
    const int r = std::clamp(int(std::floor(srcRect.top() + (y + 0.5 - dstRect.top()) * sy)), syMin, syMax);
    const Pixel* s = src.row(r);
    Pixel* d = out.row(y) + x0;
    if (identityCols) {
      copyPixels(d, s + cols.front(), x1 - x0);
      continue;
    }
    const int* c = cols.data();
    const int n = x1 - x0;
    for (int i = 0; i < n; ++i) d[i] = s[c[i]];
  }
}

void blend(Dst out, Src a, Src b, unsigned w) {
  for (int y = 0; y < out.h; ++y) {
    Pixel* d = out.row(y);
    const Pixel* pa = a.row(y);
    const Pixel* pb = b.row(y);
    for (int x = 0; x < out.w; ++x) d[x] = mix(pa[x], pb[x], w);
  }
}

void darkenImage(Dst out, Src a, unsigned w) {
  for (int y = 0; y < out.h; ++y) {
    Pixel* d = out.row(y);
    const Pixel* pa = a.row(y);
    for (int x = 0; x < out.w; ++x) d[x] = darken(pa[x], w);
  }
}

void fillRows(Dst out, int y0, int y1, Pixel colour) {
  for (int y = std::max(y0, 0); y < std::min(y1, out.h); ++y) std::fill_n(out.row(y), out.w, colour);
}

void composeSeparable(Dst out, Src base, Src over, const float* a, const float* b, float t) {
  for (int y = 0; y < out.h; ++y) {
    Pixel* d = out.row(y);
    const Pixel* pb = base.row(y);
    const Pixel* po = over.row(y);
    // Moving the row term to the threshold's side leaves one comparison per pixel.
    const float ty = t - b[y];
    for (int x = 0; x < out.w; ++x) d[x] = a[x] < ty ? po[x] : pb[x];
  }
}

const std::uint16_t* noiseTile(int seed) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<std::uint16_t[]>> tiles;
  // Held while a tile is made too, so no thread sees one half filled. Tiles are never removed, so
  // the returned pointer stays valid after unlocking.
  const std::lock_guard<std::mutex> guard(lock);
  auto& tile = tiles[seed];
  if (!tile) {
    tile = std::make_unique<std::uint16_t[]>(kNoiseSize * kNoiseSize);
    Random rnd(std::uint64_t(seed) + 7919);
    for (int i = 0; i < kNoiseSize * kNoiseSize; ++i) tile[i] = std::uint16_t(rnd.next() >> 48);
  }
  return tile.get();
}

}  // namespace transition::detail
