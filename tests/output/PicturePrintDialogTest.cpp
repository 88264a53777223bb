// The picture page dialog: its preview from a file or a picture record, the
// scroll bars, texts, fonts and colours, and the page it prints.

#include "PrintFixture.h"

#include "output/PicturePrintDialog.h"
#include "platform/StyledWidgets.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace print_test {
namespace {

class PrintImg : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    AppGlobals.PrintPictureFile.clear();
    AppGlobals.ActivePictureID = 0;
  }
  QString pictureFile(const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // Shows the dialog afresh, as the print command does.
  void reshow() {
    dialog.hide();
    dialog.show();
  }
  TPrintImg1 dialog;
};

TEST_F(PrintImg, APictureFileFillsThePreviewOrKeepsItsOwnSmallerSizeCentred) {
  const struct {
    QSize picture;
    QRect preview;
  } cases[] = {
      {{100, 60}, {70, 44, 100, 60}},    // smaller both ways: its own size, centred across
      {{800, 600}, {23, 44, 193, 133}},  // larger: the designed preview
      {{150, 400}, {45, 44, 150, 133}},  // narrower only
  };
  for (const auto& c : cases) {
    AppGlobals.PrintPictureFile = pictureFile(QStringLiteral("p.png"), filled(c.picture.width(), c.picture.height(), Qt::red));
    reshow();
    EXPECT_EQ(dialog.Image1->geometry(), c.preview) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(dialog.Picture().size(), c.picture);
    EXPECT_EQ(dialog.Label2->y(), 212);
  }

  // A file that cannot be read leaves the preview empty; the texts stay
  // from the last use.
  dialog.Text1->setText(QStringLiteral("Kept"));
  QFile bad(dir.filePath(QStringLiteral("bad.jpg")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  AppGlobals.PrintPictureFile = bad.fileName();
  reshow();
  EXPECT_TRUE(dialog.Picture().isNull());
  EXPECT_EQ(dialog.Image1->geometry(), QRect(23, 44, 193, 133));
  EXPECT_EQ(dialog.Text1->text(), QStringLiteral("Kept"));
  EXPECT_TRUE(notices->messages.empty());
}

TEST_F(PrintImg, ScrollBarsSizeOrPlaceThePictureAndTheDescriptionKeepsBelowIt) {
  AppGlobals.PrintPictureFile = pictureFile(QStringLiteral("p.png"), filled(800, 600, Qt::red));
  reshow();
  // Size: 291 x 100% - 35 = 256 high, 257 x 100% - 42 = 215 wide; the
  // description moves to 2 pixels under the picture.
  dialog.VScrollBar->setValue(100);
  dialog.HScrollBar->setValue(100);
  EXPECT_EQ(dialog.Image1->geometry(), QRect(23, 44, 215, 256));
  EXPECT_EQ(dialog.Label2->y(), 44 + 256 + 2);
  // Low positions would give no or negative sizes: at least one pixel.
  dialog.VScrollBar->setValue(0);
  dialog.HScrollBar->setValue(10);
  EXPECT_EQ(dialog.Image1->size(), QSize(1, 1));
  EXPECT_EQ(dialog.Label2->y(), 212);

  dialog.PositionOption->click();
  dialog.VScrollBar->setValue(50);  // 291 x 50% - 35
  dialog.HScrollBar->setValue(40);  // 257 x 40% - 42
  EXPECT_EQ(dialog.Image1->pos(), QPoint(60, 110));
  dialog.HScrollBar->setValue(0);  // off the panel: back to the designed corner
  EXPECT_EQ(dialog.Image1->x(), 20);

  // Showing again starts over in size mode.
  reshow();
  EXPECT_TRUE(dialog.SizeOption->isChecked());
  EXPECT_EQ(dialog.Image1->geometry(), QRect(23, 44, 193, 133));
}

TEST_F(PrintImg, APictureRecordGivesTitleDescriptionAndPicture) {
  const qint64 id = addPicture(QStringLiteral("Family"), QStringLiteral("Jean-Luc"), QStringLiteral("At the lake"), {},
                               encoded(filled(90, 70, Qt::blue), "PNG"));
  AppGlobals.ActivePictureID = int(id);
  reshow();
  EXPECT_EQ(dialog.Text1->text(), QStringLiteral("Jean-Luc"));
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Jean-Luc"));
  EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("At the lake"));
  EXPECT_EQ(dialog.Image1->geometry(), QRect(75, 44, 90, 70));

  // A record that is not there: the title stays, the description empties.
  AppGlobals.ActivePictureID = int(id) + 50;
  reshow();
  EXPECT_EQ(dialog.Text1->text(), QStringLiteral("Jean-Luc"));
  EXPECT_TRUE(dialog.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(dialog.Picture().isNull());
}

TEST_F(PrintImg, TextsFontsAndColoursGoToThePreviewAndThePage) {
  reshow();
  // The preview's captions only mark the places: nothing typed, nothing printed.
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Title"));
  EXPECT_TRUE(dialog.Page().title.isEmpty());
  EXPECT_TRUE(dialog.Page().description.isEmpty());
  dialog.Text1->setText(QStringLiteral("Summer"));
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Summer"));
  dialog.Memo1->setPlainText(QStringLiteral("One\nTwo"));
  EXPECT_EQ(dialog.DescriptionText(), QStringLiteral("One\n\rTwo\n\r"));
  EXPECT_EQ(dialog.Label2->text(), QStringLiteral("One\nTwo"));
  EXPECT_EQ(dialog.Label2->size(), QSize(214, 61));
  dialog.Memo1->setPlainText(QString(320, QLatin1Char('x')));
  EXPECT_EQ(dialog.Memo1->toPlainText().size(), 300);
  EXPECT_EQ(dialog.Text1->maxLength(), 250);

  QFont chosen(QStringLiteral("DejaVu Serif"), 20);
  chosen.setItalic(true);
  const qreal previewSize = dialog.Label1->font().pointSizeF();
  notices->fonts.push_back(chosen);
  notices->colours.push_back(QColor(Qt::darkGreen));
  dialog.TFontBtn->click();
  dialog.TextClrBtn->click();
  // The preview keeps its scale; the page takes the edit's size.
  EXPECT_EQ(dialog.Label1->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_TRUE(dialog.Label1->font().italic());
  EXPECT_EQ(dialog.Label1->font().pointSizeF(), previewSize);
  EXPECT_EQ(dialog.Text1->font().pointSizeF(), 20);
  EXPECT_EQ(dialog.Label1->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
  notices->fonts.push_back(QFont(QStringLiteral("Liberation Serif"), 12));
  notices->colours.push_back(QColor(Qt::darkRed));
  dialog.DFontBtn->click();
  dialog.DClrBtn->click();

  const print::PicturePage page = dialog.Page();
  EXPECT_EQ(page.title, QStringLiteral("Summer"));
  EXPECT_EQ(page.titleFont.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_TRUE(page.titleFont.italic());
  EXPECT_EQ(page.titleFont.pointSizeF(), 20);
  EXPECT_EQ(page.titleColor, QColor(Qt::darkGreen));
  EXPECT_EQ(page.descriptionFont.family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(page.descriptionFont.pointSizeF(), 12);
  EXPECT_EQ(page.descriptionColor, QColor(Qt::darkRed));

  // A later showing keeps the fonts and colours chosen.
  reshow();
  EXPECT_EQ(dialog.Page().titleFont.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(dialog.Page().titleColor, QColor(Qt::darkGreen));
  EXPECT_EQ(dialog.Text1->palette().color(QPalette::Text), QColor(Qt::darkGreen));
}

TEST_F(PrintImg, OkPrintsTheLaidOutPageAndStaysOpen) {
  AppGlobals.PrintPictureFile = pictureFile(QStringLiteral("p.png"), filled(800, 600, Qt::red));
  reshow();
  dialog.Text1->setText(QStringLiteral("Holiday at Sea"));
  dialog.Memo1->setPlainText(QStringLiteral("First line\nSecond line"));
  dialog.OKBtn1->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(notices->messages.empty());
  ASSERT_EQ(jobTitles, QStringList{QStringLiteral("Holiday at Sea")});

  ASSERT_EQ(pdfPageCount(pdf(1)), 1);
  const PdfPage page = pdfWords(pdf(1)).at(0);
  EXPECT_AT(page, QStringLiteral("Date:"), 0.3, 0.2);
  EXPECT_AT(page, QStringLiteral("Time:"), 0.3, 0.3);
  const auto title = page.find(QStringLiteral("Holiday at Sea"));
  ASSERT_TRUE(title);
  EXPECT_NEAR((title->x + title->right) / 2, kMargin + 4.0, kTolerance);
  EXPECT_NEAR(title->y, kMargin + 0.25, kTolerance);
  // The description's preview top 212 of 315 pixels is 7.07 of 10.5
  // inches, printed 0.25 lower.
  const auto first = page.find(QStringLiteral("First line"));
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->y, kMargin + 212.0 / 315 * 10.5 + 0.25, kTolerance);
  EXPECT_NEAR((first->x + first->right) / 2, kMargin + 4.0, kTolerance);
  EXPECT_TRUE(page.has(QStringLiteral("Second line")));
  EXPECT_FALSE(page.has(QStringLiteral("Title")));

  // The preview picture at (23, 44), 193 by 133 of the 240 by 315 panel:
  // (0.77, 1.47) inches, 6.43 by 4.43, stretched.
  const QImage shot = pdfRender(pdf(1), 1, 50);
  const auto redAt = [&](double x, double y) {
    const QRgb c = shot.pixel(int((kMargin + x) * 50), int((kMargin + y) * 50));
    return qRed(c) > 220 && qGreen(c) < 40 && qBlue(c) < 40;
  };
  EXPECT_TRUE(redAt(0.82, 1.52));
  EXPECT_TRUE(redAt(7.15, 5.85));
  EXPECT_FALSE(redAt(0.70, 3.0));
  EXPECT_FALSE(redAt(7.25, 3.0));
  EXPECT_FALSE(redAt(4.0, 5.95));
  // No larger than paper needs: at most 300 pixels an inch.
  const auto images = pdfImages(pdf(1));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_LE(images[0].width, int(193.0 / 30 * 300) + 1);
}

TEST_F(PrintImg, APrinterThatWillNotStartIsReported) {
  reshow();
  nextPrinterFails = true;
  EXPECT_FALSE(dialog.PrintPicture());
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].caption, notices::ErrorCaption);
  EXPECT_TRUE(notices->saw(QStringLiteral("cannot be written")));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PrintImg, ThePopupMenuCopiesCutsAndPastesInTheFocusedEdit) {
  dialog.show();
  ASSERT_EQ(dialog.PopupMenu1->actions().size(), 3);
  const QStringList texts{dialog.PopupMenu1->actions()[0]->text(), dialog.PopupMenu1->actions()[1]->text(),
                          dialog.PopupMenu1->actions()[2]->text()};
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Copy"), QStringLiteral("Cut"), QStringLiteral("Paste")}));
  dialog.activateWindow();
  dialog.Text1->setText(QStringLiteral("Sunset"));
  dialog.Text1->setFocus();
  dialog.Text1->selectAll();
  dialog.Cut1Click();
  EXPECT_TRUE(dialog.Text1->text().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Sunset"));
  dialog.Memo1->setFocus();
  dialog.Paste1Click();
  EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Sunset"));
}

}  // namespace
}  // namespace print_test
