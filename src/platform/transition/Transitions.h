#pragma once
// The picture transitions of slide shows: 212 numbered, named effects that
// turn one picture into the next. Number 0 is "no transition" (a cut).
//
// A transition is a pure function of (old picture, new picture, progress):
// render() computes one frame; TransitionPlayer (TransitionPlayer.h) plays one
// over a duration on a timer. The 212 are built from a few dozen
// parameterised families, so each family's code serves all its directions.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace transition {

constexpr int kCount = 212;  // numbers 1..kCount; 0 is none

enum class Family : std::uint8_t {
  None,
  Fade,          // variant 0 cross fade, 1 out (to black, then new), 2 in, 3 out then in
  Wipe,          // straight edge moving along (dx,dy); variant 1: soft edge
  RectWipe,      // new shows through rectangles growing from a side, corner or the centre
  Move,          // pictures slide: variant 0 slide in, 1 push, 2 slide out, 3 push and slide out
  Squeeze,       // new pushes in along (dx,dy) while the old is squeezed into what is left
  Expand,        // the new picture, scaled, grows from a side, corner or the centre
  ExpandPush,    // the new picture, scaled, grows from a side and pushes the old out
  ExpandSqueeze, // new halves grow from both sides, the old is squeezed between them
  ZoomIn,        // the new picture closes in from the border while zooming out to fit
  Shrink,        // the old picture shrinks towards a corner or the centre
  QuarterSlide,  // the four quarters of the new picture slide in from the corners
  BuildUp,       // strips fly in one after the other and stack up from a side
  Unroll,        // the new picture unrolls like a roll of paper
  RandomPoints,  // single pixels in a random order
  RandomBoxes,   // boxes of a grid in a random order; variant 1: big boxes
  CurvedWipe,    // curved edge from a side, or a circle from a corner
  Bars,          // bars wipe in at staggered times; variant: which sides, and when
  Shred,         // thin strips with a ragged edge; variant: the shape of the front
  ShapeGrid,     // a grid of shapes growing at once
  RandomShapes,  // shapes popping up at random places and times, growing
  CenterShape,   // one shape from the centre; reverse: to the centre; variant 1: in and out
  Sweep,         // angular: variant 0 clock hand, 1 two corners, 2 starburst, 3 rotating shape
  Crisscross,    // a checkerboard woven by horizontal and vertical wipes
  Speckled,      // a wipe whose edge is a band of random speckles
  Blinds,        // every strip reveals itself at once; variant 1: uneven strips
  Rectangles,    // grid rectangles grow in a front of random delays from a side
  Spiral,        // grid cells fill along a spiral from the border inwards
  ArrowWipe,     // an arrow-shaped edge
  BowTie,        // wedges from two opposite sides leave a shrinking bow tie
  Zigzag,        // zigzag edges from or to the centre line
  PageFlip,      // half the picture turns over like a page
};

enum class Shape : std::uint8_t {
  None, Rectangle, Triangle, Circle, Diamond, Heart, Star5, Star6, Explosion, Lightning, Cross, DiagonalCross,
};

// What a family needs to draw one transition. dx, dy: the direction of
// motion (+1 right/down, -1 left/up; "from Left" moves right). Families
// anchored on a side, corner or the centre grow away from the side opposite
// the motion, or from the centre where the motion is 0 on a growing axis.
struct Params {
  std::int8_t dx = 0;
  std::int8_t dy = 0;
  std::uint8_t variant = 0;  // family specific, see Family
  Shape shape = Shape::None;
  bool reverse = false;      // to the centre, or counter-clockwise
};

struct Info {
  int number = 0;            // 1..kCount, 0 for none
  const char* name = "";     // the name shown in the lists, exactly
  Family family = Family::None;
  Params params;
};

// A number outside 0..kCount plays as the nearest valid one (negative: none,
// above kCount: the last).
int clampNumber(int number);
// Entry for a number, clamped; entry 0 is "none".
const Info& info(int number);
// The kCount names in number order: list index i is transition number i + 1.
QStringList names();

// One frame of transition `number` at `progress` (0 = the old picture
// exactly, 1 = the new one exactly, clamped to 0..1) into `out`.
// Pictures: 32-bit (RGB32, ARGB32, ARGB32_Premultiplied) of the same size
// cost nothing extra. The frame has the old picture's size (the new one's
// when the old is null); a picture of another size is letterboxed into it
// on every call, so callers playing a transition fit both once first
// (fitToFrame; TransitionPlayer does). A null picture counts as black.
// `out` is reused when it already has the frame's size and format; it may
// be the same object as one of the pictures.
void render(int number, const QImage& from, const QImage& to, double progress, QImage& out);

// The picture scaled to fit inside `size` keeping its aspect, centred on
// `background`, as ARGB32_Premultiplied (what render() works on fastest).
QImage fitToFrame(const QImage& picture, QSize size, QRgb background = 0xff000000);

}  // namespace transition
