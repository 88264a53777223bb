// Fetching from internet addresses against a real HTTP server on 127.0.0.1.
#include "HttpTestServer.h"
#include "platform/fetch/UrlFetch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using testing_support::HttpTestServer;

namespace {

// If finished is false, error holds either the fetch's own message or the note that no signal came
// in time.
struct Outcome {
  bool finished = false;
  QByteArray bytes;
  QString error;
};

Outcome fetchFrom(const QString& address, const fetch::Limits& limits) {
  fetch::UrlFetch f;
  // Both spies are attached before start, so even a failure signalled during that call is
  // recorded.
  QSignalSpy done(&f, &fetch::UrlFetch::finished);
  QSignalSpy failed(&f, &fetch::UrlFetch::failed);
  f.start(address, limits);
  Outcome o;
  // Waiting runs the event loop that delivers the network events. Ten seconds is well beyond the
  // 1500 ms limit used below, so a stalled reply can report its own timeout first.
  if (!QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, 10'000)) {
    o.error = QStringLiteral("(no answer)");
    return o;
  }
  EXPECT_EQ(done.size() + failed.size(), 1) << "exactly one outcome";
  if (!done.isEmpty()) {
    o.finished = true;
    o.bytes = done.first().first().toByteArray();
  } else {
    o.error = failed.first().first().toString();
  }
  return o;
}

}  // namespace

TEST(UrlFetch, AnswersOfTheServer) {
  HttpTestServer server;
  ASSERT_TRUE(server.listening());
  const QByteArray picture(5000, 'p');
  server.route(QStringLiteral("/pic.png"), {200, picture});
  HttpTestServer::Reply stalled{200, QByteArray(1000, 's')};
  stalled.stallAfter = 10;
  server.route(QStringLiteral("/slow.png"), stalled);
  HttpTestServer::Reply declaredHuge{200, QByteArray(100, 'h')};
  // The body has only 100 bytes, so just the declared length can break the 1 MB limit.
  declaredHuge.declaredLength = 500LL * 1024 * 1024;
  server.route(QStringLiteral("/huge.png"), declaredHuge);
  HttpTestServer::Reply undeclared{200, QByteArray(3 * 1024 * 1024, 'u')};
  // Without a declared length, the excess can only be noticed by counting the bytes as they
  // arrive, here 3 MB against 1 MB.
  undeclared.declareLength = false;
  server.route(QStringLiteral("/stream.png"), undeclared);

  // One megabyte and 1500 ms; the expected message gives that time as 2 seconds.
  const fetch::Limits limits{1024 * 1024, 1500};
  struct Case {
    const char* path;
    const char* error;  // null: the bytes arrive
  } cases[] = {
      {"/pic.png?size=large#top", nullptr},
      {"/missing.png", "the server answered 404 Not Found"},
      {"/slow.png", "did not send it within 2 seconds"},
      {"/huge.png", "is larger than 1 MB"},
      {"/stream.png", "is larger than 1 MB"},
  };
  for (const Case& c : cases) {
    // The first address carries a query and a fragment, yet must still get the picture routed at
    // the bare path.
    const Outcome o = fetchFrom(server.url(QString::fromLatin1(c.path)), limits);
    if (!c.error) {
      EXPECT_TRUE(o.finished) << c.path << ": " << o.error.toStdString();
      EXPECT_EQ(o.bytes, picture) << c.path;
    } else {
      EXPECT_FALSE(o.finished) << c.path;
      EXPECT_TRUE(o.error.contains(QLatin1String(c.error))) << c.path << ": " << o.error.toStdString();
      EXPECT_TRUE(o.error.contains(server.url(QString::fromLatin1(c.path)))) << "names the address";
    }
  }
}

TEST(UrlFetch, TakesHttpAndHttpsAddressesOnly) {
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/a.png", "javascript:alert(1)", "  ", "http://",
                              "/tmp/a.png", "data:image/png;base64,AAAA"}) {
    EXPECT_FALSE(fetch::WebAddress(QString::fromLatin1(address)).isValid()) << address;
    // The same address also goes through a real fetch, which must refuse it with a failed signal
    // and not merely stay silent.
    const Outcome o = fetchFrom(QString::fromLatin1(address), {});
    EXPECT_FALSE(o.finished) << address;
    EXPECT_TRUE(o.error.contains(QLatin1String("only http and https"))) << address << ": " << o.error.toStdString();
  }
  // Blanks around the address and capitals in the scheme are accepted.
  EXPECT_TRUE(fetch::WebAddress(QStringLiteral(" HTTPS://example.org/a.jpg ")).isValid());
}
