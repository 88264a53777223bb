// The picture window's editing commands run from its menus, buttons and
// keys: what each does to the picture, when it takes its snapshot, that a
// cancelled dialog changes nothing, and that every listed key reaches its
// command.
#include "PictureTestSupport.h"
#include "picture/CommandTable.h"
#include "picture/EffectDialogs.h"
#include "picture/PictureView.h"
#include "picture/ToolDialogs.h"
#include "platform/StyledWidgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <optional>

using namespace picture_test;

namespace {

// The dialogs a command shows, made as the program makes them at start-up.
struct Dialogs {
  Dialogs() {
    AddEffect1 = new TAddEffect1;
    ADDBlur1 = new TADDBlur1;
    AddUnShrp1 = new TAddUnShrp1;
    ImagPrmpt1 = new TImagPrmpt1;
    AddPostrz1 = new TAddPostrz1;
    AddLens1 = new TAddLens1;
    ReSize1 = new TReSize1;
  }
  ~Dialogs() {
    delete AddEffect1;
    delete ADDBlur1;
    delete AddUnShrp1;
    delete ImagPrmpt1;
    delete AddPostrz1;
    delete AddLens1;
    delete ReSize1;
  }
};

const Answer ok = [](QDialog& d) {
  if (auto* p = qobject_cast<PictureDialog*>(&d))
    p->OKBtn1Click();
  else
    d.accept();
};
const Answer cancel = [](QDialog& d) { d.reject(); };
const Answer closeBox = [](QDialog& d) { d.close(); };

class EditCommands : public ::testing::Test {
 protected:
  void SetUp() override { AppGlobals.PictureBackColor = RGBColor(0, 0, 0); }
  void TearDown() override {
    notes->answers = {notices::Answer::No};
    closeWindow(o.window);
  }
  // Opens a window on picture; w is the window.
  void open(const QImage& picture, const QString& name = QStringLiteral("shore.png")) {
    const QString file = folder.path() + QLatin1Char('/') + name;
    ASSERT_TRUE(writePicture(picture, file));
    o = openFile(file);
    ASSERT_TRUE(o.shown);
    w = o.window.data();
  }
  void run(const QString& item, const Answer& answer = ok) {
    QAction* a = w->Action(item);
    ASSERT_TRUE(a) << item.toStdString();
    QPointer<QTimer> pending = answerNextDialog(answer);
    a->trigger();
    delete pending.data();  // no dialog came
    w->Document->settle();
  }
  const QImage& pixels() const { return w->Document->picture(); }
  int snapshots() const { return w->Document->snapshots().LastSnapshot; }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notes;
  testing_support::RecordingHost host;
  Dialogs dialogs;
  Opened o;
  TMDIChild1* w = nullptr;
};

QImage flat(int w, int h, QRgb c) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

}  // namespace

// When each command takes its snapshot: after the operation (most), before
// it (Gamma Correct), or not at all.
TEST_F(EditCommands, SnapshotPolicyOfEveryCommand) {
  open(pattern(24, 16));
  enum Policy { After, Before, NoSnapshot, Unchanged };  // Unchanged: not even Modified
  const std::pair<const char*, Policy> commands[] = {
      {"FlipImage1", After},          {"ReverseImage1", After},       {"InvertColor1", After},
      {"MenuItem21", After},          {"Brightness1", After},         {"RemoveRedEye1", After},
      {"AutoEnhanceImage1", After},   {"AddInnerShadow1", After},     {"AddSoftShadow1", After},
      {"SetShadowColor1", Unchanged}, {"FillAreawithSelectedColor1", After}, {"CountNumberofUniqueColors1", Unchanged},
      {"ImageEffects1", Unchanged},   {"GrayScale1", After},          {"HalfTone1", After},
      {"HistogramEqualize1", After},  {"BlurFilter1", After},         {"LineSegment2", After},
      {"EdgeFilter1", After},         {"Emboss1", After},             {"HighPass11", After},
      {"HighPass21", After},          {"HighPass31", After},          {"LowPass11", After},
      {"LowPass22", After},           {"Sobel1", After},              {"RotateImage1", After},
      {"RoundImage1", After},         {"Contrast1", After},           {"Hue1", NoSnapshot},
      {"Saturation1", After},         {"IntensityDetect1", After},    {"StretchIntensity1", NoSnapshot},
      {"GammaCorrect1", Before},      {"AdjustTint1", After},         {"Median1", After},
      {"Sharpen2", NoSnapshot},       {"RemoveNoise2", After},        {"MotionBlur1", After},
      {"UnSharpMask1", After},        {"Colorize1", After},           {"Reflection1", After},
      {"CastColor1", After},          {"BalanceColors1", After},      {"WhiteBalance1", After},
      {"Lens1", After},               {"Wave1", After},               {"Resolution1", After},
      {"ResizeImage1", After},        {"MenuItem26", After},
  };
  for (const auto& [item, policy] : commands) {
    SCOPED_TRACE(item);
    w->Modified = false;
    const int before = snapshots();
    const QImage was = pixels();
    run(QString::fromLatin1(item));
    EXPECT_EQ(w->Modified, policy != Unchanged);
    EXPECT_EQ(snapshots() - before, policy == After || policy == Before ? 1 : 0);
    if (policy == Unchanged) {
      EXPECT_TRUE(samePixels(pixels(), was));
    }
  }
  EXPECT_TRUE(notes->saw(QStringLiteral("Image Total Number of Colors - ")));

  // Undo right after Gamma Correct shows the state before it, and Redo that
  // same state again; after an ordinary command Redo shows its result.
  for (const auto& [item, policy] : {std::pair{"GammaCorrect1", Before}, {"FlipImage1", After}}) {
    SCOPED_TRACE(item);
    const QImage was = pixels();
    run(QString::fromLatin1(item));
    const QImage now = pixels();
    ASSERT_FALSE(samePixels(now, was));
    w->Document->Undo();
    w->Document->settle();
    EXPECT_TRUE(samePixels(pixels(), was));
    w->Document->Redo();
    w->Document->settle();
    EXPECT_TRUE(samePixels(pixels(), policy == Before ? was : now));
  }

  // Hue and Stretch Intensity write no snapshot: Undo passes them by.
  const QImage beforeFlip = pixels();
  run(QStringLiteral("ReverseImage1"));
  const QImage flipped = pixels();
  run(QStringLiteral("Hue1"), [](QDialog& d) {
    static_cast<TImagPrmpt1&>(d).TrackBar1->setValue(90);
    ok(d);
  });
  ASSERT_FALSE(samePixels(pixels(), flipped));
  w->Document->Undo();
  w->Document->settle();
  EXPECT_TRUE(samePixels(pixels(), beforeFlip));
}

TEST_F(EditCommands, CancelledDialogsChangeNothing) {
  open(pattern(24, 16));
  const char* const items[] = {"RotateImage1", "RoundImage2",  "Contrast1",    "Hue1",        "Saturation1",
                               "MenuItem22",   "StretchIntensity1", "GammaCorrect1", "AdjustTint1", "Median1",
                               "Sharpen1",     "RemoveNoise2", "MotionBlur2",  "UnSharpMask1", "Colorize1",
                               "Reflection1",  "CastColor1",   "BalanceColors1", "Lens1",      "Wave2",
                               "Resolution1",  "ResizeImage1", "FillAreawithSelectedColor1"};
  for (const Answer& how : {cancel, closeBox}) {
    for (const char* item : items) {
      SCOPED_TRACE(item);
      w->Modified = false;
      const int before = snapshots();
      const QImage was = pixels();
      notes->colours = {std::nullopt};  // the fill colour's chooser cancelled
      run(QString::fromLatin1(item), how);
      EXPECT_FALSE(w->Modified);
      EXPECT_EQ(snapshots(), before);
      EXPECT_TRUE(samePixels(pixels(), was));
    }
  }
}

// Rotate, Round Image and Saturation show the busy cursor from before
// their prompt to the end; the other prompts the normal one.
TEST_F(EditCommands, BusyCursorOverThreePrompts) {
  open(pattern(24, 16));
  const struct {
    const char* item;
    bool busy;
  } cases[] = {{"RotateImage1", true}, {"RoundImage2", true}, {"Saturation1", true}, {"MenuItem19", true},
               {"Contrast1", false},   {"Hue1", false},       {"AdjustTint1", false}};
  for (const auto& c : cases) {
    for (const Answer& how : {ok, cancel}) {
      SCOPED_TRACE(c.item);
      std::optional<Qt::CursorShape> underPrompt;
      run(QString::fromLatin1(c.item), [&](QDialog& d) {
        const QCursor* cursor = QApplication::overrideCursor();
        underPrompt = cursor ? cursor->shape() : Qt::ArrowCursor;
        how(d);
      });
      ASSERT_TRUE(underPrompt) << "the prompt showed";
      EXPECT_EQ(*underPrompt, c.busy ? Qt::BusyCursor : Qt::ArrowCursor);
      EXPECT_FALSE(QApplication::overrideCursor()) << "the normal cursor at the end";
    }
  }
}

TEST_F(EditCommands, DirectCommandsChangeThePixelsAsTheMenuSays) {
  const QImage src = pattern(6, 4, 9);
  open(src);
  run(QStringLiteral("FlipImage1"));
  EXPECT_TRUE(samePixels(pixels(), src.mirrored(false, true)));  // top and bottom exchanged
  run(QStringLiteral("FlipImage1"));
  run(QStringLiteral("ReverseImage1"));
  EXPECT_TRUE(samePixels(pixels(), src.mirrored(true, false)));  // left and right
  run(QStringLiteral("ReverseImage1"));
  w->Button(QStringLiteral("TInvertBtn"))->click();
  EXPECT_EQ(pixels().pixel(2, 1), qRgb(255 - qRed(src.pixel(2, 1)), 255 - qGreen(src.pixel(2, 1)),
                                       255 - qBlue(src.pixel(2, 1))));
  run(QStringLiteral("HalfTone1"));
  for (int x = 0; x < 6; ++x) EXPECT_EQ(qRed(pixels().pixel(x, 2)), qBlue(pixels().pixel(x, 2)));
  run(QStringLiteral("GrayScale1"));
  for (int x = 0; x < 6; ++x) EXPECT_TRUE(qRed(pixels().pixel(x, 2)) == 0 || qRed(pixels().pixel(x, 2)) == 255);
}

TEST_F(EditCommands, BrightnessThreeTimesMultipliesEachChannelBy1Point1ThreeTimes) {
  open(flat(3, 2, qRgb(100, 50, 200)));
  const int expected[3][3] = {{110, 55, 220}, {121, 61, 242}, {133, 67, 255}};
  for (const auto& e : expected) {
    w->Button(QStringLiteral("TBrightBtn"))->click();
    EXPECT_EQ(pixels().pixel(1, 1), qRgb(e[0], e[1], e[2]));
  }
}

// A 3 x 3 grey picture of 100 with 110 in the middle: each preset's centre.
TEST_F(EditCommands, FilterPresetsByMenuItem) {
  QImage dot = flat(3, 3, qRgb(100, 100, 100));
  dot.setPixel(1, 1, qRgb(110, 110, 110));
  open(dot);
  const std::pair<const char*, int> centres[] = {
      {"BlurFilter1", 101},  // 910 / 9
      {"LineSegment1", 80},  // |800 - 880|
      {"EdgeFilter2", 80},   // the same preset
      {"Emboss1", 110},      // -100 + 100 - 100 + 110 + 100 - 100 + 100
      {"HighPass12", 150},   // 5 x 110 - 400
      {"HighPass21", 190},   // 9 x 110 - 800
      {"HighPass31", 150},   // 400 - 800 + 550
      {"LowPass11", 91},     // 910 / 10
      {"LowPass21", 102},    // 1640 / 16
  };
  for (const auto& [item, centre] : centres) {
    w->Document->setPicture(dot);
    run(QString::fromLatin1(item));
    EXPECT_EQ(qRed(pixels().pixel(1, 1)), centre) << item;
    EXPECT_EQ(qAlpha(pixels().pixel(1, 1)), 255) << item;
  }
  w->Document->setPicture(dot);
  run(QStringLiteral("Sobel2"));
  EXPECT_EQ(qRed(pixels().pixel(1, 1)), 0);  // symmetric around the centre
  EXPECT_EQ(qRed(pixels().pixel(0, 1)), 20);  // 2 x (110 - 100) across
}

TEST_F(EditCommands, ShadowsAndResize) {
  open(flat(20, 10, qRgb(200, 10, 10)));
  run(QStringLiteral("AddSoftShadow1"));  // the inner shadow: same size
  EXPECT_EQ(pixels().size(), QSize(20, 10));
  run(QStringLiteral("AddInnerShadow1"));  // the soft shadow, growing the picture
  EXPECT_GT(pixels().width(), 20);
  EXPECT_GT(pixels().height(), 10);

  w->Document->setPicture(flat(20, 10, qRgb(200, 10, 10)));
  AppGlobals.OpenedWidth = 20;
  AppGlobals.OpenedHeight = 10;
  // Resample box cleared, a larger size: opaque area at the right and the bottom.
  run(QStringLiteral("ResizeImage1"), [](QDialog& d) {
    auto& r = static_cast<TReSize1&>(d);
    EXPECT_EQ(r.SpinWidth1->value(), 20);
    r.CHKASPECT->setChecked(false);
    r.CHKRESAMPLE->setChecked(false);
    r.SpinWidth1->setValue(30);
    r.SpinHeight1->setValue(16);
    ok(d);
  });
  ASSERT_EQ(pixels().size(), QSize(30, 16));
  EXPECT_EQ(pixels().pixel(19, 9), qRgb(200, 10, 10));
  EXPECT_EQ(qAlpha(pixels().pixel(29, 15)), 255);
  EXPECT_NE(pixels().pixel(29, 15), qRgb(200, 10, 10));
  // Resampled: the whole picture at the new size.
  run(QStringLiteral("ResizeImage1"), [](QDialog& d) {
    auto& r = static_cast<TReSize1&>(d);
    r.CHKRESAMPLE->setChecked(true);
    r.SpinWidth1->setValue(15);
    r.SpinHeight1->setValue(8);
    ok(d);
  });
  EXPECT_EQ(pixels().size(), QSize(15, 8));
}

// The aspect lock keeps the picture's shape as it is now: a picture 800
// wide and 600 high, turned a quarter, is 600 wide and 800 high.
TEST_F(EditCommands, ResizeKeepsTheAspectOfThePictureAsItIsNow) {
  open(pattern(800, 600));
  run(QStringLiteral("RotateImage1"), [](QDialog& d) {
    static_cast<TImagPrmpt1&>(d).TrackBar1->setValue(90);
    ok(d);
  });
  ASSERT_EQ(pixels().size(), QSize(600, 800));
  int widthShown = 0;
  run(QStringLiteral("ResizeImage1"), [&](QDialog& d) {
    auto& r = static_cast<TReSize1&>(d);
    EXPECT_TRUE(r.CHKASPECT->isChecked());
    r.SpinHeight1->setFocus();
    r.SpinHeight1->selectAll();
    QTest::keyClicks(r.SpinHeight1, QStringLiteral("400"));
    widthShown = r.SpinWidth1->value();
    QTest::keyClick(r.SpinHeight1, Qt::Key_Return);
  });
  EXPECT_EQ(widthShown, 300);
  EXPECT_EQ(pixels().size(), QSize(300, 400));
}

TEST_F(EditCommands, CountAndFillAndSelectionsPartlyOutside) {
  QImage two = flat(8, 6, qRgb(10, 20, 30));
  two.setPixel(0, 0, qRgb(1, 2, 3));
  open(two);
  run(QStringLiteral("CountNumberofUniqueColors1"));
  ASSERT_FALSE(notes->messages.empty());
  EXPECT_EQ(notes->messages.back().text, "Image Total Number of Colors - 2");
  EXPECT_EQ(notes->messages.back().caption, "Pelmora 7.5");
  EXPECT_FALSE(w->Modified);

  // A selection reaching past the picture's corner: only the part inside is filled.
  w->SelectionMode = true;
  QPainterPath beyond;
  beyond.addRect(QRectF(5, 3, 10, 10));
  w->Document->setSelection(beyond);
  notes->colours = {QColor(255, 0, 0)};
  run(QStringLiteral("FillAreawithSelectedColor1"));
  EXPECT_EQ(pixels().size(), QSize(8, 6));
  EXPECT_EQ(pixels().pixel(7, 5), qRgb(255, 0, 0));
  EXPECT_EQ(pixels().pixel(4, 5), qRgb(10, 20, 30));
  EXPECT_EQ(pixels().pixel(7, 2), qRgb(10, 20, 30));
  // The chooser starts from its last colour the next time.
  EXPECT_EQ(w->ColorDialog1, QColor(255, 0, 0));
  // An effect dialog gets the selected area only.
  w->Document->SelectedArea = pixels().copy(5, 3, 3, 3);
  QImage handed;
  run(QStringLiteral("AdjustTint1"), [&handed](QDialog& d) {
    handed = static_cast<EffectDialog&>(d).source().picture();
    d.reject();
  });
  EXPECT_EQ(handed.size(), QSize(3, 3));
}

TEST_F(EditCommands, OddPicturesTakeEveryDirectCommand) {
  QImage tiny(1, 1, QImage::Format_ARGB32);
  tiny.setPixel(0, 0, qRgba(90, 120, 200, 100));
  open(tiny);
  const char* const items[] = {"FlipImage1", "ReverseImage1", "InvertColor1", "Brightness1", "RemoveRedEye1",
                               "AutoEnhanceImage1", "GrayScale1", "HalfTone1", "HistogramEqualize1", "Emboss1",
                               "Sobel1", "AddSoftShadow1"};
  for (const char* item : items) {
    run(QString::fromLatin1(item));
    EXPECT_EQ(pixels().size(), QSize(1, 1)) << item;
    EXPECT_EQ(qAlpha(pixels().pixel(0, 0)), 100) << item;  // alpha kept
  }
  // Greyscale and indexed pictures arrive as ARGB32 and take them the same way.
  QImage grey(4, 2, QImage::Format_Grayscale8);
  grey.fill(60);
  w->Document->setPicture(grey);
  run(QStringLiteral("InvertColor1"));
  EXPECT_EQ(pixels().pixel(3, 1), qRgb(195, 195, 195));
  QImage indexed(4, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgba(10, 20, 30, 128)});
  indexed.fill(0);
  w->Document->setPicture(indexed);
  run(QStringLiteral("InvertColor1"));
  EXPECT_EQ(pixels().pixel(3, 1), qRgba(245, 235, 225, 128));
}

// Every key the menus list reaches its command, also where the same key is
// another command of the window or of the main window around it.
TEST_F(EditCommands, ListedShortcutsReachTheirCommands) {
  open(pattern(12, 8));
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  QMdiSubWindow* sub = area->addSubWindow(w);
  // The main window's own commands on the same keys.
  int mainCommands = 0;
  for (const char* key : {"Ctrl+I", "Shift+Del", "Ctrl+B"}) {
    auto* a = new QAction(&main);
    a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    main.addAction(a);
    QObject::connect(a, &QAction::triggered, [&mainCommands] { ++mainCommands; });
  }
  main.resize(800, 600);
  main.show();
  sub->show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  w->Image1->setFocus();

  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* dialog;  // the dialog it shows, or "" for a direct command
    const char* mode;
  } keys[] = {
      {Qt::Key_F1, Qt::ControlModifier, "", ""},                                   // Flip Image
      {Qt::Key_B, Qt::ControlModifier, "", ""},                                    // Brightness
      {Qt::Key_Delete, Qt::ShiftModifier, "", ""},                                 // Remove Red Eye
      {Qt::Key_I, Qt::ControlModifier, "AddEffect1", "A"},                         // Adjust Tint
      {Qt::Key_F3, Qt::ShiftModifier, "AddPostrz1", "W"},                          // Balance Colors
      {Qt::Key_F4, Qt::ControlModifier, "fPreviews", ""},                          // ImageEffects
      {Qt::Key_F10, Qt::ShiftModifier, "ImagPrmpt1", "STRETCH INTENSITY"},         // Stretch Intensity
      {Qt::Key_F11, Qt::ShiftModifier, "ImagPrmpt1", "GAMMA CORRECT"},             // Gamma Correct
      {Qt::Key_F5, Qt::ControlModifier, "ReSize1", ""},                            // Resize Image
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
    w->Modified = false;
    QString seen;
    QPointer<QTimer> pending = *k.dialog ? answerNextDialog(cancel, &seen) : nullptr;
    QTest::keyClick(w->Image1, k.key, k.modifiers);
    delete pending.data();
    if (*k.dialog) {
      EXPECT_EQ(seen, k.dialog);
      if (*k.mode) {
        EXPECT_TRUE(AppGlobals.EffectMode == QLatin1String(k.mode) || AppGlobals.ImagPrmptMode == QLatin1String(k.mode));
      }
    } else {
      EXPECT_TRUE(w->Modified);
    }
  }
  EXPECT_EQ(mainCommands, 0);
  EXPECT_TRUE(sub->isVisible());  // Ctrl+F4 did not close the window
  // Outside the picture window the main window's keys are its own.
  main.activateWindow();  // the dialogs took it
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QWidget other(&main);
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  other.setFocus();
  QTest::keyClick(&other, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(mainCommands, 1);
  area->removeSubWindow(w);
  w->setParent(nullptr);
}

TEST_F(EditCommands, LargePicturesAreEditedOffTheGuiThread) {
  open(pattern(1500, 1400), QStringLiteral("large.png"));
  const QImage src = pixels();
  const int before = snapshots();
  run(QStringLiteral("InvertColor1"));
  // Under way: the picture as it was, and the window takes no keys meanwhile.
  EXPECT_FALSE(w->Modified);
  EXPECT_TRUE(samePixels(pixels(), src));
  ASSERT_TRUE(w->findChild<QProgressDialog*>());
  QTest::keyClick(w->Image1, Qt::Key_F1, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Modified; }, 20000));
  EXPECT_EQ(pixels().pixel(700, 600), qRgb(255 - qRed(src.pixel(700, 600)), 255 - qGreen(src.pixel(700, 600)),
                                           255 - qBlue(src.pixel(700, 600))));
  EXPECT_EQ(snapshots(), before + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->findChild<QProgressDialog*>(); }, 5000));

  // Cancelled: nothing changes, no snapshot.
  w->Modified = false;
  picturecommands::RunEdit(*w, imageops::Median{61}, SnapshotPolicy::After);
  QProgressDialog* progress = w->findChild<QProgressDialog*>();
  ASSERT_TRUE(progress);
  emit progress->canceled();  // its Cancel button
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->findChild<QProgressDialog*>(); }, 20000));
  EXPECT_FALSE(w->Modified);
  EXPECT_EQ(snapshots(), before + 1);
  EXPECT_EQ(pixels().pixel(700, 600), qRgb(255 - qRed(src.pixel(700, 600)), 255 - qGreen(src.pixel(700, 600)),
                                           255 - qBlue(src.pixel(700, 600))));

  // The undo steps hold the pictures as they were: the one shown while the
  // operation ran was never written to.
  run(QStringLiteral("Undo1"));
  EXPECT_TRUE(samePixels(pixels(), src));
  w->TRedoBtnClick();
  w->Document->settle();
  EXPECT_EQ(pixels().pixel(700, 600), qRgb(255 - qRed(src.pixel(700, 600)), 255 - qGreen(src.pixel(700, 600)),
                                           255 - qBlue(src.pixel(700, 600))));

  // The window closed while an operation runs: it goes, and so does the busy cursor.
  picturecommands::RunEdit(*w, imageops::Median{61}, SnapshotPolicy::After);
  ASSERT_TRUE(QApplication::overrideCursor());
  notes->answers = {notices::Answer::No};
  closeWindow(o.window);
  EXPECT_FALSE(QApplication::overrideCursor());
}
