#pragma once
// Pixel plumbing shared by the transition families: row views on 32-bit
// pictures, spans of pixels from polygon scan conversion, row copies,
// nearest-neighbour scaling and blends. Everything works a row at a time so a
// full-HD frame stays within a few milliseconds.

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <cstring>
#include <vector>

namespace transition::detail {

using Pixel = std::uint32_t;

struct Src {
  const uchar* bits = nullptr;
  qsizetype bpl = 0;
  int w = 0, h = 0;
  explicit Src(const QImage& img) : bits(img.constBits()), bpl(img.bytesPerLine()), w(img.width()), h(img.height()) {}
  const Pixel* row(int y) const { return reinterpret_cast<const Pixel*>(bits + y * bpl); }
};

struct Dst {
  uchar* bits = nullptr;
  qsizetype bpl = 0;
  int w = 0, h = 0;
  explicit Dst(QImage& img) : bits(img.bits()), bpl(img.bytesPerLine()), w(img.width()), h(img.height()) {}
  Pixel* row(int y) const { return reinterpret_cast<Pixel*>(bits + y * bpl); }
};

// Linear mix of two pixels, all four channels; w in 0..256 (256 gives b).
inline Pixel mix(Pixel a, Pixel b, unsigned w) {
  const unsigned v = 256 - w;
  const Pixel rb = (((a & 0xff00ffu) * v + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
  const Pixel ag = (((a >> 8) & 0xff00ffu) * v + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}

// Colour channels scaled by w/256, alpha kept (a darkened pixel stays opaque).
inline Pixel darken(Pixel a, unsigned w) {
  const Pixel rb = (((a & 0xff00ffu) * w) >> 8) & 0xff00ffu;
  const Pixel g = (((a & 0xff00u) * w) >> 8) & 0xff00u;
  return (a & 0xff000000u) | rb | g;
}

inline void copyPixels(Pixel* to, const Pixel* from, int n) {
  if (n > 0) std::memcpy(to, from, size_t(n) * sizeof(Pixel));
}

// A pixel centre x + 0.5 in [a, b) belongs to the interval: the first and
// past-the-last pixel, so neighbouring intervals never share or skip one.
int firstPixel(double a);

struct Span {
  int x0, x1;  // [x0, x1)
};

// Per row, sorted, disjoint spans of pixels.
struct SpanRows {
  int width = 0, height = 0;
  std::vector<Span> spans;
  std::vector<int> rowStart;  // height + 1 offsets into spans
  void clear(int w, int h);
  void beginRow() { rowStart.push_back(int(spans.size())); }
  void add(int x0, int x1);   // clipped, merged with the last span of the row
  void end() { rowStart.push_back(int(spans.size())); }
};

// Polygons scan converted together with the non-zero rule after each is
// turned the same way round, so overlapping shapes unite. A pixel belongs to
// the area when its centre lies inside.
class PolygonFill {
 public:
  PolygonFill(int width, int height) : w_(width), h_(height) {}
  // A hole is turned the other way: it cuts out of what was added before
  // (and is covered again by what was added inside it).
  void addPolygon(const QPointF* pts, int n, bool hole = false);
  void addPolygon(const std::vector<QPointF>& pts, bool hole = false) {
    addPolygon(pts.data(), int(pts.size()), hole);
  }
  void addRect(double x0, double y0, double x1, double y1);
  void fill(SpanRows& rows);
  bool empty() const { return edges_.empty(); }

 private:
  struct Edge {
    double x;     // at the centre of row r0
    double dxdy;
    int r0, r1;   // rows [r0, r1)
    int wind;
  };
  void addEdge(QPointF a, QPointF b, int orientation);
  int w_, h_;
  std::vector<Edge> edges_;
};

// out = base, with `over` inside the spans (or outside them when inverted).
void composeSpans(Dst out, Src base, Src over, const SpanRows& spans, bool inverted = false);
void copyImage(Dst out, Src src);
// src placed with its top left corner at (dx, dy), clipped to out.
void blitOffset(Dst out, Src src, int dx, int dy);
// The part `part` of src placed with its top left corner at `at`, clipped.
void blitPart(Dst out, Src src, const QRect& part, QPoint at);
// The part srcRect of src scaled (nearest pixel) onto dstRect, clipped to out
// and to `clip` (in out's pixels). Pixels whose centre lies in dstRect are drawn.
void blitScaled(Dst out, Src src, const QRectF& srcRect, const QRectF& dstRect, const QRect& clip);
inline void blitScaled(Dst out, Src src, const QRectF& srcRect, const QRectF& dstRect) {
  blitScaled(out, src, srcRect, dstRect, QRect(0, 0, out.w, out.h));
}
void blend(Dst out, Src a, Src b, unsigned w);
void darkenImage(Dst out, Src a, unsigned w);
void fillRows(Dst out, int y0, int y1, Pixel colour);

// out pixel = (a[x] + b[y] < t) ? over : base: fronts that are the sum of a
// column term and a row term (ragged, zigzag and bulging edges).
void composeSeparable(Dst out, Src base, Src over, const float* a, const float* b, float t);

// Seeded, platform-independent random numbers: the same transition always
// draws the same pattern.
class Random {
 public:
  explicit Random(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)

 private:
  std::uint64_t s_;
};

// 256 x 256 random 16-bit thresholds, tiled over the frame (per seed, made once).
const std::uint16_t* noiseTile(int seed);
constexpr int kNoiseSize = 256;

}  // namespace transition::detail
