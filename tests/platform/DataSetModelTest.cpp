/*
 * Checks that a table model and bound editors stay in step with one db::DataSet over a temporary
 * catalogue. Changes go in through the dataset or by typing into a bound field, and are read back
 * from the model, the widgets or the dataset. The dataset's state drives it all: edits show before
 * they are posted, cancel takes them back, and moving to another record posts them.
 */
#include "TestSupport.h"

#include "platform/DataSetModel.h"
#include "platform/FieldBinding.h"
#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace testing_support;

namespace {

// Member order matters: the dataset is destroyed before the database, and the database handle is
// released before the temporary folder goes.
class DataSetModelTest : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  std::shared_ptr<db::Database> database = db::Database::open(folder.catalog(), {}, nullptr);
  db::DataSet ds;

  void SetUp() override {
    // Inserted in reverse, so that finding "a" in row 0 proves the rows follow the index on
    // GroupName and not the order of insertion.
    for (const char* n : {"b", "a"})
      database->exec(QStringLiteral("INSERT INTO Groups (GroupName, DateCreated) VALUES (?, '2001-02-03 04:05:06')"),
                     {QString::fromLatin1(n)});
    ds.setDatabase(database);
    ds.setTableName(QStringLiteral("Groups"));
    ds.setIndexFieldNames(QStringLiteral("GroupName"));
    ASSERT_TRUE(ds.open());
  }
};

TEST_F(DataSetModelTest, RowsFollowTheDataSetAndTheRecordBeingAppended) {
  DataSetModel model(&ds);
  model.setColumns({{QStringLiteral("GroupName"), QStringLiteral("Group")}, {QStringLiteral("DateCreated"), {}}});
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Group"));
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("a"));
  // The stored text 2001-02-03 04:05:06 is shown as month/day/year with a 12-hour clock.
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("2/3/2001 4:05:06 AM"));

  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  ds.edit();
  ds.setValue(QStringLiteral("GroupName"), QStringLiteral("a2"));
  EXPECT_FALSE(changed.isEmpty());
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("a2"));
  ds.cancel();
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("a"));

  ds.append();
  ds.setValue(QStringLiteral("GroupName"), QStringLiteral("new"));
  // The unposted record already counts as a row: two stored plus one being appended, so it sits at
  // row 2. Cancel removes it again, while post leaves the count at three.
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.currentRow(), 2);
  EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("new"));
  ds.cancel();
  EXPECT_EQ(model.rowCount(), 2);
  ds.append();
  ds.setValue(QStringLiteral("GroupName"), QStringLiteral("kept"));
  ASSERT_TRUE(ds.post());
  EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(DataSetModelTest, BoundEditorsShowWriteAndFollowTheRecord) {
  FieldBinder binder(&ds);
  QLineEdit name;
  QLineEdit readOnly;
  readOnly.setReadOnly(true);
  QLabel created;
  binder.bind(&name, QStringLiteral("GroupName"));
  binder.bind(&readOnly, QStringLiteral("GroupName"));
  binder.bind(&created, QStringLiteral("DateCreated"));
  ds.first();
  EXPECT_EQ(name.text(), QStringLiteral("a"));
  EXPECT_EQ(created.text(), QStringLiteral("2/3/2001 4:05:06 AM"));
  EXPECT_FALSE(binder.isEditable(&readOnly));

  // The cursor stands after the "a", so the key gives "ax". The dataset takes it at once, and the
  // read-only editor on the same field follows.
  QTest::keyClicks(&name, QStringLiteral("x"));  // typing starts the edit
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);
  EXPECT_EQ(ds.asString(QStringLiteral("GroupName")), QStringLiteral("ax"));
  EXPECT_EQ(readOnly.text(), QStringLiteral("ax"));
  ds.next();  // the change is posted on leaving
  EXPECT_EQ(name.text(), QStringLiteral("b"));
  // "ax" still sorts before "b", so the first record is the one just changed.
  ds.first();
  EXPECT_EQ(name.text(), QStringLiteral("ax"));
  ds.close();
  EXPECT_EQ(name.text(), QString());
}

}  // namespace
