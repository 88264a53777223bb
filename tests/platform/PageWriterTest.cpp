// Pages in inches on any paged device: the origin is the printable area's
// corner, wherever the device's margins put it.

#include "platform/print/PageWriter.h"

#include "PdfProbe.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace print;
using namespace testing_support;

// Writes a two-page PDF and finds its words again, measured in inches from the paper's corner.
TEST(PageWriter, PositionsCountFromThePrintableAreaAndHeadersRepeatPerPage) {
  QTemporaryDir dir;
  const QString file = dir.filePath("w.pdf");
  {
    // The inner block ends the writer's life, so the file is closed before it is read back.
    QPdfWriter pdf(file);
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.5, 0.75, 0.5, 0.5),
                                  QPageLayout::Inch));
    PageWriter w(&pdf);
    w.setFont(QFont("Liberation Sans", 12));
    // The header returns its height, which becomes bodyTop().
    w.setPageHeader([](PageWriter& pw) {
      pw.text(0, 0, QStringLiteral("Head%1").arg(pw.pageNumber()));
      return 0.5;
    });
    ASSERT_TRUE(w.begin("Job"));
    EXPECT_NEAR(w.printableSize().width(), 8.27 - 1.0, 0.01);
    EXPECT_DOUBLE_EQ(w.bodyTop(), 0.5);
    // 12 points are 1/6 inch; with 1.15 line spacing that is about 0.19.
    EXPECT_NEAR(w.lineHeight(), 12.0 / 72 * 1.15, 0.01);
    w.text(1.0, 2.0, "Here");
    // Past the limit the next page starts below its header.
    EXPECT_DOUBLE_EQ(w.breakIfPast(9.0, 9.0), 9.0);
    // Exactly 9.0 still fits; 9.01 turns the page and returns the new body top.
    EXPECT_DOUBLE_EQ(w.breakIfPast(9.01, 9.0), 0.5);
    w.text(2.0, w.bodyTop(), "There");
    ASSERT_TRUE(w.finish()) << qPrintable(w.error());
  }
  const auto pages = pdfWords(file);
  ASSERT_EQ(pages.size(), 2u);
  const auto here = pages[0].find("Here");
  ASSERT_TRUE(here);
  // Margins are added back: 1.5 across and 2.75 down.
  EXPECT_NEAR(here->x, 0.5 + 1.0, 0.02);
  EXPECT_NEAR(here->y, 0.75 + 2.0, 0.02);
  ASSERT_TRUE(pages[1].find("Head2"));
  EXPECT_NEAR(pages[1].find("Head2")->y, 0.75, 0.02);
  EXPECT_NEAR(pages[1].find("There")->y, 0.75 + 0.5, 0.02);
}
