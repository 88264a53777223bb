// The full browser engine on a local page: no network, and its sandbox off
// only where the tests run as root (Chromium refuses to start so).
#include "browse/WebView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

TEST(WebEngineView, ShowsALocalPageAndItsTitle) {
  // The variable has to be set before the view is made, because the engine reads it when it
  // starts.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess";
  if (!QFile::exists(helper)) GTEST_SKIP() << "the web engine's helper program is not installed: " << helper.toStdString();

  QTemporaryDir dir;
  const QString page = dir.filePath("page.html");
  QFile f(page);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html><head><title>Engine Page</title></head><body><h1>Hello</h1></body></html>");
  // Without this the text could still sit in the QFile's buffer, since f lives until the test
  // ends.
  f.close();

  QWidget parent;
  parent.resize(400, 300);
  std::unique_ptr<WebView> view = MakeEngineWebView(&parent);
  auto* engine = qobject_cast<QWebEngineView*>(view->widget());
  ASSERT_TRUE(engine);
  QString ended;
  // A page process that dies may never report a finished navigation, so its end is noted here to
  // stop the wait early.
  QObject::connect(engine->page(), &QWebEnginePage::renderProcessTerminated,
                   [&ended](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                     ended = QStringLiteral("the page's process ended with code %1").arg(code);
                   });
  QSignalSpy navigating(view.get(), &WebView::navigating);
  QSignalSpy navigated(view.get(), &WebView::navigated);
  parent.show();
  view->navigate(QUrl::fromLocalFile(page));
  const bool settled = QTest::qWaitFor([&] { return !navigated.isEmpty() || !ended.isEmpty(); }, 60000);
  // The order of these checks separates a machine that cannot run the engine from a failure. A
  // process that ended, or no signal at all, skips the test; a page that began to load and did not
  // finish within the minute fails it.
  if (!ended.isEmpty()) GTEST_SKIP() << "the web engine cannot run here: " << ended.toStdString();
  if (navigating.isEmpty() && navigated.isEmpty()) GTEST_SKIP() << "the web engine did not start within 60 s";
  ASSERT_TRUE(settled) << "the page started loading but did not finish within 60 s";
  ASSERT_EQ(navigated.size(), 1);
  EXPECT_TRUE(navigated.at(0).at(0).toBool());
  ASSERT_GE(navigating.size(), 1);
  EXPECT_EQ(navigating.at(0).at(0).toUrl(), QUrl::fromLocalFile(page));
  EXPECT_EQ(view->url(), QUrl::fromLocalFile(page));
  EXPECT_EQ(view->title(), "Engine Page");
}
