/*
 * Supplies the explorer's and the slide show's icons by name, and the file icons and type words of
 * a file list. The two glyph functions take ready images from MakeTreeImages where one fits and
 * otherwise paint simple shapes, using the small helpers at the top. ExplorerIconProvider builds
 * its icons once, fills a table from file extension to icon and word, and then answers each
 * request from that table without opening the file. Its drive, database and plain file icons come
 * from ExplorerGlyph.
 */
#include "browse/ExplorerImages.h"

#include "platform/DrawnIcon.h"
#include "core/FileTypes.h"
#include "core/MainWindowImages.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

const QColor kInk(0x20, 0x28, 0x50);
const QColor kGreen(0x20, 0x80, 0x30);
const QColor kBlue(0x30, 0x60, 0xC0);
const QColor kFolder(0xF0, 0xC0, 0x48);

void overlay(QPainter& p, const QIcon& icon, const QRect& r) { icon.paint(&p, r); }

// Draws the shaft, then the head from the unit vector u along it and the normal n across it. From
// (4,16) to (28,16), u is (1,0) and n is (0,1), so the barbs start at (20,23) and (20,9) and meet
// at the tip.
void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& c) {
  p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  // Without a length there is no direction, and the division below would be by zero.
  if (len <= 0) return;
  const QPointF u = d / len;
  const QPointF n(-u.y(), u.x());
  p.drawPolyline(QPolygonF({to - u * 8 + n * 7, to, to - u * 8 - n * 7}));
}

// The darker tab is drawn first and the body over its lower part. For a rectangle at (2,8) of 24
// by 20 the tab covers y 8 to 14 and the body 11.6 to 28.
void folder(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kFolder.darker(115));
  p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.45, r.height() * 0.3), 2, 2);
  p.setBrush(kFolder);
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.18, r.width(), r.height() * 0.82), 2, 2);
}

// half is the length of one arm, and the round pen caps add 2 at each end. With centre x 24 and
// half 6 the right arm ends at 32, the edge of the drawing square.
void plus(QPainter& p, const QPointF& c, double half) {
  p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c - QPointF(0, half), c + QPointF(0, half));
  p.drawLine(c - QPointF(half, 0), c + QPointF(half, 0));
}

// step is the distance between lines: a top of 6, a count of 4 and a step of 7 give y 6, 13, 20
// and 27, the middles of the squares in the "list" glyph.
void lines(QPainter& p, double left, double right, int count, double top, double step) {
  p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

}  // namespace

QIcon ExplorerGlyph(const QString& what) {
  // The indexes below depend on the order of this list. value() returns a null icon for an index
  // that is not there, where operator[] would be an error.
  const QList<QIcon> tree = MakeTreeImages();
  // Images of the catalogue trees: picture, video, music, sound, document, folder, search.
  if (what == QLatin1String("picture")) return tree.value(1);
  if (what == QLatin1String("video")) return tree.value(2);
  if (what == QLatin1String("music")) return tree.value(3);
  if (what == QLatin1String("sound")) return tree.value(4);
  if (what == QLatin1String("text")) return tree.value(5);
  if (what == QLatin1String("find")) return tree.value(11);
  if (what == QLatin1String("thumbs")) return PageButtonGlyph(what);
  // The shapes are laid out on a 32 by 32 square. The lambda refers to the locals what and tree,
  // so it may run only while this function does. A name that matches no branch draws nothing.
  return DrawnIcon([&](QPainter& p) {
    if (what == QLatin1String("findnext")) {
      overlay(p, tree.value(11), QRect(0, 0, 24, 24));
      arrow(p, QPointF(14, 26), QPointF(30, 26), kGreen);
    } else if (what == QLatin1String("stop")) {
      p.setPen(QPen(Qt::white, 2));
      p.setBrush(QColor(0xC8, 0x20, 0x20));
      QPolygonF oct;
      for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts flat sides at top, bottom, left and right; starting at 0
        // would stand the octagon on a corner. The first corner is near (28.9, 21.4).
        const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
        oct << QPointF(16 + 14 * std::cos(a), 16 + 14 * std::sin(a));
      }
      p.drawPolygon(oct);
      p.setBrush(Qt::white);
      p.setPen(Qt::NoPen);
      p.drawRect(QRectF(8, 13, 16, 6));
    } else if (what == QLatin1String("newfolder")) {
      folder(p, QRectF(2, 8, 24, 20));
      plus(p, QPointF(24, 9), 6);
    } else if (what == QLatin1String("large")) {
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0x9C, 0xC8, 0xF0));
      p.drawRect(QRectF(3, 3, 11, 11));
      p.drawRect(QRectF(18, 3, 11, 11));
      p.drawRect(QRectF(3, 18, 11, 11));
      p.drawRect(QRectF(18, 18, 11, 11));
    } else if (what == QLatin1String("small")) {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(0x9C, 0xC8, 0xF0));
      // Three rows of two entries: columns are 15 apart and rows 9. Each line runs at 6.5 + y * 9,
      // the middle of its 5 by 5 square.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
          p.drawRect(QRectF(3 + x * 15, 4 + y * 9, 5, 5));
          p.drawLine(QPointF(10 + x * 15, 6.5 + y * 9), QPointF(15 + x * 15, 6.5 + y * 9));
        }
    } else if (what == QLatin1String("list")) {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(0x9C, 0xC8, 0xF0));
      for (int y = 0; y < 4; ++y) p.drawRect(QRectF(3, 4 + y * 7, 4, 4));
      lines(p, 10, 28, 4, 6, 7);
    } else if (what == QLatin1String("details")) {
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3, 4, 26, 24));
      p.setBrush(QColor(0x9C, 0xC8, 0xF0));
      p.drawRect(QRectF(3, 4, 26, 6));
      lines(p, 6, 26, 3, 15, 5);
      // The column divider comes last, so it crosses both the header band and the text lines.
      p.setPen(QPen(kInk, 1));
      p.drawLine(QPointF(16, 4), QPointF(16, 28));
    } else if (what == QLatin1String("up")) {
      folder(p, QRectF(2, 12, 20, 16));
      arrow(p, QPointF(24, 28), QPointF(24, 4), kGreen);
    } else if (what == QLatin1String("back")) {
      arrow(p, QPointF(28, 16), QPointF(4, 16), kBlue);
    } else if (what == QLatin1String("forward")) {
      arrow(p, QPointF(4, 16), QPointF(28, 16), kBlue);
    } else if (what == QLatin1String("data")) {
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0xB0, 0xB8, 0xD0));
      p.drawRect(QRectF(6, 8, 20, 18));
      // The cylinder depends on this order: the lower ellipse covers most of the body's bottom
      // edge, a patch then hides the ellipse's upper arc, and the lid goes on top.
      p.drawEllipse(QRectF(6, 22, 20, 7));
      p.setPen(Qt::NoPen);
      // Has no outline and is slightly narrower than the body, so it leaves the body's side lines
      // standing.
      p.drawRect(QRectF(6.8, 20, 18.4, 5));
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0xD8, 0xDC, 0xEC));
      p.drawEllipse(QRectF(6, 4, 20, 8));
    } else if (what == QLatin1String("all")) {
      p.setPen(QPen(kInk, 1.5));
      // Counts down so that the sheets are painted from back to front: (13,9), (9,6), then the
      // white one at (5,3), which carries the text lines.
      for (int i = 2; i >= 0; --i) {
        p.setBrush(i ? QColor(0xE4, 0xE8, 0xF0) : Qt::white);
        p.drawRect(QRectF(5 + i * 4, 3 + i * 3, 16, 20));
      }
      lines(p, 8, 18, 3, 10, 4);
    } else if (what == QLatin1String("folderlist")) {
      folder(p, QRectF(2, 4, 20, 16));
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(14, 14, 16, 16));
      lines(p, 17, 27, 3, 18.5, 4);
    } else if (what == QLatin1String("addall")) {
      overlay(p, tree.value(0), QRect(0, 4, 24, 24));
      plus(p, QPointF(24, 8), 6);
    } else if (what == QLatin1String("font")) {
      QFont f = p.font();
      // A size in pixels, not points, keeps the letter in proportion to the square whatever the
      // screen's resolution.
      f.setPixelSize(26);
      f.setBold(true);
      f.setFamily(QStringLiteral("Serif"));
      p.setFont(f);
      p.setPen(kInk);
      p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
    } else if (what == QLatin1String("home")) {
      p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(0xC0, 0x40, 0x30));
      p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(16, 3), QPointF(30, 16)}));
      p.setBrush(QColor(0xF4, 0xE8, 0xD0));
      p.drawRect(QRectF(6, 15, 20, 14));
      p.setBrush(QColor(0x8B, 0x5A, 0x2E));
      p.drawRect(QRectF(13, 20, 6, 9));
    } else if (what == QLatin1String("disk") || what == QLatin1String("device")) {
      p.setPen(QPen(kInk, 1.5));
      // Both names share one drawing and differ only in the colour of the case.
      p.setBrush(what == QLatin1String("disk") ? QColor(0xB0, 0xB4, 0xC0) : QColor(0x70, 0x90, 0xC8));
      p.drawRoundedRect(QRectF(3, 9, 26, 15), 3, 3);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x30, 0xC0, 0x40));
      p.drawEllipse(QPointF(24, 19), 2, 2);
    } else if (what == QLatin1String("file")) {
      p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29)}));
      p.setBrush(QColor(0xD8, 0xDC, 0xEC));
      // Fills the corner cut off between (20,3) and (26,9) with a folded flap.
      p.drawPolygon(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
    } else if (what == QLatin1String("help")) {
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(16, 16), 14, 14);
      QFont f = p.font();
      f.setPixelSize(22);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    }
  });
}

// Has its own set of names: "addall" is drawn here at another size than in ExplorerGlyph, while
// "help" and "open" are passed on to that function.
QIcon SlideShowGlyph(const QString& what) {
  const QList<QIcon> tree = MakeTreeImages();
  if (what == QLatin1String("help")) return ExplorerGlyph(what);
  if (what == QLatin1String("open")) return ExplorerGlyph(QStringLiteral("picture"));
  const QColor red(0xC8, 0x28, 0x28);
  // half is measured along each axis, not along the stroke: centre (24,9) with 5 gives strokes
  // between the corners of (19,4) to (29,14).
  const auto cross = [&](QPainter& p, const QPointF& c, double half) {
    p.setPen(QPen(red, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
  };
  return DrawnIcon([&](QPainter& p) {
    if (what == QLatin1String("new")) {
      p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(18, 3), QPointF(24, 9), QPointF(24, 29), QPointF(5, 29)}));
      overlay(p, tree.value(7), QRect(9, 11, 14, 14));
      plus(p, QPointF(25, 7), 5);
    } else if (what == QLatin1String("bulbon") || what == QLatin1String("bulboff")) {
      // Both states share the bulb and its base; only the rays and the glass colour depend on
      // this.
      const bool on = what == QLatin1String("bulbon");
      if (on) {
        p.setPen(QPen(QColor(0xF0, 0xB0, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
          // y grows downwards, so negative angles point up. The five rays lie at -160, -125, -90,
          // -55 and -20 degrees, even on both sides of the vertical, and run from radius 12 to 15,
          // clear of the bulb's 8.5.
          const double a = (-160 + 35.0 * i) * M_PI / 180.0;
          p.drawLine(QPointF(16 + 12 * std::cos(a), 13 + 12 * std::sin(a)),
                     QPointF(16 + 15 * std::cos(a), 13 + 15 * std::sin(a)));
        }
      }
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(on ? QColor(0xFF, 0xE0, 0x50) : QColor(0xD8, 0xD8, 0xD8));
      p.drawEllipse(QPointF(16, 13), 8.5, 8.5);
      p.setBrush(QColor(0x90, 0x90, 0x98));
      p.drawRect(QRectF(12, 21, 8, 7));
      p.drawLine(QPointF(12, 24), QPointF(20, 24));
    } else if (what == QLatin1String("add")) {
      overlay(p, tree.value(1), QRect(0, 6, 22, 22));
      plus(p, QPointF(24, 8), 6);
    } else if (what == QLatin1String("addall")) {
      overlay(p, tree.value(0), QRect(0, 6, 22, 22));
      plus(p, QPointF(24, 8), 6);
    } else if (what == QLatin1String("delete")) {
      overlay(p, tree.value(1), QRect(0, 6, 22, 22));
      cross(p, QPointF(24, 9), 5);
    } else if (what == QLatin1String("deleteall")) {
      p.setPen(QPen(kInk, 1.5));
      // Painted from back to front, so the white sheet ends up on top and the cross is drawn over
      // the pile.
      for (int i = 2; i >= 0; --i) {
        p.setBrush(i ? QColor(0xE4, 0xE8, 0xF0) : Qt::white);
        p.drawRect(QRectF(3 + i * 4, 8 + i * 3, 16, 15));
      }
      cross(p, QPointF(24, 9), 5);
    } else if (what == QLatin1String("moveup")) {
      arrow(p, QPointF(16, 29), QPointF(16, 4), kBlue);
    } else if (what == QLatin1String("movedown")) {
      arrow(p, QPointF(16, 3), QPointF(16, 28), kBlue);
    } else if (what == QLatin1String("test")) {
      overlay(p, tree.value(1), QRect(0, 0, 24, 24));
      p.setPen(QPen(Qt::white, 1.5));
      p.setBrush(kGreen);
      p.drawPolygon(QPolygonF({QPointF(16, 14), QPointF(30, 22), QPointF(16, 30)}));
    }
  });
}


// Everything is prepared here because the lookups run for each file listed and should not draw an
// icon every time.
ExplorerIconProvider::ExplorerIconProvider() {
  const QList<QIcon> tree = MakeTreeImages();
  folder_ = tree.value(6);
  file_ = ExplorerGlyph(QStringLiteral("file"));
  drive_ = ExplorerGlyph(QStringLiteral("disk"));
  // The first table that lists an extension decides, as in classifying files.
  auto add = [this](const QString& ext, const QIcon& icon, const char* word) {
    // The key is stored as the table spells it, while the lookups use upper case, so the tables
    // must list their extensions in upper case.
    if (!byExtension_.contains(ext)) byExtension_.insert(ext, {icon, QString::fromLatin1(word)});
  };
  for (const QString& e : PictureExtensions()) add(e, tree.value(1), "Picture");
  // The order of the tests settles entries with several flags: one marked both music and sound
  // becomes "Music". One with no flag gets the video image and the word "Media".
  for (const MultimediaExtension& m : MultimediaExtensions()) {
    if (m.video)
      add(m.ext, tree.value(2), "Video");
    else if (m.music)
      add(m.ext, tree.value(3), "Music");
    else if (m.sound)
      add(m.ext, tree.value(4), "Sound");
    else
      add(m.ext, tree.value(2), "Media");
  }
  for (const QString& e : TextExtensions()) add(e, tree.value(5), "Document");
  // Drawn once and shared by all database extensions.
  const QIcon data = ExplorerGlyph(QStringLiteral("data"));
  for (const QString& e : DatabaseExtensions()) add(e, data, "Database");
}

// Drives, computer and network share one image; the desktop, the trash can and plain files leave
// the switch and get the file image.
QIcon ExplorerIconProvider::icon(IconType type) const {
  switch (type) {
    case Folder: return folder_;
    case Drive:
    case Computer:
    case Network: return drive_;
    case Desktop:
    case Trashcan:
    case File: break;
  }
  return file_;
}

QIcon ExplorerIconProvider::icon(const QFileInfo& info) const {
  // The root test must come first, since a root is a directory too and would otherwise get the
  // folder image.
  if (info.isRoot()) return drive_;
  if (info.isDir()) return folder_;
  // suffix() is the part after the last dot, so "a.tar.gz" is looked up as "GZ".
  const auto it = byExtension_.constFind(info.suffix().toUpper());
  return it == byExtension_.constEnd() ? file_ : it->icon;
}

QString ExplorerIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QStringLiteral("Drive");
  if (info.isDir()) return QStringLiteral("Folder");
  const QString ext = info.suffix().toUpper();
  // A name without an extension is just "File"; this also avoids a word with a leading space.
  if (ext.isEmpty()) return QStringLiteral("File");
  const auto it = byExtension_.constFind(ext);
  // Joins extension and word: "photo.jpg" gives "JPG Picture" if the picture table lists JPG, and
  // an extension in no table, such as "xyz", gives "XYZ File".
  return ext + QLatin1Char(' ') + (it == byExtension_.constEnd() ? QStringLiteral("File") : it->word);
}
