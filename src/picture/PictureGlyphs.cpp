/*
 * Draws the picture window's icons with painter calls instead of loading image files.
 * PictureGlyph() picks a drawing routine by glyph and passes it to DrawnIcon(), which returns the
 * icon. The coordinates fit a square of 32 units with its centre at (16, 16). The helpers above it
 * draw the shapes that several glyphs share and leave their own pen and brush set, so a routine
 * sets its colours again after calling one.
 */
#include "picture/PictureGlyphs.h"

#include "platform/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

const QColor kInk(0x20, 0x28, 0x50);
const QColor kAccent(0x2E, 0x6C, 0xC8);

// The landscape sits 3 units inside r and its hills are fractions of that inner area, so they keep
// their form at any frame size. For the 24 by 20 frame at (4, 6) the inner area is 18 by 14 at (7,
// 9), and the left peak falls at (13.3, 14.6).
void frame(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(Qt::white);
  p.drawRoundedRect(r, 2, 2);
  const QRectF in = r.adjusted(3, 3, -3, -3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x9C, 0xC8, 0xF0));
  p.drawRect(in);
  QPainterPath hills;
  hills.moveTo(in.bottomLeft());
  hills.lineTo(in.left() + in.width() * 0.35, in.top() + in.height() * 0.4);
  hills.lineTo(in.left() + in.width() * 0.65, in.bottom() - in.height() * 0.2);
  hills.lineTo(in.left() + in.width() * 0.8, in.top() + in.height() * 0.55);
  hills.lineTo(in.bottomRight());
  hills.closeSubpath();
  p.setBrush(QColor(0x3A, 0x8A, 0x48));
  p.drawPath(hills);
}

// dir must be about one unit long, since it scales the head: 5 long and 7 wide. n is dir turned a
// quarter. Tip (10, 10) with dir (1, 0) gives the other corners (5, 13.5) and (5, 6.5). The
// current pen and brush are used.
void arrowHead(QPainter& p, QPointF tip, QPointF dir) {
  const QPointF n(-dir.y(), dir.x());
  p.drawPolygon(QPolygonF({tip, tip - dir * 5 + n * 3.5, tip - dir * 5 - n * 3.5}));
}

// Only sets the pen and a fill of alpha 60 out of 255, so about a quarter opaque; the caller draws
// the outline.
void dashed(QPainter& p) {
  QPen pen(kInk, 2, Qt::DashLine);
  p.setPen(pen);
  p.setBrush(QColor(0x2E, 0x6C, 0xC8, 60));
}

// The two arcs mirror each other about x = 16, each x becoming 32 - x: the start at 8 becomes 24
// and the tip at 6 becomes 26. A change to one side needs the same change on the other.
void curvedArrow(QPainter& p, bool back) {
  p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
  // drawPath() would fill the open arc if a brush were set.
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  if (back) {
    arc.moveTo(8, 14);
    arc.cubicTo(12, 5, 26, 6, 25, 18);
    arc.cubicTo(24, 24, 18, 26, 14, 25);
  } else {
    arc.moveTo(24, 14);
    arc.cubicTo(20, 5, 6, 6, 7, 18);
    arc.cubicTo(8, 24, 14, 26, 18, 25);
  }
  p.drawPath(arc);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  arrowHead(p, back ? QPointF(6, 17) : QPointF(26, 17), back ? QPointF(-0.45, 0.9) : QPointF(0.45, 0.9));
}

}  // namespace

QIcon PictureGlyph(Glyph g) {
  switch (g) {
    case Glyph::Stretch:
      return DrawnIcon([](QPainter& p) {
        frame(p, QRectF(9, 9, 14, 14));
        p.setPen(QPen(kAccent, 2));
        p.setBrush(kAccent);
        // Only the first pair names its type; the braces after it are converted to that type.
        for (const auto& [from, to] : {std::pair{QPointF(8, 8), QPointF(3, 3)}, {QPointF(24, 8), QPointF(29, 3)},
                                       {QPointF(8, 24), QPointF(3, 29)}, {QPointF(24, 24), QPointF(29, 29)}}) {
          p.drawLine(from, to);
          // Each arrow runs 5 units across and 5 down or up, a length of 7.07, so the division
          // gives the unit direction arrowHead() needs: (-5, -5) becomes about (-0.707, -0.707).
          arrowHead(p, to, (to - from) / 7.07);
        }
      });
    case Glyph::Normal: return DrawnIcon([](QPainter& p) { frame(p, QRectF(4, 6, 24, 20)); });
    case Glyph::Zoom:
      return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        // The handle comes first so that the lens covers its inner end: (19, 19) is about 8.5 from
        // the lens centre, inside the radius of 9.
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0xE8, 0xF2, 0xFF));
        p.drawEllipse(QPointF(13, 13), 9, 9);
        p.setPen(QPen(kAccent, 2.5));
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
      });
    case Glyph::Edit:
      return DrawnIcon([](QPainter& p) {
        dashed(p);
        p.drawRect(QRectF(4, 6, 20, 16));
        // Replaces the dashed pen, which would otherwise outline the pencil too.
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xF4, 0xB8, 0x20));
        p.drawPolygon(QPolygonF({QPointF(18, 28), QPointF(29, 17), QPointF(26, 14), QPointF(15, 25)}));
      });
    case Glyph::Undo: return DrawnIcon([](QPainter& p) { curvedArrow(p, true); });
    case Glyph::Redo: return DrawnIcon([](QPainter& p) { curvedArrow(p, false); });
    case Glyph::Save:
      return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 5, 14, 8));
        p.setBrush(QColor(0xD8, 0xE4, 0xF4));
        p.drawRect(QRectF(9, 17, 14, 10));
      });
    case Glyph::Info:
      return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 10), 2, 2);
        p.drawRoundedRect(QRectF(14.3, 14, 3.4, 10), 1, 1);
      });
    case Glyph::AddImage:
      return DrawnIcon([](QPainter& p) {
        frame(p, QRectF(3, 7, 20, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9C, 0x48));
        p.drawEllipse(QPointF(24, 22), 7, 7);
        p.setBrush(Qt::white);
        // Both bars of the plus are centred on the badge at (24, 22): 20.5 + 3.5 and 23 + 1 both
        // give 24.
        p.drawRect(QRectF(20.5, 21, 7, 2));
        p.drawRect(QRectF(23, 18.5, 2, 7));
      });
    case Glyph::Help:
      return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xF4, 0xB8, 0x20));
        p.drawEllipse(QPointF(16, 16), 12, 12);
        QFont f;
        f.setBold(true);
        // A size in pixels, unlike one in points, does not vary with the screen's resolution, so
        // the mark keeps its proportion to the circle.
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
      });
    case Glyph::SelectRectangle:
      return DrawnIcon([](QPainter& p) {
        dashed(p);
        p.drawRect(QRectF(5, 8, 22, 16));
      });
    case Glyph::SelectEllipse:
      return DrawnIcon([](QPainter& p) {
        dashed(p);
        p.drawEllipse(QRectF(4, 7, 24, 18));
      });
    case Glyph::SelectRounded:
      return DrawnIcon([](QPainter& p) {
        dashed(p);
        p.drawRoundedRect(QRectF(5, 8, 22, 16), 6, 6);
      });
    case Glyph::SelectFreehand:
      return DrawnIcon([](QPainter& p) {
        dashed(p);
        QPainterPath path;
        path.moveTo(6, 14);
        path.cubicTo(8, 4, 20, 10, 26, 7);
        path.cubicTo(30, 14, 22, 20, 25, 26);
        path.cubicTo(16, 28, 10, 22, 5, 24);
        path.closeSubpath();
        p.drawPath(path);
      });
    case Glyph::Chosen:
      return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x9C, 0x48), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7, 17), QPointF(13, 23), QPointF(25, 9)}));
      });
  }
  // Reached only by a value that no case names; the result is a null icon.
  return {};
}
