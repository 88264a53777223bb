/*
 * Paints the program's small icons in code, handing a painting function to DrawnIcon for each one.
 * The shapes are laid out on a square of 32 units, and later shapes cover earlier ones, so the
 * order of the drawing calls matters. MakeTreeImages() builds the numbered set, TreeImages() keeps
 * one copy of it for sharing, and ImageList1() picks two pictures from a new set by other numbers.
 * The page button glyphs are separate and are chosen by name.
 */
#include "core/MainWindowImages.h"

#include "platform/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

const QColor kInk(0x20, 0x28, 0x50);

// Draws a framed landscape whose parts are fractions of the inner rectangle, so one function
// serves several sizes. For the frame (3, 6, 26, 20) the inner part runs from (6, 9) to (26, 23),
// the first peak lies at (13, 13.9) and the sun at (22, 12.5) with radius 2. The border takes 3
// units on each side, so r must be wider and higher than 6; the smallest one used here is 14 by
// 12. The pen is left switched off afterwards.
void photo(QPainter& p, const QRectF& r, const QColor& paper) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(paper);
  p.drawRoundedRect(r, 2, 2);
  const QRectF in = r.adjusted(3, 3, -3, -3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x9C, 0xC8, 0xF0));
  p.drawRect(in);
  QPainterPath hills;
  hills.moveTo(in.left(), in.bottom());
  hills.lineTo(in.left() + in.width() * 0.35, in.top() + in.height() * 0.35);
  hills.lineTo(in.left() + in.width() * 0.6, in.bottom() - in.height() * 0.25);
  hills.lineTo(in.left() + in.width() * 0.75, in.top() + in.height() * 0.5);
  hills.lineTo(in.right(), in.bottom());
  hills.closeSubpath();
  p.setBrush(QColor(0x3A, 0x8A, 0x48));
  p.drawPath(hills);
  p.setBrush(QColor(0xF4, 0xB8, 0x20));
  // Both radii come from the width, so the sun stays round in a frame of any proportions.
  p.drawEllipse(QPointF(in.right() - in.width() * 0.2, in.top() + in.height() * 0.25), in.width() * 0.1,
                in.width() * 0.1);
}

// Two stems joined by a slanting beam 5 units thick. The heads are drawn last and without a pen,
// and reach just past their stems: the left one is centred at 9 and ends at 13.5, with its stem at
// 12.
void note(QPainter& p, const QColor& c) {
  p.setPen(QPen(c, 2.5));
  p.drawLine(QPointF(12, 24), QPointF(12, 6));
  p.drawLine(QPointF(24, 21), QPointF(24, 4));
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(12, 6), QPointF(24, 3), QPointF(24, 8), QPointF(12, 11)}));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(9, 24), 4.5, 3.5);
  p.drawEllipse(QPointF(21, 21), 4.5, 3.5);
}

}  // namespace

// The first call draws the set and later calls return the same list, so the reference stays valid
// until the process ends.
const QList<QIcon>& TreeImages() {
  // Kept to the end of the process: icons must not outlive the application
  // object, so they are never freed.
  static const auto* images = new QList<QIcon>(MakeTreeImages());
  return *images;
}

// An image's index is its place in the order of the appends. Inserting or moving one shifts those
// after it, and with them the numbers in ImageList1() and in callers that store an index.
QList<QIcon> MakeTreeImages() {
  QList<QIcon> images;
  // 0 album: a bound book with a photo on its cover
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0x8B, 0x3A, 0x2E));
    p.drawRoundedRect(QRectF(4, 3, 24, 26), 3, 3);
    p.setBrush(QColor(0x5E, 0x24, 0x1C));
    // The darker spine covers the left 4 units of the cover.
    p.drawRect(QRectF(4, 3, 4, 26));
    photo(p, QRectF(11, 8, 14, 12), QColor(0xFF, 0xFF, 0xF4));
  });
  // 1 picture
  images << DrawnIcon([](QPainter& p) { photo(p, QRectF(3, 6, 26, 20), Qt::white); });
  // 2 video: a film strip
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    // Five holes along each edge, 5 units apart: they start at 5, 10, 15, 20 and 25, and the last
    // ends at 28, just inside the strip's edge at 29.
    for (int i = 0; i < 5; ++i) {
      p.drawRect(QRectF(5 + i * 5, 7, 3, 2.5));
      p.drawRect(QRectF(5 + i * 5, 22.5, 3, 2.5));
    }
    p.setBrush(QColor(0x60, 0xA8, 0xE8));
    p.drawRect(QRectF(6, 11, 20, 10));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(13, 12.5), QPointF(20, 16), QPointF(13, 19.5)}));
  });
  // 3 music: notes
  images << DrawnIcon([](QPainter& p) { note(p, QColor(0x20, 0x40, 0xA0)); });
  // 4 sound: a speaker with waves
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0x70, 0x70, 0x80));
    p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(10, 12), QPointF(17, 5), QPointF(17, 27), QPointF(10, 20),
                             QPointF(4, 20)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x20, 0x80, 0x40), 2));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -60 degrees and spanning 120 gives the right-hand side of the ellipse, so the waves
    // spread away from the speaker.
    p.drawArc(QRectF(14, 10, 8, 12), -60 * 16, 120 * 16);
    p.drawArc(QRectF(14, 5, 14, 22), -60 * 16, 120 * 16);
  });
  // 5 document: a page with lines
  images << DrawnIcon([](QPainter& p) {
    QPainterPath page;
    page.moveTo(6, 3);
    // The outline cuts the top right corner from (20, 3) to (26, 9); the triangle drawn later
    // fills in the folded corner along that same cut.
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(6, 29);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xD8, 0xD8, 0xE8));
    p.drawPolygon(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
    p.setPen(QPen(QColor(0x50, 0x60, 0x90), 1.5));
    // Gives four lines, at 13, 17, 21 and 25, all below the fold, which ends at 9.
    for (int y = 13; y <= 25; y += 4) p.drawLine(QPointF(9, y), QPointF(23, y));
  });
  // 6 folder
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0xF0, 0xC8, 0x50));
    p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(15, 11), QPointF(29, 11), QPointF(29, 27),
                             QPointF(3, 27)}));
  });
  // 7 slide show: a screen on a stand
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(16, 22), QPointF(16, 29));
    p.drawLine(QPointF(10, 29), QPointF(22, 29));
    // Drawn after the stand, so the frame's lower edge at 22 covers the top of the post.
    photo(p, QRectF(3, 4, 26, 18), Qt::white);
  });
  // 8 group: three stacked photos
  images << DrawnIcon([](QPainter& p) {
    // Counts down so that the rearmost photo, at (11, 12), is painted first and the front one, at
    // (3, 4), covers part of the others.
    for (int i = 2; i >= 0; --i) photo(p, QRectF(3 + i * 4, 4 + i * 4, 18, 14), Qt::white);
  });
  // 9 e-mail: an envelope
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0xFF, 0xFB, 0xF0));
    p.drawRect(QRectF(3, 8, 26, 17));
    // A polyline is not closed, which leaves the flap as an open V below the top edge.
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
  });
  // 10 package: a box
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0xC8, 0x9A, 0x5A));
    p.drawRect(QRectF(5, 10, 22, 18));
    p.setBrush(QColor(0xDE, 0xB4, 0x78));
    p.drawPolygon(QPolygonF({QPointF(5, 10), QPointF(9, 4), QPointF(31, 4), QPointF(27, 10)}));
  });
  // 11 search: a magnifier
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 3));
    // The handle comes before the lens: its inner end lies about 8.5 units from the lens centre,
    // inside the radius of 9, and is covered by the glass.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xC8, 0xE4, 0xFF));
    p.drawEllipse(QPointF(13, 13), 9, 9);
  });
  // 12 scanner
  images << DrawnIcon([](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0xB0, 0xB4, 0xC0));
    p.drawRoundedRect(QRectF(3, 14, 26, 12), 2, 2);
    p.setBrush(QColor(0x60, 0xA8, 0xE8));
    p.drawPolygon(QPolygonF({QPointF(5, 14), QPointF(9, 6), QPointF(27, 6), QPointF(27, 14)}));
    p.setPen(QPen(QColor(0x20, 0xC0, 0x40), 2));
    p.drawLine(QPointF(6, 20), QPointF(26, 20));
  });
  return images;
}

// Names are compared exactly, including case. An unknown name draws nothing and leaves a blank
// icon. The name is captured by reference, which relies on DrawnIcon painting before it returns.
QIcon PageButtonGlyph(const QString& what) {
  return DrawnIcon([&what](QPainter& p) {
    // Starting pen for the branches; the arrow of "sort" is drawn with it, while the others set
    // their own.
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (what == QLatin1String("new")) {
      p.setPen(QPen(QColor(0x20, 0x80, 0x30), 5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(16, 6), QPointF(16, 26));
      p.drawLine(QPointF(6, 16), QPointF(26, 16));
    } else if (what == QLatin1String("close")) {
      p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(7, 7), QPointF(25, 25));
      p.drawLine(QPointF(25, 7), QPointF(7, 25));
    } else if (what == QLatin1String("info")) {
      p.setBrush(QColor(0x30, 0x60, 0xC0));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(16, 16), 13, 13);
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      // With a round cap, a single point drawn by a pen 4 units wide becomes the dot of the "i".
      p.drawPoint(QPointF(16, 9));
      p.drawLine(QPointF(16, 15), QPointF(16, 24));
    } else if (what == QLatin1String("thumbs")) {
      p.setPen(QPen(kInk, 1.2));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
          // Colours the cells as a chequerboard: where x + y is even, as in the corners and the
          // middle, the cell is green, otherwise blue.
          p.setBrush((x + y) % 2 ? QColor(0x9C, 0xC8, 0xF0) : QColor(0x3A, 0x8A, 0x48));
          p.drawRect(QRectF(4 + x * 9, 4 + y * 9, 7, 7));
        }
    } else if (what == QLatin1String("print")) {
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 3, 14, 10));
      p.setBrush(QColor(0x90, 0x94, 0xA0));
      p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
      p.setBrush(Qt::white);
      // The printed sheet is painted after the body and overlaps its lower part, while the body
      // covers the bottom of the blank sheet above, so paper seems to pass through.
      p.drawRect(QRectF(9, 19, 14, 10));
    } else if (what == QLatin1String("sort")) {
      p.drawLine(QPointF(10, 5), QPointF(10, 27));
      p.drawPolyline(QPolygonF({QPointF(5, 22), QPointF(10, 27), QPointF(15, 22)}));
      p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
      // The three bars shrink from 10 to 8 to 5 units, to suggest an ordered list.
      p.drawLine(QPointF(18, 8), QPointF(28, 8));
      p.drawLine(QPointF(18, 15), QPointF(26, 15));
      p.drawLine(QPointF(18, 22), QPointF(23, 22));
    } else if (what == QLatin1String("show")) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x20, 0x80, 0x30));
      p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(27, 16), QPointF(9, 27)}));
    }
  });
}

QIcon ImageList1(int index) {
  // The tree images' group and slide show pictures.
  constexpr int kGroupImage = 8;
  // These are positions in MakeTreeImages() and must change with its order.
  constexpr int kSlideShowImage = 7;
  // Each such call draws a whole new set and keeps one icon of it. value() gives an empty icon if
  // the position does not exist.
  if (index == 80) return MakeTreeImages().value(kGroupImage);
  if (index == 100) return MakeTreeImages().value(kSlideShowImage);
  return {};
}
