// The quick slide show: the dialog's answer, the walk over an album's
// nodes, and the picture pane the player shows it in.
#include "SlideShowFixture.h"

#include "MediaFixtures.h"
#include "browse/MediaPlayer.h"
#include "browse/QuickSlideShow.h"
#include "core/FileTypes.h"

#include <QComboBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QTest>

namespace {

// The entries are five seconds apart and counted from 0, so entry n stands for (n + 1) * 5000 ms:
// entry 2 gives 15000. No choice gives 0, which leaves the show without a timer.
TEST(QuickShowRules, IntervalsByTimeEntry) {
  EXPECT_EQ(QuikShowIntervalFor(0), 5000);    // "5 Seconds"
  EXPECT_EQ(QuikShowIntervalFor(2), 15000);   // "15 Seconds"
  EXPECT_EQ(QuikShowIntervalFor(11), 60000);  // "60 Seconds"
  EXPECT_EQ(QuikShowIntervalFor(-1), 0);      // nothing chosen
}

// Adds a fake catalogue host to the slide show fixture. Its picture tree holds the albums that the
// walk, the dialog and the player read.
class QuickShowTest : public SlideShowFixture {
 protected:
  void SetUp() override {
    // The base goes first, and each test gets a new host, so its tree starts without albums.
    SlideShowFixture::SetUp();
    host = std::make_unique<FakeCatalogHost>();
  }
  // Builds one album node with a child for each id, for example "p7" with "/p/7.jpg" for 7. The
  // ids need not exist in the database, which lets a test name a deleted record.
  QTreeWidgetItem* album(const QString& name, std::vector<qint64> ids) {
    QTreeWidgetItem* list = host->addList(Kind::Picture, name);
    for (qint64 id : ids) host->addItem(list, QStringLiteral("p%1").arg(id), QStringLiteral("/p/%1.jpg").arg(id), id);
    return list;
  }
  // Collects the ids the walk gives until it ends. An album that is not found gives {-99}, which
  // keeps it apart from one that is found but empty.
  std::vector<qint64> walkAll(const QString& name) {
    QuickShowWalk walk;
    std::vector<qint64> out;
    if (!walk.start(host->trees[0], name)) return {-99};
    while (auto id = walk.next()) out.push_back(*id);
    return out;
  }
  std::unique_ptr<FakeCatalogHost> host;
};

TEST_F(QuickShowTest, TheWalkCoversOneAlbumAndStopsAtItsEnd) {
  album(QStringLiteral("First"), {1, 2});
  album(QStringLiteral("Empty"), {});
  QTreeWidgetItem* last = album(QStringLiteral("2004-Trip"), {3});
  // A node that names no record shows the previous picture again.
  new QTreeWidgetItem(last, {QStringLiteral("no number here")});
  // "first" finds "First", so case does not matter. The result also shows that the walk stops at
  // the album's end and does not run on into the next album.
  EXPECT_EQ(walkAll(QStringLiteral("first")), (std::vector<qint64>{1, 2}));
  EXPECT_TRUE(walkAll(QStringLiteral("Empty")).empty());
  EXPECT_EQ(walkAll(QStringLiteral("2004-Trip")), (std::vector<qint64>{3, 3}));
  EXPECT_EQ(walkAll(QStringLiteral("Nowhere")), std::vector<qint64>{-99});
}

TEST_F(QuickShowTest, OkTakesTheChoicesAndCancelLeavesAnEarlierOkInForce) {
  album(QStringLiteral("First"), {1});
  album(QStringLiteral("2004-Trip"), {2});
  TQuikShow1 dialog;
  dialog.show();
  EXPECT_EQ(dialog.CMBALBUM->count(), 2);
  EXPECT_EQ(dialog.CMBALBUM->itemText(1), QStringLiteral("2004-Trip"));
  EXPECT_EQ(dialog.ListBox1->count(), 212);
  EXPECT_EQ(dialog.CMBSSTIME->currentText(), QStringLiteral("5 Seconds"));
  dialog.CMBALBUM->setCurrentIndex(1);
  dialog.CMBSSTIME->setCurrentIndex(2);
  dialog.ListBox1->setCurrentRow(4);  // "Wipe Left to Right"
  dialog.OKBtn1Click();
  EXPECT_TRUE(AppGlobals.QuikShowActive);
  EXPECT_EQ(AppGlobals.QuikShowInterval, 15000);
  EXPECT_EQ(AppGlobals.QuikShowAlbum, QStringLiteral("2004-Trip"));
  // Transitions are numbered from 1, one above the row: row 4 is transition 5. That leaves 0 for
  // no selected row, as the last part of this test shows.
  EXPECT_EQ(QuikShowTransition(), 5);

  dialog.show();
  // Clearing the choice and then cancelling must not touch the values of the earlier OK, as a show
  // may be using them.
  dialog.ListBox1->setCurrentRow(-1);
  dialog.CancelBtnClick();
  EXPECT_TRUE(AppGlobals.QuikShowActive);
  EXPECT_EQ(QuikShowTransition(), 5);  // the running show keeps its transition

  dialog.show();
  dialog.ListBox1->setCurrentRow(-1);
  dialog.CMBSSTIME->setCurrentIndex(-1);
  dialog.OKBtn1Click();
  EXPECT_EQ(QuikShowTransition(), 0);  // no transition chosen: pictures change at once
  EXPECT_EQ(AppGlobals.QuikShowInterval, 0);
}

TEST_F(QuickShowTest, TheFirstPictureShowsAtOnceAndADeletedRecordIsSkipped) {
  const qint64 red = addPicture(QStringLiteral("Trip"), QStringLiteral("/p/r.png"), {}, Qt::red);
  const qint64 blue = addPicture(QStringLiteral("Trip"), QStringLiteral("/p/b.png"), {}, Qt::blue);
  // No record has the id 9999; it stands for a picture deleted after the album was read.
  album(QStringLiteral("Trip"), {red, 9999, blue});
  album(QStringLiteral("Next"), {red});
  AppGlobals.QuikShowAlbum = QStringLiteral("Trip");
  QuickShowView view;
  view.resize(160, 120);
  view.show();
  ASSERT_TRUE(view.start());
  EXPECT_EQ(view.shownId(), red);
  // Jumps to the finished picture. In the middle of a transition the pixel could still be a
  // mixture or the old colour.
  view.endTransition();
  EXPECT_EQ(QColor(view.current().pixel(80, 60)), QColor(Qt::red));

  // The walk does move past the missing record although the view stays the same, so the next call
  // reaches blue.
  view.ShowNextAlbumPicture();  // 9999 is gone: nothing changes, no message
  EXPECT_EQ(view.shownId(), red);
  EXPECT_TRUE(notes->messages.empty());
  view.ShowNextAlbumPicture();
  view.endTransition();
  EXPECT_EQ(QColor(view.current().pixel(80, 60)), QColor(Qt::blue));
  // The album's end: the last picture stays.
  view.ShowNextAlbumPicture();
  // The album "Next" follows in the tree, but the show must not go on into it.
  EXPECT_EQ(view.shownId(), blue);

  AppGlobals.QuikShowAlbum = QStringLiteral("Missing");
  QuickShowView other;
  EXPECT_FALSE(other.start());
  EXPECT_TRUE(other.current().isNull());
}

TEST_F(QuickShowTest, ThePlayerShowsTheAlbumBesideItsListAndMovesOnOnlyWhileTheListPlays) {
  RegisterMediaPlayer();
  const qint64 red = addPicture(QStringLiteral("Trip"), QStringLiteral("/p/r.png"), {}, Qt::red);
  const qint64 blue = addPicture(QStringLiteral("Trip"), QStringLiteral("/p/b.png"), {}, Qt::blue);
  album(QStringLiteral("Trip"), {red, blue});
  // The player reads these values while it opens, so they are all set beforehand.
  AppGlobals.QuikShowActive = true;
  AppGlobals.QuikShowAlbum = QStringLiteral("Trip");
  AppGlobals.QuikShowInterval = 15000;
  AppGlobals.PlayListRunning = false;
  const QString tune = testing_support::mediaFile(QStringLiteral("tone.wav"));
  std::unique_ptr<TMDIChild3> player(qobject_cast<TMDIChild3*>(
      windows::open(windows::PlayerRequest{tune, ClassifyFileType(FileExtension(tune))})));
  ASSERT_TRUE(player);
  player->resize(480, 360);
  player->show();
  EXPECT_EQ(player->ViewArea->currentWidget(), player->Image1);
  EXPECT_EQ(player->Image1->shownId(), red);  // at once, not at the first tick
  EXPECT_TRUE(player->Timer1->isActive());
  EXPECT_EQ(player->Timer1->interval(), 15000);

  // The tick is called directly, as waiting for the real timer would take 15 seconds each time.
  player->Timer1Timer();  // no list playing: the picture stays
  EXPECT_EQ(player->Image1->shownId(), red);
  AppGlobals.PlayListRunning = true;
  // The tick refused above did not use up a picture: the first one with a running list shows blue,
  // the second in the album.
  player->Timer1Timer();
  EXPECT_EQ(player->Image1->shownId(), blue);
  player->Image1->endTransition();
  EXPECT_EQ(QColor(player->Image1->current().pixel(240, 150)), QColor(Qt::blue));
  player->close();
  EXPECT_FALSE(AppGlobals.QuikShowActive);
}

}  // namespace
