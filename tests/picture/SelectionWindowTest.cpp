// Selections made with the mouse in a picture window, the clipboard, the
// paste window, crop and Add Image.
#include "PictureTestSupport.h"
#include "picture/PasteWindow.h"
#include "picture/PictureView.h"
#include "platform/StyledWidgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>

using namespace picture_test;

namespace {

class SelectionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyImg1 = &paste;
    file = folder.path() + QStringLiteral("/shore.png");
    ASSERT_TRUE(writePicture(picture, file));
    o = openFile(file);
    ASSERT_TRUE(o.shown);
    w = o.window.data();
    w->Image1->setZoom(100);  // view and picture coordinates alike, up to the centring
  }
  void TearDown() override {
    notices->answers = {notices::Answer::No};
    closeWindow(o.window);
    CopyImg1 = nullptr;
  }
  // A drag on the picture between two picture points.
  void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* vp = w->Image1->viewport();
    const QPoint a = w->Image1->pictureToView(from).toPoint(), b = w->Image1->pictureToView(to).toPoint();
    QTest::mousePress(vp, button, {}, a);
    QTest::mouseMove(vp, (a + b) / 2);
    QMouseEvent move(QEvent::MouseMove, b, vp->mapToGlobal(b), Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, button, {}, b);
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  testing_support::RecordingHost host;
  TCopyImg1 paste;
  const QImage picture = pattern(200, 150);
  QString file;
  Opened o;
  TMDIChild1* w = nullptr;
};

}  // namespace

TEST_F(SelectionWindow, CopySelectionShowsItInThePasteWindow) {
  w->Action(QStringLiteral("SelectAreaRectangle1"))->trigger();
  EXPECT_TRUE(w->SelectionMode && w->SelectRectangle);
  drag({20, 30}, {80, 70});
  ASSERT_TRUE(w->Document->hasSelection());
  EXPECT_TRUE(samePixels(w->Document->SelectedArea, picture.copy(20, 30, 60, 40)));
  EXPECT_EQ(AppGlobals.PictureWidth, 60);
  EXPECT_EQ(AppGlobals.PictureHeight, 40);

  // Cut copies and leaves the picture as it was.
  w->CutItem1Click();
  EXPECT_TRUE(samePixels(QGuiApplication::clipboard()->image(), picture.copy(20, 30, 60, 40)));
  EXPECT_TRUE(samePixels(w->Document->picture(), picture));
  EXPECT_FALSE(w->Modified);
  ASSERT_TRUE(paste.isVisible());
  EXPECT_TRUE(samePixels(paste.Image1->picture(), picture.copy(20, 30, 60, 40)));

  // A second shape replaces the first selection; an ellipse's copy is masked.
  w->Action(QStringLiteral("SelectAreaEllipse2"))->trigger();
  EXPECT_FALSE(w->Document->hasSelection());
  EXPECT_TRUE(w->SelectEllipse && !w->SelectRectangle);
  drag({100, 75}, {140, 105});  // centred on the press: 40 x 30
  w->CopyItem1Click();
  const QImage clip = QGuiApplication::clipboard()->image();
  EXPECT_EQ(clip.size(), QSize(40, 30));
  EXPECT_EQ(qAlpha(clip.pixel(0, 0)), 0);

  w->Action(QStringLiteral("SelectNone1"))->trigger();
  EXPECT_FALSE(paste.isVisible());
  EXPECT_FALSE(w->SelectionMode);
  EXPECT_FALSE(w->Document->hasSelection());
}

// A shape chosen and nothing drawn yet: Copy still opens the paste window,
// with the area selected last (or the clipboard as it was), never the
// whole picture.
TEST_F(SelectionWindow, CopyWithAShapeButNothingDrawnOpensThePasteWindow) {
  QImage before(7, 5, QImage::Format_ARGB32);
  before.fill(QColor(0, 0, 200));
  QGuiApplication::clipboard()->setImage(before);
  w->Action(QStringLiteral("SelectAreaRectangle1"))->trigger();
  w->Action(QStringLiteral("CopyItem1"))->trigger();
  ASSERT_TRUE(paste.isVisible());
  EXPECT_TRUE(samePixels(QGuiApplication::clipboard()->image(), before));
  EXPECT_TRUE(samePixels(paste.Image1->picture(), before));
  paste.close();

  // An area selected, then a new shape (the old selection goes): the area
  // selected last is what Copy gives.
  drag({20, 30}, {80, 70});
  w->Action(QStringLiteral("SelectAreaEllipse1"))->trigger();
  ASSERT_FALSE(w->Document->hasSelection());
  w->Action(QStringLiteral("CopyItem1"))->trigger();
  ASSERT_TRUE(paste.isVisible());
  EXPECT_TRUE(samePixels(QGuiApplication::clipboard()->image(), picture.copy(20, 30, 60, 40)));

  // Without a shape Copy takes the whole picture and opens no window.
  w->Action(QStringLiteral("SelectNone1"))->trigger();
  w->Action(QStringLiteral("CopyItem1"))->trigger();
  EXPECT_FALSE(paste.isVisible());
  EXPECT_TRUE(samePixels(QGuiApplication::clipboard()->image(), picture));
}

TEST_F(SelectionWindow, RightButtonFreehandAndCrop) {
  // Crop without a shape does nothing.
  w->CropImage1Click();
  EXPECT_EQ(w->Document->size(), picture.size());
  EXPECT_FALSE(w->Modified);

  w->ChooseShape(selection::Shape::Freehand);
  QWidget* vp = w->Image1->viewport();
  const auto at = [&](QPoint p) { return w->Image1->pictureToView(p).toPoint(); };
  QTest::mousePress(vp, Qt::LeftButton, {}, at({10, 10}));
  for (QPoint p : {QPoint(60, 10), QPoint(60, 50), QPoint(10, 50)}) {
    QMouseEvent move(QEvent::MouseMove, at(p), vp->mapToGlobal(at(p)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
  }
  QTest::mouseRelease(vp, Qt::LeftButton, {}, at({10, 50}));
  ASSERT_TRUE(w->Document->hasSelection());

  const int snapshots = w->Document->snapshots().LastSnapshot;
  w->CropImage1Click();
  EXPECT_EQ(w->Document->size(), QSize(50, 40));
  EXPECT_TRUE(samePixels(w->Document->picture(), picture.copy(10, 10, 50, 40)));
  EXPECT_TRUE(w->Modified);
  EXPECT_EQ(w->Document->snapshots().LastSnapshot, snapshots + 1) << "a crop is an undo step of its own";

  // The right button ends the selection mode.
  w->ChooseShape(selection::Shape::Rectangle);
  drag({1, 1}, {20, 20}, Qt::RightButton);
  EXPECT_FALSE(w->SelectionMode);
}

TEST_F(SelectionWindow, PasteIntoTheSelectionOrOverThePicture) {
  QImage green(10, 10, QImage::Format_ARGB32);
  green.fill(QColor(0, 200, 0));
  QGuiApplication::clipboard()->setImage(green);

  // Right after opening, over the whole picture: nothing to save.
  w->PasteItem1Click();
  EXPECT_EQ(w->Document->size(), QSize(10, 10));
  EXPECT_FALSE(w->Modified);
  notices->answers = {notices::Answer::Yes};
  w->SavePicture();
  EXPECT_TRUE(notices->messages.empty()) << "no save question";

  w->Document->setPicture(picture);
  w->ChooseShape(selection::Shape::Rectangle);
  drag({50, 50}, {70, 60});
  const int snapshots = w->Document->snapshots().LastSnapshot;
  w->PasteItem1Click();
  EXPECT_TRUE(w->Modified);
  EXPECT_EQ(w->Document->picture().pixel(55, 55), qRgb(0, 200, 0));
  EXPECT_EQ(w->Document->picture().pixel(45, 45), picture.pixel(45, 45));
  EXPECT_EQ(w->Document->snapshots().LastSnapshot, snapshots) << "paste takes no snapshot";
}

TEST_F(SelectionWindow, AddImageHandsTheFileToThePictureForm) {
  testing_support::RecordedRequests requests;
  AppGlobals.CurrentAlbum = QStringLiteral("Coast");
  AppGlobals.CurrentGroup = QStringLiteral("Family");
  w->TPictMainBtnClick();
  const auto forms = requests.of<windows::RecordFormRequest>();
  ASSERT_EQ(forms.size(), 1u);
  const windows::RecordFormRequest& r = forms[0];
  EXPECT_EQ(r.kind, Kind::Picture);
  EXPECT_FALSE(r.locateId.has_value());
  EXPECT_TRUE(r.postAppended);
  std::map<QString, QVariant> fields(r.append.begin(), r.append.end());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(fields[QStringLiteral("Picture")].toByteArray(), f.readAll()) << "the file's own bytes";
  EXPECT_EQ(fields[QStringLiteral("PhotoAlbum")], QStringLiteral("Coast"));
  EXPECT_EQ(fields[QStringLiteral("PictureName")], QStringLiteral("shore.png"));
  EXPECT_EQ(fields[QStringLiteral("PictPathName")], file);
  EXPECT_EQ(fields[QStringLiteral("PictDesc")], QStringLiteral("shore.png Description"));
  EXPECT_EQ(fields[QStringLiteral("PictGroup")], QStringLiteral("Family"));
  EXPECT_EQ(fields[QStringLiteral("FileType")], QStringLiteral("7 - Valuable"));

  // A file gone meanwhile: the record is handed over unposted.
  QFile::remove(file);
  requests.clear();
  w->TPictMainBtnClick();
  ASSERT_EQ(requests.of<windows::RecordFormRequest>().size(), 1u);
  EXPECT_FALSE(requests.of<windows::RecordFormRequest>()[0].postAppended);

  // A record picture only locates its record.
  requests.clear();
  w->RecordID = 12;
  w->TPictMainBtnClick();
  const auto locate = requests.of<windows::RecordFormRequest>();
  ASSERT_EQ(locate.size(), 1u);
  EXPECT_EQ(locate[0].locateId, std::optional<qint64>(12));
  EXPECT_TRUE(locate[0].append.empty());
  w->RecordID = -1;
}

TEST_F(SelectionWindow, MenusAndButtonsComeFromTheCommandTable) {
  QStringList menus;
  for (QMenu* m : w->childMenus()) menus << m->title() + QLatin1Char('=') + m->property("groupIndex").toString();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("&Edit=1"), QStringLiteral("&View=6"), QStringLiteral("&Image=8"),
                                QStringLiteral("&Color=9"), QStringLiteral("&Draw=10"), QStringLiteral("&Help=23")}));
  EXPECT_EQ(w->Action(QStringLiteral("Undo1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
  EXPECT_EQ(w->Action(QStringLiteral("CropImage1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
  EXPECT_EQ(w->Action(QStringLiteral("SelectNone2"))->shortcut(), QKeySequence());
  EXPECT_EQ(w->Button(QStringLiteral("TUndoBtn"))->toolTip(), QStringLiteral("Undo Past Editing"));
  EXPECT_EQ(w->Button(QStringLiteral("TRedoBtn"))->toolTip(), QStringLiteral("Redo Past Editing"));
  // Captions as the menus show them; the items without an action are
  // offered greyed.
  const struct {
    const char* menu;
    const char* caption;
    bool enabled;
  } items[] = {
      {"&View", "Left Tab Control Visible\r\n\r\n", true},
      {"&View", "Stretched", false},
      {"&Help", "Help Table of Contents", true},
      {"&Help", "Search for Help Topics", false},
  };
  for (const auto& item : items) {
    QAction* found = nullptr;
    for (QMenu* m : w->childMenus())
      if (m->title() == QLatin1String(item.menu))
        for (QAction* a : m->actions())
          if (a->text() == QLatin1String(item.caption)) found = a;
    ASSERT_NE(found, nullptr) << item.caption;
    EXPECT_EQ(found->isEnabled(), item.enabled) << item.caption;
  }
  // Left Tab Control Visible brings the tree pages back at 260.
  for (QMenu* m : w->childMenus())
    if (m->title() == QLatin1String("&View"))
      for (QAction* a : m->actions())
        if (a->text().startsWith(QLatin1String("Left Tab Control Visible"))) a->trigger();
  EXPECT_EQ(host.pagerWidth, 260);
  // A button runs its item's handler: Zoom adds 10.
  w->ZoomPercent = 100;
  w->Button(QStringLiteral("TZoomBtn"))->click();
  EXPECT_EQ(w->ZoomPercent, 110);
  // The shortcut works while the window has the focus.
  w->activateWindow();
  w->Image1->setFocus();
  w->Document->apply(imageops::Negative{});
  QTest::keyClick(w->Image1, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->Document->snapshots().UndoPosition, 1);
}
