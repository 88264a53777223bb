// The internet dialog: its address list in "PictList.Ini", which window an
// address opens, and pictures loaded from a real HTTP server on 127.0.0.1.
#include "HttpTestServer.h"
#include "PictureTestSupport.h"
#include "picture/InternetDialog.h"
#include "picture/PictureRegistry.h"
#include "platform/StyledWidgets.h"
#include "platform/fetch/UrlFetch.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace picture_test;
using testing_support::HttpTestServer;

namespace {

// Checks three things in turn: how the address list is read and written, which request each typed
// address leads to, and how a picture loads over HTTP. The fixture keeps the list in a temporary
// program folder and drives the dialog through its own widgets, while recorders collect notices,
// requests and placed windows. The list is read when the dialog shows and written when it closes,
// so a test prepares the file before show() and inspects it after close(). The server test
// registers the real picture window and waits for its signals.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion needs a void function, and a failure returns from this helper alone, not from the
// calling test. The bytes reach the disk when f is destroyed.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(PictureList, ReadWriteRules) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("PictList.Ini"));
  // A missing file loads as an empty list.
  EXPECT_TRUE(pictlist::Load(path).isEmpty());
  EXPECT_TRUE(pictlist::Save(path, {}));
  EXPECT_FALSE(QFile::exists(path)) << "an empty list writes nothing";

  // The umlaut lies outside ASCII, so the encoding shows in the saved bytes: in UTF-8 it takes the
  // two bytes C3 A4.
  const QStringList urls{QStringLiteral("http://b.example/z.jpg"), QStringLiteral("http://a.example/m\u00e4rz.png"),
                         QStringLiteral("https://c.example/1.gif")};
  ASSERT_TRUE(pictlist::Save(path, urls));
  EXPECT_EQ(pictlist::Load(path), urls);
  EXPECT_TRUE(readAll(path).contains("m\xc3\xa4rz")) << "written as UTF-8";
  ASSERT_TRUE(pictlist::Save(path, {}));
  EXPECT_EQ(pictlist::Load(path), urls) << "an emptied list leaves the file";

  // A list written by an older copy: Windows-1252 with CR LF.
  writeAll(path, "http://x.example/caf\xe9.jpg\r\nhttp://y.example/2.png\r\n");
  // The byte E9 followed by a full stop is not valid UTF-8, so the loader has to fall back to
  // Windows-1252 to get the accented letter. No CR may stay at the end of an address.
  EXPECT_EQ(pictlist::Load(path),
            QStringList({QStringLiteral("http://x.example/caf\u00e9.jpg"), QStringLiteral("http://y.example/2.png")}));
}

class InternetDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialog member is already constructed when this runs, so the folder has to be looked up
    // at showing, not in the constructor.
    AppGlobals.ProgramFolder = folder.path();
    AppGlobals.OpenPictureID = -1;
  }
  QString listFile() const { return QDir(folder.path()).filePath(QStringLiteral("PictList.Ini")); }
  // click() runs the connected slots before it returns, so callers can check notices and requests
  // straight away.
  void openAddress(const QString& address) {
    dialog.Text1->setText(address);
    dialog.OKBtn1->click();
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  testing_support::RecordingHost host;
  // Declared last and so destroyed first, while the folder, notices and host still exist.
  TGetURL1 dialog;
};

TEST_F(InternetDialog, TheListIsReadAtShowingAndWrittenAtClose) {
  writeAll(listFile(), "http://a.example/1.jpg\nhttp://b.example/2.jpg\nhttp://c.example/3.jpg\n");
  dialog.show();
  ASSERT_EQ(dialog.Lines(), QStringList({QStringLiteral("http://a.example/1.jpg"), QStringLiteral("http://b.example/2.jpg"),
                                         QStringLiteral("http://c.example/3.jpg")}));
  dialog.ListBox1->setCurrentRow(1);
  EXPECT_EQ(dialog.Text1->text(), QStringLiteral("http://b.example/2.jpg"));
  // Delete removes the current row, here the second address, which leaves the first and third for
  // the file.
  QTest::keyClick(dialog.ListBox1, Qt::Key_Delete);
  dialog.close();
  EXPECT_EQ(pictlist::Load(listFile()),
            QStringList({QStringLiteral("http://a.example/1.jpg"), QStringLiteral("http://c.example/3.jpg")}));

  // Everything deleted: the file keeps its lines.
  dialog.show();
  // Row 0 is selected anew each time, so the loop does not depend on which row is current after a
  // removal.
  while (dialog.ListBox1->count() > 0) {
    dialog.ListBox1->setCurrentRow(0);
    QTest::keyClick(dialog.ListBox1, Qt::Key_Delete);
  }
  dialog.close();
  EXPECT_EQ(pictlist::Load(listFile()).size(), 2);
}

TEST_F(InternetDialog, EachAddressOpensTheWindowOfItsKind) {
  testing_support::RecordedRequests requests;
  dialog.show();
  // The largest size_t cannot be the index of a request kind.
  constexpr size_t kNone = SIZE_MAX;
  // A blank address is passed over without a notice, whereas other schemes are refused with one.
  // The mixed-case HTM and MP4 rows show that the ending is matched without regard to case, and an
  // address with no ending counts as a picture.
  const struct {
    const char* address;
    size_t request;  // kNone: none
    bool refused;
  } cases[] = {
      {"   ", kNone, false},
      {"ftp://files.example/a.jpg", kNone, true},
      {"file:///etc/passwd.jpg", kNone, true},
      {"javascript:alert(1).jpg", kNone, true},
      {"http://pics.example/photos/pic.jpg?size=2", testing_support::requestIndex<windows::PictureRequest>(), false},
      {"https://pics.example/image", testing_support::requestIndex<windows::PictureRequest>(), false},
      {"http://docs.example/page.HTM", testing_support::requestIndex<windows::DocumentRequest>(), false},
      {"http://media.example/clip.mp4", testing_support::requestIndex<windows::PlayerRequest>(), false},
      // The path names the kind; a query or fragment does not.
      {"http://media.example/clip.mp4?a=1", testing_support::requestIndex<windows::PlayerRequest>(), false},
      {"http://media.example/clip.MP4#t=10", testing_support::requestIndex<windows::PlayerRequest>(), false},
      {"http://docs.example/page.htm?x=1#top", testing_support::requestIndex<windows::DocumentRequest>(), false},
      {"http://pics.example/show?name=clip.mp4", testing_support::requestIndex<windows::PictureRequest>(), false},
      {"http://pics.example/x.jpg#clip.mp4", testing_support::requestIndex<windows::PictureRequest>(), false},
  };
  for (const auto& c : cases) {
    // The checks below count entries for one address, so what the previous one left must go first.
    requests.clear();
    notices->messages.clear();
    host.openedItems.clear();
    const QString address = QString::fromLatin1(c.address);
    openAddress(address);
    EXPECT_EQ(notices->messages.size(), c.refused ? 1u : 0u) << c.address;
    if (c.request == kNone) {
      EXPECT_TRUE(requests.empty()) << c.address;
      continue;
    }
    // One window, of the address's kind only, and one entry in the list of open windows.
    ASSERT_EQ(requests.indexes(), std::vector<size_t>{c.request}) << c.address;
    EXPECT_EQ(host.openedItems, QStringList{address.trimmed()}) << c.address;
    // The cast gives null for document and player requests, so these checks run for pictures
    // alone.
    if (const auto* picture = requests[0].as<windows::PictureRequest>()) {
      EXPECT_TRUE(picture->fromUrl);
      EXPECT_EQ(picture->caption, address);
      EXPECT_EQ(picture->placement(), windows::Placement::NoTab);
      EXPECT_EQ(requests[0].currentFile, address);
    }
  }
  dialog.close();
}

TEST_F(InternetDialog, PicturesFromARealServer) {
  // From here a picture request creates a real window. The opener is shared by the whole program,
  // hence its removal at the end.
  RegisterPictureWindows();
  testing_support::RecordedRequests opened([](const windows::Request&) { return true; });
  HttpTestServer server;
  ASSERT_TRUE(server.listening());
  QByteArray png;
  {
    // The picture is encoded in memory. PNG is lossless, so the loaded window can be compared with
    // the pattern pixel by pixel.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "png").write(pattern(50, 40));
  }
  server.route(QStringLiteral("/pic.png"), {200, png});
  server.route(QStringLiteral("/gone.png"), {404, "not here", "text/plain"});
  HttpTestServer::Reply slow{200, png};
  // The reply stops partway, so this load can end only through the time limit.
  slow.stallAfter = 10;
  server.route(QStringLiteral("/slow.png"), slow);
  server.route(QStringLiteral("/big.png"), {200, QByteArray(300 * 1024, 'x')});
  const fetch::Limits saved = TMDIChild1::UrlLimits();
  // The limits are shared by all picture windows. 256 * 1024 is 262144 bytes, less than the 307200
  // of big.png but ample for the small PNG, and the short time limit runs out well before the 10
  // second wait below.
  TMDIChild1::UrlLimits() = {256 * 1024, 1500};

  const struct {
    const char* path;
    // Otherwise a piece of text that the notice must contain.
    const char* failure;  // null: shown
  } cases[] = {{"/pic.png", nullptr},
               {"/pic.png?a=1&kind=.mp4#top", nullptr},
               {"/gone.png", "404"}, {"/slow.png", "within"}, {"/big.png", "larger than"}};
  dialog.show();
  for (const auto& c : cases) {
    notices->messages.clear();
    host.placed.clear();
    openAddress(server.url(QString::fromLatin1(c.path)));
    ASSERT_EQ(host.placed.size(), 1u) << c.path;
    // A guarded pointer, because the window deletes itself after a failed load and the wait below
    // watches for it to become null.
    QPointer<TMDIChild1> w = qobject_cast<TMDIChild1*>(host.placed[0].window);
    ASSERT_TRUE(w) << c.path;
    // The spies are attached after the load has started. This works because the result arrives
    // through the event loop, which next runs in qWaitFor.
    QSignalSpy shown(w.data(), &TMDIChild1::pictureShown);
    QSignalSpy failed(w.data(), &TMDIChild1::loadFailed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() || !failed.isEmpty(); }, 10'000)) << c.path;
    if (!c.failure) {
      EXPECT_FALSE(shown.isEmpty());
      EXPECT_TRUE(samePixels(w->Document->picture(), pattern(50, 40)));
      // A window that shows its picture stays open, so the test closes it; a failed one goes by
      // itself.
      closeWindow(w);
    } else {
      EXPECT_FALSE(failed.isEmpty()) << c.path;
      EXPECT_TRUE(notices->saw(QString::fromLatin1(c.failure))) << c.path;
      EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000)) << "the window goes: " << c.path;
    }
  }
  dialog.close();
  TMDIChild1::UrlLimits() = saved;
  windows::removeOpener<windows::PictureRequest>();
}

}  // namespace
