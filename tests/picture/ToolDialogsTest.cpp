// The pen thickness, picture size and text dialogs: what each hands back
// through AppGlobals on OK, and that every other way out stores nothing.
#include "TestSupport.h"
#include "core/Globals.h"
#include "picture/ToolDialogs.h"
#include "platform/StyledWidgets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// Each dialog test starts from a default AppGlobals, because the dialogs take their starting
// values from it when shown and write their results back to it on OK. TearDown puts the earlier
// values back, so settings such as a pen size or text colour do not leak into tests that run later
// in the same process.
class ToolDialogs : public ::testing::Test {
 protected:
  void SetUp() override { AppGlobals = TGlobals{}; }
  void TearDown() override { AppGlobals = saved_; }
  testing_support::InstalledNotices notes;

 private:
  // Copied while the fixture is constructed, which GoogleTest does before SetUp; a copy taken
  // after the reset would hold only defaults.
  TGlobals saved_ = AppGlobals;
};

// The other side is typed * otherSide / typedSide, rounded: 240 * 640 / 480 = 320, and 5 * 2 / 4 =
// 2.5 gives 3. A typedSide of 0 gives no value, as there is no ratio to divide by.
TEST(KeepAspect, OtherSideFollowsTheRatio) {
  struct Case {
    int typed, typedSide, otherSide;
    std::optional<int> other;
  } cases[] = {
      {240, 480, 640, 320},  // height 240 of 640 x 480
      {100, 640, 480, 75},   // width 100
      {1, 3, 2, 1},          // 0.67 rounds up
      {5, 4, 2, 3},          // 2.5 rounds away from zero
      {300, 0, 480, std::nullopt},  // no picture
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeepAspect(c.typed, c.typedSide, c.otherSide), c.other) << c.typed << " of " << c.typedSide;
}

TEST_F(ToolDialogs, ResizeKeepsTheAspectOfThePictureWithoutLoopingAndHandsBackOnOk) {
  TReSize1 d;
  // A picture opened 480 wide and 640 high, then turned: the ratio is the
  // one it has now.
  AppGlobals.OpenedWidth = 480;
  AppGlobals.OpenedHeight = 640;
  // The current size is the opened one with its sides swapped, so the two ratios give different
  // answers: a height of 240 gives width 320 from 640 x 480, but would give 180 from the opened
  // 480 x 640.
  AppGlobals.PictureWidth = 640;
  AppGlobals.PictureHeight = 480;
  d.show();
  EXPECT_EQ(d.windowTitle(), "ReSize Picture or Image");
  EXPECT_EQ(d.SpinHeight1->value(), 480);
  EXPECT_EQ(d.SpinWidth1->value(), 640);
  EXPECT_EQ(d.CHKASPECT->text(), "Maintain Picture Aspect Ratio (Width / Height) Relative Positions");
  EXPECT_EQ(d.CHKRESAMPLE->text(), "Resample Picture (Smooth Edges)");
  EXPECT_TRUE(d.CHKASPECT->isChecked());
  EXPECT_TRUE(d.CHKRESAMPLE->isChecked());

  d.SpinHeight1->setValue(240);
  EXPECT_EQ(d.SpinWidth1->value(), 320);
  // Now the width leads: 100 * 480 / 640 = 75.
  d.SpinWidth1->setValue(100);
  EXPECT_EQ(d.SpinHeight1->value(), 75);
  EXPECT_EQ(d.SpinWidth1->value(), 100);  // not set back by the height it set

  d.CHKRESAMPLE->setChecked(false);
  d.OKBtn1Click();
  EXPECT_FALSE(d.isVisible());
  // PictureHeight and PictureWidth carry the size both ways: the boxes are filled from them on
  // show, and OK overwrites them with the new size.
  EXPECT_EQ(AppGlobals.PictureHeight, 75);
  EXPECT_EQ(AppGlobals.PictureWidth, 100);
  EXPECT_FALSE(AppGlobals.ResizeResample);
  EXPECT_TRUE(AppGlobals.UnsavedEdits);
  EXPECT_FALSE(AppGlobals.Cancelled);
}

TEST_F(ToolDialogs, ResizeRefusesZeroAndLeavesTheOtherBoxWithoutAPicture) {
  TReSize1 d;
  d.show();
  // No picture (size 0): the other box stays.
  d.SpinWidth1->setValue(50);
  d.SpinHeight1->setValue(80);
  EXPECT_EQ(d.SpinWidth1->value(), 50);
  // A typed 0 is refused: the box keeps its last size.
  d.SpinWidth1->selectAll();
  // With the old text selected, the key replaces the whole entry; otherwise the 0 could join the
  // digits, as in 500, which is a valid size.
  QTest::keyClicks(d.SpinWidth1, QStringLiteral("0"));
  d.OKBtn1Click();
  EXPECT_EQ(AppGlobals.PictureWidth, 50);
  EXPECT_EQ(AppGlobals.PictureHeight, 80);
  // Nor can a value set from outside go below 1 or above 9999.
  d.show();
  // The OK above stored 50 x 80, so there is a ratio again. Left ticked, a width of 9999 would ask
  // for a height of 15998 and push the height box off the 1 expected below.
  d.CHKASPECT->setChecked(false);
  d.SpinHeight1->setValue(0);
  d.SpinWidth1->setValue(12000);
  EXPECT_EQ(d.SpinHeight1->value(), 1);
  EXPECT_EQ(d.SpinWidth1->value(), 9999);
}

TEST_F(ToolDialogs, ResizeEnterConfirmsAndEveryOtherCloseCancelsEvenAfterAConfirmedOne) {
  TReSize1 d;
  AppGlobals.OpenedWidth = AppGlobals.PictureWidth = 640;
  AppGlobals.OpenedHeight = AppGlobals.PictureHeight = 480;
  d.show();
  d.SpinHeight1->setFocus();
  d.SpinHeight1->setValue(240);
  QTest::keyClick(d.SpinHeight1, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_EQ(AppGlobals.PictureWidth, 320);

  using Close = std::function<void(TReSize1&)>;
  // The same dialog object was just accepted with Enter, so these closes also check that an
  // earlier OK is not carried over into a later cancel.
  const std::pair<const char*, Close> closes[] = {
      {"Cancel", [](TReSize1& r) { r.CancelBtn->click(); }},
      {"close box", [](TReSize1& r) { r.close(); }},
      {"Esc", [](TReSize1& r) { QTest::keyClick(r.SpinWidth1, Qt::Key_Escape); }},
  };
  for (const auto& [how, close] : closes) {
    // Cleared on each round, so that the flag seen afterwards was set by this close and not by the
    // one before.
    AppGlobals.Cancelled = false;
    d.show();
    // Moves the boxes away from the stored 320 x 240; without a change, a close that wrongly
    // stored them would go unnoticed.
    d.SpinWidth1->setValue(10);
    close(d);
    EXPECT_FALSE(d.isVisible()) << how;
    EXPECT_TRUE(AppGlobals.Cancelled) << how;
    EXPECT_EQ(AppGlobals.PictureWidth, 320) << how;
    EXPECT_EQ(AppGlobals.PictureHeight, 240) << how;
  }
}

TEST_F(ToolDialogs, ThicknessOrBrushSizeOnlyTheOneAskedFor) {
  TNewValue1 d;
  EXPECT_EQ(d.windowTitle(), "Select Pen Thickness");
  EXPECT_EQ(d.TrackBar1->toolTip(), "Select ThickNess of Line to Draw");
  AppGlobals.DrawThickness = 1;
  AppGlobals.DrawBrushSize = 10;

  // The mode picks which value the one slider edits: "B" the brush size, "P" the thickness. The
  // starting values 10 and 1 differ, so the slider shows which was loaded.
  AppGlobals.NewValueMode = QStringLiteral("B");
  d.show();
  EXPECT_EQ(d.TrackBar1->value(), 10);
  d.TrackBar1->setValue(40);  // the slider allows 1 to 15
  EXPECT_EQ(d.TrackBar1->value(), 15);
  d.OKBtn1Click();
  EXPECT_EQ(AppGlobals.DrawBrushSize, 15);
  EXPECT_EQ(AppGlobals.DrawThickness, 1);

  AppGlobals.NewValueMode = QStringLiteral("P");
  d.show();
  EXPECT_EQ(d.TrackBar1->value(), 1);
  d.TrackBar1->setValue(0);
  EXPECT_EQ(d.TrackBar1->value(), 1);
  d.TrackBar1->setValue(6);
  d.close();  // the close box stores nothing
  EXPECT_EQ(AppGlobals.DrawThickness, 1);
  d.show();
  d.TrackBar1->setValue(6);
  d.CancelBtn->click();
  EXPECT_EQ(AppGlobals.DrawThickness, 1);
  EXPECT_EQ(AppGlobals.DrawBrushSize, 15);
}

TEST_F(ToolDialogs, TextFontAndColoursAreStoredAndTheTextKept) {
  TAddText1 d;
  EXPECT_EQ(d.windowTitle(), "Add Text to Image or Picture");
  EXPECT_EQ(d.Label4->text(), "Set HiLite Color");
  ASSERT_EQ(d.ListBox1->count(), 13);
  EXPECT_EQ(d.ListBox1->item(0)->text(), "TEXTSTYLE_BLOCKSHADOW");
  EXPECT_EQ(d.ListBox1->item(12)->text(), "TEXTSTYLE_RAISEDLIGHT");
  AppGlobals.AddTextStyle = 6;
  AppGlobals.AddTextRectangle = true;
  d.show();
  EXPECT_EQ(d.ListBox1->currentRow(), 6);
  EXPECT_TRUE(d.CHKRECTANGLE->isChecked());

  QFont chosen(QStringLiteral("DejaVu Sans"), 14);
  chosen.setBold(true);
  chosen.setItalic(true);
  // Queued as the answer to the font request that the button makes, so the test needs nobody to
  // pick a font.
  notes->fonts.push_back(chosen);
  d.FontBtn->click();
  EXPECT_EQ(TextToolFontName(), "DejaVu Sans");
  // Bold and italic are separate bits, so both together give 3.
  EXPECT_EQ(TextToolFontStyle(), 1 | 2);
  EXPECT_EQ(AppGlobals.AddTextSize, 14);
  EXPECT_EQ(d.Text1->font().family(), "DejaVu Sans");
  EXPECT_TRUE(d.Text1->font().bold());

  // Each colour button stores its colour; a double-click on its label opens it too.
  notes->colours = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(10, 20, 30), std::nullopt};
  // The queued colours are used up in order, one per request, so these clicks must keep the order
  // of the list; the closing nullopt stands for a cancelled choice.
  d.TextClrBtn->click();
  d.TexShwClrBtn->click();
  QTest::mouseDClick(d.Label4, Qt::LeftButton);
  d.TextRectClrBtn->click();
  d.TextClrBtn->click();  // cancelled: the text colour stays
  EXPECT_EQ(AppGlobals.AddTextColor, RGBColor(255, 0, 0));
  EXPECT_EQ(AppGlobals.AddTextShadowColor, RGBColor(0, 0, 255));
  EXPECT_EQ(AppGlobals.AddTextHiliteColor, RGBColor(0, 128, 0));
  EXPECT_EQ(AppGlobals.AddTextRectColor, RGBColor(10, 20, 30));
  // The dialog previews the choices on its own widgets: the text box takes the text colour and
  // Label3 the shadow colour.
  EXPECT_EQ(d.Text1->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(d.Label3->palette().color(QPalette::WindowText), QColor(0, 0, 255));

  d.Text1->setPlainText(QStringLiteral("Summer\nat the sea"));
  d.CHKRECTANGLE->setChecked(false);
  d.ListBox1->setCurrentRow(2);
  d.OKBtn1Click();
  EXPECT_EQ(AppGlobals.AddTextString, "Summer\nat the sea");
  EXPECT_FALSE(AppGlobals.AddTextRectangle);
  // The style is stored as the row number in the list, so the order of the list entries matters.
  EXPECT_EQ(AppGlobals.AddTextStyle, 2);
  EXPECT_FALSE(AppGlobals.Cancelled);

  // The next use starts from the same text and font.
  d.show();
  EXPECT_EQ(d.Text1->toPlainText(), "Summer\nat the sea");
  EXPECT_EQ(TextToolFont(QFont(), 20).family(), "DejaVu Sans");
  // The size comes from the argument, not from the stored 14; family and italic come from the
  // chosen font.
  EXPECT_EQ(TextToolFont(QFont(), 20).pointSize(), 20);
  EXPECT_TRUE(TextToolFont(QFont(), 20).italic());
}

TEST_F(ToolDialogs, TextCancelOrCloseBoxDrawsNothing) {
  TAddText1 d;
  AppGlobals.AddTextString = QStringLiteral("before");
  for (bool closeBox : {false, true}) {
    AppGlobals.Cancelled = false;  // as a confirmed use before leaves it
    d.show();
    d.Text1->setPlainText(QStringLiteral("not this"));
    if (closeBox)
      d.close();
    else
      d.CancelBtn->click();
    EXPECT_TRUE(AppGlobals.Cancelled) << closeBox;
    // Checked besides the flag, so that text typed before a cancel is not stored along the way.
    EXPECT_EQ(AppGlobals.AddTextString, "before") << closeBox;
  }
}

}  // namespace
