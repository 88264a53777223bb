// The geometry of selections, without a window.
#include "PictureTestSupport.h"
#include "picture/Selection.h"

#include <gtest/gtest.h>

using selection::Shape;

TEST(SelectionGeometry, ShapesOfADrag) {
  struct Case {
    Shape shape;
    QPointF press, to;
    QRectF bounds;  // empty: nothing selected
  } cases[] = {
      {Shape::Rectangle, {10, 20}, {50, 60}, {10, 20, 40, 40}},
      {Shape::Rectangle, {50, 60}, {10, 20}, {10, 20, 40, 40}},  // dragged up and left
      {Shape::Rectangle, {10, 20}, {10, 60}, {}},                // no width
      {Shape::Rounded, {10, 20}, {50, 60}, {10, 20, 40, 40}},
      {Shape::Rounded, {10, 20}, {50, 20}, {}},                  // no height
      // The ellipse is centred on the press: |dx| wide, |dy| high.
      {Shape::Ellipse, {100, 100}, {140, 120}, {80, 90, 40, 20}},
      {Shape::Ellipse, {100, 100}, {60, 80}, {80, 90, 40, 20}},
      {Shape::Ellipse, {100, 100}, {100, 130}, {}},
      {Shape::Freehand, {0, 0}, {10, 10}, {}},                   // free-hand shapes come from their points
  };
  for (const Case& c : cases) {
    const QPainterPath p = selection::ShapePath(c.shape, c.press, c.to);
    if (c.bounds.isEmpty()) {
      EXPECT_TRUE(p.isEmpty()) << int(c.shape);
    } else {
      EXPECT_EQ(p.boundingRect(), c.bounds) << int(c.shape);
    }
  }
  // Rounded corners (25 by 25) leave the very corner out; the ellipse its.
  EXPECT_FALSE(selection::ShapePath(Shape::Rounded, {0, 0}, {100, 100}).contains(QPointF(1, 1)));
  EXPECT_TRUE(selection::ShapePath(Shape::Rounded, {0, 0}, {100, 100}).contains(QPointF(13, 1)));
  EXPECT_TRUE(selection::ShapePath(Shape::Rectangle, {0, 0}, {100, 100}).contains(QPointF(1, 1)));
  EXPECT_FALSE(selection::ShapePath(Shape::Ellipse, {50, 50}, {100, 100}).contains(QPointF(27, 27)));

  EXPECT_TRUE(selection::FreehandPath({{0, 0}, {10, 0}}).isEmpty());
  EXPECT_TRUE(selection::FreehandPath({{0, 0}, {10, 0}, {20, 0}}).isEmpty());  // a line has no area
  EXPECT_EQ(selection::FreehandPath({{0, 0}, {10, 0}, {0, 10}}).boundingRect(), QRectF(0, 0, 10, 10));
}

TEST(SelectionGeometry, CropRectangleIsTheBoundingBoxInsideThePicture) {
  const QSize picture(100, 80);
  EXPECT_EQ(selection::BoundingRect(selection::ShapePath(Shape::Rectangle, {10, 20}, {50, 60}), picture),
            QRect(10, 20, 40, 40));
  // Partly outside: clipped; wholly outside or nothing: empty.
  EXPECT_EQ(selection::BoundingRect(selection::ShapePath(Shape::Rectangle, {-10, -10}, {20, 500}), picture),
            QRect(0, 0, 20, 80));
  EXPECT_TRUE(selection::BoundingRect(selection::ShapePath(Shape::Rectangle, {200, 200}, {300, 300}), picture).isEmpty());
  EXPECT_TRUE(selection::BoundingRect({}, picture).isEmpty());
  // Fractions touch the pixels they cover.
  EXPECT_EQ(selection::BoundingRect(selection::ShapePath(Shape::Ellipse, {50.5, 40}, {60, 50}), picture),
            QRect(45, 35, 11, 10));
}

TEST(SelectionGeometry, AreasMasksAndPaste) {
  const QImage picture = picture_test::pattern(100, 80);
  const QPainterPath ellipse = selection::ShapePath(Shape::Ellipse, {50, 40}, {130, 100});  // 80 x 60 box at (10, 10)

  const QImage area = selection::AreaOf(picture, ellipse);
  EXPECT_TRUE(picture_test::samePixels(area, picture.copy(10, 10, 80, 60)));
  const QImage masked = selection::MaskedAreaOf(picture, ellipse);
  ASSERT_EQ(masked.size(), QSize(80, 60));
  EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);            // corner: outside the ellipse
  EXPECT_EQ(masked.pixel(40, 30), picture.pixel(50, 40));  // centre: the picture's pixel, opaque
  EXPECT_TRUE(selection::AreaOf(picture, {}).isNull());

  // A rectangle needs no mask; an ellipse gets one.
  EXPECT_TRUE(selection::RegionOf(selection::ShapePath(Shape::Rectangle, {1, 2}, {11, 12}), picture.size()).mask.isNull());
  const imageops::Region r = selection::RegionOf(ellipse, picture.size());
  EXPECT_EQ(r.rect, QRect(10, 10, 80, 60));
  EXPECT_EQ(r.mask.size(), QSize(80, 60));
  EXPECT_TRUE(selection::RegionOf({}, picture.size()).wholePicture());

  // Paste: the clip, scaled to the box, lands inside the shape only.
  QImage target = picture;
  QImage clip(8, 6, QImage::Format_ARGB32);
  clip.fill(QColor(0, 255, 0));
  ASSERT_TRUE(selection::PasteInto(target, clip, ellipse));
  EXPECT_EQ(target.pixel(50, 40), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(11, 11), picture.pixel(11, 11));  // inside the box, outside the ellipse
  EXPECT_EQ(target.pixel(5, 5), picture.pixel(5, 5));
  QImage untouched = picture;
  EXPECT_FALSE(selection::PasteInto(untouched, QImage(), ellipse));
  EXPECT_FALSE(selection::PasteInto(untouched, clip, {}));
  EXPECT_EQ(untouched, picture);
}
