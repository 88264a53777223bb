// Addresses typed into the internet dialog of the whole program: the dialog
// opened with its menu key, the address typed where the keyboard is, and
// what the address opens, served by a real HTTP server on 127.0.0.1.

#include "HttpTestServer.h"
#include "MainWindowFixture.h"
#include "MediaFixtures.h"

#include "browse/MediaPlayer.h"
#include "picture/InternetDialog.h"
#include "platform/media/Player.h"
#include "shell/Startup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest/QTest>

using namespace mainwindow_test;
using testing_support::HttpTestServer;

namespace {

class InternetAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindows();
    windows::createForms();
    ASSERT_NE(Tessary1, nullptr);
    Tessary1->show();
    ASSERT_TRUE(waitFor([] { return !Tessary1->Trees->anyLoaderRunning(); }));
    AppGlobals.ShowStartTips = false;
    ASSERT_TRUE(server.listening());
  }
  void TearDown() override {
    windows::destroyForms();
    SetLoginPrompt({});
    StartingUp = false;
    AppGlobals = TGlobals{};
  }

  // "Open Picture or Multimedia File on the Internet", then the address
  // typed to whatever has the keyboard and Enter.
  void typeAddress(const QString& address) {
    QApplication::setActiveWindow(Tessary1);
    Tessary1->Action(QStringLiteral("mnuOpenPictureorMultimediaFileontheInternet1"))->trigger();
    ASSERT_TRUE(waitFor([] { return GetURL1 && GetURL1->isVisible() && QApplication::activeWindow() == GetURL1; }));
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClicks(keys, address);
    QTest::keyClick(keys, Qt::Key_Return);
  }
  static TMDIChild3* player() {
    for (QMdiSubWindow* sub : Tessary1->MdiArea()->subWindowList())
      if (auto* p = qobject_cast<TMDIChild3*>(sub->widget())) return p;
    return nullptr;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  HttpTestServer server;
};

}  // namespace

// The dialog opens with the keyboard in its address box: what the user
// types is the address.
TEST_F(InternetAddress, TheAddressBoxHasTheKeyboardWhenTheDialogOpens) {
  typeAddress(QStringLiteral("http://127.0.0.1:1/nothing.htm"));
  EXPECT_EQ(GetURL1->Text1->text(), QStringLiteral("http://127.0.0.1:1/nothing.htm"));
  // And again at the next opening, after the list had the keyboard.
  GetURL1->ListBox1->setFocus();
  GetURL1->close();
  ASSERT_TRUE(waitFor([] { return !GetURL1->isVisible(); }));
  GetURL1->Text1->clear();
  typeAddress(QStringLiteral("x"));
  EXPECT_EQ(GetURL1->Text1->text(), QStringLiteral("x"));
}

// A video on the web plays in the player, streamed from its address; it
// used to be taken for a local file and reported as one that does not exist.
TEST_F(InternetAddress, AVideoAddressPlaysInThePlayer) {
  QFile video(testing_support::mediaFile(QStringLiteral("keys.mp4")));
  ASSERT_TRUE(video.open(QIODevice::ReadOnly));
  server.route(QStringLiteral("/clips/keys.mp4"), {200, video.readAll(), "video/mp4"});
  const QString address = server.url(QStringLiteral("/clips/keys.mp4"));

  typeAddress(address);
  ASSERT_TRUE(waitFor([] { return player() != nullptr; }));
  TMDIChild3* p = player();
  EXPECT_TRUE(waitFor([&] { return p->Media->duration() > 3000 || !notices->messages.empty(); }, 30000));
  for (const auto& m : notices->messages) ADD_FAILURE() << m.text.toStdString();
  EXPECT_EQ(p->Media->duration() / 1000, 4) << "the 4 second clip";
  EXPECT_EQ(p->SourceFile(), address);
  EXPECT_TRUE(server.requested.contains(QStringLiteral("/clips/keys.mp4")));
}

// An address the server does not have is reported as what it is.
TEST_F(InternetAddress, AMissingVideoIsReportedAsNotFoundOnTheServer) {
  const QString address = server.url(QStringLiteral("/clips/gone.mp4"));
  typeAddress(address);
  ASSERT_TRUE(waitFor([&] { return !notices->messages.empty(); }, 30000));
  const QString text = notices->messages.front().text;
  EXPECT_TRUE(text.contains(address)) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("does not exist"))) << text.toStdString();
}
