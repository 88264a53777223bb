// A picture window inside the real main window: placed with its tab, its
// menus in the menu bar while it is active, the status bar and the opened
// items list kept, everything of it gone when it closes.
#include "MainWindowFixture.h"

#include "core/FileTypes.h"
#include "picture/PictureWindow.h"
#include "picture/PictureRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using namespace mainwindow_test;

namespace {

class PictureWindowHost : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    AppGlobals.ProgramFolder = folder.path();
    AppGlobals.ProgramTitle = QStringLiteral("Pelmora 7.6");
    RegisterPictureWindows();
    // Windows open for real here.
    previous_ = windows::setRecorder([](const windows::Request&) { return true; });
    window->resize(1000, 700);
    window->show();
  }
  void TearDown() override {
    windows::setRecorder(previous_);
    windows::removeOpener<windows::PictureRequest>();
    MainWindowFixture::TearDown();
  }
  windows::Recorder previous_;
};

QStringList titles(QMenuBar* bar) {
  QStringList out;
  for (QAction* a : bar->actions()) out << a->text();
  return out;
}

}  // namespace

TEST_F(PictureWindowHost, OpensClosesAndLeavesNothingBehind) {
  const QStringList ownMenus = titles(window->menuBar());
  const QString file = folder.path() + QStringLiteral("/harbour.png");
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(QColor(30, 90, 160));
  ASSERT_TRUE(picture.save(file));

  AppGlobals.OpenFromFile = true;
  AppGlobals.OpenPictureID = -1;
  OpenFile(file);
  QMdiSubWindow* sub = window->MdiArea()->activeSubWindow();
  ASSERT_NE(sub, nullptr);
  auto* picWindow = qobject_cast<TMDIChild1*>(sub->widget());
  ASSERT_NE(picWindow, nullptr);
  ASSERT_TRUE(waitFor([&] { return !picWindow->Document->isNull(); }));
  EXPECT_EQ(sub->windowTitle(), file);
  ASSERT_TRUE(waitFor([&] { return window->StatusPanels[1]->text() == QStringLiteral("200 x 320"); }));
  // (A maximised child adds " - [its caption]", as MDI frames do.)
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Pelmora 7.6 - ") + file)) << window->windowTitle().toStdString();
  EXPECT_EQ(window->TCMBWIN->findText(file), 0);
  EXPECT_TRUE(titles(window->menuBar()).contains(QStringLiteral("&Image")));
  EXPECT_EQ(window->LastViewedItem, file);
  const QString snapshots = picWindow->Document->snapshots().folder();
  EXPECT_TRUE(QDir(snapshots).exists());

  QPointer<QMdiSubWindow> gone = sub;
  const bool closed = sub->close();
  EXPECT_TRUE(closed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 10'000));
  EXPECT_TRUE(notices->messages.empty());
  EXPECT_EQ(window->TCMBWIN->findText(file), -1);
  EXPECT_FALSE(QDir(snapshots).exists());
  // The MDI area tells of the change of active window on a later turn than
  // the frame's deletion: a busy machine shows the gap.
  EXPECT_TRUE(waitFor([&] { return titles(window->menuBar()) == ownMenus; })) << titles(window->menuBar()).join(u' ').toStdString();
}
