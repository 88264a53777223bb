// The Create New Image dialog: the default name, the checks of the first
// OK, the picture rendered by the second, and the picture window it opens.
#include "PictureTestSupport.h"
#include "core/FileTypes.h"
#include "picture/NewImageDialog.h"
#include "platform/StyledWidgets.h"
#include "platform/image/ImageRead.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>

using namespace picture_test;
using namespace newimage;

namespace {

// Compares red, green and blue separately and ignores alpha. The tolerance is inclusive: with 2, a
// red of 202 matches 200 and 203 does not.
bool near(QRgb a, QColor b, int tolerance = 2) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The clock value, the two formats and the expected name are all fixed, so the test does not
// depend on the day it runs. The slashes of the date and the colons of the time both come out as
// dots, a dash joins the two parts, and .JPG ends the name.
TEST(NewImageNames, DefaultNameFromTheClock) {
  const QDateTime when(QDate(2026, 12, 15), QTime(23, 30, 5));
  EXPECT_EQ(DefaultName(when, QStringLiteral("d/M/yyyy"), QStringLiteral("HH:mm:ss")),
            QStringLiteral("Picture15.12.2026-23.30.05.JPG"));
  // Formats with blanks, a zone or AM/PM still give a plain file name.
  const QString odd = DefaultName(when, QStringLiteral("dd MMM yyyy"), QStringLiteral("h:mm:ss AP t"));
  EXPECT_FALSE(odd.contains(QLatin1Char(' ')) || odd.contains(QLatin1Char(':')) || odd.contains(QLatin1Char('/')))
      << odd.toStdString();
  // Only the start is compared, because the text that "t" gives for the zone depends on the
  // machine. With AP the hour follows the 12-hour clock, so 23:30:05 reads 11.30.05.PM.
  EXPECT_TRUE(odd.startsWith(QStringLiteral("Picture15.Dec.2026-11.30.05.PM"))) << odd.toStdString();
}

TEST(NewImageNames, TypedNamesAndNumbers) {
  // A bare name lands in this folder and an absolute one stays where it points. Blanks around the
  // name go, and .JPG is added when the last part has no extension: the dot in "/art.d/Frame"
  // belongs to the folder, so that name still gets one.
  const QString pictures = QStringLiteral("/prog/Pictures");
  const struct {
    const char* typed;
    const char* path;
  } names[] = {
      {"MyFrame", "/prog/Pictures/MyFrame.JPG"},
      {"  MyFrame  ", "/prog/Pictures/MyFrame.JPG"},
      {"shot.bmp", "/prog/Pictures/shot.bmp"},
      {"/art/Frame.png", "/art/Frame.png"},
      {"/art.d/Frame", "/art.d/Frame.JPG"},
  };
  for (const auto& n : names)
    EXPECT_EQ(PathFor(QString::fromLatin1(n.typed), pictures), QString::fromLatin1(n.path)) << n.typed;

  // Digits count up to the first other character, after leading blanks. Text without leading
  // digits gives 0, and so does "-5", since a sign is no digit; a result of 0 therefore also
  // stands for no number at all.
  const std::pair<const char*, int> numbers[] = {{"12ab", 12}, {"x", 0}, {"", 0}, {" 640 ", 640}, {"-5", 0}};
  for (const auto& [text, n] : numbers) EXPECT_EQ(LeadingNumber(QString::fromLatin1(text)), n) << text;
}

TEST(NewImageRender, GradientAndBorders) {
  // The gradient runs from the "from" colour at the corners to the "to" colour in the middle. The
  // two colours lie far apart, so a tolerance of 6 cannot confuse them.
  Style plain;
  plain.from = QColor(200, 30, 30);
  plain.to = QColor(20, 40, 220);
  plain.kind = BevelKind::None;
  const QImage img = Render({60, 41}, plain);
  ASSERT_EQ(img.size(), QSize(60, 41));
  for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 40), QPoint(59, 40)})
    EXPECT_TRUE(near(img.pixel(corner), plain.from, 6)) << corner.x() << "," << corner.y();
  // Row 20 is the exact middle of 41 rows. 60 columns have no single middle, and 30 is the right
  // one of the two nearest.
  EXPECT_TRUE(near(img.pixel(30, 20), plain.to, 6));

  // A border changes the edge and leaves the middle.
  Style framed = plain;
  // The rest of the style stays as in plain, so any difference between the two pictures comes from
  // the border.
  framed.kind = BevelKind::Tile;
  const QImage withBorder = Render({60, 41}, framed);
  EXPECT_FALSE(near(withBorder.pixel(0, 0), plain.from, 6));
  EXPECT_EQ(withBorder.pixel(30, 20), img.pixel(30, 20));

  // "Space" for the inner bevel changes only the inner band: the frame (1)
  // and the outer bevel (2) stay.
  Style spaced = framed;
  spaced.inner = Bevel::Space;
  const QImage inner = Render({60, 41}, spaced);
  // Row 20 is far from the top and bottom border, so the column alone tells the depth: 0 is the
  // frame, 1 and 2 the outer bevel, 3 the first pixel of the inner one.
  for (int d = 0; d < 3; ++d) EXPECT_EQ(inner.pixel(d, 20), withBorder.pixel(d, 20)) << d;
  EXPECT_NE(inner.pixel(3, 20), withBorder.pixel(3, 20));
  // With Space the gradient shows through at this depth, so the pixel equals that of the picture
  // without a border.
  EXPECT_EQ(inner.pixel(3, 20), img.pixel(3, 20));

  // A size that cannot be rendered gives a null image: here a width of 0 and one of 70,000, each
  // with a valid height.
  EXPECT_TRUE(Render({0, 10}, plain).isNull());
  EXPECT_TRUE(Render({70'000, 10}, plain).isNull());
}

// Runs the dialog on a temporary program folder with a fixed clock and fixed formats, so default
// names and paths are known in advance. The members are built in the order written and destroyed
// in reverse, so the dialog goes before the notices and the folder it works with.
class NewImageDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    AppGlobals.ProgramFolder = folder.path();
    // This flag is global and outlives a test. It is cleared here and again in TearDown, so a test
    // that stops halfway leaves nothing pending for the next.
    AppGlobals.NewImagePending = false;
    dialog.Clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(23, 30, 5)); };
    dialog.DateFormat = QStringLiteral("d/M/yyyy");
    dialog.TimeFormat = QStringLiteral("HH:mm:ss");
  }
  void TearDown() override { AppGlobals.NewImagePending = false; }
  // Builds the path where the dialog is expected to put a picture. It creates neither the folder
  // nor the file.
  QString pictures(const QString& name) const { return QDir(folder.path() + QStringLiteral("/Pictures")).filePath(name); }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  TNewImage1 dialog;
};

// Each row spoils one field and leaves the other two valid, so the message shows which check
// refused the input. For the height, an empty text, a text without digits and a zero all get the
// same answer.
TEST_F(NewImageDialog, FirstOkChecksTheInput) {
  dialog.show();
  EXPECT_EQ(dialog.Text3->text(), pictures(QStringLiteral("Picture15.12.2026-23.30.05.JPG")));
  const struct {
    const char* name;
    const char* height;
    const char* width;
    const char* message;
  } cases[] = {
      {"  ", "480", "640", "You must Enter a File Name - Double Click to Find File Location and Type."},
      {"a", "", "640", "You must a Enter Number for the Image Height."},
      {"a", "x", "640", "You must a Enter Number for the Image Height."},
      {"a", "0", "640", "You must a Enter Number for the Image Height."},
      {"a", "480", "", "You must a Enter Number for the Image Width."},
      {"a", "480", "0px", "You must a Enter Number for the Image Width."},
  };
  for (const auto& c : cases) {
    // Emptied in each round, so a count of 1 below means that this click gave one message and not
    // several.
    notices->messages.clear();
    dialog.Text3->setText(QString::fromLatin1(c.name));
    dialog.Text1->setText(QString::fromLatin1(c.height));
    dialog.Text2->setText(QString::fromLatin1(c.width));
    dialog.OKBtn1Click();
    ASSERT_EQ(notices->messages.size(), 1u) << c.message;
    EXPECT_EQ(notices->messages[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(notices->messages[0].caption, QStringLiteral("Pelmora 7.5"));
    EXPECT_EQ(notices->messages[0].icon, notices::Icon::Information);
    // A refused input must leave the dialog in its first step.
    EXPECT_FALSE(dialog.captureLayout());
  }
  // A double click empties the name.
  dialog.Text3DblClick();
  EXPECT_TRUE(dialog.Text3->text().isEmpty());
  dialog.close();
}

TEST_F(NewImageDialog, SecondOkWritesThePictureAndOpensIt) {
  testing_support::RecordedRequests requests;
  // The colour choices are answered in this order, so the start button must be clicked before the
  // end button: red becomes the edge and blue the middle, as the pixels checked below show.
  notices->colours = {QColor(255, 0, 0), QColor(0, 0, 255)};
  dialog.show();
  dialog.StartBtnClick();
  dialog.EndBtnClick();
  // The corners are expected to be plain red further down, so this click has to leave the picture
  // without a border.
  dialog.CHKBORDER->click();
  dialog.Text3->setText(QStringLiteral("Frame.png"));
  // Text1 is the height and Text2 the width, so 30 and 40 give a picture of 40 x 30.
  dialog.Text1->setText(QStringLiteral("30"));
  dialog.Text2->setText(QStringLiteral("40"));
  dialog.OKBtn1Click();
  ASSERT_TRUE(dialog.captureLayout());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Press OK Button to Continue"));
  EXPECT_TRUE(dialog.OKBtn2->isVisible());
  ASSERT_TRUE(dialog.OKBtn2Click());
  EXPECT_FALSE(dialog.isVisible());

  const QString file = pictures(QStringLiteral("Frame.png"));
  // The picture is read back from disk, so writing, format and size are checked together and not
  // just what the dialog held in memory.
  const imagefiles::ReadResult r = imagefiles::ReadImage(file);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(r.image.size(), QSize(40, 30));
  EXPECT_TRUE(near(r.image.pixel(0, 0), Qt::red, 10));
  EXPECT_TRUE(near(r.image.pixel(39, 29), Qt::red, 10));
  EXPECT_TRUE(near(r.image.pixel(20, 15), Qt::blue, 10));
  // The request is recorded here; the test opens the window itself further down, from the same
  // request.
  ASSERT_EQ(requests.size(), 1u);
  const auto* opened = requests[0].as<windows::PictureRequest>();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->file, file);
  EXPECT_TRUE(opened->fromFile);
  // Its own window finishes it: nothing to trim, the size asked for.
  ASSERT_TRUE(opened->newImage);
  EXPECT_EQ(opened->newImage->trimX, 0);
  EXPECT_EQ(opened->newImage->trimY, 0);
  EXPECT_EQ(opened->newImage->size, QSize(40, 30));

  // The picture window takes it as it is and marks it changed.
  Opened w = openWindow(*opened);
  ASSERT_TRUE(w.shown);
  EXPECT_FALSE(AppGlobals.NewImagePending);
  // Marked changed although the file already exists on disk with the same pixels.
  EXPECT_TRUE(w.window->Modified);
  EXPECT_TRUE(samePixels(w.window->Document->picture(), r.image));
  // Reset by hand so that closing does not ask about saving.
  w.window->Modified = false;
  closeWindow(w.window);

  // The same name again: No keeps the file and goes back to the input.
  requests.clear();
  // The whole file is kept as bytes, so even a rewrite with equal pixels but other encoding would
  // be noticed.
  const QByteArray before = [&] {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  dialog.show();
  EXPECT_FALSE(dialog.captureLayout()) << "each showing starts with the input";
  EXPECT_FALSE(dialog.OKBtn2->isVisible());
  dialog.Text3->setText(file);
  // A height of 10 instead of 30: if the file were overwritten after all, its bytes could not stay
  // the same.
  dialog.Text1->setText(QStringLiteral("10"));
  dialog.OKBtn1Click();
  notices->answers = {notices::Answer::No};
  EXPECT_FALSE(dialog.OKBtn2Click());
  EXPECT_TRUE(notices->saw(QStringLiteral("already exists")));
  EXPECT_FALSE(dialog.captureLayout());
  EXPECT_TRUE(requests.empty());
  QFile again(file);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), before);
  dialog.close();
}

// A capture with a border to lose: trimX off the left and the right edge,
// trimY off the top and the bottom, then the size asked for; one snapshot,
// of the finished picture.
TEST_F(NewImageDialog, TheNewWindowTrimsThenResamples) {
  const QString file = pictures(QStringLiteral("capture.png"));
  // No dialog runs in this test, so the Pictures folder has to be made before the file can be
  // written into it.
  QDir().mkpath(QFileInfo(file).absolutePath());
  const QImage capture = pattern(60, 40);
  ASSERT_TRUE(writePicture(capture, file));
  AppGlobals.OpenFromFile = true;
  windows::PictureRequest request{file, true, false, -1, file};
  // 10 off the left and right leave 60 - 20 = 40 columns, 5 off the top and bottom leave 40 - 10 =
  // 30 rows. The default QSize is invalid and means that the trimmed size is kept.
  request.newImage = windows::NewImageFinish{10, 5, QSize()};
  Opened trimmed = openWindow(request);
  ASSERT_TRUE(trimmed.shown);
  EXPECT_TRUE(samePixels(trimmed.window->Document->picture(), capture.copy(10, 5, 40, 30)));
  EXPECT_TRUE(trimmed.window->Modified);
  // Trimming is part of the opening and adds no step of its own that Undo could go back to.
  EXPECT_EQ(trimmed.window->Document->snapshots().LastSnapshot, 1);
  trimmed.window->Modified = false;
  closeWindow(trimmed.window);

  // The trimmed 40 x 30 is brought to 20 x 12. The proportions differ, so the size asked for wins
  // over the shape of the capture.
  request.newImage = windows::NewImageFinish{10, 5, QSize(20, 12)};
  // A window clears this flag when it takes a request, so it is set again for the second opening.
  AppGlobals.OpenFromFile = true;
  Opened sized = openWindow(request);
  ASSERT_TRUE(sized.shown);
  EXPECT_EQ(sized.window->Document->size(), QSize(20, 12));
  sized.window->Modified = false;
  closeWindow(sized.window);
}

}  // namespace
