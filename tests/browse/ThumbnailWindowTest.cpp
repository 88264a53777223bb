// The thumbnail window in its three modes: the layout rules, a folder with
// pictures among files that are none, a catalogue with a damaged stored
// picture, scanned pages, what a double click
// opens, and each window's own entry in the list of opened items.
#include "ExplorerFixture.h"

#include "browse/ThumbnailWindow.h"
#include "core/CatalogDb.h"
#include "platform/db/Database.h"

#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QSignalSpy>

#include <sys/stat.h>

using testing_support::RecordedRequests;
using testing_support::RecordingHost;

namespace {

QByteArray pictureBytes(const char* format, QSize size = {48, 32}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
  f.write(bytes);
}

QStringList captions(const TMDIChild5* w) {
  QStringList out;
  for (int i = 0; i < w->Thumbs->rowCount(); ++i) out << w->Thumbs->at(i).caption;
  return out;
}

// Opens a thumbnail window for the request, shows it and waits until it is filled.
std::unique_ptr<TMDIChild5> openFilled(const windows::ThumbnailRequest& r) {
  auto* w = qobject_cast<TMDIChild5*>(windows::open(r));
  if (!w) return nullptr;
  QSignalSpy filled(w, &TMDIChild5::filled);
  w->show();
  if (filled.isEmpty() && !filled.wait(10000)) return nullptr;
  return std::unique_ptr<TMDIChild5>(w);
}

}  // namespace

TEST(ThumbnailLayout, CentimetresToPixelsAndColumns) {
  EXPECT_EQ(ThumbPixels(2.2), 88);
  EXPECT_EQ(ThumbPixels(2.0), 80);
  // Halves go to the even neighbour; the columns are one less.
  EXPECT_EQ(ThumbColumns(81, 2), 39);   // 40.5 -> 40
  EXPECT_EQ(ThumbColumns(83, 2), 41);   // 41.5 -> 42
  EXPECT_EQ(ThumbColumns(880, 88), 9);  // 10 - 1
  EXPECT_EQ(ThumbColumns(60, 88), 1);   // never none
}

class ThumbnailWindow : public ExplorerFixture {
 protected:
  void SetUp() override {
    ExplorerFixture::SetUp();
    AppGlobals.ThumbWidth = AppGlobals.ThumbHeight = 2.2;
  }
  RecordingHost host;
};

TEST_F(ThumbnailWindow, AFolderShowsOnlyItsGoodPictures) {
  QTemporaryDir folder;
  writeFile(folder.filePath("a.JPG"), pictureBytes("JPG", {400, 300}));
  writeFile(folder.filePath("b.jpeg"), pictureBytes("JPG"));
  writeFile(folder.filePath("c.zip"), pictureBytes("JPG"));     // a picture's bytes, but a zip by name
  writeFile(folder.filePath("README"), pictureBytes("PNG"));    // no extension
  writeFile(folder.filePath("broken.jpg"), pictureBytes("JPG").left(40));  // cut short
  writeFile(folder.filePath("notes.txt"), "not a picture");
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.jpg")).constData(), 0600), 0);  // reading would wait

  RecordedRequests requests([](const windows::Request& r) { return std::holds_alternative<windows::ThumbnailRequest>(r); });
  auto w = openFilled({QLatin1Char('C'), folder.path(), {}, folder.path(), {}});
  ASSERT_TRUE(w);
  EXPECT_EQ(captions(w.get()), (QStringList{"a.JPG", "b.jpeg"}));
  EXPECT_EQ(w->Thumbs->at(0).fileText, folder.filePath("a.JPG"));
  EXPECT_EQ(w->ThumbSize(), QSize(88, 88));
  const QImage first = w->Thumbs->at(0).image;
  EXPECT_LE(first.width(), 88);
  EXPECT_LE(first.height(), 88);
  EXPECT_FALSE(AppGlobals.ThumbFilling);
  EXPECT_FALSE(AppGlobals.ThumbFromFolder);

  // A double click opens the file in a picture window.
  w->ImageEnMView1DblClick(w->Thumbs->index(1));
  const auto opened = requests.of<windows::PictureRequest>();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, folder.filePath("b.jpeg"));
  EXPECT_TRUE(opened[0].fromFile);
  EXPECT_EQ(opened[0].pictureId, -1);

  // The filter's masks narrow the files tried.
  auto jpegsOnly = openFilled({QLatin1Char('C'), folder.path(), {}, folder.path(), "*.JPG;*.JPE"});
  ASSERT_TRUE(jpegsOnly);
  EXPECT_EQ(captions(jpegsOnly.get()), QStringList{"a.JPG"});
}

TEST_F(ThumbnailWindow, AnAlbumShowsItsReadablePicturesInOrder) {
  const auto database = CatalogDatabase(true);
  ASSERT_TRUE(database);
  const auto addPicture = [&](const QString& name, const QByteArray& bytes) {
    qint64 id = 0;
    EXPECT_TRUE(database->exec("INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, Picture) VALUES (?, ?, ?, ?)",
                               {"Holiday", name, name, bytes}, nullptr, nullptr, &id));
    return id;
  };
  const qint64 sea = addPicture("sea", pictureBytes("JPG"));
  const qint64 damaged = addPicture("damaged", QByteArray("\xff\xd8\xff garbage", 12));
  const qint64 hill = addPicture("hill", pictureBytes("PNG"));

  RecordedRequests requests([](const windows::Request& r) { return std::holds_alternative<windows::ThumbnailRequest>(r); });
  auto w = openFilled({QLatin1Char('T'), "Photo Album - Holiday", {hill, damaged, 9999, sea}, {}, {}});
  ASSERT_TRUE(w);
  EXPECT_EQ(captions(w.get()), (QStringList{"hill", "sea"}));
  EXPECT_EQ(w->Thumbs->at(1).fileText, QString::number(sea));

  w->ImageEnMView1DblClick(w->Thumbs->index(1));
  const auto opened = requests.of<windows::PictureRequest>();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].pictureId, sea);
  EXPECT_TRUE(opened[0].file.isEmpty());
  EXPECT_FALSE(opened[0].fromFile);
}

TEST_F(ThumbnailWindow, ScannedPagesAreShownAndOpenNothing) {
  // The scanning command fills the window (its run on SANE's test device
  // is tested with the main window).
  RecordedRequests requests([](const windows::Request& r) { return std::holds_alternative<windows::ThumbnailRequest>(r); });
  QWidget* opened = windows::open(windows::ThumbnailRequest{QLatin1Char('W'), "Twain 6/15/2009", {}, {}, {}});
  std::unique_ptr<TMDIChild5> w(qobject_cast<TMDIChild5*>(opened));
  ASSERT_TRUE(w);
  w->show();
  auto* pages = dynamic_cast<windows::ScannedPages*>(opened);
  ASSERT_TRUE(pages);
  QImage page(850, 1100, QImage::Format_RGB32);
  page.fill(Qt::white);
  for (int i = 0; i < 3; ++i) pages->addScannedPage(page, "615200930405PM", QStringLiteral("/p/Twn615200930405PM.%1.JPG").arg(i));
  ASSERT_EQ(w->Thumbs->rowCount(), 3);
  EXPECT_EQ(w->Thumbs->at(0).caption, "615200930405PM");
  EXPECT_EQ(w->Thumbs->at(2).fileText, "/p/Twn615200930405PM.2.JPG");
  EXPECT_LE(w->Thumbs->at(0).image.height(), 88);

  w->ImageEnMView1DblClick(w->Thumbs->index(0));
  EXPECT_TRUE(requests.of<windows::PictureRequest>().empty());
}

TEST_F(ThumbnailWindow, EachWindowRemovesItsOwnEntryWhenItCloses) {
  QTemporaryDir folder;
  RecordedRequests requests([](const windows::Request&) { return true; });
  auto first = openFilled({QLatin1Char('C'), folder.path(), {}, folder.path(), {}});
  auto second = openFilled({QLatin1Char('C'), folder.path(), {}, folder.path(), {}});
  ASSERT_TRUE(first && second);
  ASSERT_EQ(host.windowItems.size(), 2u);
  EXPECT_EQ(host.windowItems[0].caption, folder.path());
  // The second window was activated last; the first closes.
  second->FormActivate();
  first.release()->close();  // alone, it frees itself
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(host.windowItems.size(), 1u);
  EXPECT_EQ(host.windowItems[0].window, second.get());
  EXPECT_TRUE(AppGlobals.ThumbFromFolder);
  second.reset();
  EXPECT_TRUE(host.windowItems.empty());
}
