#include "platform/Notices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Opens the real chooser, notes the folder it shows and cancels it.
QString folderShownBy(const std::function<void()>& openChooser) {
  QString shown;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      shown = d->directory().absolutePath();
      d->reject();
    }
  });
  openChooser();
  return shown;
}

}  // namespace

// A chooser whose caller names no folder opens in the home folder, not where
// the program was started from; a named folder is kept.
TEST(FileChooserStart, HomeFolderUnlessTheCallerNamesOne) {
  QTemporaryDir home, started, named;
  const QByteArray oldHome = qgetenv("HOME");
  const QString oldDir = QDir::currentPath();
  qputenv("HOME", home.path().toLocal8Bit());
  QDir::setCurrent(started.path());
  notices::Service& s = notices::service();
  const QString filter = QStringLiteral("All (*)");
  EXPECT_EQ(folderShownBy([&] { s.openFileName(nullptr, QStringLiteral("t"), QString(), filter, nullptr); }),
            home.path());
  EXPECT_EQ(folderShownBy([&] { s.saveFileName(nullptr, QStringLiteral("t"), QString(), filter, nullptr); }),
            home.path());
  EXPECT_EQ(folderShownBy([&] { s.openFileNames(nullptr, QStringLiteral("t"), QString(), filter); }), home.path());
  EXPECT_EQ(folderShownBy([&] { s.openFileName(nullptr, QStringLiteral("t"), named.path(), filter, nullptr); }),
            named.path());
  QDir::setCurrent(oldDir);
  qputenv("HOME", oldHome);
}
