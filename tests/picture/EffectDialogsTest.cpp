// The effect dialogs: their modes as the user sees them, previews that are
// the operation applied to the picture handed over, what OK hands back and
// that every other close cancels.
#include "PictureTestSupport.h"
#include "picture/EffectDialogs.h"
#include "picture/PictureView.h"
#include "picture/PreviewsDialog.h"
#include "platform/StyledWidgets.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

using namespace picture_test;
using imageops::Operation;

namespace {

// Gives the expected result the previews are compared with. The image is taken by value, so the
// caller's picture stays as it was and can serve for several comparisons. An operation that fails
// is recorded as a test failure, but the test goes on with whatever the copy then holds.
QImage applied(QImage image, const Operation& op) {
  EXPECT_TRUE(imageops::apply(image, op));
  return image;
}

// The dialogs read their mode from AppGlobals and write their results there, so each test starts
// from a default TGlobals. The old contents are copied into saved_ when the fixture is
// constructed, which is before SetUp overwrites them, and TearDown puts them back for tests
// elsewhere in the program.
class EffectDialogs : public ::testing::Test {
 protected:
  void SetUp() override { AppGlobals = TGlobals{}; }
  void TearDown() override { AppGlobals = saved_; }
  // A small picture with see-through pixels: shown as it is, no reduced copy.
  QImage picture() const {
    QImage p = pattern(40, 30, 3);
    // The top row gets alpha 120, so a preview that lost or changed transparency would differ from
    // the expected picture. The red runs from 0 to 195, which keeps the pixels of the row
    // distinct.
    for (int x = 0; x < 40; ++x) p.setPixel(x, 0, qRgba(x * 5, 90, 200, 120));
    return p;
  }
  testing_support::InstalledNotices notes;

 private:
  TGlobals saved_ = AppGlobals;
};

// What the user sees of one slider. The tables below fill it by position, so the order of the
// fields matters: {0, 1000, 25, 0, "0", "1000"} is a range of 0 to 1000, a tick every 25 and a
// start at 0.
struct SliderSeen {
  int min, max, ticks, position;
  QString low, high;
};

// Compares one slider and the labels at its two ends. The checks don't stop the test, so one run
// reports each difference; what names the mode, and for dialogs with several sliders the slider
// too.
void expectSlider(const QSlider* s, const QLabel* low, const QLabel* high, const SliderSeen& e, const std::string& what) {
  EXPECT_EQ(s->minimum(), e.min) << what;
  EXPECT_EQ(s->maximum(), e.max) << what;
  EXPECT_EQ(s->tickInterval(), e.ticks) << what;
  EXPECT_EQ(s->value(), e.position) << what;
  EXPECT_EQ(low->text(), e.low) << what;
  EXPECT_EQ(high->text(), e.high) << what;
}

}  // namespace

// One dialog goes through the modes in turn, as it does in the program. The order of the table is
// part of the test: the sharpen row expects page step 25 because the tint row before it left that
// step behind, so moving the rows changes what is right.
TEST_F(EffectDialogs, OneSliderModes) {
  TAddEffect1 d;
  EXPECT_EQ(d.windowTitle(), "Add Image Effect");
  struct Mode {
    const char* mode;
    const char* heading;
    SliderSeen slider;
    int step;
  } modes[] = {
      {"N", "Remove Noise from Image", {0, 1000, 25, 0, "0", "1000"}, 25},
      {"M", "Image Median", {2, 100, 5, 2, "2", "100"}, 5},
      {"A", "Adjust Tint", {2, 255, 25, 2, "2", "255"}, 25},
      {"S", "Image Sharpen", {-1000, 1000, 50, 0, "-1000", "1000"}, 25},  // the step the tint mode left
  };
  for (const Mode& m : modes) {
    // The mode has to be in AppGlobals before the dialog is handed its picture and shown, since
    // heading, range and start position follow from it.
    AppGlobals.EffectMode = QString::fromLatin1(m.mode);
    d.HandOver(picture());
    d.show();
    EXPECT_EQ(d.Heading->text(), m.heading) << m.mode;
    expectSlider(d.TrackBar1, d.Label3, d.Label4, m.slider, m.mode);
    EXPECT_EQ(d.TrackBar1->pageStep(), m.step) << m.mode;
    EXPECT_EQ(d.Label2->text(), QString::number(m.slider.position)) << m.mode;
    // Closing the dialog makes the next pass a new showing with its own setup, not a change of
    // mode in a window already open.
    d.CancelBtnClick();
  }
}

// The label texts are compared exactly, leading spaces included. In the reflection and colorize
// modes they start with the slider's value; in the unsharpen mode they show no number at first,
// although its sliders have start positions too.
TEST_F(EffectDialogs, ThreeSliderModes) {
  TAddUnShrp1 d;
  EXPECT_EQ(d.windowTitle(), "Unsharpen Mask");
  struct Mode {
    const char* mode;
    const char* heading;
    SliderSeen sliders[3];
    const char* labels[3];
    bool combo;
  } modes[] = {
      {"R",
       "Create Image Reflection",
       {{0, 255, 25, 125, "0", "255"}, {0, 255, 25, 125, "0", "255"}, {0, 100, 10, 50, "0", "100"}},
       {" Alpha Minimum: 125", " Alpha Maximum: 125", "Effect Percentage: 50"},
       false},
      {"C",
       "Colorize Image",
       {{0, 359, 50, 100, "0", "359"}, {0, 99, 10, 0, "0", "99"}, {0, 100, 10, 50, "0", "100"}},
       {"Hue: 100", " Saturation: 0", "Luminosity: 50"},
       false},
      {"U",
       "UnSharpen Mask to Image",
       {{0, 500, 25, 0, "0", "500"}, {1, 1000, 50, 1, "1", "1000"}, {0, 255, 25, 1, "0", "255"}},
       {"Amount: ", "Radius: ", "Threshold: "},
       true},
  };
  // The end labels are looked up by object name, so these names must match those the dialog gives
  // them: odd numbers for the low ends, even ones for the high ends. Slider 0 has Label3 and
  // Label4, slider 2 has Label7 and Label8.
  const char* const lowNames[3] = {"Label3", "Label5", "Label7"};
  const char* const highNames[3] = {"Label4", "Label6", "Label8"};
  for (const Mode& m : modes) {
    AppGlobals.EffectMode = QString::fromLatin1(m.mode);
    d.HandOver(picture());
    d.show();
    EXPECT_EQ(d.Heading->text(), m.heading) << m.mode;
    const QSlider* bars[3] = {d.TrackBar1, d.TrackBar2, d.TrackBar3};
    const SmoothLabel* values[3] = {d.Label2, d.Label9, d.Label10};
    for (int i = 0; i < 3; ++i) {
      expectSlider(bars[i], d.findChild<QLabel*>(lowNames[i]), d.findChild<QLabel*>(highNames[i]), m.sliders[i],
                   std::string(m.mode) + std::to_string(i));
      EXPECT_EQ(values[i]->text(), m.labels[i]) << m.mode << i;
    }
    // A child widget counts as visible only while its window is shown, so this check has to come
    // before the dialog is closed.
    EXPECT_EQ(d.CMBBOX1->isVisible(), m.combo) << m.mode;
    d.CancelBtnClick();
  }
  EXPECT_EQ(d.CMBBOX1->itemText(0), "RBG Color Space");
  EXPECT_EQ(d.CMBBOX1->itemText(1), "YUV Color Space");
  // Sliding shows the sliding texts.
  AppGlobals.EffectMode = QStringLiteral("R");
  d.HandOver(picture());
  d.show();
  d.TrackBar3->setValue(70);
  // The wording changes once the slider moves: the label opened as "Effect Percentage: 50" and now
  // has a leading space and the word Effective.
  EXPECT_EQ(d.Label10->text(), " Effective Percentage: 70");
  d.TrackBar1->setValue(30);
  EXPECT_EQ(d.Label2->text(), " Alpha Minimum: 30");
}

// This dialog takes its mode from ImagPrmptMode, as a whole word, and not from the letter in
// EffectMode. Its title reads "Prompt for " until a mode has been handed over, and is then that
// mode's caption.
TEST_F(EffectDialogs, PromptModes) {
  TImagPrmpt1 d;
  EXPECT_EQ(d.windowTitle(), "Prompt for ");
  struct Mode {
    const char* word;
    const char* caption;
    int min, max, position, ticks;
  } modes[] = {
      {"CONTRAST", "Adjust Picture Contrast", 0, 100, 0, 10},
      {"HUE", "Adjust Picture Hue", -180, 180, 0, 25},
      {"SATURATION", "Adjust Picture Saturation", -100, 100, 0, 25},
      {"LUMINOSITY", "Adjust Picture Luminosity", 0, 100, 0, 10},
      {"STRETCH INTENSITY", "Adjust Picture Color Intensites", 0, 255, 0, 25},
      {"GAMMA CORRECT", "Gamma Correct Picture", 1, 50, 2, 2},
      {"ROTATE", "Rotate Picture", 0, 360, 0, 30},
      {"ROUND", "Round Picture Corners", 0, 250, 0, 25},
  };
  AppGlobals.CurrentFile = QStringLiteral("/pictures/shore.png");
  for (const Mode& m : modes) {
    AppGlobals.ImagPrmptMode = QString::fromLatin1(m.word);
    d.HandOver(picture());
    d.show();
    EXPECT_EQ(d.windowTitle(), m.caption);
    EXPECT_EQ(d.TrackBar1->minimum(), m.min) << m.word;
    EXPECT_EQ(d.TrackBar1->maximum(), m.max) << m.word;
    EXPECT_EQ(d.TrackBar1->value(), m.position) << m.word;
    EXPECT_EQ(d.TrackBar1->tickInterval(), m.ticks) << m.word;
    // The colour choice belongs to the stretch intensity mode alone. As the same dialog is used
    // for each row, the rows after it also check that the group is hidden again.
    EXPECT_EQ(d.RDCOLOR->isVisible(), QLatin1String(m.word) == QLatin1String("STRETCH INTENSITY")) << m.word;
    EXPECT_EQ(d.Label1->text(), "/pictures/shore.png");
    // This dialog has no view of the original beside the preview, so its Image1 is null. Code that
    // handles the effect dialogs alike must not count on that view.
    EXPECT_EQ(d.Image1, nullptr);
    d.CancelBtnClick();
  }
  EXPECT_EQ(d.RDCOLOR->title(), " Color ");
  // Nothing in the loop clicked a channel, so this is the button checked from the start. It is the
  // choice that sets the three channels together, as StretchIntensityChannels shows.
  EXPECT_EQ(d.Colors->checkedButton()->text(), "RBG");
}

TEST_F(EffectDialogs, PosterizeAndLensModes) {
  TAddPostrz1 p;
  AppGlobals.EffectMode = QStringLiteral("P");
  p.HandOver(picture());
  p.show();
  EXPECT_EQ(p.windowTitle(), "Cast Color or Posterize");
  EXPECT_EQ(p.Heading->text(), "Cast Color or Posterize");
  for (QSlider* s : {p.TrackBar1, p.TrackBar2, p.TrackBar3}) {
    EXPECT_EQ(s->minimum(), -255);
    EXPECT_EQ(s->maximum(), 255);
    EXPECT_EQ(s->tickInterval(), 25);
    EXPECT_EQ(s->value(), 1);
  }
  EXPECT_TRUE(p.Edit1->isVisible() && p.Edit2->isVisible() && p.Edit3->isVisible());
  p.CancelBtnClick();
  // The second showing of the same dialog must replace the ranges of the first, -255 to 255, with
  // 0 to 200, and hide the three colour fields, which the white balance doesn't use.
  AppGlobals.EffectMode = QStringLiteral("W");
  p.HandOver(picture());
  p.show();
  EXPECT_EQ(p.windowTitle(), "Apply White Balance");
  for (QSlider* s : {p.TrackBar1, p.TrackBar2, p.TrackBar3}) {
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 200);
    EXPECT_EQ(s->tickInterval(), 10);
  }
  EXPECT_FALSE(p.Edit1->isVisible());
  p.CancelBtnClick();

  TAddLens1 l;
  EXPECT_EQ(l.windowTitle(), "Add Lens or Wave Effect");
  // A mode letter has meaning only together with its dialog: W is the wave here, but the white
  // balance in TAddPostrz1.
  for (const char* mode : {"L", "W"}) {
    AppGlobals.EffectMode = QString::fromLatin1(mode);
    l.HandOver(picture());
    l.show();
    const bool lens = *mode == 'L';
    EXPECT_EQ(l.Heading->text(), lens ? "Lens Effect" : "Wave Effect");
    const QStringList labels = lens ? QStringList{"Top:", "Left:", "Height:", "Width:", "Refraction:"}
                                    : QStringList{"Amplitude::", "Wavelenght:", "Phase:"};
    // The lens uses the five fields and the wave the first three. The wave's list has three texts,
    // so the size test below keeps the loop from reading past its end.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(l.SpinEdit[i]->isVisible(), lens || i < 3) << mode << i;
      EXPECT_EQ(l.SpinEdit[i]->value(), 0);
      EXPECT_EQ(l.SpinEdit[i]->maximum(), 3267);
      if (i < labels.size()) {
        EXPECT_EQ(l.Label[i]->text(), labels[i]);
      }
    }
    l.CancelBtnClick();
  }
}

// Moving a control several times previews one application of the last
// value on the picture as handed over.
TEST_F(EffectDialogs, PreviewIsTheOperationOnTheHandedOverPicture) {
  const QImage src = picture();
  {
    TAddEffect1 d;
    AppGlobals.EffectMode = QStringLiteral("A");
    d.HandOver(src);
    d.show();
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::Tint{2})));  // from the start
    // The values 40 and 90 must leave no trace. If each preview were built on the one before, the
    // result would be three tints on top of each other and not the single Tint{150} expected.
    for (int v : {40, 90, 150}) d.TrackBar1->setValue(v);
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::Tint{150})));
    EXPECT_TRUE(samePixels(d.Image1->picture(), src));
    d.OKBtn1Click();
    EXPECT_EQ(AppGlobals.AddEffectTint, 150);
  }
  {
    TADDBlur1 d;
    d.HandOver(src);
    d.show();
    d.TrackBar1->setValue(5);
    // Radius and angle are moved in turn, so a preview that kept an old value of either one would
    // show. The operation takes the angle first and the radius second.
    d.Gauge1->setValue(30);
    d.TrackBar1->setValue(9);
    d.Gauge1->setValue(-45);
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::MotionBlur{-45, 9})));
    EXPECT_EQ(d.Label5->text(), "-45");
    d.OKBtn1Click();
    EXPECT_EQ(AppGlobals.AddBlurRadius, 9);
    EXPECT_EQ(AppGlobals.AddBlurAngle, -45);
    // The angle is kept for the next showing; the radius starts again at 3.
    d.HandOver(src);
    d.show();
    EXPECT_EQ(d.BlurAngle, -45);
    EXPECT_EQ(d.Gauge1->value(), -45);
    EXPECT_EQ(d.Label5->text(), "0");  // the angle label starts at 0 all the same
    EXPECT_EQ(d.TrackBar1->value(), 3);
    // The preview uses the kept angle of -45 from the start, even while its label reads 0.
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::MotionBlur{-45, 3})));
    d.CancelBtnClick();
  }
  {
    TAddUnShrp1 d;
    AppGlobals.EffectMode = QStringLiteral("U");
    d.HandOver(src);
    d.show();
    d.TrackBar1->setValue(100);
    d.TrackBar2->setValue(2);
    d.TrackBar1->setValue(250);
    d.TrackBar3->setValue(4);
    // The order differs between dialog and operation: the sliders are amount, radius and
    // threshold, while the operation takes the radius first. Amount 250 and radius 2 therefore
    // become {2, 250, 4}.
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::UnsharpMask{2, 250, 4})));
    d.OKBtn1Click();
    EXPECT_EQ(AppGlobals.AddUnShrpAmount, 250);
    EXPECT_EQ(AppGlobals.AddUnShrpRadius, 2);
    EXPECT_EQ(AppGlobals.AddUnShrpThreshold, 4);
  }
  {
    TImagPrmpt1 d;
    AppGlobals.ImagPrmptMode = QStringLiteral("ROTATE");
    d.HandOver(src);
    d.show();
    for (int v : {10, 200, 33}) d.TrackBar1->setValue(v);
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::Rotate{33, true, 1, QColor()})));
    d.OKBtn1Click();
    EXPECT_EQ(AppGlobals.ImagPrmptValue1, 33);
  }
  {
    TAddLens1 d;
    AppGlobals.EffectMode = QStringLiteral("W");
    d.HandOver(src);
    d.show();
    d.SpinEdit[0]->setValue(3);
    d.SpinEdit[1]->setValue(12);
    d.PreViewBtnClick();
    d.SpinEdit[2]->setValue(90);
    // The second preview must start from the picture handed over again. Built on the first one, it
    // would be a wave on top of a wave, which is how the posterize dialog adds up its steps but
    // not this one.
    d.PreViewBtnClick();
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::Wave{3, 12, 90})));
    d.OKBtn1Click();
    EXPECT_EQ(AppGlobals.AddLensValue1, 3);
    EXPECT_EQ(AppGlobals.AddLensValue2, 12);
    EXPECT_EQ(AppGlobals.AddLensValue3, 90);
  }
}

TEST_F(EffectDialogs, ColorizeAndReflectionHandOverWhatTheyShow) {
  TAddUnShrp1 d;
  const QImage src = picture();
  AppGlobals.EffectMode = QStringLiteral("C");
  d.HandOver(src);
  d.show();
  // The sliders show hue 100 and saturation 0: that is what OK hands over.
  const Operation start = imageops::Colorize{100, 0, 0.5};
  EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, start)));
  d.TrackBar3->setValue(80);
  d.TrackBar2->setValue(60);
  d.OKBtn1Click();
  // The choice is read after OK has closed the dialog, so it has to outlast the closing. It is
  // held in a variable because get_if returns a pointer into the operation, which must live as
  // long as that pointer is used.
  const Operation colorize = d.ChosenOperation();
  const auto* c = std::get_if<imageops::Colorize>(&colorize);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->hue, 100);
  EXPECT_EQ(c->saturation, 60);
  // The luminosity slider counts in percent and the operation takes a fraction, so position 80
  // becomes 0.8. Hue and saturation pass through unscaled.
  EXPECT_DOUBLE_EQ(c->luminosity, 0.8);

  AppGlobals.EffectMode = QStringLiteral("R");
  d.HandOver(src);
  d.show();
  d.TrackBar2->setValue(200);
  d.OKBtn1Click();
  const Operation reflection = d.ChosenOperation();
  const auto* r = std::get_if<imageops::Reflection>(&reflection);
  ASSERT_TRUE(r);
  // The first and third sliders were not touched, so their start positions of 125 and 50 are what
  // OK hands back.
  EXPECT_EQ(r->minAlpha, 125);
  EXPECT_EQ(r->maxAlpha, 200);
  EXPECT_EQ(r->percent, 50);
}

TEST_F(EffectDialogs, StretchIntensityChannels) {
  TImagPrmpt1 d;
  AppGlobals.ImagPrmptMode = QStringLiteral("STRETCH INTENSITY");
  const QImage src = picture();
  struct Case {
    int channel;
    int r, g, b;
  } cases[] = {{0, 120, 0, 0}, {1, 0, 120, 0}, {2, 0, 0, 120}, {3, 120, 120, 120}};  // 3: "RBG", all three
  // One dialog serves the four cases, and a channel left from the case before must not leak into
  // the next. With channel 1, the slider's 120 goes to green while red and blue are 0, both in the
  // preview and in the three values OK stores.
  for (const Case& c : cases) {
    d.HandOver(src);
    d.show();
    d.Colors->button(c.channel)->click();
    d.TrackBar1->setValue(120);
    EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::IntensityRgb{c.r, c.g, c.b}))) << c.channel;
    d.OKBtn1Click();
    EXPECT_EQ(AppGlobals.ImagPrmptValue1, c.r) << c.channel;
    EXPECT_EQ(AppGlobals.ImagPrmptValue2, c.g) << c.channel;
    EXPECT_EQ(AppGlobals.ImagPrmptValue3, c.b) << c.channel;
  }
}

TEST_F(EffectDialogs, PosterizePreviewsAddUpUntilReset) {
  TAddPostrz1 d;
  QImage src(4, 1, QImage::Format_ARGB32);
  // The reds are 0, 80, 160 and 240 with green 100 and blue 50, so each pixel lies between the
  // range ends chosen below, 0, 0, 0 and 255, 100, 60. Green sits exactly on the upper end.
  for (int x = 0; x < 4; ++x) src.setPixel(x, 0, qRgba(x * 80, 100, 50, 200));
  AppGlobals.EffectMode = QStringLiteral("P");
  d.HandOver(src);
  d.show();
  // Colours come from the sliders' low eight bits: -1 is 255.
  d.TrackBar1->setValue(-1);
  d.TrackBar2->setValue(100);
  d.TrackBar3->setValue(60);
  // The three sliders are shared by the three colours. A click on a field stores the colour they
  // show at that moment, so the sliders must be set before the click.
  QTest::mouseClick(d.Edit2, Qt::LeftButton);  // End
  EXPECT_EQ(d.RangeEndColor, QColor(255, 100, 60));
  d.TrackBar1->setValue(0);
  d.TrackBar2->setValue(0);
  d.TrackBar3->setValue(0);
  QTest::mouseClick(d.Edit1, Qt::LeftButton);  // Start
  // Only red moves away from the zeros set for the start colour, so the replacement is 9, 0, 0.
  d.TrackBar1->setValue(9);
  QTest::mouseClick(d.Edit3, Qt::LeftButton);  // Replace
  const Operation cast = imageops::CastColorRange{QColor(0, 0, 0), QColor(255, 100, 60), QColor(9, 0, 0)};
  d.PreViewBtnClick();
  d.PreViewBtnClick();
  // The second press works on the result of the first, so the expected picture has the operation
  // applied twice.
  EXPECT_TRUE(samePixels(d.Image2->picture(), applied(applied(src, cast), cast)));
  d.ResetBtnClick();
  EXPECT_TRUE(samePixels(d.Image2->picture(), src));
  EXPECT_EQ(d.TrackBar1->value(), 0);
  d.OKBtn1Click();
  // The colours are kept for the next showing.
  d.HandOver(src);
  d.show();
  // Reset put the picture and the sliders back, but not the chosen colours: the replacement is
  // still 9, 0, 0 after the reset and after the dialog was closed and shown again.
  EXPECT_EQ(d.ReplaceColor, QColor(9, 0, 0));
  d.CancelBtnClick();

  // White balance starts at factor 1 on each channel; its previews add up too.
  AppGlobals.EffectMode = QStringLiteral("W");
  d.HandOver(src);
  d.show();
  // The slider counts in hundredths of a factor: 100 is 1.0, which leaves a channel as it is, and
  // the 150 set below is 1.5.
  for (QSlider* s : {d.TrackBar1, d.TrackBar2, d.TrackBar3}) EXPECT_EQ(s->value(), 100);
  EXPECT_DOUBLE_EQ(d.BalanceRed, 1.0);
  EXPECT_DOUBLE_EQ(d.BalanceGreen, 1.0);
  EXPECT_DOUBLE_EQ(d.BalanceBlue, 1.0);
  d.TrackBar2->setValue(150);
  d.PreViewBtnClick();
  d.PreViewBtnClick();
  const Operation wb = imageops::WhiteBalance{1.0, 1.5, 1.0};
  EXPECT_TRUE(samePixels(d.Image2->picture(), applied(applied(src, wb), wb)));
  d.OKBtn1Click();
  const Operation balance = d.ChosenOperation();
  const auto* chosen = std::get_if<imageops::WhiteBalance>(&balance);
  ASSERT_TRUE(chosen);
  // OK hands back the factor of a single step, 1.5, although two previews were added up on the
  // screen; it is not multiplied out to 2.25.
  EXPECT_DOUBLE_EQ(chosen->green, 1.5);
}

TEST_F(EffectDialogs, OkConfirmsEveryOtherCloseCancelsAndTheDialogOpensAgain) {
  TAddEffect1 effect;
  TADDBlur1 blur;
  TAddUnShrp1 unsharp;
  TImagPrmpt1 prompt;
  TAddPostrz1 posterize;
  TAddLens1 lens;
  AppGlobals.EffectMode = QStringLiteral("N");
  AppGlobals.ImagPrmptMode = QStringLiteral("HUE");
  using Close = std::function<void(EffectDialog&)>;
  // Each entry closes the dialog by another route: its own button, the window's close and the Esc
  // key. The same checks run after each one.
  const std::pair<const char*, Close> closes[] = {
      {"Cancel", [](EffectDialog& d) { d.CancelBtn->click(); }},
      {"close box", [](EffectDialog& d) { d.close(); }},
      {"Esc", [](EffectDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
  };
  // The list type is spelled out because the six addresses have different pointer types, and a
  // bare braced list would give the loop no common type to deduce.
  for (EffectDialog* d : std::initializer_list<EffectDialog*>{&effect, &blur, &unsharp, &prompt, &posterize, &lens}) {
    for (const auto& [how, close] : closes) {
      // The picture must be handed over before each showing, since the close before it emptied the
      // source.
      d->HandOver(picture());
      d->show();
      // Showing the dialog has to clear the flag left by the previous cancel. Without this check,
      // the one after the close could pass on an old value.
      EXPECT_FALSE(AppGlobals.Cancelled) << d->objectName().toStdString() << " " << how;
      close(*d);
      EXPECT_FALSE(d->isVisible());
      EXPECT_TRUE(AppGlobals.Cancelled) << d->objectName().toStdString() << " " << how;
      // Closed, not freed: the picture goes, the dialog stays for the next use.
      EXPECT_TRUE(d->source().picture().isNull());
    }
    d->HandOver(picture());
    d->show();
    // After three cancelled showings the same dialog must still confirm. The button itself is
    // clicked, so its connection is tested along with the handler.
    d->OKBtn1->click();
    EXPECT_FALSE(AppGlobals.Cancelled) << d->objectName().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
  }
}

TEST_F(EffectDialogs, LargePicturesPreviewAReducedCopyWithScaledDistances) {
  const QImage large = pattern(2400, 1600);
  PreviewSource source;
  source.setPicture(large);
  EXPECT_EQ(source.base().width(), PreviewSource::kLongestSide);
  // The picture is 2400 by 1600, so the reduced height is two thirds of the longest side. One
  // pixel of tolerance allows for rounding.
  EXPECT_NEAR(source.base().height(), PreviewSource::kLongestSide * 2 / 3, 1);
  EXPECT_DOUBLE_EQ(source.scale(), double(PreviewSource::kLongestSide) / 2400);
  // The source keeps both pictures: base() is the reduced copy for previews and picture() the full
  // one, which must come back unchanged.
  EXPECT_TRUE(samePixels(source.picture(), large));

  const double f = 1.0 / 3;
  const auto median = std::get<imageops::Median>(ScaledForPreview(imageops::Median{99}, f));
  EXPECT_EQ(median.size, 33);
  const auto lens = std::get<imageops::Lens>(ScaledForPreview(imageops::Lens{300, 600, 900, 1200, 2.0}, f));
  // The fields of the lens are top, left, height and width, while QRect takes left, top, width and
  // height. At a third, top 300 and left 600 become 100 and 200, and height 900 and width 1200
  // become 300 and 400. The refraction is no distance and stays at 2.0.
  EXPECT_EQ(QRect(lens.left, lens.top, lens.width, lens.height), QRect(200, 100, 400, 300));
  EXPECT_DOUBLE_EQ(lens.refraction, 2.0);
  const auto blur = std::get<imageops::MotionBlur>(ScaledForPreview(imageops::MotionBlur{30, 2}, f));
  EXPECT_EQ(blur.radius, 1);  // still blurs
  EXPECT_DOUBLE_EQ(blur.angle, 30);
  const auto wb = std::get<imageops::WhiteBalance>(ScaledForPreview(imageops::WhiteBalance{1.1, 1.2, 1.3}, f));
  // Colour factors don't depend on the size of the picture, so the scaling must leave them alone.
  EXPECT_DOUBLE_EQ(wb.blue, 1.3);
  // A failed step leaves the preview as it was.
  EXPECT_TRUE(samePixels(source.preview(imageops::GammaCorrect{0, 7}), source.base()));
}

TEST_F(EffectDialogs, PreviewsPagesApplyTheShownEffect) {
  const QImage src = picture();
  TPreviews d(nullptr, {QStringLiteral("Contrast"), QStringLiteral("FFT"), QStringLiteral("Sharpen"),
                        QStringLiteral("No such page")},
              true);
  // The name without a page is skipped without shifting the others, so Sharpen is row 2. The test
  // stops here if the count is wrong, because the row chosen below relies on it.
  ASSERT_EQ(d.Pages->count(), 3);
  d.HandOver(src);
  d.show();
  d.Pages->setCurrentRow(2);
  d.setValue(0, 120);
  d.setValue(1, 1);  // 8 neighbours
  // The second control holds the position of a choice and not the number itself: position 1 stands
  // for 8 neighbours, and that is what the operation receives.
  EXPECT_TRUE(samePixels(d.Image2->picture(), applied(src, imageops::Sharpen{120, 8})));
  d.OKBtn1Click();
  // Applied is empty until OK is pressed, so it has to be checked before the operation inside it
  // is read.
  ASSERT_TRUE(d.Applied);
  const auto* s = std::get_if<imageops::Sharpen>(&*d.Applied);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->amount, 120);
  EXPECT_EQ(s->neighbourhood, 8);

  // Only to try out: no OK, nothing applied.
  TPreviews look(nullptr, {QStringLiteral("Bump map"), QStringLiteral("Rotate")}, false);
  look.HandOver(src);
  look.show();
  // With false as its last argument the dialog hides OK, and its cancel button becomes the Close
  // button, so leaving it can't hand an effect back.
  EXPECT_FALSE(look.OKBtn1->isVisible());
  EXPECT_EQ(look.CancelBtn->text(), "Close");
  look.CancelBtn->click();
  EXPECT_FALSE(look.Applied);
}
