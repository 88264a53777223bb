// Drawing on a picture: the tools driven by press, move and release on a
// bare document, the fill, the brush stamps, the text lines, and the
// window's switch, mouse and status panel.
#include "PictureTestSupport.h"
#include "core/ColorScheme.h"
#include "picture/Drawing.h"
#include "picture/DrawingTool.h"
#include "picture/PictureView.h"
#include "picture/ToolDialogs.h"
#include "platform/StyledWidgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>

using namespace picture_test;

namespace {

// A QRgb holds 0xAARRGGBB, so each of these is fully opaque. The comparisons with them are exact
// and take in alpha: a transparent white pixel is not kWhite, and a blended edge pixel is not
// kBlack.
constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kYellow = 0xffffff00u;
constexpr QRgb kRed = 0xffff0000u;

// ARGB32 keeps an alpha channel, so a test can later make single pixels transparent; fill covers
// every pixel, as a new QImage starts uninitialised.
QImage white(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(kWhite);
  return img;
}

// Counts exact matches only; the comparison's bool adds 0 or 1.
int count(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
  return n;
}

// The rows holding a pixel that is not white, as bands of touching rows.
std::vector<std::pair<int, int>> inkBands(const QImage& img) {
  // Each pair is the first and last row of a band, both inclusive: ink in rows 3, 4 and 7 gives
  // {3, 4} and {7, 7}. An all-white image gives no bands.
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < img.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < img.width() && !ink; ++x) ink = img.pixel(x, y) != kWhite;
    if (!ink) continue;
    // A row extends the last band only when it follows directly on it; one white row between them
    // starts a new band.
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}

// A document and a tool without a window. Every test starts with a white picture of 120 by 90
// pixels and a first snapshot already taken, so snapshot checks compare with a number read at the
// start of the test and not with a fixed one.
class DrawingOnADocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive a test, so the background colour is set anew here; the text tool's
    // trimming depends on it.
    AppGlobals.PictureBackColor = TColor(0);
    doc.setPicture(white(120, 90));
    ASSERT_TRUE(doc.startSnapshots(QDir(folder.path()).filePath(QStringLiteral("Temp")), QStringLiteral("pic.png")));
    doc.snapshots().UndoPosition = 0;
    doc.TakeSnapshot();
  }
  const QImage& pic() const { return doc.picture(); }
  // Presses at the first point, moves to each later one and releases at the last, which therefore
  // gets both a move and the release. A single point is a click without a move. The list must not
  // be empty, because the first point is read unconditionally.
  void drag(std::initializer_list<QPoint> points) {
    auto it = points.begin();
    tool.press(*it);
    for (++it; it != points.end(); ++it) tool.move(*it);
    tool.release(*(points.end() - 1));
  }

  testing_support::TempProgramFolder folder;
  PictureDocument doc;
  // The tool keeps a pointer to doc, so doc has to be declared before it: members are built in
  // this order and destroyed in reverse.
  DrawingTool tool{&doc};
};

TEST_F(DrawingOnADocument, StartValues) {
  // Colours as the program stores them: $00BBGGRR.
  EXPECT_EQ(tool.DrawObject, 1);
  EXPECT_EQ(tool.ToolKind, QStringLiteral("Object"));
  EXPECT_EQ(tool.PenColor.Value, 0x000000);
  EXPECT_EQ(tool.PenThickness, 1);
  EXPECT_EQ(tool.FillColor.Value, 0x00FFFF);
  EXPECT_EQ(SchemeColor(tool.FillColor), QColor(255, 255, 0)) << "$FFFF is yellow";
  EXPECT_EQ(tool.EraserColor.Value, 0x808080);
  EXPECT_EQ(tool.PaintBrushColor.Value, 0x0000FF);
  EXPECT_EQ(SchemeColor(tool.PaintBrushColor), QColor(255, 0, 0)) << "$FF is red";
  EXPECT_EQ(tool.BrushSize, 10);
  EXPECT_EQ(tool.BrushShape, 0);
  EXPECT_FALSE(tool.AutoFillClosed);
  EXPECT_FALSE(tool.FillClosedArmed);
}

TEST_F(DrawingOnADocument, ADragLeavesOnlyTheFinalShape) {
  // Holds the path of the latest signal, so it shows both the band during the drag and its removal
  // at the release.
  QPainterPath sketched;
  QObject::connect(&tool, &DrawingTool::sketchChanged, [&](const QPainterPath& p) { sketched = p; });
  // The fractions show how a position becomes a pixel: (10.4, 10.6) has to land on (10, 10), where
  // rounding to the nearest would give row 11.
  tool.press(QPointF(10.4, 10.6));
  tool.move({90, 10});
  tool.move({100, 60});
  EXPECT_FALSE(sketched.isEmpty()) << "the band follows the mouse";
  EXPECT_EQ(count(pic(), kBlack), 0) << "nothing is in the picture before the release";
  tool.move({30, 70});
  tool.release({30, 70});
  EXPECT_TRUE(sketched.isEmpty());
  EXPECT_EQ(pic().pixel(10, 10), kBlack);
  EXPECT_EQ(pic().pixel(30, 70), kBlack);
  // The two corners passed on the way must keep no trace of the line that was sketched to them.
  EXPECT_EQ(pic().pixel(90, 10), kWhite);
  EXPECT_EQ(pic().pixel(100, 60), kWhite);
  // The line goes 20 across and 60 down, so it has one pixel in each row: 70 - 10 + 1 = 61. More
  // would mean leftovers of an earlier sketch.
  EXPECT_EQ(count(pic(), kBlack), 61) << "one pixel a row from 10 to 70";

  // Rectangles and ellipses, filled or not.
  tool.AutoFillClosed = true;
  for (const int object : {drawing::Rectangle, drawing::Ellipse}) {
    doc.setPicture(white(120, 90));
    tool.DrawObject = object;
    // The drag swings out to (110, 85) and comes back to (60, 60). (105, 80) lies in the larger
    // shape given up on the way and (70, 70) just outside the final one. (20, 40) is halfway down
    // the left side, where rectangle and ellipse both have their outline, so the same checks serve
    // both.
    drag({{20, 20}, {110, 85}, {60, 60}});
    EXPECT_EQ(pic().pixel(40, 40), kYellow) << object;
    EXPECT_EQ(pic().pixel(70, 70), kWhite) << object;
    EXPECT_EQ(pic().pixel(105, 80), kWhite) << object;
    EXPECT_EQ(pic().pixel(20, 40), kBlack) << object;
  }
  tool.AutoFillClosed = false;
  doc.setPicture(white(120, 90));
  // DrawObject is still the ellipse from the loop's last round; (40, 20) is the top of its curve.
  drag({{20, 20}, {60, 60}});
  EXPECT_EQ(pic().pixel(40, 40), kWhite) << "an outline only";
  EXPECT_EQ(pic().pixel(40, 20), kBlack);
}

TEST_F(DrawingOnADocument, ThickPensHaveSquareEnds) {
  // A line from (10, 20) to (40, 20): a thin pen ends at its points, a
  // thick one half its width beyond them.
  const struct {
    // With half the width added at both ends, thickness 2 covers x from 9 to 41, which is pixels 9
    // to 40: black before the start, white past the end. Thickness 6 covers 7 to 43 across and 17
    // to 23 down, so all three probes are black.
    int thickness;
    QRgb beforeStart;  // (9, 20)
    QRgb pastTheEnd;   // (41, 20)
    QRgb twoRowsDown;  // (25, 22)
  } cases[] = {{1, kWhite, kWhite, kWhite}, {2, kBlack, kWhite, kWhite}, {6, kBlack, kBlack, kBlack}};
  for (const auto& c : cases) {
    doc.setPicture(white(120, 90));
    tool.PenThickness = c.thickness;
    drag({{10, 20}, {40, 20}});
    EXPECT_EQ(pic().pixel(10, 20), kBlack) << c.thickness;
    EXPECT_EQ(pic().pixel(40, 20), kBlack) << c.thickness;
    EXPECT_EQ(pic().pixel(9, 20), c.beforeStart) << c.thickness;
    EXPECT_EQ(pic().pixel(41, 20), c.pastTheEnd) << c.thickness;
    EXPECT_EQ(pic().pixel(25, 22), c.twoRowsDown) << c.thickness;
  }
}

TEST_F(DrawingOnADocument, TheFillFiresOnceAndStaysInside) {
  {
    // The inner block ends the painter before the tool works on the same image; two painters must
    // not be active on one QImage.
    QPainter p(&doc.editPicture());
    p.setPen(Qt::black);
    p.drawEllipse(QRect(20, 10, 60, 50));
    p.drawRect(QRect(90, 10, 20, 20));
  }
  // Arms a single fill: the press uses it up, and the fill starts from the press point, wherever
  // the button is let go.
  tool.FillClosedArmed = true;
  tool.press({50, 35});
  tool.move({100, 80});  // a fill click draws nothing as the mouse moves
  tool.release({100, 80});
  EXPECT_FALSE(tool.FillClosedArmed);
  EXPECT_EQ(pic().pixel(50, 35), kYellow);
  EXPECT_EQ(pic().pixel(100, 20), kWhite) << "another closed area";
  EXPECT_EQ(pic().pixel(21, 11), kWhite) << "outside the ellipse's curve";
  for (int y = 0; y < pic().height(); ++y)
    for (int x = 0; x < pic().width(); ++x)
      if (pic().pixel(x, y) == kYellow) {
        // An outline drawn with a one pixel pen reaches one pixel beyond the given size, hence 61
        // by 51 for an ellipse of 60 by 50.
        ASSERT_TRUE(QRect(20, 10, 61, 51).contains(x, y)) << x << "," << y;
      }
  EXPECT_EQ(count(pic(), kBlack) > 0, true);
  // Kept to show that the next stroke adds no further fill.
  const int yellow = count(pic(), kYellow);

  // The next press draws the current object again.
  drag({{5, 80}, {15, 80}});
  EXPECT_EQ(count(pic(), kYellow), yellow);
  EXPECT_EQ(pic().pixel(10, 80), kBlack);
}

TEST(FillClosedArea, ToleranceAndEdges) {
  // Columns 0..9 grow darker by 15 levels each: within 100 of white up to
  // column 6 (90 darker), not at column 7 (105).
  QImage img(10, 4, QImage::Format_ARGB32);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) img.setPixel(x, y, qRgb(255 - 15 * x, 255 - 15 * x, 255 - 15 * x));
  // The difference is measured from the start pixel and not from neighbour to neighbour:
  // neighbours differ by just 15, so a fill comparing those would run through all ten columns.
  const QRect r = drawing::FillClosedArea(img, {0, 0}, kRed);
  EXPECT_EQ(r, QRect(0, 0, 7, 4));
  EXPECT_EQ(img.pixel(6, 3), kRed);
  EXPECT_NE(img.pixel(7, 0), kRed);
  // Column 10 is one past the right edge; a start outside the image gives an empty rectangle.
  EXPECT_TRUE(drawing::FillClosedArea(img, {10, 0}, kRed).isEmpty());
  // A fill colour alike the area's own still ends.
  QImage plain = white(50, 40);
  // 0xfffefefe is within the tolerance of white, so a filled pixel still looks like one to fill.
  // The fill has to end all the same and report the whole image.
  EXPECT_EQ(drawing::FillClosedArea(plain, {3, 3}, 0xfffefefe), plain.rect());
}

TEST_F(DrawingOnADocument, BrushStampsAndTheSpray) {
  // A fixed seed makes the spray, and so the number of dots, repeatable.
  std::mt19937 random(7);
  const QImage spray = drawing::BrushStamp(drawing::Spray, 21, Qt::red, random);
  int dots = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (qAlpha(spray.pixel(x, y)) != 0) {
        ++dots;
        EXPECT_EQ(spray.pixel(x, y), kRed);
        // The centre of a stamp of 21 is pixel (10, 10); the dots stay strictly within a radius of
        // 10.
        EXPECT_LT((x - 10) * (x - 10) + (y - 10) * (y - 10), 100) << x << "," << y;
      }
  EXPECT_GT(dots, 21);
  EXPECT_LE(dots, 3 * 21 + 1);
  // A fresh generator with the same seed, so the comparison does not depend on what the first one
  // has already produced.
  std::mt19937 again(7);
  EXPECT_EQ(drawing::BrushStamp(drawing::Spray, 21, Qt::red, again), spray) << "the same seed, the same spray";
  EXPECT_EQ(count(drawing::BrushStamp(drawing::Spray, 1, Qt::red, random), kRed), 0);
  EXPECT_EQ(count(drawing::BrushStamp(drawing::Square, 10, Qt::red, random), kRed), 100);
  const QImage circle = drawing::BrushStamp(drawing::Circle, 10, Qt::red, random);
  EXPECT_EQ(circle.pixel(5, 5), kRed);
  EXPECT_EQ(qAlpha(circle.pixel(0, 0)), 0);

}

// Distance squared from (x, y) to the segment a-b.
double toSegment2(QPointF p, QPointF a, QPointF b) {
  // Projects p on the line and clamps t to 0..1, so a point past an end is measured to that end.
  // With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the result is 9 + 16
  // = 25. a and b must differ, since their squared distance is the divisor.
  const QPointF d = b - a;
  const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
  const QPointF n = a + t * d - p;
  return QPointF::dotProduct(n, n);
}

TEST_F(DrawingOnADocument, AFastStrokeIsWhole) {
  // Two events far apart, as a fast mouse sends them.
  const QPoint a(10, 20), b(105, 70);
  tool.DrawObject = drawing::PaintBrush;
  tool.BrushShape = drawing::Circle;
  tool.BrushSize = 8;
  drag({a, b});
  // The stroke is about 107 pixels long, so 200 steps probe it roughly every half pixel and cannot
  // skip over a gap of a whole one.
  for (int i = 0; i <= 200; ++i) {
    const QPointF on = QPointF(a) + (QPointF(b - a) * i) / 200;
    EXPECT_EQ(pic().pixel(on.toPoint()), kRed) << "a gap at " << on.x() << "," << on.y();
  }

  // The spray: every stretch of the stroke has dots, and none lies beyond
  // the brush's reach of the stroke.
  doc.setPicture(white(120, 90));
  tool.BrushShape = drawing::Spray;
  tool.BrushSize = 15;
  // Seeding the tool's own generator makes the dots the same at every run.
  tool.seed(3);
  drag({a, b});
  std::vector<int> dotsNear(11, 0);
  for (int y = 0; y < pic().height(); ++y)
    for (int x = 0; x < pic().width(); ++x) {
      if (pic().pixel(x, y) != kRed) continue;
      // Half of brush size 15 is 7.5; the limit of 8 leaves room for rounding to whole pixels.
      ASSERT_LT(toSegment2(QPointF(x, y), a, b), 8.0 * 8.0) << x << "," << y;
      // The eleven probes lie about 10.7 pixels apart and each looks 8 around itself, so together
      // they cover the whole stroke; a dot may count for two of them.
      for (int i = 0; i <= 10; ++i)
        if (QLineF(QPointF(x, y), QPointF(a) + QPointF(b - a) * i / 10.0).length() < 8) ++dotsNear[size_t(i)];
    }
  for (int i = 0; i <= 10; ++i) EXPECT_GT(dotsNear[size_t(i)], 0) << "no dots near a tenth " << i << " of the way";

  // The eraser: every pixel on the way.
  doc.setPicture(white(120, 90));
  tool.DrawObject = drawing::Eraser;
  drag({{5, 80}, {115, 10}});
  // The path goes 110 across and 70 up, so it takes one pixel a column: 115 - 5 + 1 = 111.
  EXPECT_EQ(count(pic(), 0xff808080u), 111) << "one pixel a column, none left out";
  // The total alone could hide a column with two pixels beside one with none.
  for (int x = 5; x <= 115; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 90; ++y) inColumn += pic().pixel(x, y) == 0xff808080u;
    EXPECT_EQ(inColumn, 1) << x;
  }
}

TEST_F(DrawingOnADocument, PointsAndTheEraser) {
  tool.DrawObject = drawing::Point;
  // The press and both moves each leave a point; the release falls on the last one and adds no new
  // pixel.
  drag({{5, 5}, {6, 5}, {7, 5}});
  EXPECT_EQ(count(pic(), kBlack), 3) << "a trail of points";
  tool.DrawObject = drawing::Eraser;
  drag({{6, 5}});
  EXPECT_EQ(pic().pixel(6, 5), 0xff808080u) << "an opaque picture takes the eraser's colour";
  QImage clear = white(20, 20);
  // Both pictures start in the same format, so this one transparent pixel, far from the erased
  // one, is what changes the eraser's effect.
  clear.setPixel(0, 0, qRgba(255, 255, 255, 0));
  doc.setPicture(clear);
  drag({{6, 5}});
  EXPECT_EQ(qAlpha(pic().pixel(6, 5)), 0) << "a picture with transparency is erased to it";
}

TEST_F(DrawingOnADocument, EveryReleaseTakesASnapshot) {
  const int before = doc.snapshots().LastSnapshot;
  // Both flags are cleared first, so that finding them set proves the release did it, even for a
  // stroke that changed no pixel.
  AppGlobals.UnsavedEdits = false;
  doc.Modified = false;
  tool.DrawObject = drawing::Point;
  drag({{500, 500}});  // outside: nothing drawn
  EXPECT_EQ(doc.snapshots().LastSnapshot, before + 1);
  EXPECT_TRUE(doc.Modified);
  EXPECT_TRUE(AppGlobals.UnsavedEdits);
  drag({{5, 5}, {8, 8}, {9, 9}});
  EXPECT_EQ(doc.snapshots().LastSnapshot, before + 2) << "one a stroke";
}

TEST(TextLines, SplitAndCapped) {
  EXPECT_EQ(drawing::SplitTextLines(QStringLiteral("one")).lines, QStringList{QStringLiteral("one")});
  EXPECT_EQ(drawing::SplitTextLines(QStringLiteral("a\r\nb\nc")).lines,
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  QStringList many;
  for (int i = 0; i < 60; ++i) many << QString::number(i);
  // The 60 lines are numbered from 0, so the 51 that are kept end with "50"; total still tells the
  // full number.
  const drawing::TextLines capped = drawing::SplitTextLines(many.join(QStringLiteral("\r\n")));
  EXPECT_TRUE(capped.capped);
  EXPECT_EQ(capped.total, 60);
  EXPECT_EQ(capped.lines.size(), 51);
  EXPECT_EQ(capped.lines.back(), QStringLiteral("50"));
}

TEST(TextLines, LinesLieSizePlus15Apart) {
  drawing::TextStyle style;
  // The stems of an H run its full height, so each text line makes one unbroken band of ink rows.
  style.text = QStringLiteral("HH\r\nHH\r\nHHHH");
  style.size = 12;
  style.colour = Qt::blue;
  style.shadow = QColor(0, 0, 0);
  style.highlight = QColor(255, 255, 0);
  QImage img = white(300, 200);
  const QRect changed = drawing::DrawTextLines(img, style, {40, 30});
  const auto bands = inkBands(img);
  ASSERT_EQ(bands.size(), 3u);
  // Size 12 plus 15 is 27 rows from the top of one line to the top of the next.
  EXPECT_EQ(bands[1].first - bands[0].first, 27);
  EXPECT_EQ(bands[2].first - bands[1].first, 27);
  EXPECT_GE(bands[0].first, 30);
  // The third line starts at 30 + 2 x 27 = 84, so 60 rows from 30 reach into it: the reported area
  // must span all three lines.
  EXPECT_TRUE(changed.contains(QRect(40, 30, 20, 60)));
  // The highlight on the letters' edges and the faint grey shadow beside them.
  bool highlight = false, shadow = false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      // Telling the colours apart: yellow has much more red than blue, the blue letters the
      // reverse, and the shadow on white is a grey with equal channels below 255.
      highlight |= qRed(p) > qBlue(p) + 60;
      shadow |= qRed(p) == qGreen(p) && qRed(p) < 255 && qBlue(p) == qRed(p);
    }
  EXPECT_TRUE(highlight);
  EXPECT_TRUE(shadow);

  // The rectangle goes around every line, the last and widest included.
  style.rectangle = true;
  style.rectangleColour = Qt::red;
  QImage boxed = white(400, 300);
  drawing::DrawTextLines(boxed, style, {80, 80});
  // The bounds start at the opposite extremes, so the first red pixel sets all four.
  int left = 400, right = -1, top = 300, bottom = -1;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (boxed.pixel(x, y) == kRed) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 30);
  // 12 x 4 is the text size times the four letters of the longest line.
  EXPECT_EQ(right, 80 + 50 + 12 * 4);
  EXPECT_EQ(top, 80 - (24 + 30));
  // The copy leaves out the red frame itself, which would otherwise count as ink in every row. Its
  // row 0 is row top + 1 of the image, which the last check adds back.
  const auto textBands = inkBands(boxed.copy(QRect(left + 1, top + 1, right - left - 1, bottom - top - 1)));
  ASSERT_FALSE(textBands.empty());
  EXPECT_LT(textBands.back().second + top + 1, bottom);
}

TEST_F(DrawingOnADocument, TheTextToolDrawsAtTheReleaseThenTrimsTheBackground) {
  AppGlobals.AddTextString = QStringLiteral("Hi");
  AppGlobals.AddTextSize = 10;
  AppGlobals.AddTextColor = TColor(0xFF0000);  // blue
  AppGlobals.AddTextRectangle = false;
  // With white as background the empty paper around the text can be cut away, which is why the
  // document becomes smaller than 60 by 40.
  AppGlobals.PictureBackColor = TColor(0xFFFFFF);  // the picture's white counts as background
  tool.ToolKind = QStringLiteral("Text");
  tool.DrawObject = drawing::Text;
  const int before = doc.snapshots().LastSnapshot;
  drag({{30, 20}});
  EXPECT_LT(doc.size().width(), 60);
  EXPECT_LT(doc.size().height(), 40);
  bool text = false;
  for (int y = 0; y < pic().height(); ++y)
    for (int x = 0; x < pic().width(); ++x) text |= qBlue(pic().pixel(x, y)) > qRed(pic().pixel(x, y)) + 60;
  EXPECT_TRUE(text);
  // Drawing and trimming together make one snapshot, so they are a single step.
  EXPECT_EQ(doc.snapshots().LastSnapshot, before + 1);
  // These globals would carry over into later tests; SetUp resets the colour but not the text.
  AppGlobals.PictureBackColor = TColor(0);
  AppGlobals.AddTextString.clear();
}

// ---------------------------------------------------------------- the window

class DrawingWindow : public ::testing::Test {
 protected:
  // Opens a real picture window on a saved white file of 200 by 150 pixels. w stays null when a
  // check here fails, and TearDown runs even then, so it tests w first.
  void SetUp() override {
    AppGlobals.ProgramFolder = folder.path();
    AppGlobals.PictureBackColor = TColor(0);
    const QString file = QDir(folder.path()).filePath(QStringLiteral("canvas.png"));
    ASSERT_TRUE(writePicture(white(200, 150), file));
    o = openFile(file);
    ASSERT_TRUE(o.shown);
    w = o.window;
    // A fixed zoom and no centring keep the picture's place in the view independent of the
    // window's size.
    w->Image1->setZoom(100);
    w->Image1->setCentered(false);
  }
  void TearDown() override {
    // Cleared before closing, so that the window does not close with changes marked as unsaved.
    if (w) w->Modified = false;
    closeWindow(o.window);
  }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* vp = w->Image1->viewport();
    // Follows Qt's convention: a release no longer lists its button among those held, while a move
    // names no button of its own and lists only the held ones.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    // sendEvent delivers at once, so the effects can be checked on the next line without an event
    // loop.
    QApplication::sendEvent(vp, &e);
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  testing_support::RecordingHost host;
  Opened o;
  TMDIChild1* w = nullptr;
};

TEST_F(DrawingWindow, SwitchMouseAndStatus) {
  GlowButton* bulb = w->Button(QStringLiteral("TDrwOnOffBtn"));
  ASSERT_TRUE(bulb);
  EXPECT_FALSE(w->DrawEnabled);
  EXPECT_EQ(bulb->text(), QStringLiteral("Draw Off"));
  EXPECT_TRUE(w->Action(QStringLiteral("SetObjecttoLine2"))->isChecked());

  w->Action(QStringLiteral("EnableDraw1"))->trigger();
  EXPECT_TRUE(w->DrawEnabled);
  EXPECT_EQ(bulb->text(), QStringLiteral("Draw On"));
  EXPECT_TRUE(w->Action(QStringLiteral("EnableDraw1"))->isChecked());
  EXPECT_FALSE(w->Action(QStringLiteral("DisableDraw1"))->isChecked());

  // A drag draws a line into the picture, and the release takes a snapshot.
  const int before = w->Document->snapshots().LastSnapshot;
  const QPoint from = w->Image1->pictureToView(QPointF(20, 30)).toPoint();
  const QPoint to = w->Image1->pictureToView(QPointF(120, 30)).toPoint();
  mouse(QEvent::MouseButtonPress, from);
  mouse(QEvent::MouseMove, to);
  // The panel shows the position in the view, not the one in the picture.
  EXPECT_EQ(host.statusPanels[3], QStringLiteral("Mouse X = %1, Mouse Y = %2").arg(to.x()).arg(to.y()));
  mouse(QEvent::MouseButtonRelease, to);
  // Halfway along the line from 20 to 120 in row 30.
  EXPECT_EQ(w->Document->picture().pixel(70, 30), kBlack);
  EXPECT_EQ(w->Document->snapshots().LastSnapshot, before + 1);
  EXPECT_TRUE(w->Modified);

  // Another tool from the menu: only its item carries the check mark.
  w->Action(QStringLiteral("SetSprayPaintBrush2"))->trigger();
  EXPECT_EQ(w->Drawing->Tool->DrawObject, drawing::PaintBrush);
  EXPECT_EQ(w->Drawing->Tool->BrushShape, drawing::Spray);
  // The action triggered was another one, SetSprayPaintBrush2: both entries for the same brush
  // have to share the check mark.
  EXPECT_TRUE(w->Action(QStringLiteral("SetSprayPaintBrush1"))->isChecked());
  EXPECT_FALSE(w->Action(QStringLiteral("SetObjecttoLine2"))->isChecked());

  // The right button switches drawing off.
  mouse(QEvent::MouseButtonPress, from, Qt::RightButton);
  mouse(QEvent::MouseButtonRelease, from, Qt::RightButton);
  EXPECT_FALSE(w->DrawEnabled);
  EXPECT_EQ(bulb->text(), QStringLiteral("Draw Off"));
  // The right click ends drawing without counting as a stroke, so no snapshot is added.
  EXPECT_EQ(w->Document->snapshots().LastSnapshot, before + 1);
}

// Text from the Add Text dialog, placed with a click: blue letters on white,
// and around them the shadow is a faint one, never a dark halo.
TEST_F(DrawingWindow, TextCastsOnlyAFaintShadow) {
  TAddText1 dialog;
  // The global points at a local dialog, so it has to be set before the action runs and cleared
  // before this test returns.
  AddText1 = &dialog;
  AppGlobals.AddTextSize = 16;
  AppGlobals.AddTextColor = TColor(0xFF0000);        // blue
  AppGlobals.AddTextHiliteColor = TColor(0xFF0000);  // blue: the letters stay one colour
  AppGlobals.AddTextShadowColor = TColor(0);         // black
  AppGlobals.AddTextRectangle = false;
  // Set up before the action is triggered, because the answer must be waiting when the dialog
  // opens.
  QPointer<QTimer> pending = answerNextDialog([](QDialog& d) {
    auto& text = static_cast<TAddText1&>(d);
    text.Text1->setFocus();
    QTest::keyClicks(text.Text1, QStringLiteral("Harbour"));
    QTest::mouseClick(text.OKBtn1, Qt::LeftButton);
  });
  w->Action(QStringLiteral("AddTexttoPicture1"))->trigger();
  // The QPointer is null if the timer is already gone, and deleting null does nothing.
  delete pending.data();
  ASSERT_TRUE(w->DrawEnabled);
  const QPoint at = w->Image1->pictureToView(QPointF(30, 40)).toPoint();
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseButtonRelease, at);

  // Blue letters; every grey pixel (background or shadow) within 3 of white.
  const QImage& pic = w->Document->picture();
  int letters = 0, darkestGrey = 255;
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x) {
      const QRgb p = pic.pixel(x, y);
      if (qBlue(p) > 200 && qRed(p) < 60) ++letters;
      // White counts as grey here too, so the value starts at 255 and falls only where a shadow
      // darkens the paper.
      if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) darkestGrey = std::min(darkestGrey, qRed(p));
    }
  EXPECT_GT(letters, 50);
  EXPECT_GE(darkestGrey, 252);
  AddText1 = nullptr;
  AppGlobals.AddTextString.clear();
}

TEST_F(DrawingWindow, TooManyTextLinesAreCappedWithOneMessage) {
  QStringList lines;
  for (int i = 0; i < 60; ++i) lines << QStringLiteral("x");
  AppGlobals.AddTextString = lines.join(QLatin1Char('\n'));
  AppGlobals.AddTextSize = 1;
  w->Drawing->Tool->ToolKind = QStringLiteral("Text");
  w->Drawing->Tool->DrawObject = drawing::Text;
  w->Drawing->EnableDraw1Click();
  // Two clicks draw the capped text twice, yet the message may appear only once.
  for (int i = 0; i < 2; ++i) {
    mouse(QEvent::MouseButtonPress, {5, 5});
    mouse(QEvent::MouseButtonRelease, {5, 5});
  }
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].text, QStringLiteral("The text has 60 lines; only the first 51 are drawn."));
  AppGlobals.AddTextString.clear();
}

}  // namespace
