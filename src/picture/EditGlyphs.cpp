/*
 * Paints small icons in code instead of loading them. A glyph function hands a painting lambda to
 * draw, which runs it at once on a 32 x 32 image, either blank or a given base picture, and turns
 * the result into a QIcon. Coordinates are pixels of that square with y growing downwards. Nothing
 * is cached, so a caller that needs an icon often should keep it; QPixmap also needs the GUI
 * application to exist first.
 */
#include "picture/EditGlyphs.h"

#include "picture/PictureGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace editglyphs {
namespace {

constexpr int kSize = 32;
const QColor kInk(0x20, 0x28, 0x50);
const QColor kAccent(0x2E, 0x6C, 0xC8);

// The window's own small picture (a landscape in a frame) to draw on.
QImage landscape() { return PictureGlyph(Glyph::Normal).pixmap(kSize, kSize).toImage(); }

// The base comes by value and painting detaches it, so the caller's image stays as it was. A null
// base means a new image, whose memory is undefined until the transparent fill.
QIcon draw(const std::function<void(QPainter&)>& paint, QImage base = {}) {
  QImage img = base.isNull() ? QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied) : base;
  if (base.isNull()) img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  // The painter has to let go of the image before it is converted.
  p.end();
  return QIcon(QPixmap::fromImage(img));
}

void arrow(QPainter& p, QPointF from, QPointF to) {
  p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // d is the unit vector along the shaft and n its perpendicular, so from and to must differ or
  // this divides by zero. From (27, 20) to (27, 4), d is (0, -1): the tip lies at (27, 2) and the
  // head's base corners at (31, 9) and (23, 9).
  const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
  const QPointF n(-d.y(), d.x());
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPolygon(QPolygonF({to + d * 2, to - d * 5 + n * 4, to - d * 5 - n * 4}));
}

// Leaves its font and pen set on the painter; a caller drawing more afterwards has to set its own.
void letter(QPainter& p, const QString& text, int pixels, const QColor& colour) {
  QFont f(QStringLiteral("Serif"));
  f.setPixelSize(pixels);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

}  // namespace

QIcon flip() {
  return draw([](QPainter& p) { arrow(p, QPointF(27, 20), QPointF(27, 4)); },
              landscape().mirrored(false, true));
}

QIcon rotate() {
  return draw([](QPainter& p) {
    // Moving the origin to the centre makes the picture tilt about (16, 16) instead of the corner.
    // The restore matters: without it the arc below would be tilted too.
    p.save();
    p.translate(16, 16);
    p.rotate(-20);
    p.translate(-16, -16);
    p.drawImage(QRectF(4, 4, 24, 24), landscape());
    p.restore();
    p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this one
    // runs from 20 to 90 degrees.
    p.drawArc(QRectF(3, 3, 26, 26), 20 * 16, 70 * 16);
  });
}

QIcon resize() { return PictureGlyph(Glyph::Stretch); }

QIcon bright() {
  return draw([](QPainter& p) {
    p.setPen(QPen(QColor(0xE8, 0x9C, 0x10), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
      // Eight rays 45 degrees apart. They start at radius 9, clear of the disc, which reaches 7.25
      // with half its outline.
      const double a = i * M_PI / 4;
      p.drawLine(QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)), QPointF(16 + 13 * std::cos(a), 16 + 13 * std::sin(a)));
    }
    p.setPen(QPen(QColor(0xC0, 0x70, 0x00), 1.5));
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.drawEllipse(QPointF(16, 16), 6.5, 6.5);
  });
}

QIcon contrast() {
  return draw([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 12, 12);
    p.setBrush(kInk);
    // Starts at twelve o'clock and sweeps 180 degrees anticlockwise, which darkens the left half.
    p.drawPie(QRectF(4, 4, 24, 24), 90 * 16, 180 * 16);
  });
}

QIcon gamma() {
  return draw([](QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(0xE8, 0xF2, 0xFF));
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 4, 4);
    QPainterPath curve;
    curve.moveTo(6, 26);
    curve.cubicTo(8, 12, 16, 7, 26, 6);
    p.setPen(QPen(kAccent, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    letter(p, QString(QChar(0x03B3)), 13, kInk);
  });
}

QIcon balance() {
  return draw([](QPainter& p) {
    const QColor bars[3] = {QColor(0xD0, 0x30, 0x30), QColor(0x30, 0xA0, 0x40), QColor(0x30, 0x60, 0xD0)};
    const double heights[3] = {18, 12, 22};
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < 3; ++i) {
      p.setBrush(bars[i]);
      // The bars stand on y = 28, so the top is 28 less the height: the first, 18 high, starts at
      // y = 10.
      p.drawRect(QRectF(5 + i * 8, 28 - heights[i], 6, heights[i]));
    }
  });
}

QIcon resolution() {
  return draw([](QPainter& p) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // Cells on the same rising diagonal share a shade, and v stays within 60 to 180. For x =
        // 3, y = 2 the remainder is 1, v is 100 and the colour (33, 50, 100).
        const int v = 60 + 40 * ((x + y) % 4);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(v / 3, v / 2, v));
        p.drawRect(QRectF(4 + x * 6, 4 + y * 6, 6, 6));
      }
  });
}

QIcon invert() {
  QImage img = landscape();
  // InvertRgb leaves alpha alone, so transparent parts stay transparent.
  img.invertPixels(QImage::InvertRgb);
  return QIcon(QPixmap::fromImage(img));
}

QIcon redEye() {
  return draw([](QPainter& p) {
    QPainterPath eye;
    eye.moveTo(3, 16);
    // A quadratic curve reaches only halfway to its control point, so the lids pass y = 9.5 and
    // 22.5 in the middle, just enough for the iris of radius 6.
    eye.quadTo(16, 3, 29, 16);
    eye.quadTo(16, 29, 3, 16);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.setBrush(QColor(0x6A, 0x8C, 0x40));
    p.drawEllipse(QPointF(16, 16), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    p.drawEllipse(QPointF(16, 16), 3, 3);
  });
}

QIcon colourFill() {
  return draw([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0xD8, 0xE4, 0xF4));
    p.drawPolygon(QPolygonF({QPointF(6, 14), QPointF(16, 4), QPointF(26, 14), QPointF(16, 24)}));
    QPainterPath drop;
    drop.moveTo(26, 17);
    drop.cubicTo(30, 23, 29, 28, 26, 28);
    drop.cubicTo(23, 28, 22, 23, 26, 17);
    p.setBrush(kAccent);
    p.drawPath(drop);
  });
}

QIcon processing() {
  return draw(
      [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF4, 0xB8, 0x20));
        const QPointF c(24, 9);
        QPolygonF star;
        for (int i = 0; i < 8; ++i) {
          const double a = i * M_PI / 4;
          // Odd corners are pulled in to 2.5, which makes a star of four points out of eight
          // corners.
          const double r = i % 2 ? 2.5 : 7;
          star << c + QPointF(r * std::cos(a), r * std::sin(a));
        }
        p.drawPolygon(star);
      },
      landscape());
}

QIcon filters() {
  return draw([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(28, 5), QPointF(18, 17), QPointF(18, 27), QPointF(14, 29),
                             QPointF(14, 17)}));
  });
}

QIcon colours() {
  return draw([](QPainter& p) {
    p.setPen(Qt::NoPen);
    // Multiply darkens the overlaps of the discs; over the transparent ground the first colour
    // stays as it is.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setBrush(QColor(0xFF, 0x50, 0x50, 220));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setBrush(QColor(0x50, 0xD0, 0x50, 220));
    p.drawEllipse(QPointF(20, 12), 8, 8);
    p.setBrush(QColor(0x50, 0x70, 0xFF, 220));
    p.drawEllipse(QPointF(16, 20), 8, 8);
  });
}

}  // namespace editglyphs
