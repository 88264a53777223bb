// Picture windows in the whole program: every form made by the registry, the
// main window shown, pictures opened with its Open command, and windows
// activated in the order the event loop gives them; where they and the other
// children come up.

#include "FileBytes.h"
#include "JpegProbe.h"
#include "MainWindowFixture.h"
#include "MediaFixtures.h"

#include "browse/MediaPlayer.h"
#include "platform/media/VideoView.h"
#include "picture/PictureWindow.h"
#include "picture/PasteWindow.h"
#include "picture/NewImageDialog.h"
#include "picture/PictureView.h"
#include "output/PicturePrintDialog.h"
#include "shell/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QPointer>
#include <QStyle>
#include <QtTest/QTest>

#include "platform/StyledWidgets.h"

using namespace mainwindow_test;
using testing_support::InstalledNotices;
using testing_support::TempProgramFolder;

namespace {

class PictureProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindows();
    windows::createForms();
    ASSERT_NE(Tessary1, nullptr);
    Tessary1->resize(1000, 700);
    Tessary1->show();
    ASSERT_TRUE(waitFor([] { return !Tessary1->Trees->anyLoaderRunning(); }));
    AppGlobals.ShowStartTips = false;
  }
  void TearDown() override {
    notices->answers.clear();
    notices->fallback = notices::Answer::No;  // edits left are not saved
    windows::destroyForms();
    SetLoginPrompt({});
    StartingUp = false;
    AppGlobals = TGlobals{};
  }

  // A picture file of the size asked for, JPEG at quality 95 when its name says so.
  QString pictureFile(const QString& name, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) img.setPixel(x, y, qRgb(x & 255, y & 255, (x * y) & 255));
    const QString path = folder.path() + QLatin1Char('/') + name;
    QImageWriter writer(path);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
    return path;
  }
  // The picture window on file, once its picture is shown.
  static TMDIChild1* pictureWindowOf(const QString& file) {
    TMDIChild1* found = nullptr;
    waitFor([&] {
      for (QMdiSubWindow* sub : Tessary1->MdiArea()->subWindowList())
        if (auto* w = qobject_cast<TMDIChild1*>(sub->widget()); w && w->Caption() == file && !w->Document->isNull())
          found = w;
      return found != nullptr;
    });
    return found;
  }
  // The main window's Open command, the file picked in its chooser.
  TMDIChild1* open(const QString& file) {
    notices->fileNames = {file};
    Tessary1->Action(QStringLiteral("mnuOpenFile1"))->trigger();
    return pictureWindowOf(file);
  }
  static QMdiSubWindow* active() { return Tessary1->MdiArea()->activeSubWindow(); }

  TempProgramFolder folder;
  InstalledNotices notices;
};

// Where a widget is on the screen.
QRect rectOnScreen(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

}  // namespace

// The dialog closes and the new picture comes; the user goes back to the
// first picture and then to the new one: only the new window is brought to
// the size asked for, and the status bar shows each window's own size.
TEST_F(PictureProgram, NewImageFinishesOnlyItsOwnWindow) {
  TMDIChild1* first = open(pictureFile(QStringLiteral("harbour.png"), {400, 300}));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(waitFor([&] { return active() && active()->widget() == first; }));
  const QImage before = first->Document->picture();

  first->Action(QStringLiteral("CreateImageColorGradient1"))->trigger();
  ASSERT_TRUE(NewImage1->isVisible());
  testing_support::typeInto(NewImage1->Text3, QStringLiteral("Frame"));
  testing_support::typeInto(NewImage1->Text1, QStringLiteral("200"));
  testing_support::typeInto(NewImage1->Text2, QStringLiteral("640"));
  QTest::mouseClick(NewImage1->OKBtn1, Qt::LeftButton);
  ASSERT_TRUE(NewImage1->OKBtn2->isVisible());
  QTest::mouseClick(NewImage1->OKBtn2, Qt::LeftButton);

  const QString made = QDir(folder.path()).filePath(QStringLiteral("Pictures/Frame.JPG"));
  TMDIChild1* created = pictureWindowOf(made);
  ASSERT_NE(created, nullptr);
  EXPECT_FALSE(NewImage1->isVisible());
  ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == Tessary1; }));
  EXPECT_EQ(created->Document->size(), QSize(640, 200));
  EXPECT_TRUE(created->Modified);
  EXPECT_EQ(Tessary1->StatusPanels[1]->text(), QStringLiteral("200 x 640"));
  EXPECT_EQ(testing_support::jpegQuality(testing_support::fileBytes(made)), 91) << "the option's default 9";

  QTabBar* tabs = Tessary1->AdvOfficeMDITabSet1;
  const auto clickTab = [&](const QString& caption) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
  };
  clickTab(first->Caption());
  ASSERT_TRUE(waitFor([&] { return active() && active()->widget() == first; }));
  EXPECT_TRUE(first->Document->picture() == before) << "the other picture is untouched";
  EXPECT_FALSE(first->Modified);
  EXPECT_EQ(Tessary1->StatusPanels[1]->text(), QStringLiteral("300 x 400"));

  clickTab(created->Caption());
  ASSERT_TRUE(waitFor([&] { return active() && active()->widget() == created; }));
  EXPECT_EQ(created->Document->size(), QSize(640, 200));
  EXPECT_EQ(Tessary1->StatusPanels[1]->text(), QStringLiteral("200 x 640"));
}

// A JPEG opened, turned over and saved with the picture window's Save
// button: written at 91 with the option at its default 9, whatever the
// quality the file had.
TEST_F(PictureProgram, SavedJpegFilesTakeTheQualityTheOptionMeans) {
  const QString file = pictureFile(QStringLiteral("photo.jpg"), {320, 240});
  ASSERT_EQ(testing_support::jpegQuality(testing_support::fileBytes(file)), 95);
  ASSERT_EQ(AppGlobals.JpegQuality, 9);
  TMDIChild1* w = open(file);
  ASSERT_NE(w, nullptr);
  w->Action(QStringLiteral("FlipImage1"))->trigger();
  ASSERT_TRUE(w->Modified);

  const QString saved = folder.path() + QStringLiteral("/flipped.jpg");
  notices->answers = {notices::Answer::Yes};
  notices->fileNames = {saved};
  QTest::mouseClick(w->Button(QStringLiteral("TSaveBtn")), Qt::LeftButton);
  EXPECT_TRUE(notices->saw(QStringLiteral("Do You want to Save the Picture - ") + file));
  EXPECT_EQ(testing_support::jpegQuality(testing_support::fileBytes(saved)), 91);
  EXPECT_FALSE(w->Modified);
}

// A crop is one edit among the others: one Undo takes back the crop alone,
// Redo brings it back, and the status bar follows the size.
TEST_F(PictureProgram, CropIsOneUndoStep) {
  TMDIChild1* w = open(pictureFile(QStringLiteral("shore.png"), {200, 150}));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(waitFor([&] { return active() && active()->widget() == w; }));
  QTest::mouseClick(w->Button(QStringLiteral("TFlipBtn")), Qt::LeftButton);
  const QImage flipped = w->Document->picture();

  // A rectangle drawn with the mouse, then Crop Image by its key.
  QTest::keyClick(w->Image1, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(w->SelectRectangle);
  QWidget* vp = w->Image1->viewport();
  const QPoint from = w->Image1->pictureToView(QPointF(30, 20)).toPoint();
  const QPoint to = w->Image1->pictureToView(QPointF(130, 100)).toPoint();
  QTest::mousePress(vp, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
  const QSize area = w->Document->SelectedArea.size();
  ASSERT_GT(area.width(), 50);
  ASSERT_GT(area.height(), 50);
  QTest::keyClick(w->Image1, Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(w->Document->size(), area);
  const QImage cropped = w->Document->picture();
  const auto sizeText = [](QSize s) { return QStringLiteral("%1 x %2").arg(s.height()).arg(s.width()); };
  EXPECT_EQ(Tessary1->StatusPanels[1]->text(), sizeText(area));

  const auto press = [&](const char* button, const QImage& expected) {
    QTest::mouseClick(w->Button(QString::fromLatin1(button)), Qt::LeftButton);
    return waitFor([&] { return !w->Document->busy() && w->Document->picture() == expected; }, 5000);
  };
  EXPECT_TRUE(press("TUndoBtn", flipped)) << "one Undo takes back the crop alone";
  EXPECT_EQ(Tessary1->StatusPanels[1]->text(), QStringLiteral("150 x 200"));
  EXPECT_TRUE(press("TRedoBtn", cropped)) << "Redo brings the crop back";
  EXPECT_EQ(Tessary1->StatusPanels[1]->text(), sizeText(area));
}

// The print dialog has its own Copy, Cut and Paste for its title and
// description: while it is the active window the main window's are off,
// and they come back when the main window is active again.
TEST_F(PictureProgram, MainClipboardCommandsRestWhileThePrintDialogIsActive) {
  TMDIChild1* w = open(pictureFile(QStringLiteral("print.png"), {120, 90}));
  ASSERT_NE(w, nullptr);
  const auto enabled = [] {
    QStringList on;
    for (const char* name : {"Copy1", "Cut1", "Paste1"})
      if (Tessary1->Action(QString::fromLatin1(name))->isEnabled()) on << QString::fromLatin1(name);
    return on;
  };
  const QStringList all{"Copy1", "Cut1", "Paste1"};
  ASSERT_EQ(enabled(), all);
  QTest::mouseClick(Tessary1->Button(QStringLiteral("TPrintBtn")), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return PrintImg1 && QApplication::activeWindow() == PrintImg1; }));
  EXPECT_EQ(enabled(), QStringList{});
  Tessary1->activateWindow();
  ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == Tessary1; }));
  EXPECT_EQ(enabled(), all);
  PrintImg1->activateWindow();
  ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == PrintImg1; }));
  QTest::mouseClick(PrintImg1->CancelBtn, Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return !PrintImg1->isVisible(); }));
  EXPECT_TRUE(waitFor([&] { return enabled() == all; }));
}

// With the windows opening maximised, the distribution window opens
// maximised over the maximised picture windows (it used to open at its own
// size and show them scattered behind it), and they come back maximised.
TEST_F(PictureProgram, DistributionWindowOpensMaximisedAmongMaximisedPictures) {
  AppGlobals.MaximizeWindows = true;
  ASSERT_NE(open(pictureFile("one.png", {400, 300})), nullptr);
  ASSERT_NE(open(pictureFile("two.png", {400, 300})), nullptr);
  ASSERT_TRUE(waitFor([] { return active() && active()->isMaximized(); }));

  Tessary1->Action(QStringLiteral("mnuExportPackages1"))->trigger();
  ASSERT_TRUE(waitFor([] { return active() && !qobject_cast<TMDIChild1*>(active()->widget()); }));
  QMdiSubWindow* distribution = active();
  QTest::qWait(50);  // whatever the opening left queued
  EXPECT_TRUE(distribution->isMaximized()) << "state " << int(distribution->windowState());

  Tessary1->MdiArea()->activatePreviousSubWindow();
  ASSERT_TRUE(waitFor([&] { return active() != distribution; }));
  EXPECT_TRUE(waitFor([] { return active()->isMaximized(); })) << active()->windowTitle().toStdString();
}

// With a maximised picture active, the main caption reads the program's
// title, " - " and the picture's caption, that once: Qt's MDI used to add
// " - [path]" after it. So it stays while the user goes from one maximised
// picture to another by their tabs.
TEST_F(PictureProgram, MaximisedPictureNamesItselfOnceInTheMainCaption) {
  AppGlobals.MaximizeWindows = true;
  const QString one = pictureFile("one.png", {400, 300});
  const QString two = pictureFile("two.png", {400, 300});
  ASSERT_NE(open(one), nullptr);
  ASSERT_NE(open(two), nullptr);
  ASSERT_TRUE(waitFor([] { return active() && active()->isMaximized(); }));
  const auto captionIs = [](const QString& path) {
    return waitFor([&] { return Tessary1->windowTitle() == QStringLiteral("Pelmora 7.6 - ") + path; }, 3000);
  };
  EXPECT_TRUE(captionIs(two)) << Tessary1->windowTitle().toStdString();

  QTabBar* tabs = Tessary1->AdvOfficeMDITabSet1;
  for (const QString& path : {one, two, one}) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == path) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_TRUE(waitFor([&] { return active() && active()->windowTitle() == path && active()->isMaximized(); }));
    EXPECT_TRUE(captionIs(path)) << Tessary1->windowTitle().toStdString();
  }
}

// With the windows opening at their own size, the user maximises a picture
// and opens the distribution window: the pictures keep their states and
// places (the maximised one used to be put back to its normal size, the
// pictures showing scattered behind the new window), and the new window
// opens at its own size over them.
TEST_F(PictureProgram, OpeningTheDistributionWindowLeavesThePicturesAsTheyWere) {
  AppGlobals.MaximizeWindows = false;
  Tessary1->resize(1280, 960);
  ASSERT_NE(open(pictureFile("one.png", {400, 300})), nullptr);
  ASSERT_NE(open(pictureFile("two.png", {400, 300})), nullptr);
  QMdiSubWindow* two = active();
  QMdiSubWindow* one = Tessary1->MdiArea()->subWindowList(QMdiArea::CreationOrder).first();
  ASSERT_FALSE(two->isMaximized());
  // A double click on its title bar.
  const int title = two->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, two);
  const QPoint onTitle(two->width() / 2, title / 2);
  QTest::mouseMove(two, onTitle);
  QTest::mouseDClick(two, Qt::LeftButton, {}, onTitle);
  ASSERT_TRUE(waitFor([&] { return two->isMaximized(); }));
  const QRect oneWas = one->geometry();

  Tessary1->Action(QStringLiteral("mnuExportPackages1"))->trigger();
  ASSERT_TRUE(waitFor([] { return active() && !qobject_cast<TMDIChild1*>(active()->widget()); }));
  QMdiSubWindow* distribution = active();
  QCoreApplication::processEvents();
  EXPECT_TRUE(two->isMaximized()) << "state " << int(two->windowState());
  EXPECT_FALSE(one->isMaximized());
  EXPECT_EQ(one->geometry(), oneWas);
  EXPECT_FALSE(distribution->isMaximized());
  // The buttons of the maximised picture's frame left the menu bar with it.
  QWidget* buttons = Tessary1->menuBar()->cornerWidget(Qt::TopRightCorner);
  EXPECT_TRUE(!buttons || !buttons->isVisible());

  // Another picture opens at its own size over the maximised one, and the
  // main caption names it alone.
  const QString three = pictureFile("three.png", {400, 300});
  ASSERT_NE(open(three), nullptr);
  EXPECT_FALSE(active()->isMaximized());
  EXPECT_EQ(Tessary1->windowTitle().toStdString(), "Pelmora 7.6 - " + three.toStdString());

  // Back to the maximised picture by its tab: maximised as it was, its
  // buttons in the menu bar.
  QTabBar* tabs = Tessary1->AdvOfficeMDITabSet1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == two->windowTitle()) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
  ASSERT_TRUE(waitFor([&] { return active() == two; }));
  EXPECT_TRUE(two->isMaximized());
  EXPECT_EQ(one->geometry(), oneWas);
  EXPECT_EQ(Tessary1->windowTitle().toStdString(), "Pelmora 7.6 - " + two->windowTitle().toStdString());
  buttons = Tessary1->menuBar()->cornerWidget(Qt::TopRightCorner);
  EXPECT_TRUE(buttons && buttons->isVisible());
}

// With a picture maximised and the distribution window open over it, the
// user opens a video: the player comes up at the size it was made (720 x
// 520), or inside the area where that is smaller, with the video taking
// most of it. It used to come up at its layout's size, a tool bar over a
// video strip a few pixels high.
class PlayerSize : public PictureProgram, public ::testing::WithParamInterface<QSize> {};

TEST_P(PlayerSize, PlayerOpensAtItsOwnSizeOverAMaximisedPicture) {
  AppGlobals.MaximizeWindows = false;
  Tessary1->resize(1280, 960);
  const QString picture = pictureFile(QStringLiteral("one.png"), {400, 300});
  ASSERT_NE(open(picture), nullptr);
  QMdiSubWindow* pictureSub = active();
  pictureSub->showMaximized();
  ASSERT_TRUE(waitFor([&] { return pictureSub->isMaximized(); }));
  Tessary1->Action(QStringLiteral("mnuExportPackages1"))->trigger();
  ASSERT_TRUE(waitFor([] { return active() && !qobject_cast<TMDIChild1*>(active()->widget()); }));

  Tessary1->resize(GetParam());
  QCoreApplication::processEvents();
  notices->fileNames = {testing_support::mediaFile(QStringLiteral("keys.mp4"))};
  Tessary1->Action(QStringLiteral("mnuOpenFile1"))->trigger();
  ASSERT_TRUE(waitFor([] { return active() && qobject_cast<TMDIChild3*>(active()->widget()); }));
  QMdiSubWindow* sub = active();
  auto* player = static_cast<TMDIChild3*>(sub->widget());
  QCoreApplication::processEvents();  // whatever the opening left queued

  const QRect area = Tessary1->MdiArea()->viewport()->rect();
  EXPECT_FALSE(sub->isMaximized());
  EXPECT_TRUE(area.contains(sub->geometry())) << sub->geometry().width() << "x" << sub->geometry().height();
  if (area.width() >= 760 && area.height() >= 560) {
    EXPECT_EQ(player->size(), QSize(720, 520));
  }
  EXPECT_GT(player->MediaPlayer1->height(), sub->height() / 2) << "the video area of a " << sub->height()
                                                                << " px high window";
  EXPECT_TRUE(pictureSub->isMaximized());
}

// A main window with room for the player, and one with less.
INSTANTIATE_TEST_SUITE_P(MainWindowSizes, PlayerSize, ::testing::Values(QSize(1280, 960), QSize(760, 520)));

// The slide show editor: 464 x 464 in the top left corner, or maximised
// when the windows open maximised.
TEST_F(PictureProgram, SlideShowEditorOpensSmallInTheCorner) {
  Tessary1->resize(1280, 960);
  Tessary1->Action(QStringLiteral("CreateSlideShows1"))->trigger();
  ASSERT_TRUE(waitFor([] { return active() != nullptr; }));
  EXPECT_EQ(active()->geometry(), QRect(0, 0, 464, 464));
}

TEST_F(PictureProgram, SlideShowEditorOpensMaximisedWhenWindowsDo) {
  AppGlobals.MaximizeWindows = true;
  Tessary1->Action(QStringLiteral("CreateSlideShows1"))->trigger();
  ASSERT_TRUE(waitFor([] { return active() && active()->isMaximized(); }));
}

// Copying a selection shows the paste window beside the picture: it covers
// neither the picture nor the main window's menus and tool bar.
TEST_F(PictureProgram, PasteWindowOpensClearOfTheMenusAndThePicture) {
  // Inside the test screen, with room beside the picture.
  Tessary1->setGeometry(0, 0, 760, 560);
  TMDIChild1* w = open(pictureFile("shore.png", {240, 180}));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(CopyImg1, nullptr);
  w->Image1->setZoom(100);
  w->Action(QStringLiteral("CenterPicture1"))->trigger();  // to the left
  w->Action(QStringLiteral("SelectAreaRectangle1"))->trigger();
  QWidget* vp = w->Image1->viewport();
  const QPoint a = w->Image1->pictureToView(QPoint(40, 40)).toPoint();
  const QPoint b = w->Image1->pictureToView(QPoint(160, 120)).toPoint();
  QTest::mousePress(vp, Qt::LeftButton, {}, a);
  QTest::mouseMove(vp, b);
  QMouseEvent move(QEvent::MouseMove, b, vp->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
  ASSERT_TRUE(w->Document->hasSelection());

  w->Action(QStringLiteral("CopyItem1"))->trigger();
  ASSERT_TRUE(waitFor([] { return CopyImg1->isVisible(); }));
  const QRect paste = CopyImg1->frameGeometry();
  const QRect picture = rectOnScreen(vp) & QRect(vp->mapToGlobal(w->Image1->pictureRect().toAlignedRect().topLeft()),
                                             w->Image1->pictureRect().toAlignedRect().size());
  ASSERT_FALSE(picture.isEmpty());
  const QRect menus = rectOnScreen(Tessary1->menuBar()) | rectOnScreen(Tessary1->findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly));
  EXPECT_FALSE(paste.intersects(picture)) << "paste window " << paste.x() << "," << paste.y();
  EXPECT_FALSE(paste.intersects(menus)) << "paste window " << paste.x() << "," << paste.y();
}

// At 1280 wide with the catalogue pager shown, the picture window's two
// button rows used to cut off their last buttons behind an overflow
// button that did nothing.
TEST_F(PictureProgram, EveryPictureWindowButtonIsInReach) {
  Tessary1->resize(1280, 960);
  AppGlobals.MaximizeWindows = true;
  TMDIChild1* w = open(pictureFile("wide.png", {400, 300}));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(waitFor([w] { return qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized(); }));
  QTest::qWait(0);
  const QStringList wanted = {"Color", "Text", "Draw", "Draw Off", "Process", "Help", "Color Fill", "Filter"};
  QStringList seen;
  for (QWidget* bar : {w->AdvToolBar1, w->AdvToolBar2})
    for (auto* b : bar->findChildren<GlowButton*>()) {
      const QRect inBar(b->mapTo(bar, QPoint(0, 0)), b->size());
      EXPECT_TRUE(b->isVisible() && bar->rect().contains(inBar)) << b->text().toStdString();
      seen << b->text();
    }
  for (const QString& caption : wanted) EXPECT_TRUE(seen.contains(caption)) << caption.toStdString();
}
