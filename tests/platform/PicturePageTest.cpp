// The one-picture page: the preview's geometry, and the page printed to PDF.

#include "platform/print/PicturePage.h"
#include "platform/print/Printers.h"

#include "PdfProbe.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace print;
using namespace testing_support;

namespace {

// The fraction of the share is lost downwards, not rounded: 12 percent of 291 is 34.92, and less
// the offset of 35 that has to come out as -1, where rounding would give 0. Low bar positions give
// negative results, so whoever uses the value as a size or a place has to bound it.
TEST(PicturePreview, ScrollBarValuesAreTheirShareOfTheBarLessTheOffset) {
  EXPECT_EQ(scrollBarValue(291, 0, 35), -35);
  EXPECT_EQ(scrollBarValue(291, 12, 35), -1);
  EXPECT_EQ(scrollBarValue(291, 100, 35), 256);
  EXPECT_EQ(scrollBarValue(257, 100, 42), 215);
}

TEST(PicturePreview, ScrollBarsSizeAndPlaceThePicture) {
  const PreviewLayout start;  // 193 x 133 at (20, 44), description at 212
  struct Case {
    bool vertical;
    ScrollMode mode;
    int position;
    QRect picture;
    int descriptionTop;
  } cases[] = {
      // Sizes never drop below one pixel.
      {true, ScrollMode::Size, 0, {20, 44, 193, 1}, 212},
      {true, ScrollMode::Size, 12, {20, 44, 193, 1}, 212},
      {true, ScrollMode::Size, 50, {20, 44, 193, 110}, 212},
      {true, ScrollMode::Size, 100, {20, 44, 193, 256}, 44 + 256 + 2},  // description under the picture
      {false, ScrollMode::Size, 0, {20, 44, 1, 133}, 212},
      {false, ScrollMode::Size, 100, {20, 44, 215, 133}, 212},
      // Moving: off the panel or against its edge goes back to (20, 44).
      {true, ScrollMode::Position, 50, {20, 110, 193, 133}, 110 + 133 + 2},
      {true, ScrollMode::Position, 0, {20, 44, 193, 133}, 212},
      {false, ScrollMode::Position, 50, {86, 44, 193, 133}, 212},
      {false, ScrollMode::Position, 0, {20, 44, 193, 133}, 212},
  };
  // The expected numbers follow from the bar values. Down the panel, half of 291 is 145, less 35
  // is 110, taken as the height or as the top; across it, half of 257 is 128, less 42 is 86. The
  // description moves only when the picture reaches it: a height of 110 ends at 154 and leaves it
  // at 212, while a top of 110 pushes it to 245.
  for (const auto& c : cases) {
    const PreviewLayout got =
        c.vertical ? scrollVertical(start, c.position, c.mode) : scrollHorizontal(start, c.position, c.mode);
    EXPECT_EQ(got.picture, c.picture) << c.vertical << " " << int(c.mode) << " " << c.position;
    EXPECT_EQ(got.descriptionTop, c.descriptionTop) << c.vertical << " " << int(c.mode) << " " << c.position;
  }

  // The description settles under a tall picture, however often the bar moves.
  PreviewLayout tall = scrollVertical(start, 100, ScrollMode::Size);
  // Each pass feeds the last layout back in, so a description placed relative to its own old top
  // would creep down. It has to come from the picture alone: 44 + 256 + 2 is 302.
  for (int i = 0; i < 3; ++i) {
    tall = scrollVertical(tall, 100, ScrollMode::Size);
    EXPECT_EQ(tall.descriptionTop, 302);
  }
}

// Width and height are limited separately, to 193 and 133, so proportions can change: 100 x 3000
// becomes 100 x 133. The left edge is half of what remains of the 240 pixel panel: (240 - 100) / 2
// is 70, and (240 - 193) / 2 is 23 with the half dropped.
TEST(PicturePreview, SmallPicturesKeepTheirSizeCentredAcrossThePanel) {
  EXPECT_EQ(fitPreviewPicture({100, 50}), QRect(70, 44, 100, 50));
  EXPECT_EQ(fitPreviewPicture({4000, 3000}), QRect(23, 44, 193, 133));
  EXPECT_EQ(fitPreviewPicture({100, 3000}), QRect(70, 44, 100, 133));
  EXPECT_EQ(fitPreviewPicture({}), QRect(23, 44, 193, 133));  // nothing loaded
}

TEST(PicturePreview, PreviewPixelsBecomePageInches) {
  // The panel stands for 8.0 by 10.5 inches: half of it across is 4.0.
  EXPECT_EQ(previewToInches(QRect(0, 0, kPreviewPanelWidth / 2, kPreviewPanelHeight)), QRectF(0, 0, 4.0, 10.5));
  EXPECT_EQ(previewToInches(QRect(60, 30, 120, 60)), QRectF(2.0, 1.0, 4.0, 2.0));
  // Each axis is scaled by its own panel side: 50 of 200 across is a quarter of 8.0 inches, 50 of
  // 300 down is a sixth of 10.5.
  EXPECT_EQ(previewToInches(QRect(50, 50, 100, 100), QSize(200, 300)), QRectF(2.0, 1.75, 4.0, 3.5));
  EXPECT_DOUBLE_EQ(descriptionTopInches(212, 315), 212.0 / 315 * 10.5 + 0.25);
}

TEST(PicturePagePrint, PrintsHeaderTitlePictureAndDescriptionWhereLaidOut) {
  QTemporaryDir dir;
  const QString file = dir.filePath("page.pdf");
  auto printer = makePdfPrinter(file);

  PicturePage page;
  page.title = "Holiday at Sea";
  page.titleFont = QFont("Liberation Sans", 14);
  page.titleColor = Qt::darkBlue;
  page.picture = QImage(200, 100, QImage::Format_RGB32);
  page.picture.fill(Qt::red);
  page.pictureArea = QRectF(1.0, 1.5, 4.0, 2.0);  // stretched from 2:1 to fill it
  page.description = "First line\n\rSecond line\n\r";
  page.descriptionFont = QFont("Liberation Sans", 10);
  page.descriptionTop = 4.0;
  page.date = "12/6/2026";
  page.time = "9:05:03 PM";
  QString error;
  ASSERT_TRUE(printPicturePage(printer.get(), page, &error)) << qPrintable(error);

  ASSERT_EQ(pdfPageCount(file), 1);
  const auto pages = pdfWords(file);
  const PdfPage& p = pages.at(0);
  // Positions read from the PDF count from the paper's edge, the layout's from the margin, so
  // every expected place adds m.
  const double m = 0.1, tol = 0.03;
  EXPECT_NEAR(p.find("Date:")->x, m + 0.3, tol);
  EXPECT_NEAR(p.find("Date:")->y, m + 0.2, tol);
  EXPECT_NEAR(p.find("Time:")->y, m + 0.3, tol);
  EXPECT_NEAR(p.find("9:05:03 PM")->x, m + 0.9, tol);
  const auto title = p.find("Holiday at Sea");
  ASSERT_TRUE(title);
  EXPECT_NEAR((title->x + title->right) / 2, m + 4.0, tol);
  EXPECT_NEAR(title->y, m + 0.25, tol);
  const auto first = p.find("First line");
  const auto second = p.find("Second line");
  ASSERT_TRUE(first && second);
  EXPECT_NEAR((first->x + first->right) / 2, m + 4.0, tol);
  EXPECT_NEAR((second->x + second->right) / 2, m + 4.0, tol);
  EXPECT_NEAR(first->y, m + 4.0, tol);
  // The pair "\n\r" has to count as a single break; taken as two, the second line would sit about
  // 0.16 inch too low.
  EXPECT_NEAR(second->y - first->y, 10.0 / 72 * 1.15, 0.03);  // one line lower

  const QImage shot = pdfRender(file, 1, 50);
  // Takes layout inches and reads the pixel there, at the 50 pixels per inch of the rendering. The
  // limits leave room for slight colour shifts.
  auto redAt = [&](double x, double y) {
    const QRgb c = shot.pixel(int((m + x) * 50), int((m + y) * 50));
    return qRed(c) > 230 && qGreen(c) < 30 && qBlue(c) < 30;
  };
  // The picture covers 1.0 to 5.0 across and 1.5 to 3.5 down. Two probes lie 0.1 inch inside
  // opposite corners, the other two 0.1 inch beyond the right and bottom edges.
  EXPECT_TRUE(redAt(1.1, 1.6));
  EXPECT_TRUE(redAt(4.9, 3.4));
  EXPECT_FALSE(redAt(5.1, 2.5));
  EXPECT_FALSE(redAt(3.0, 3.6));
}

TEST(PicturePagePrint, APageThatCannotBeWrittenIsReported) {
  QTemporaryDir dir;
  auto printer = makePdfPrinter(dir.filePath("missing/page.pdf"));
  QString error;
  // The folder "missing" is never created, so the file cannot be opened; an empty page is enough
  // to show it.
  EXPECT_FALSE(printPicturePage(printer.get(), PicturePage{}, &error));
  EXPECT_TRUE(error.contains("missing/page.pdf")) << qPrintable(error);
}

}  // namespace
