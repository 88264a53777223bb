#include "TestSupport.h"

#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

using namespace testing_support;

namespace {

class DataSetTest : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  std::shared_ptr<db::Database> database;

  void SetUp() override {
    db::Error e;
    database = db::Database::open(folder.catalog(), {}, &e);
    ASSERT_TRUE(database) << e.message.toStdString();
  }

  void addPicture(const QString& album, const QString& name, const QByteArray& bytes = {}) {
    ASSERT_TRUE(database->exec(
        QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, Picture, PictureSize) VALUES (?,?,?,?)"),
        {album, name, bytes, qlonglong(bytes.size())}));
  }

  std::unique_ptr<db::DataSet> openPictures(const QString& index = {}) {
    auto ds = std::make_unique<db::DataSet>();
    ds->setDatabase(database);
    ds->setTableName(QStringLiteral("Pictures"));
    ds->setIndexFieldNames(index);
    EXPECT_TRUE(ds->open()) << ds->lastErrorText().toStdString();
    return ds;
  }

  QStringList names(db::DataSet& ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.asString(QStringLiteral("PictureName"));
    return out;
  }
};

TEST_F(DataSetTest, OrdersByIndexFieldsWithoutRegardToCase) {
  addPicture("b", "zeta");
  addPicture("B", "Alpha");
  addPicture("a", "mid");
  addPicture("A", "Beta");
  auto ds = openPictures(QStringLiteral("PhotoAlbum;PictureName"));
  EXPECT_EQ(names(*ds), QStringList({"Beta", "mid", "Alpha", "zeta"}));
  ASSERT_TRUE(ds->setIndexFieldNames(QStringLiteral("PictureName")));
  EXPECT_EQ(names(*ds), QStringList({"Alpha", "Beta", "mid", "zeta"}));
  EXPECT_EQ(ds->recordCount(), 4);
}

TEST_F(DataSetTest, NavigationRecNoEofBof) {
  for (int i = 0; i < 600; ++i) addPicture("a", QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')));
  auto ds = openPictures(QStringLiteral("PictureName"));
  EXPECT_TRUE(ds->bof());
  EXPECT_EQ(ds->recNo(), 1);
  ds->last();
  EXPECT_TRUE(ds->eof());
  EXPECT_EQ(ds->recNo(), 600);
  EXPECT_EQ(ds->asString("PictureName"), "p0599");
  ds->next();
  EXPECT_TRUE(ds->eof());
  EXPECT_EQ(ds->recNo(), 600);
  ds->setRecNo(300);  // another page of rows
  EXPECT_EQ(ds->asString("PictureName"), "p0299");
  ds->prior();
  EXPECT_EQ(ds->asString("PictureName"), "p0298");
  ds->first();
  ds->prior();
  EXPECT_TRUE(ds->bof());
  EXPECT_EQ(ds->recNo(), 1);
}

TEST_F(DataSetTest, LocateExactPartialAndCase) {
  addPicture("Holidays", "Beach");
  addPicture("holidays", "Été à Paris");
  addPicture("Work", "Beach party");
  auto ds = openPictures(QStringLiteral("PhotoAlbum;PictureName"));
  struct Case {
    QString field, value;
    db::LocateOptions opt;
    bool found;
    QString expect;
  } cases[] = {
      {"PictureName", "Beach", {}, true, "Beach"},
      {"PictureName", "beach", {}, false, {}},
      {"PictureName", "beach", {true, false}, true, "Beach"},
      {"PictureName", "Beach p", {false, true}, true, "Beach party"},
      {"PictureName", "été", {true, true}, true, "Été à Paris"},
      {"PictureName", "Nothing", {true, true}, false, {}},
  };
  for (const auto& c : cases) {
    ds->first();
    const bool found = ds->locate(c.field, c.value, c.opt);
    EXPECT_EQ(found, c.found) << c.value.toStdString();
    if (found) {
      EXPECT_EQ(ds->asString(c.field), c.expect);
    }
  }
  // Several fields at once; the first match in the dataset's order wins.
  EXPECT_TRUE(ds->locate(QStringLiteral("PhotoAlbum;PictureName"), QVariantList{"HOLIDAYS", "beach"},
                         db::LocateOptions{true, false}));
  EXPECT_EQ(ds->asString("PictureName"), "Beach");
}

TEST_F(DataSetTest, AppendEditPostDeleteRoundTripWithEvents) {
  auto ds = openPictures(QStringLiteral("PictureName"));
  QStringList events;
  ds->beforeInsert = [&](db::DataSet&) { events << "BeforeInsert"; return true; };
  ds->onNewRecord = [&](db::DataSet& d) { events << "OnNewRecord"; d.setValue("PictGroup", "Family"); };
  ds->afterInsert = [&](db::DataSet&) { events << "AfterInsert"; };
  ds->beforePost = [&](db::DataSet&) { events << "BeforePost"; return true; };
  ds->afterPost = [&](db::DataSet&) { events << "AfterPost"; };
  ds->beforeDelete = [&](db::DataSet&) { events << "BeforeDelete"; return true; };
  ds->afterDelete = [&](db::DataSet&) { events << "AfterDelete"; };

  ASSERT_TRUE(ds->append());
  EXPECT_EQ(ds->state(), db::DataSetState::Insert);
  ds->setValue("PictureName", "New one");
  ds->setValue("DateCreated", QDateTime(QDate(2026, 12, 6), QTime(21, 5, 3)));
  ASSERT_TRUE(ds->post()) << ds->lastErrorText().toStdString();
  const qint64 id = ds->id();
  EXPECT_GT(id, 0);
  EXPECT_EQ(events, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"}));

  ASSERT_TRUE(ds->edit());
  ds->setValue("PictDesc", "changed");
  ASSERT_TRUE(ds->post());
  auto again = openPictures();
  ASSERT_TRUE(again->locateId(id));
  EXPECT_EQ(again->asString("PictDesc"), "changed");
  EXPECT_EQ(again->asString("PictGroup"), "Family");
  EXPECT_EQ(again->asDateTime("DateCreated"), QDateTime(QDate(2026, 12, 6), QTime(21, 5, 3)));

  events.clear();
  ASSERT_TRUE(ds->deleteRecord());
  EXPECT_EQ(events, QStringList({"BeforeDelete", "AfterDelete"}));
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Pictures").toInt(), 0);

  // A "before" handler that says no stops the operation.
  ds->beforeInsert = [](db::DataSet&) { return false; };
  EXPECT_FALSE(ds->append());
  EXPECT_EQ(ds->state(), db::DataSetState::Browse);
}

// Defaults given in OnNewRecord are not an edit: leaving such a record drops
// it; anything set afterwards is kept by the move.
TEST_F(DataSetTest, LeavingANewRecordPostsOnlyRealEntries) {
  addPicture("a", "existing");
  auto ds = openPictures();
  ds->onNewRecord = [](db::DataSet& d) { d.setValue("PictGroup", "Family"); };
  ASSERT_TRUE(ds->append());
  ds->first();
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Pictures").toInt(), 1);
  ASSERT_TRUE(ds->append());
  ds->setValue("PictureName", "typed");
  ds->first();
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Pictures").toInt(), 2);
}

TEST_F(DataSetTest, FailedPostKeepsTheEditAndStoredRowIntact) {
  addPicture("a", "keep me");
  auto ds = openPictures();
  ASSERT_TRUE(ds->edit());
  ds->setValue("PictureName", QString(51, QLatin1Char('x')));  // wider than the column
  EXPECT_FALSE(ds->post());
  EXPECT_EQ(ds->lastError().kind, db::ErrorKind::Constraint);
  // The refusal names the field and its width, not just the table.
  EXPECT_TRUE(ds->lastErrorText().contains(QStringLiteral("PictureName")) &&
              ds->lastErrorText().contains(QStringLiteral("50")))
      << ds->lastErrorText().toStdString();
  EXPECT_EQ(ds->state(), db::DataSetState::Edit);
  EXPECT_EQ(ds->asString("PictureName"), QString(51, QLatin1Char('x')));
  ds->cancel();
  EXPECT_EQ(ds->asString("PictureName"), "keep me");
}

// Another program deletes the record while it is being edited here: the
// update or delete finds no row and must fail, keeping what was typed.
TEST_F(DataSetTest, UpdateOrDeleteOfARowGoneElsewhereFails) {
  addPicture("a", "first");
  addPicture("a", "second");
  auto ds = openPictures(QStringLiteral("PictureName"));
  const qint64 firstId = ds->id();
  OtherProgram other(folder.catalog());
  ASSERT_TRUE(other.run(QStringLiteral("DELETE FROM Pictures;"))) << other.errors.toStdString();

  ASSERT_TRUE(ds->edit());
  ds->setValue("PictureName", "typed");
  EXPECT_FALSE(ds->post());
  EXPECT_EQ(ds->lastError().kind, db::ErrorKind::RowMissing);
  EXPECT_TRUE(ds->lastErrorText().contains(QStringLiteral("cannot be located for updating")));
  EXPECT_EQ(ds->state(), db::DataSetState::Edit);
  EXPECT_EQ(ds->asString("PictureName"), "typed");
  ds->cancel();

  ds->next();
  EXPECT_NE(ds->id(), firstId);
  EXPECT_FALSE(ds->deleteRecord());
  EXPECT_EQ(ds->lastError().kind, db::ErrorKind::RowMissing);
  EXPECT_TRUE(ds->lastErrorText().contains(QStringLiteral("cannot be located for deleting")));
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Pictures").toInt(), 0);
}

// An update checks the fields it changes against what was read, whatever
// their kind and however the file spells the value: no false refusal of a
// value read back as stored, and a refusal once another program changed it.
TEST_F(DataSetTest, UpdateChecksEachKindOfFieldAgainstWhatWasRead) {
  ASSERT_TRUE(database->exec(QStringLiteral("CREATE TABLE Kinds (ID INTEGER PRIMARY KEY AUTOINCREMENT, T TEXT, "
                                            "I INTEGER, R REAL, D DATETIME, B BOOLEAN, P BLOB)")));
  const struct {
    const char* column;
    const char* stored;  // SQL literal
    QVariant typed;
    const char* other;  // SQL literal another program writes
  } cases[] = {
      {"T", "'abc'", QStringLiteral("mine"), "'theirs'"},
      {"I", "7", 8, "9"},
      {"R", "0.30000000000000004", 1.5, "2.5"},
      {"D", "'2021-03-04 05:06:07'", QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)), "'2020-01-01 00:00:00'"},
      {"D", "'2021-03-04'", QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)), "'2020-01-01'"},
      {"B", "-1", false, "7"},
      {"P", "x'0102'", QByteArray("new picture"), "x'09'"},
  };
  OtherProgram other(folder.catalog());
  for (const auto& c : cases) {
    const QString column = QString::fromLatin1(c.column);
    SCOPED_TRACE(QStringLiteral("%1 = %2").arg(column, QString::fromLatin1(c.stored)).toStdString());
    ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO Kinds (%1) VALUES (%2)").arg(column, QString::fromLatin1(c.stored))));
    const qint64 id = database->lastInsertId();
    auto ds = std::make_unique<db::DataSet>();
    ds->setDatabase(database);
    ds->setTableName(QStringLiteral("Kinds"));
    ASSERT_TRUE(ds->open());
    ASSERT_TRUE(ds->locateId(id));
    const QVariant read = ds->value(column);  // shown, so decoded
    ASSERT_TRUE(ds->edit());
    ds->setValue(column, c.typed);
    ASSERT_TRUE(ds->post()) << ds->lastErrorText().toStdString();

    ds->value(column);
    ASSERT_TRUE(ds->edit());
    ds->setValue(column, read);
    ASSERT_TRUE(other.run(QStringLiteral("UPDATE Kinds SET %1 = %2 WHERE ID = %3;")
                              .arg(column, QString::fromLatin1(c.other))
                              .arg(id)))
        << other.errors.toStdString();
    EXPECT_FALSE(ds->post());
    EXPECT_EQ(ds->lastError().kind, db::ErrorKind::RowChanged);
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    ds->cancel();
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT %1 IS %2 FROM Kinds WHERE ID = ?").arg(column, QString::fromLatin1(c.other)), {id}).toInt(), 1);
    EXPECT_NE(ds->value(column), c.typed);  // what the other program wrote shows
  }
}

// A COMMIT that fails (here: another program is reading) rolls the
// transaction back on the spot, so that the connection does not go on
// writing into a transaction nobody will commit.
TEST_F(DataSetTest, ACommitThatFailsRollsBackAtOnce) {
  ASSERT_TRUE(database->exec(QStringLiteral("PRAGMA busy_timeout = 100")));
  OtherProgram other(folder.catalog());
  {
    db::Transaction transaction(*database);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO Pictures (PictureName) VALUES ('pending')")));
    ASSERT_TRUE(other.run(QStringLiteral("BEGIN; SELECT count(*) FROM Pictures;"))) << other.errors.toStdString();
    db::Error e;
    EXPECT_FALSE(transaction.commit(&e));
    EXPECT_EQ(e.kind, db::ErrorKind::Busy);
    EXPECT_FALSE(database->inTransaction());
  }
  ASSERT_TRUE(other.run(QStringLiteral("COMMIT;"))) << other.errors.toStdString();
  ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO Pictures (PictureName) VALUES ('later')")));
  const auto reader = db::Database::openPrivate(folder.catalog(), {}, nullptr);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->scalar(QStringLiteral("SELECT group_concat(PictureName) FROM Pictures")).toString(),
            QStringLiteral("later"));
}

// The widths the catalogue enforces, as the editors need them; characters
// count as the database counts them (a non-Latin letter is one).
// A scan runs along the order with one statement; records deleted or added
// meanwhile (here through the same connection, as another window of the
// program would) must not shift what the scan reads.
TEST_F(DataSetTest, AScanReadsEachRecordUnderItsOwnIdWhileTheTableChanges) {
  {
    db::Transaction t(*database);
    for (int i = 0; i < 1500; ++i)
      addPicture(QStringLiteral("a%1").arg(i % 7), QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(t.commit());
  }
  // Records the scan has not reached yet go.
  struct Pass {
    const char* index;
    const char* goes;
  } passes[] = {{"", "ID % 50 = 0 AND ID > 900"}, {"PhotoAlbum;PictureName", "PhotoAlbum = 'a6' AND ID % 25 = 0"}};
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.index);
    auto ds = openPictures(QString::fromLatin1(pass.index));
    const int nameField = ds->fieldIndex(QStringLiteral("PictureName"));
    const int rows = ds->recordCount();
    int read = 0, gone = 0, deleted = 0;
    for (ds->first(); !ds->eof(); ds->next(), ++read) {
      if (read == 300) {
        ASSERT_TRUE(database->exec(QStringLiteral("DELETE FROM Pictures WHERE ") + QLatin1String(pass.goes), {},
                                   nullptr, &deleted));
        addPicture(QStringLiteral("a0"), QStringLiteral("new"));
      }
      const QVariant& name = ds->valueAt(nameField);
      if (!name.isValid()) {
        ++gone;
        continue;
      }
      // The name holds the number the record was stored with: its ID - 1.
      EXPECT_EQ(name.toString().mid(1).toLongLong() + 1, ds->id()) << name.toString().toStdString();
    }
    EXPECT_EQ(read, rows);
    EXPECT_GT(deleted, 5);
    EXPECT_EQ(gone, deleted);
    ASSERT_TRUE(database->exec(QStringLiteral("DELETE FROM Pictures WHERE PictureName = 'new'")));
  }
}

// Reading on from a place the cursor jumped to reads the rows from there,
// in either order, as a scan from the top does.
TEST_F(DataSetTest, ReadingOnFromAJumpReadsOnlyTheRowsFromThere) {
  constexpr int kRecords = 3000;
  {
    db::Transaction t(*database);
    // One album in the order of the IDs: every page is one range of IDs.
    for (int i = 0; i < kRecords; ++i) addPicture(QStringLiteral("a"), QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(t.commit());
  }
  // The rows SQLite hands out and the statements it runs on the connection.
  struct Counted {
    int rows = 0;
    int statements = 0;
  } counted;
  sqlite3_trace_v2(
      database->handle(), SQLITE_TRACE_ROW | SQLITE_TRACE_STMT,
      [](unsigned what, void* context, void*, void*) {
        auto* c = static_cast<Counted*>(context);
        ++(what == SQLITE_TRACE_ROW ? c->rows : c->statements);
        return 0;
      },
      &counted);
  struct Case {
    const char* index;
    int from;  // the record jumped to (1-based)
    int read;  // records read on from it
    int mostRows, mostStatements;
  } cases[] = {
      // The whole table by one statement along the order.
      {"PhotoAlbum;PictureName", 1, kRecords, kRecords + 300, 8},
      {"", 1, kRecords, kRecords + 300, 8},
      // From near the end on past the next page: those rows, not the ones before.
      {"PhotoAlbum;PictureName", 2600, 400, 800, 8},
      {"", 2600, 400, 800, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " from " << c.from);
    auto ds = openPictures(QString::fromLatin1(c.index));
    const int field = ds->fieldIndex(QStringLiteral("PictureName"));
    ASSERT_GE(field, 0);
    counted = {};
    ds->setRecNo(c.from);
    int read = 0;
    for (; !ds->eof() && read < c.read; ds->next(), ++read) {
      const QString name = ds->valueAt(field).toString();
      // The name holds the number the record was stored with: its ID - 1.
      ASSERT_EQ(name.mid(1).toLongLong() + 1, ds->id()) << name.toStdString();
    }
    EXPECT_EQ(read, std::min(c.read, kRecords - c.from + 1));
    EXPECT_LE(counted.rows, c.mostRows);
    EXPECT_LE(counted.statements, c.mostStatements);
  }
  sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
}

TEST_F(DataSetTest, FieldSizesAreTheColumnWidths) {
  auto ds = openPictures();
  const std::pair<const char*, int> sizes[] = {
      {"PhotoAlbum", 25}, {"PictureName", 50}, {"PictPathName", 250}, {"pictdesc", 150}, {"PictComments", 0},
      {"Picture", 0},     {"ID", 0},           {"NoSuchField", 0}};
  for (const auto& [field, size] : sizes) EXPECT_EQ(ds->fieldSize(QString::fromLatin1(field)), size) << field;
  ASSERT_TRUE(ds->append());
  ds->setValue("PictureName", QString(50, QChar(0x4E2D)));  // fifty CJK letters fit
  EXPECT_TRUE(ds->post()) << ds->lastErrorText().toStdString();
}

TEST_F(DataSetTest, BlobsAreReadOnlyWhenAsked) {
  const QByteArray big(2 * 1024 * 1024, 'z');
  addPicture("a", "big", big);
  addPicture("a", "small", "abc");
  auto ds = openPictures(QStringLiteral("PictureName"));
  // Scanning the rows reads no blob.
  int rows = 0;
  for (ds->first(); !ds->eof(); ds->next()) {
    EXPECT_TRUE(ds->valueAtRow(ds->row(), ds->fieldIndex("Picture")).isNull());
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  ds->first();
  EXPECT_EQ(ds->blob("Picture").size(), big.size());
  ds->next();
  EXPECT_EQ(ds->blob("Picture"), QByteArray("abc"));
  // Editing another field leaves the blob as stored.
  ASSERT_TRUE(ds->edit());
  ds->setValue("PictDesc", "d");
  ASSERT_TRUE(ds->post());
  EXPECT_EQ(ds->blob("Picture"), QByteArray("abc"));
}

}  // namespace

#include <QProcess>

namespace {

// Another program (here flock(1)) sees the file in use while a connection
// is open; an exclusive user is refused meanwhile, in this process too.
TEST(UseLock, SharedWhileOpenExclusiveOnlyAlone) {
  TempProgramFolder folder;
  auto othersCanLock = [&] {
    return QProcess::execute("flock", {"-n", "-x", folder.catalog(), "true"}) == 0;
  };
  EXPECT_TRUE(othersCanLock());
  db::Error e;
  {
    auto shared = db::Database::open(folder.catalog(), {}, &e);
    ASSERT_TRUE(shared);
    EXPECT_FALSE(othersCanLock());
    EXPECT_FALSE(db::Database::openExclusive(folder.catalog(), {}, &e));
    EXPECT_EQ(e.kind, db::ErrorKind::InUse);
    // A failed open beside it keeps the lock (and SQLite's own locks) in place.
    EXPECT_FALSE(db::Database::open(folder.catalog(), "a key", &e));
    EXPECT_FALSE(othersCanLock());
    db::Database::closeAll();
  }
  EXPECT_TRUE(othersCanLock());
  auto alone = db::Database::openExclusive(folder.catalog(), {}, &e);
  ASSERT_TRUE(alone);
  EXPECT_FALSE(db::Database::open(folder.catalog(), {}, &e));
  EXPECT_EQ(e.kind, db::ErrorKind::InUse);
}

}  // namespace

#include <sys/stat.h>

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Opens a table the way the forms do; the error of whichever step failed.
db::Error openTable(const QString& path, const QString& table) {
  db::Error e;
  auto database = db::Database::open(path, {}, &e);
  if (!database) return e;
  db::DataSet ds;
  ds.setDatabase(database);
  ds.setTableName(table);
  if (!ds.open()) return ds.lastError();
  ds.first();
  return ds.lastError();
}

// A damaged, empty or foreign file is named as such, in the program's words
// and with its path, and is left as it was.
TEST(UnusableDatabase, IsNamedWithItsPathAndLeftAsItWas) {
  TempProgramFolder folder;
  const QString path = folder.catalog();
  const QByteArray good = fileBytes(path);
  ASSERT_GT(good.size(), 8192);
  QByteArray flipped = good;
  flipped[100] = char(0x55);  // the first page's b-tree page type
  const QByteArray foreign = fileBytes(folder.file(QStringLiteral("FileCnfg.MDB")));  // no PhotoAlbum in it
  struct Case {
    const char* what;
    QByteArray bytes;
    db::ErrorKind kind;
    QString words;
  };
  const Case cases[] = {
      {"empty", QByteArray(), db::ErrorKind::NotADatabase, QStringLiteral("is not a database")},
      {"text", QByteArray("just some words\n"), db::ErrorKind::NotADatabase, QStringLiteral("is not a database")},
      {"truncated", good.left(4096), db::ErrorKind::Damaged, QStringLiteral("is damaged")},
      {"bit-flipped", flipped, db::ErrorKind::Damaged, QStringLiteral("is damaged")},
      {"without the table", foreign, db::ErrorKind::NotADatabase, QStringLiteral("is not a database")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::Database::closeAll();
    ASSERT_TRUE(putBytes(path, c.bytes));
    const db::Error e = openTable(path, QStringLiteral("PhotoAlbum"));
    EXPECT_EQ(e.kind, c.kind);
    const QString text = db::errorText(e);
    EXPECT_TRUE(text.contains(c.words) && text.contains(path)) << text.toStdString();
    db::Database::closeAll();
    EXPECT_TRUE(fileBytes(path) == c.bytes);
  }
}

// A catalogue, or its folder, that cannot be written: the write says so and
// names the file, instead of calling it missing.
TEST(ReadOnlyDatabase, AWriteSaysTheFileOrItsFolderCannotBeWritten) {
  for (const bool folderReadOnly : {false, true}) {
    SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only file");
    TempProgramFolder folder;
    const QString path = folder.catalog();
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), folderReadOnly ? 0555 : 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), folderReadOnly ? 0666 : 0444), 0);
    const QByteArray before = fileBytes(path);
    {
      AsOrdinaryUser user;
      if (!user.ok()) GTEST_SKIP() << "this process cannot give up root's rights, so file modes do not hold for it";
      db::Error e;
      auto database = db::Database::open(path, {}, &e);
      ASSERT_TRUE(database) << e.message.toStdString();
      db::DataSet ds;
      ds.setDatabase(database);
      ds.setTableName(QStringLiteral("PhotoAlbum"));
      ASSERT_TRUE(ds.open());
      ASSERT_TRUE(ds.append());
      ds.setValue(QStringLiteral("PhotoAlbum"), QStringLiteral("New"));
      EXPECT_FALSE(ds.post());
      EXPECT_EQ(ds.lastError().kind, db::ErrorKind::ReadOnly);
      EXPECT_TRUE(ds.lastErrorText().contains(QStringLiteral("cannot be written")) &&
                  ds.lastErrorText().contains(path))
          << ds.lastErrorText().toStdString();
      db::Database::closeAll();
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    EXPECT_TRUE(fileBytes(path) == before);
  }
}

}  // namespace
