#pragma once
// Drawing on a picture with the mouse: shapes dragged out with a rubber
// band (ellipse, line, rectangle, filled or not), points, the eraser, the
// paint brush (circle, square, spray), the one-shot fill of a closed area
// and the text tool. The tool works on a document in picture coordinates;
// the window turns its mouse events into press, move and release and shows
// the sketch of the shape being dragged.
//
// A shape being dragged is only sketched over the picture and drawn into
// it once, at the release: the picture never holds a rubber band, and a
// drag across a large picture costs no more than the part of it on screen.
// Points, the eraser and the brush change the picture as the mouse moves,
// only where they touch it. Every release takes one snapshot.

#include "platform/Colour.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <random>

class PictureDocument;

namespace drawing {

// DrawObject: 5 is not used.
enum Object : int { Ellipse = 0, Line = 1, Rectangle = 2, Point = 3, Eraser = 4, PaintBrush = 6, Text = 7 };
// BrushShape.
enum Brush : int { Circle = 0, Square = 1, Spray = 2 };

inline constexpr int kFillTolerance = 100;
inline constexpr int kAutoCropTolerance = 10;
// The most lines a text is drawn with.
inline constexpr int kMaxTextLines = 51;

// The closed-area fill: every pixel joined to seed (left, right, up, down)
// through pixels whose red, green and blue each differ from the seed's by
// at most tolerance becomes colour, opaque. Returns the rectangle changed;
// empty when seed lies outside the picture.
QRect FillClosedArea(QImage& picture, QPoint seed, QRgb colour, int tolerance = kFillTolerance);

// The paint brush's stamp: size by size, transparent but for the shape in
// colour. The spray is 3 x size + 1 points drawn from random inside the
// disc of radius size / 2 (none for a size of 1).
QImage BrushStamp(int shape, int size, const QColor& colour, std::mt19937& random);

// The pen of the shapes: thickness below 2 a plain pen, else square ends.
QPen DrawPen(const QColor& colour, int thickness);

// A text split into the lines it is drawn with: at LF (a CR before it is
// dropped), at most kMaxTextLines; capped tells that lines were left out.
struct TextLines {
  QStringList lines;
  bool capped = false;
  int total = 0;  // the lines the text has
};
TextLines SplitTextLines(const QString& text);

// What the text tool draws with (the Add Text dialog's choices).
struct TextStyle {
  QString text;
  int size = 0;  // points; the lines are size + 15 pixels apart
  QColor colour = Qt::black;
  QColor shadow = Qt::black;
  QColor highlight = Qt::black;
  bool rectangle = false;
  QColor rectangleColour = Qt::black;
  int rectanglePen = 1;
  QString fontName;  // empty: the program's font
  int fontStyle = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
};

// The text font: the line's cell (ascent + descent) is 2 x size pixels
// high (16 for a size of 0), drawn without smoothing.
QFont TextFont(const TextStyle& style);
// Draws the text's lines with their shadow and highlight, the first line's
// top left at at, each next one size + 15 pixels lower, and the rectangle
// around them when asked for. Returns the rectangle changed (within the
// picture).
QRect DrawTextLines(QImage& picture, const TextStyle& style, QPoint at);

// The smallest rectangle holding every pixel that differs from back by more
// than tolerance in red, green or blue (transparent pixels count as back);
// null when there is none.
QRect ContentRect(const QImage& picture, const QColor& back, int tolerance = kAutoCropTolerance);

}  // namespace drawing

class DrawingTool : public QObject {
  Q_OBJECT
 public:
  explicit DrawingTool(PictureDocument* document, QObject* parent = nullptr);

  // ---- settings (a new window's values come from InitVariables)
  int DrawObject = drawing::Line;
  QString ToolKind = QStringLiteral("Object");  // "Object" or "Text"
  TColor PenColor = clBlack;
  int PenThickness = 1;
  TColor FillColor = TColor(0xFFFF);  // yellow
  bool AutoFillClosed = false;
  bool FillClosedArmed = false;
  TColor EraserColor = TColor(0x808080);
  TColor PaintBrushColor = TColor(0xFF);  // red
  int BrushSize = 10;
  int BrushShape = drawing::Circle;

  void InitVariables();
  // The spray's random points (tests fix the seed).
  void seed(std::uint32_t value) { random_.seed(value); }
  // The stamp the last brush press made.
  const QImage& brushStamp() const { return stamp_; }

  // ---- the mouse, in picture coordinates
  void press(QPointF at);
  // Only between press and release.
  void move(QPointF at);
  // Draws the dragged shape; with the text tool the text at `at` (the text
  // comes from AppGlobals, as the Add Text dialog left it); then the
  // snapshot, Modified and AppGlobals.UnsavedEdits, also when nothing was
  // drawn. Returns the text's lines when some were left out (capped).
  drawing::TextLines release(QPointF at);
  bool pressed() const { return pressed_; }

  // The text tool's values as the Add Text dialog left them (AppGlobals and
  // the font the main window keeps).
  drawing::TextStyle textStyle() const;

 signals:
  // The shape being dragged (picture coordinates); an empty path: none.
  void sketchChanged(const QPainterPath& path, const QPen& pen, const QBrush& brush);

 private:
  QPoint pixel(QPointF at) const;
  void setPixel(QPoint at, QRgb colour);
  // The brush stamps and the eraser's pixels from the last mouse point to
  // the new one (only the new one when they are the same).
  void stampAlong(QPoint from, QPoint to);
  void eraseAlong(QPoint from, QPoint to);
  void sketch(QPoint to);
  void clearSketch();
  bool drawText(QPoint at, drawing::TextLines* lines);

  PictureDocument* doc_;
  std::mt19937 random_{std::random_device{}()};
  QImage stamp_;
  bool pressed_ = false;
  bool filling_ = false;      // this press filled: it draws nothing more
  bool eraseAlpha_ = false;   // the eraser makes pixels transparent
  QPoint press_;
  QPoint last_;  // where the last event of this stroke drew
  QPainterPath shape_;
  QPen pen_;
  QBrush brush_;
};
