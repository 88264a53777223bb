/*
 * Paints the player's button pictures with vector code instead of loading image files. PlayerGlyph
 * looks a name up in a table of drawing functions and runs the one it finds once per icon size,
 * with the painter scaled so that the drawing code works in 32 x 32 units throughout. The helpers
 * above the table hold shapes that several glyphs share. Painter state carries over from step to
 * step within a glyph, so the order of pen, brush and shape calls matters.
 */
#include "browse/PlayerGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <cmath>

#include <functional>
#include <map>

namespace {

// Green is for play and the add badge, red for stop alone.
const QColor kInk(0x2b, 0x2f, 0x36);
const QColor kAccent(0x1e, 0x7a, 0xd6);
const QColor kRed(0xc8, 0x32, 0x2d);
const QColor kGreen(0x2e, 0x9d, 0x4c);

using Draw = std::function<void(QPainter&)>;

// All glyphs are drawn on a 32 x 32 grid.
QPolygonF poly(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

// x, y, w and h give the bounding box; the tip lies halfway down the right edge. Play's 9, 6, 17,
// 20 puts it at (26, 16). The caller's pen and brush are used, so both must be set first.
void triangleRight(QPainter& p, double x, double y, double w, double h) {
  p.drawPolygon(poly({{x, y}, {x + w, y + h / 2}, {x, y + h}}));
}

void triangleLeft(QPainter& p, double x, double y, double w, double h) {
  p.drawPolygon(poly({{x + w, y}, {x, y + h / 2}, {x + w, y + h}}));
}

void speaker(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPolygon(poly({{4, 12}, {10, 12}, {17, 5}, {17, 27}, {10, 20}, {4, 20}}));
}

// Covers the lower right corner, so it has to be drawn last. Both strokes cross at (24.5, 24.5),
// the centre of the disc.
void plusBadge(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QRectF(18, 18, 13, 13));
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(24.5, 20.5), QPointF(24.5, 28.5));
  p.drawLine(QPointF(20.5, 24.5), QPointF(28.5, 24.5));
}

void filmFrame(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(QColor(0xe8, 0xee, 0xf6));
  p.drawRoundedRect(r, 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // Punches a hole every 5 units along both edges. For a frame from x 3 to 29 the holes start at
  // 6, 11, 16, 21 and 26; the narrower addvideo frame, 2 to 24, gets four per edge.
  for (double x = r.left() + 3; x < r.right() - 2; x += 5) {
    p.drawRect(QRectF(x, r.top() + 2, 2.5, 2.5));
    p.drawRect(QRectF(x, r.bottom() - 4.5, 2.5, 2.5));
  }
}

// Angles are in degrees, counter-clockwise from three o'clock, and a negative span runs clockwise.
// headAtEnd false puts the head at the start, pointing backwards.
void arrowArc(QPainter& p, const QColor& c, double startDeg, double spanDeg, bool headAtEnd) {
  const QRectF box(7, 7, 18, 18);
  p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree.
  p.drawArc(box, int(startDeg * 16), int(spanDeg * 16));
  const double a = qDegreesToRadians(headAtEnd ? startDeg + spanDeg : startDeg);
  // The box has its centre at (16, 16) and radius 9; the sine is subtracted because y grows
  // downwards. For undo.bmp, 200 - 250 ends at -50 degrees, which gives about (21.8, 22.9), at the
  // lower right.
  const QPointF tip(16 + 9 * std::cos(a), 16 - 9 * std::sin(a));
  // The head points along the arc's direction at its end.
  const double dir = a + (spanDeg > 0 ? M_PI / 2 : -M_PI / 2) * (headAtEnd ? 1 : -1);
  // d is the unit vector along the arc and n is at right angles to it, so the head reaches 6 units
  // forward and is 10 wide at its base.
  const QPointF d(std::cos(dir), -std::sin(dir));
  const QPointF n(-d.y(), d.x());
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(poly({tip + d * 6, tip + n * 5, tip - n * 5}));
}

// The table is built on the first call and shared afterwards. Keys must be lower case, because
// PlayerGlyph lowers the name before the search; those ending in .bmp are only names.
const std::map<QString, Draw>& glyphs() {
  static const std::map<QString, Draw> table = {
      {QStringLiteral("play"), [](QPainter& p) { p.setBrush(kGreen); p.setPen(Qt::NoPen); triangleRight(p, 9, 6, 17, 20); }},
      {QStringLiteral("pause"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         p.drawRoundedRect(QRectF(8, 6, 6, 20), 1.5, 1.5);
         p.drawRoundedRect(QRectF(18, 6, 6, 20), 1.5, 1.5);
       }},
      {QStringLiteral("stop"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawRoundedRect(QRectF(8, 8, 16, 16), 2, 2);
       }},
      {QStringLiteral("start"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         p.drawRect(QRectF(6, 7, 3.5, 18));
         // The triangles span 10 to 19 and 18 to 27; the one-unit overlap joins them. The "end"
         // glyph is the mirror image about x = 16.
         triangleLeft(p, 10, 7, 9, 18);
         triangleLeft(p, 18, 7, 9, 18);
       }},
      {QStringLiteral("end"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         triangleRight(p, 5, 7, 9, 18);
         triangleRight(p, 13, 7, 9, 18);
         p.drawRect(QRectF(22.5, 7, 3.5, 18));
       }},
      {QStringLiteral("markin"),
       [](QPainter& p) {
         p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
         p.drawPolyline(poly({{14, 6}, {8, 6}, {8, 26}, {14, 26}}));
         // Without this the triangle would get the bracket's thick blue outline.
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         triangleRight(p, 14, 11, 10, 10);
       }},
      {QStringLiteral("markout"),
       [](QPainter& p) {
         p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
         p.drawPolyline(poly({{18, 6}, {24, 6}, {24, 26}, {18, 26}}));
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         triangleLeft(p, 8, 11, 10, 10);
       }},
      {QStringLiteral("prevframe"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         triangleLeft(p, 6, 8, 12, 16);
         p.drawRect(QRectF(21, 8, 4, 16));
       }},
      {QStringLiteral("nextframe"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         p.drawRect(QRectF(7, 8, 4, 16));
         triangleRight(p, 14, 8, 12, 16);
       }},
      {QStringLiteral("capture"),
       [](QPainter& p) {
         p.setPen(QPen(kInk, 2));
         p.setBrush(QColor(0xd9, 0xe1, 0xec));
         p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
         p.drawRect(QRectF(10, 5, 10, 5));
         p.setBrush(kAccent);
         p.drawEllipse(QRectF(10, 12, 12, 12));
       }},
      {QStringLiteral("save"),
       [](QPainter& p) {
         p.setPen(QPen(kInk, 2));
         p.setBrush(kAccent);
         p.drawPolygon(poly({{5, 4}, {23, 4}, {28, 9}, {28, 28}, {5, 28}}));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(9, 4, 12, 8));
         p.drawRect(QRectF(9, 17, 15, 11));
       }},
      {QStringLiteral("help"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kAccent);
         p.drawEllipse(QRectF(4, 4, 24, 24));
         QFont f;
         // A pixel size counts in grid units and so scales with the painter like the shapes do.
         f.setPixelSize(19);
         f.setBold(true);
         p.setFont(f);
         p.setPen(Qt::white);
         p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
       }},
      // Toggle and add pictures, by file name.
      {QStringLiteral("undo.bmp"), [](QPainter& p) { arrowArc(p, kAccent, 200, -250, true); }},
      {QStringLiteral("undo3.bmp"),
       [](QPainter& p) {
         // Each arc covers 160 degrees, 90 to 250 and 270 to 430, which leaves 20-degree gaps
         // between the two arrows.
         arrowArc(p, kInk, 90, 160, true);
         arrowArc(p, kInk, 270, 160, true);
       }},
      {QStringLiteral("sound.bmp"),
       [](QPainter& p) {
         speaker(p);
         p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
         p.setBrush(Qt::NoBrush);
         // Both waves run from -50 to +50 degrees, opening to the right, and are centred on y = 16
         // like the speaker.
         p.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
         p.drawArc(QRectF(13, 6, 16, 20), -50 * 16, 100 * 16);
       }},
      {QStringLiteral("video.bmp"), [](QPainter& p) { filmFrame(p, QRectF(3, 7, 26, 18)); }},
      {QStringLiteral("etirer.bmp"),
       [](QPainter& p) {
         p.setPen(QPen(kInk, 2));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(9, 10, 14, 12));
         p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
         for (const auto& [a, b] : {std::pair{QPointF(9, 10), QPointF(3, 4)}, {QPointF(23, 10), QPointF(29, 4)},
                                    {QPointF(9, 22), QPointF(3, 28)}, {QPointF(23, 22), QPointF(29, 28)}}) {
           p.drawLine(a, b);
           // The two head strokes lead from the outer end b back towards a. For a (9, 10) and b
           // (3, 4) they end at (7, 4) and (3, 8).
           p.drawLine(b, b + QPointF(a.x() < b.x() ? -4 : 4, 0));
           p.drawLine(b, b + QPointF(0, a.y() < b.y() ? -4 : 4));
         }
       }},
      {QStringLiteral("addmusic.bmp"),
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         p.drawEllipse(QRectF(4, 18, 8, 7));
         p.drawRect(QRectF(10, 5, 2.5, 17));
         p.drawPolygon(poly({{10, 5}, {21, 2}, {21, 7}, {12.5, 10}}));
         plusBadge(p);
       }},
      {QStringLiteral("addsound.bmp"),
       [](QPainter& p) {
         speaker(p);
         plusBadge(p);
       }},
      {QStringLiteral("addvideo"),
       [](QPainter& p) {
         filmFrame(p, QRectF(2, 5, 22, 16));
         plusBadge(p);
       }},
  };
  return table;
}

}  // namespace

// Upper and lower case are treated alike; an unknown name gives a null icon, not an error.
QIcon PlayerGlyph(const QString& name) {
  const auto it = glyphs().find(name.toLower());
  if (it == glyphs().end()) return {};
  QIcon icon;
  for (const int size : {16, 24, 32, 48}) {
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 32.0 keeps the fraction: size 16 gives 0.5, where integer division would give 0.
    p.scale(size / 32.0, size / 32.0);
    it->second(p);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}
