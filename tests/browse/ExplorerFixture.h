#pragma once
// A temporary program folder with the default options, a small folder of
// files to browse, and the explorer's windows registered; notices are
// recorded and answered.

#include "browse/BrowseRegistry.h"
#include "browse/ExplorerWindow.h"
#include "browse/ExplorerViews.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "platform/StyledWidgets.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }

// The default settings, as the main window sets them at start-up.
inline void DefaultSettings() {
  TMainWindowSettings window;
  InitDefaults(window);
  DefaultColors();
  DefaultOptions();
}

class ExplorerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DefaultSettings();
    AppGlobals.ShowStartTips = false;
    AppGlobals.MaximizeWindows = false;
    RegisterBrowseWindows();
    for (const char* name : {"song.mp3", "photo.JPG", "notes.txt", "pack.zip", "NOEXT"}) touch(data.filePath(name));
    QDir(data.path()).mkdir(QStringLiteral("sub"));
    QDir(data.path()).mkdir(QStringLiteral("my.folder"));
    AppGlobals.ExplorerFolder = data.path();
  }
  void TearDown() override { delete explorer(); }

  static void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write("x");
  }

  // Opens (or shows) the explorer and waits until its list is filled.
  TMDIChild8* open() {
    auto* w = qobject_cast<TMDIChild8*>(windows::open(windows::ExplorerRequest{}));
    if (w) settle(w);
    return w;
  }
  static TMDIChild8* explorer() { return MDIChild8; }
  static bool settle(TMDIChild8* w) {
    return QTest::qWaitFor([w] { return !w->loading(); }, 30000);
  }
  // The listed names, in the list's order.
  static QStringList listed(TMDIChild8* w) {
    QStringList names;
    for (int i = 0; i < w->count(); ++i) names << w->caption(i);
    return names;
  }
  static QStringList selected(TMDIChild8* w) {
    QStringList names;
    for (int i = 0; i < w->count(); ++i)
      if (w->isSelected(i)) names << w->caption(i);
    return names;
  }

  testing_support::TempProgramFolder program;
  testing_support::InstalledNotices notes;
  QTemporaryDir data;
};
