/*
 * Draws points, strokes, shapes, fills and text on a document's picture. The functions in
 * namespace drawing know only images; DrawingTool feeds them from a press, its moves and a
 * release, edits through editPicture() and reports the touched rectangle with changed(). Points,
 * brush and eraser alter the picture while the mouse moves, whereas a line, ellipse or rectangle
 * stays a sketch for the view until release paints it, and text is drawn at the release alone. The
 * snapshot is taken in release, so a whole stroke gives one.
 */
#include "picture/DrawingTool.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "picture/PictureDocument.h"
#include "picture/ToolDialogs.h"
#include "platform/image/ImageOps.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace drawing {

namespace {

// Room around a text line for its shadow (blur reach 6 plus offset 3).
constexpr int kTextMargin = 12;
// Whatever the font asks for, a line's cell is at least this high.
constexpr int kDefaultCellHeight = 16;

QRgb opaque(const QColor& c) { return c.rgb() | 0xff000000u; }

// The height a line's cell is given: twice the size in pixels.
int cellHeight(const TextStyle& style) { return style.size > 0 ? 2 * style.size : kDefaultCellHeight; }

}  // namespace

// Flood fill by horizontal runs, with a stack of its own instead of recursion, so a large area
// cannot exhaust the call stack. Pixels are compared with the seed's colour, not with their
// neighbour's, so the fill does not creep along a gradient. Returns the rectangle around the
// filled pixels, empty when the seed lies outside.
QRect FillClosedArea(QImage& picture, QPoint seed, QRgb colour, int tolerance) {
  if (picture.isNull() || !picture.rect().contains(seed)) return {};
  if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32)
    picture.convertTo(QImage::Format_ARGB32);
  const int w = picture.width(), h = picture.height();
  // bits() detaches a shared image, so it is called once, after the conversion; the row pointers
  // stay valid as long as the picture is neither converted nor copied below.
  uchar* bits = picture.bits();
  const qsizetype bpl = picture.bytesPerLine();
  const auto row = [bits, bpl](int y) { return reinterpret_cast<QRgb*>(bits + y * bpl); };
  const QRgb s = row(seed.y())[seed.x()];
  const int sr = qRed(s), sg = qGreen(s), sb = qBlue(s);
  const auto similar = [=](QRgb p) {
    return std::abs(qRed(p) - sr) <= tolerance && std::abs(qGreen(p) - sg) <= tolerance &&
           std::abs(qBlue(p) - sb) <= tolerance;
  };
  colour |= 0xff000000u;
  // Pixels filled already; the fill colour itself may be similar to the seed.
  std::vector<std::uint64_t> done((size_t(w) * size_t(h) + 63) / 64, 0);
  // One bit per pixel, 64 to a word. In a picture 100 wide, pixel (5, 1) has index 105: word 1,
  // bit 41.
  const auto isDone = [&](int x, int y) {
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    return (done[i >> 6] >> (i & 63)) & 1u;
  };
  const auto open = [&](const QRgb* line, int x, int y) { return !isDone(x, y) && similar(line[x]); };

  int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();
  std::vector<QPoint> stack{seed};
  while (!stack.empty()) {
    const QPoint p = stack.back();
    stack.pop_back();
    QRgb* line = row(p.y());
    // A seed may have been filled through another run since it was pushed.
    if (!open(line, p.x(), p.y())) continue;
    int x0 = p.x(), x1 = p.x();
    while (x0 > 0 && open(line, x0 - 1, p.y())) --x0;
    while (x1 < w - 1 && open(line, x1 + 1, p.y())) ++x1;
    const size_t base = size_t(p.y()) * size_t(w);
    for (int x = x0; x <= x1; ++x) {
      const size_t i = base + size_t(x);
      done[i >> 6] |= std::uint64_t(1) << (i & 63);
      line[x] = colour;
    }
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
    // One seed per run of open pixels on the rows above and below.
    for (const int y : {p.y() - 1, p.y() + 1}) {
      if (y < 0 || y >= h) continue;
      const QRgb* next = row(y);
      // A seed is pushed where a run begins. With x0 to x1 being 2 to 9 and the next row open at 2
      // to 4 and 7 to 9, the seeds are x = 2 and x = 7. A run that reaches beyond x0 or x1 is
      // followed to its ends when its seed is popped.
      bool inRun = false;
      for (int x = x0; x <= x1; ++x) {
        const bool o = open(next, x, y);
        if (o && !inRun) stack.emplace_back(x, y);
        inRun = o;
      }
    }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Makes a square image of at least one pixel, clear outside the brush's shape. A shape that is
// neither Square nor Circle is sprayed.
QImage BrushStamp(int shape, int size, const QColor& colour, std::mt19937& random) {
  size = std::max(1, size);
  QImage stamp(size, size, QImage::Format_ARGB32);
  stamp.fill(Qt::transparent);
  const QRgb c = opaque(colour);
  if (shape == Square) {
    stamp.fill(c);
  } else if (shape == Circle) {
    QPainter p(&stamp);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c));
    p.drawEllipse(QRectF(0, 0, size, size));
  } else if (size > 1) {
    // Size 10 gives half = 5 and places 31 dots nearer than 5 pixels to (5, 5); dots may fall on
    // one another. Size 1 must stay out of this branch: half would be 0, each point would be
    // rejected and the loop would never end. Size 2 still has one valid point, (1, 1).
    const int half = size / 2;
    std::uniform_int_distribution<int> coordinate(0, size - 1);
    for (int placed = 0; placed < 3 * size + 1;) {
      const int x = coordinate(random), y = coordinate(random);
      if ((x - half) * (x - half) + (y - half) * (y - half) >= half * half) continue;
      stamp.setPixel(x, y, c);
      ++placed;
    }
  }
  return stamp;
}

// At least 1 wide, as Qt takes a width of 0 for a cosmetic pen. Square caps and mitred joins keep
// the ends and the corners of rectangles sharp.
QPen DrawPen(const QColor& colour, int thickness) {
  QPen pen(colour, std::max(1, thickness), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  return pen;
}

// Takes both line endings: "a\r\nb" gives "a" and "b". An empty text counts as one empty line, and
// a newline at the end adds one more. total is counted before the cut, so the caller can tell how
// many lines were dropped.
TextLines SplitTextLines(const QString& text) {
  TextLines out;
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  out.total = int(lines.size());
  out.capped = out.total > kMaxTextLines;
  if (out.capped) lines = lines.mid(0, kMaxTextLines);
  out.lines = lines;
  return out;
}

QFont TextFont(const TextStyle& style) {
  QFont font;
  if (!style.fontName.isEmpty()) font.setFamilies({style.fontName});
  ApplyFontStyle(font, style.fontStyle);
  font.setStyleStrategy(QFont::NoAntialias);
  // The size names the line's cell (ascent + descent), not the em: scale
  // the pixel size until the cell is that high.
  const int cell = cellHeight(style);
  font.setPixelSize(cell);
  const int measured = QFontMetrics(font).height();
  // One proportional step: size 12 wants a cell of 24; if the font measures 28 at 24 pixels, the
  // pixel size becomes 24 * 24 / 28, rounded to 21.
  if (measured > 0 && measured != cell) font.setPixelSize(std::max(1, int(std::lround(double(cell) * cell / measured))));
  return font;
}

// at is the top left corner of the first line's cell, not its baseline; each further line starts
// size + 15 lower. Returns the changed area cut to the picture, empty when nothing visible was
// drawn.
QRect DrawTextLines(QImage& picture, const TextStyle& style, QPoint at) {
  if (picture.isNull()) return {};
  const TextLines text = SplitTextLines(style.text);
  const QFont font = TextFont(style);
  const QFontMetrics fm(font);
  const int step = style.size + 15;
  const int n = int(text.lines.size());
  QRect changed;

  if (style.rectangle) {
    int chars = 0, widest = 0;
    for (const QString& l : text.lines) {
      chars = std::max(chars, int(l.size()));
      widest = std::max(widest, fm.horizontalAdvance(l));
    }
    // For size 12 and one line of 5 characters at (100, 100) the box first runs from (50, 46) to
    // (210, 170): top 100 - (24 + 30), right 100 + 50 + 12 * 5, bottom 100 + 60 + 10.
    const int top = at.y() - (cellHeight(style) + 30);
    int right = at.x() + 50 + style.size * chars;
    int bottom = at.y() + 60 + int(std::lround(style.size / 1.2)) * n;
    // The rectangle goes around the text, also where the lines are wider
    // or further apart than the size suggests.
    right = std::max(right, at.x() + widest + kTextMargin);
    bottom = std::max(bottom, at.y() + (n - 1) * step + fm.height() + kTextMargin);
    const QRect box(QPoint(at.x() - 50, top), QPoint(right, bottom));
    QPainter p(&picture);
    p.setPen(DrawPen(style.rectangleColour, style.rectanglePen));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(box.topLeft(), box.bottomRight()));
    // The pen draws on both sides of the edge, so the reported area grows by its full width.
    const int w = std::max(1, style.rectanglePen);
    changed |= box.adjusted(-w, -w, w, w);
  }

  int y = at.y();
  for (const QString& line : text.lines) {
    const int width = fm.horizontalAdvance(line);
    if (width > 0) {
      // Each line on a layer of its own, clear but for the text, which then
      // takes its shadow and its highlight and is laid onto the picture.
      QImage layer(width + 2 * kTextMargin, fm.height() + 2 * kTextMargin, QImage::Format_ARGB32);
      layer.fill(Qt::transparent);
      {
        // The block ends the painter before the operations below work on the layer's pixels.
        QPainter p(&layer);
        p.setFont(font);
        p.setPen(QColor::fromRgb(opaque(style.colour)));
        p.drawText(QPoint(kTextMargin, kTextMargin + fm.ascent()), line);
      }
      // The highlight on the letters first, so that it does not tint the
      // shadow around them.
      imageops::apply(layer, imageops::InnerShadow{2.0, 3, 3, QColor::fromRgb(opaque(style.highlight))});
      // One percent: a trace of shadow that lifts the letters, not a halo.
      imageops::apply(layer, imageops::SoftShadow{2.0, 3, 3, false, QColor::fromRgb(opaque(style.shadow)), 1});
      // Takes the margin off again, so that the text and not the layer's corner lands on at.
      const QPoint offset(at.x() - kTextMargin, y - kTextMargin);
      QPainter p(&picture);
      p.drawImage(offset, layer);
      changed |= QRect(offset, layer.size());
    }
    // Empty lines draw nothing but still take their step.
    y += step;
  }
  return changed & picture.rect();
}

// The smallest rectangle around the pixels that differ from back by more than tolerance in at
// least one channel; fully transparent pixels do not count. Empty when the picture holds nothing
// but background.
QRect ContentRect(const QImage& picture, const QColor& back, int tolerance) {
  if (picture.isNull()) return {};
  const QImage img = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                         ? picture
                         : picture.convertToFormat(QImage::Format_ARGB32);
  const int br = back.red(), bg = back.green(), bb = back.blue();
  const bool alpha = img.hasAlphaChannel();
  const auto content = [&](QRgb p) {
    if (alpha && qAlpha(p) == 0) return false;
    return std::abs(qRed(p) - br) > tolerance || std::abs(qGreen(p) - bg) > tolerance ||
           std::abs(qBlue(p) - bb) > tolerance;
  };
  const int w = img.width(), h = img.height();
  const auto line = [&](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); };
  int top = 0;
  const auto rowHas = [&](int y, int from, int to) {
    const QRgb* l = line(y);
    for (int x = from; x < to; ++x)
      if (content(l[x])) return true;
    return false;
  };
  while (top < h && !rowHas(top, 0, w)) ++top;
  if (top == h) return {};
  int bottom = h - 1;
  while (bottom > top && !rowHas(bottom, 0, w)) --bottom;
  // left and right start outside the row and only move outwards. Once left is 40, the following
  // rows are searched from 0 to 39 only, and likewise on the right, so the middle is not read
  // again.
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const QRgb* l = line(y);
    for (int x = 0; x < left; ++x)
      if (content(l[x])) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (content(l[x])) {
        right = x;
        break;
      }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace drawing

// ---------------------------------------------------------------- the tool

DrawingTool::DrawingTool(PictureDocument* document, QObject* parent) : QObject(parent), doc_(document) {}

// stamp_ and eraseAlpha_ need no reset, as a press prepares them for the tool that uses them.
void DrawingTool::InitVariables() {
  DrawObject = drawing::Line;
  ToolKind = QStringLiteral("Object");
  PenColor = clBlack;
  PenThickness = 1;
  FillColor = TColor(0xFFFF);
  AutoFillClosed = false;
  FillClosedArmed = false;
  EraserColor = TColor(0x808080);
  PaintBrushColor = TColor(0xFF);
  BrushSize = 10;
  BrushShape = drawing::Circle;
  clearSketch();
  pressed_ = filling_ = false;
}

// Rounds down, not towards zero: -0.5 becomes -1, which is outside the picture, where a plain cast
// would give 0 and mark the edge.
QPoint DrawingTool::pixel(QPointF at) const {
  return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

void DrawingTool::setPixel(QPoint at, QRgb colour) {
  if (doc_->isNull() || !QRect(QPoint(), doc_->size()).contains(at)) return;
  doc_->editPicture().setPixel(at, colour);
  doc_->changed(QRect(at, QSize(1, 1)));
}

namespace {

// The points a stroke from `from` to `to` passes, every `spacing` pixels,
// `to` included and `from` left out (it was drawn by the event before).
template <class F>
void alongSegment(QPoint from, QPoint to, int spacing, F&& at) {
  const QPoint d = to - from;
  // The longer axis divided by spacing, rounded up. From (0, 0) to (10, 4) with spacing 3 that is
  // 4 steps: (3, 1), (5, 2), (8, 3) and (10, 4).
  const int steps = std::max(1, (std::max(std::abs(d.x()), std::abs(d.y())) + spacing - 1) / spacing);
  for (int i = 1; i <= steps; ++i)
    at(from + QPoint(int(std::lround(double(d.x()) * i / steps)), int(std::lround(double(d.y()) * i / steps))));
}

}  // namespace

void DrawingTool::stampAlong(QPoint from, QPoint to) {
  if (doc_->isNull() || stamp_.isNull()) return;
  const QRect bounds(QPoint(), doc_->size());
  const QPoint half(stamp_.width() / 2, stamp_.height() / 2);
  // A fast mouse skips pixels between its events: stamps a quarter of the
  // brush apart keep the stroke whole.
  const int spacing = std::max(1, std::min(stamp_.width(), stamp_.height()) / 4);
  QRect changed;
  QPainter p;
  auto one = [&](QPoint centre) {
    const QRect area = QRect(centre - half, stamp_.size()) & bounds;
    if (area.isEmpty()) return;
    // Begun at the first stamp that touches the picture, so a stroke wholly outside neither asks
    // for the editable picture nor reports a change.
    if (!p.isActive()) p.begin(&doc_->editPicture());
    p.drawImage(centre - half, stamp_);
    changed |= area;
  };
  if (from == to)
    one(to);
  else
    alongSegment(from, to, spacing, one);
  // The painting must be finished before the document is told, as whoever reacts to changed() may
  // read the picture.
  if (p.isActive()) p.end();
  if (!changed.isEmpty()) doc_->changed(changed);
}

void DrawingTool::eraseAlong(QPoint from, QPoint to) {
  if (doc_->isNull()) return;
  const QRgb c = SchemeColor(EraserColor).rgb();
  // On a picture with transparency the eraser keeps the colour but sets alpha to 0; otherwise it
  // paints the colour opaque. press decides which, once per stroke.
  const QRgb value = eraseAlpha_ ? (c & 0x00ffffffu) : (c | 0xff000000u);
  const QRect bounds(QPoint(), doc_->size());
  QRect changed;
  QImage* pic = nullptr;
  auto one = [&](QPoint at) {
    if (!bounds.contains(at)) return;
    if (!pic) pic = &doc_->editPicture();
    pic->setPixel(at, value);
    changed |= QRect(at, QSize(1, 1));
  };
  if (from == to)
    one(to);
  else
    alongSegment(from, to, 1, one);
  if (!changed.isEmpty()) doc_->changed(changed);
}

// Builds the shape anew from the press point to the current one and leaves the picture alone.
// shape_, pen_ and brush_ are kept, as release paints the picture with exactly these.
void DrawingTool::sketch(QPoint to) {
  const QPointF p(press_), q(to);
  QPainterPath path;
  pen_ = drawing::DrawPen(SchemeColor(PenColor), PenThickness);
  brush_ = Qt::NoBrush;
  if (DrawObject == drawing::Line) {
    if (press_ == to) {
      // A line of no length still shows where it was pressed.
      const double w = pen_.widthF();
      // A pen of 5 gives a 5 by 5 square that begins 2 left of and 2 above the point. It is filled
      // without an outline, which would make it larger.
      path.addRect(QRectF(p - QPointF((w - 1) / 2, (w - 1) / 2), QSizeF(w, w)));
      brush_ = pen_.color();
      pen_ = Qt::NoPen;
    } else {
      path.moveTo(p);
      path.lineTo(q);
    }
  } else {
    // Dragging up or to the left gives a negative size; normalized() swaps the corners.
    const QRectF box = QRectF(p, q).normalized();
    if (DrawObject == drawing::Ellipse)
      path.addEllipse(box);
    else
      path.addRect(box);
    if (AutoFillClosed) brush_ = SchemeColor(FillColor);
  }
  shape_ = path;
  emit sketchChanged(shape_, pen_, brush_);
}

void DrawingTool::clearSketch() {
  if (shape_.isEmpty()) return;
  shape_ = QPainterPath();
  emit sketchChanged(shape_, {}, {});
}

void DrawingTool::press(QPointF at) {
  pressed_ = true;
  filling_ = false;
  // last_ starts at the press, so the first move has no distance and marks just this pixel.
  press_ = last_ = pixel(at);
  clearSketch();
  if (doc_->isNull()) return;
  if (FillClosedArmed) {
    // A fill click is one action: it neither draws the tool's mark first
    // (the fill would take that mark's colour) nor draws while it moves.
    filling_ = true;
    const QRect area = drawing::FillClosedArea(doc_->editPicture(), press_, SchemeColor(FillColor).rgb());
    if (!area.isEmpty()) doc_->changed(area);
    return;
  }
  // Prepares what must stay the same for the whole stroke. Colour, size and shape of the brush are
  // read here, so the same spray pattern is repeated along one stroke and a new one is made at the
  // next press.
  switch (DrawObject) {
    case drawing::Eraser: {
      // Transparent only where the picture has transparency at all.
      const QImage& pic = doc_->picture();
      eraseAlpha_ = false;
      for (int y = 0; y < pic.height() && !eraseAlpha_; ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
        for (int x = 0; x < pic.width(); ++x)
          if (qAlpha(l[x]) != 255) {
            eraseAlpha_ = true;
            break;
          }
      }
      break;
    }
    case drawing::PaintBrush:
      stamp_ = drawing::BrushStamp(BrushShape, BrushSize, SchemeColor(PaintBrushColor), random_);
      break;
    default: break;
  }
  // A click without any movement thus leaves its mark too.
  move(at);
}

void DrawingTool::move(QPointF at) {
  // The moves of a fill click stop here, so it does not go on to draw with the chosen tool.
  if (!pressed_ || filling_ || doc_->isNull()) return;
  const QPoint q = pixel(at);
  switch (DrawObject) {
    case drawing::Ellipse:
    case drawing::Line:
    case drawing::Rectangle: sketch(q); break;
    case drawing::Point: setPixel(q, SchemeColor(PenColor).rgb() | 0xff000000u); break;
    case drawing::Eraser: eraseAlong(last_, q); break;
    case drawing::PaintBrush: stampAlong(last_, q); break;
    default: break;  // the text is drawn at the release
  }
  // Moves on outside the picture as well, so a stroke that comes back in continues from where the
  // mouse really was.
  last_ = q;
}

// Collects the text dialog's values from AppGlobals, with scheme colours resolved. The rectangle
// has no width of its own and takes the drawing pen's thickness.
drawing::TextStyle DrawingTool::textStyle() const {
  drawing::TextStyle s;
  s.text = AppGlobals.AddTextString;
  s.size = AppGlobals.AddTextSize;
  s.colour = SchemeColor(AppGlobals.AddTextColor);
  s.shadow = SchemeColor(AppGlobals.AddTextShadowColor);
  s.highlight = SchemeColor(AppGlobals.AddTextHiliteColor);
  s.rectangle = AppGlobals.AddTextRectangle;
  s.rectangleColour = SchemeColor(AppGlobals.AddTextRectColor);
  s.rectanglePen = PenThickness;
  s.fontName = TextToolFontName();
  s.fontStyle = TextToolFontStyle();
  return s;
}

// Fills lines before it draws, so the caller hears of dropped lines even when the text missed the
// picture and false is returned.
bool DrawingTool::drawText(QPoint at, drawing::TextLines* lines) {
  const drawing::TextStyle style = textStyle();
  *lines = drawing::SplitTextLines(style.text);
  const QRect area = drawing::DrawTextLines(doc_->editPicture(), style, at);
  if (area.isEmpty()) return false;
  doc_->changed(area);
  // Off with whatever border is left of the background colour.
  const QRect content = drawing::ContentRect(doc_->picture(), SchemeColor(AppGlobals.PictureBackColor));
  // A picture that is all background has no valid content and is not cropped. No snapshot is taken
  // here, because release takes one after the crop.
  if (content.isValid() && content != QRect(QPoint(), doc_->size()))
    doc_->apply(imageops::Crop{content}, SnapshotPolicy::None, imageops::Region{});
  return true;
}

drawing::TextLines DrawingTool::release(QPointF at) {
  drawing::TextLines lines;
  // A fill is armed for one click only.
  FillClosedArmed = false;
  if (!shape_.isEmpty() && !doc_->isNull()) {
    QImage& pic = doc_->editPicture();
    QPainter p(&pic);
    p.setPen(pen_);
    p.setBrush(brush_);
    p.drawPath(shape_);
    p.end();
    // The path's bounding rectangle leaves out the pen. A pen of 3 widens the area by 4 on each
    // side, a shape without outline by 1 for rounding.
    const int w = pen_.style() == Qt::NoPen ? 0 : pen_.width();
    doc_->changed(shape_.boundingRect().toAlignedRect().adjusted(-w - 1, -w - 1, w + 1, w + 1) &
                  QRect(QPoint(), doc_->size()));
  }
  // Only now, as clearing empties the shape that was just painted; the view drops its sketch when
  // the picture already shows the result.
  clearSketch();
  if (ToolKind == QLatin1String("Text") && DrawObject == drawing::Text && !doc_->isNull()) drawText(pixel(at), &lines);
  pressed_ = filling_ = false;
  // Last, so that the snapshot holds the painted shape, or the text and its crop.
  doc_->TakeSnapshot();
  doc_->Modified = true;
  AppGlobals.UnsavedEdits = true;
  return lines;
}
