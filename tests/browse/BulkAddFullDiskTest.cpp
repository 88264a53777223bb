// Adding the explorer's pictures to a catalogue on a disk that fills up
// half-way, after more than the page cache holds was written: the add says
// why it stopped, and the catalogue is at once what its committed records
// make it, with no journal left beside it.
#include "ExplorerFixture.h"
#include "SmallDisk.h"

#include "browse/BulkAdd.h"
#include "core/Globals.h"
#include "core/TreeNodes.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

class BulkAddFullDisk : public ExplorerFixture {};

TEST_F(BulkAddFullDisk, AnAddTheDiskHasNoRoomForLeavesTheCatalogueAsItWas) {
  testing_support::SmallDisk disk(48 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  QStringList names;
  for (int i = 0; i < 24; ++i) {
    names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    QFile f(data.filePath(names.back()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1024 * 1024, char('a' + i)));
  }
  db::Database::closeAll();
  const QString catalogue = disk.file(QStringLiteral("Kesmere.MDB"));
  ASSERT_TRUE(QFile::copy(program.catalog(), catalogue));
  AppGlobals.ProgramFolder = disk.path();
  AppGlobals.CurrentAlbum = QStringLiteral("Holiday");
  testing_support::RecordingHost host;
  QTreeWidget tree;
  host.trees[size_t(Kind::Picture)] = &tree;
  auto* album = new QTreeWidgetItem(QStringList{QStringLiteral("Holiday - Holiday Description - ")});
  album->setData(0, NodeListRole, QStringLiteral("Holiday"));
  tree.addTopLevelItem(album);

  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->show();
  w->SelectFilter(37);
  ASSERT_TRUE(settle(w));
  for (int i = 0; i < w->count(); ++i) w->setSelected(i, names.contains(w->caption(i)));
  ASSERT_TRUE(disk.fill(8 * 1024 * 1024));
  windows::open(windows::BulkAddRequest{Kind::Picture});
  ASSERT_TRUE(QTest::qWaitFor([] { return BulkAddsPending() == 0; }, 30000));

  // Before anything reads the catalogue again.
  const bool journalLeft = QFile::exists(catalogue + QStringLiteral("-journal"));
  const qint64 size = QFileInfo(catalogue).size();
  EXPECT_FALSE(journalLeft);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->messages[0].text.contains(QStringLiteral("The catalogue could not be written: database or disk is full")))
      << notes->messages[0].text.toStdString();

  db::Database::closeAll();
  db::Error e;
  const auto check = db::Database::openPrivate(catalogue, {}, &e);
  ASSERT_TRUE(check) << e.message.toStdString();
  EXPECT_EQ(size, check->scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
                      check->scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
  const int stored = check->scalar(QStringLiteral("SELECT count(*) FROM Pictures")).toInt();
  EXPECT_LT(stored, names.size());
  EXPECT_EQ(album->childCount(), stored);
  EXPECT_EQ(check->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

}  // namespace

