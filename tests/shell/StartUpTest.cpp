/*
 * Checks two things about starting the shell: that the table of forms agrees with its enum and
 * class names, and that splash, form creation and the main window's first showing change the
 * shared state in the expected order.
 */
#include "TestSupport.h"

#include "core/LoginDialog.h"
#include "core/WindowRegistry.h"
#include "core/Globals.h"
#include "shell/SplashWindow.h"
#include "shell/Startup.h"
#include "shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

using namespace testing_support;

TEST(StartUp, OrderTableHoldsEveryFormOnce) {
  const auto& order = windows::formOrder();
  // An ASSERT, because the fixed indexes below reach 35 and would read past a shorter table.
  ASSERT_EQ(order.size(), 41u);
  EXPECT_STREQ(order.front().variable, "Tessary1");
  EXPECT_STREQ(order[35].caption, "Prompt for ");
  EXPECT_STREQ(order[16].caption, "Login to Database File");
  EXPECT_STREQ(order.back().caption, "EMail Configuration");
  QStringList seen;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& e = order[i];
    // A row's form value is also its index, so a row inserted without its enumerator in the same
    // place fails here.
    EXPECT_EQ(int(e.form), int(i)) << e.variable;
    EXPECT_FALSE(seen.contains(e.variable)) << e.variable;
    seen << e.variable;
    EXPECT_EQ(QString(e.className), "T" + QString(e.variable));
  }
}

// Splash first, forms made while the shared state is still empty, and
// StartingUp until the main window's first showing has finished.
TEST(StartUp, SplashFormsAndFirstShowing) {
  TempProgramFolder folder;
  AppGlobals = TGlobals{};
  LoadForm1 = new TLoadForm1();
  LoadForm1->show();
  // QPointer turns null on deletion, which lets the test tell a destroyed splash from a hidden
  // one.
  QPointer<TLoadForm1> splash(LoadForm1);

  QString folderSeenByForms = "unset";
  RegisterWindows();
  windows::createForms();
  folderSeenByForms = AppGlobals.ProgramFolder;
  ASSERT_NE(Tessary1, nullptr);
  ASSERT_NE(DBLogin1, nullptr);
  EXPECT_TRUE(folderSeenByForms.isEmpty());
  EXPECT_TRUE(StartingUp);
  EXPECT_TRUE(splash && splash->isVisible());

  Tessary1->show();
  EXPECT_FALSE(StartingUp);
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(Tessary1->windowTitle(), "Pelmora 7.6");
  EXPECT_EQ(AppGlobals.ProgramFolder, folder.path());

  windows::destroyForms();
  EXPECT_EQ(Tessary1, nullptr);
  EXPECT_EQ(DBLogin1, nullptr);
}
