// The quick slide show: the dialog's answer, the walk over an album's
// nodes, and the picture pane the player shows it in.
#include "SlideShowFixture.h"

#include "browse/QuikShow.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

namespace {

TEST(QuickShowRules, IntervalsByTimeEntry) {
  EXPECT_EQ(QuikShowIntervalFor(0), 5000);    // "5 Seconds"
  EXPECT_EQ(QuikShowIntervalFor(2), 15000);   // "15 Seconds"
  EXPECT_EQ(QuikShowIntervalFor(11), 60000);  // "60 Seconds"
  EXPECT_EQ(QuikShowIntervalFor(-1), 0);      // nothing chosen
}

class QuickShowTest : public SlideShowFixture {
 protected:
  void SetUp() override {
    SlideShowFixture::SetUp();
    host = std::make_unique<FakeCatalogHost>();
  }
  QTreeWidgetItem* album(const QString& name, std::vector<qint64> ids) {
    QTreeWidgetItem* list = host->addList(Kind::Picture, name);
    for (qint64 id : ids) host->addItem(list, QStringLiteral("p%1").arg(id), QStringLiteral("/p/%1.jpg").arg(id), id);
    return list;
  }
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
  EXPECT_EQ(QuikShowTransition(), 5);

  dialog.show();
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
  album(QStringLiteral("Trip"), {red, 9999, blue});
  album(QStringLiteral("Next"), {red});
  AppGlobals.QuikShowAlbum = QStringLiteral("Trip");
  AppGlobals.QuikShowInterval = 5000;
  AppGlobals.PlayListRunning = true;
  QuickShowView view;
  view.resize(160, 120);
  view.show();
  ASSERT_TRUE(view.start());
  EXPECT_EQ(view.shownId(), red);
  EXPECT_TRUE(view.timer().isActive());
  EXPECT_EQ(view.timer().interval(), 5000);
  view.endTransition();
  EXPECT_EQ(QColor(view.current().pixel(80, 60)), QColor(Qt::red));

  view.ShowNextAlbumPicture();  // 9999 is gone: nothing changes, no message
  EXPECT_EQ(view.shownId(), red);
  EXPECT_TRUE(notes->messages.empty());
  view.ShowNextAlbumPicture();
  view.endTransition();
  EXPECT_EQ(QColor(view.current().pixel(80, 60)), QColor(Qt::blue));
  // The album's end: the last picture stays.
  view.ShowNextAlbumPicture();
  EXPECT_EQ(view.shownId(), blue);

  // While no list plays, the timer's ticks show nothing new.
  ASSERT_TRUE(view.start());
  view.endTransition();
  AppGlobals.PlayListRunning = false;
  view.timer().setInterval(10);
  QTest::qWait(50);
  EXPECT_EQ(view.shownId(), red);
}

TEST_F(QuickShowTest, NothingStartsWithoutAnAlbumOrAnInterval) {
  const qint64 red = addPicture(QStringLiteral("Trip"), QStringLiteral("/p/r.png"), {}, Qt::red);
  album(QStringLiteral("Trip"), {red});
  QuickShowView view;
  AppGlobals.QuikShowAlbum = QStringLiteral("Missing");
  AppGlobals.QuikShowInterval = 5000;
  EXPECT_FALSE(view.start());
  EXPECT_TRUE(view.current().isNull());
  AppGlobals.QuikShowAlbum = QStringLiteral("Trip");
  AppGlobals.QuikShowInterval = 0;
  EXPECT_TRUE(view.start());
  EXPECT_EQ(view.shownId(), red);
  EXPECT_FALSE(view.timer().isActive());  // never a timer of 0
}

}  // namespace
