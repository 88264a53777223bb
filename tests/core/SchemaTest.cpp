/*
 * Checks the shipped databases as SQLite sees them. Each is opened from a temporary program folder
 * and its columns are read back in order, because that order is what package copying relies on.
 * The package template is compared with the catalogue table by table. The rest covers reading a
 * schema file that pulls in another, and the rules for IDs and text widths that the tables
 * themselves enforce.
 */
#include "TestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testing_support;

// Packages copy columns by position, so the order is part of the format.
TEST(Schema, TablesAndColumnOrder) {
  TempProgramFolder folder;
  struct Case {
    const char* file;
    const char* table;
    const char* columns;
  } cases[] = {
      {"Kesmere.MDB", "PhotoAlbum",
       "ID PhotoAlbum PhotoAlbumDesc PhotoAlbumIconPath PhotoAlbumComments DateCreated DateLastUpdated"},
      {"Kesmere.MDB", "VideoLists",
       "ID VideoListName VideoListDesc VideoListIconPath VideoListComments DateCreated LastDateUpdated"},
      {"Kesmere.MDB", "TextLists",
       "ID TextListName TextListDesc TextListIconPath TextListComments DateCreated LastDateUpdated"},
      {"Kesmere.MDB", "Pictures",
       "ID PhotoAlbum PictureName PictFileName PictPathName PictDesc PictSearch1 PictGroup FileType PictComments "
       "DateCreated DateLastUpdated Picture SDateCreated PictureSize"},
      {"Kesmere.MDB", "Music",
       "ID MusicList MusicName MusicFileName MusicPathName MusicDesc MusicSearch1 MusicGroup FileType "
       "MusicComments DateCreated LastDateUpdated SDateCreated FileSize"},
      {"Kesmere.MDB", "TextFile",
       "ID TextList TextName TextFileName TextPathName TextDesc TextSearch1 TextGroup FileType TextComments "
       "DateCreated LastDateUpdated SDateCreated FileSize"},
      {"Kesmere.MDB", "Groups", "ID GroupName GroupDesc GroupComments DateCreated DateLastUpdated"},
      {"Kesmere.MDB", "SlideShowEffects",
       "ID SlideShowName SlideShowDesc RDEFFECT_IDX TRANS_EFFECT TRANS_DELAY NUMB_SECS FRAME_COLOR FRAMEHEIGHT "
       "WINDOWBDR_CLR WINDOWBDR_WIDTH SLDSHWWINDPCT BBACKGROUND_CLR EBACKGROUND_CLR OMITFRAME_FLG SLDSHWSIZFLG "
       "DateTimeCreated DateLastUpdated"},
      {"Kesmere.MDB", "SlideShowPictures", "ID SlideShowName PictFilePath PictFileRecID DateCreated"},
      {"Kesmere.MDB", "SlideShowMusic", "ID SlideShowName MusicFilePath MusicFileRecID DateCreated"},
      {"PackFile.MDB", "Sounds",
       "ID SoundList SoundName SoundFileName SoundPathName SoundDesc SoundSearch1 SoundGroup FileType "
       "SoundComments DateCreated LastDateUpdated SDateCreated FileSize"},
      {"FileCnfg.MDB", "EMailCfg",
       "ID AccountName POPServerName POPServerUser POPServerPassword POPServerPort SMTPServerName SMTPServerUser "
       "SMTPServerPassword SMTPUserEMail SMTPPort SMTPAuth LastUpdated"},
  };
  for (const auto& c : cases) {
    auto database = db::Database::open(folder.file(c.file), {}, nullptr);
    ASSERT_TRUE(database) << c.file;
    QStringList names;
    // Joined with blanks into one string, so a column that is missing, extra, renamed or moved
    // shows up in a single comparison.
    for (const auto& col : database->columns(c.table)) names << col.name;
    EXPECT_EQ(names.join(' ').toStdString(), std::string(c.columns)) << c.table;
  }
  // The package template holds exactly the ten list and item tables, the
  // catalogue's own, column for column.
  auto pack = db::Database::open(folder.file("PackFile.MDB"), {}, nullptr);
  auto catalog = db::Database::open(folder.catalog(), {}, nullptr);
  // sqlite_sequence is left out because SQLite adds it by itself for AUTOINCREMENT tables. The ten
  // that remain are the five list and five item tables named below.
  EXPECT_EQ(pack->scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'").toInt(),
            10);
  const char* shared[] = {"PhotoAlbum", "VideoLists", "MusicLists", "SoundLists", "TextLists",
                          "Pictures",   "Videos",     "Music",      "Sounds",     "TextFile"};
  for (const char* table : shared) {
    const auto a = pack->columns(table), b = catalog->columns(table);
    // These stop the test instead of just noting a failure. The loop indexes b up to the size of
    // a, and two tables without columns would agree with each other and prove nothing.
    ASSERT_EQ(a.size(), b.size()) << table;
    ASSERT_FALSE(a.isEmpty()) << table;
    for (qsizetype i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].name, b[i].name) << table;
      // The type counts as well as the name, since a value copied by position lands in whatever
      // column has that place.
      EXPECT_EQ(a[i].type, b[i].type) << table;
    }
  }
}

TEST(Schema, AFileReadByAnotherMustExist) {
  QTemporaryDir dir;
  QFile f(dir.filePath("Main.sql"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("CREATE TABLE a (x);\n.read Gone.sql\n");
  // Closed first so that the buffered text is on disk before the schema reader opens the file.
  f.close();
  QString why;
  // One missing .read target makes the whole result empty, not just its own part: the CREATE TABLE
  // before it is not returned either. The message names the file that could not be found.
  EXPECT_TRUE(db::readSchemaFile(dir.filePath("Main.sql"), &why).isEmpty());
  EXPECT_TRUE(why.contains("Gone.sql")) << why.toStdString();
}

// IDs are never reused, and over-long texts are refused rather than cut.
TEST(Schema, IdsAreNotReusedAndWidthsAreEnforced) {
  TempProgramFolder folder;
  auto d = db::Database::open(folder.catalog(), {}, nullptr);
  ASSERT_TRUE(d->exec("INSERT INTO Groups (GroupName) VALUES ('a')"));
  ASSERT_TRUE(d->exec("INSERT INTO Groups (GroupName) VALUES ('b')"));
  ASSERT_TRUE(d->exec("DELETE FROM Groups WHERE ID = 2"));
  ASSERT_TRUE(d->exec("INSERT INTO Groups (GroupName) VALUES ('c')"));
  // The rows get 1 and 2, then 2 is deleted. SQLite without AUTOINCREMENT would take the highest
  // remaining ID plus one and hand out 2 again; here the next one is 3. This also relies on Groups
  // being empty at the start.
  EXPECT_EQ(d->lastInsertId(), 3);
  db::Error e;
  EXPECT_TRUE(d->exec("INSERT INTO Groups (GroupName) VALUES (?)", {QString(25, 'x')}, &e));
  // GroupName takes 25 characters: 25 go in, 26 are refused by the table as a constraint error and
  // no shortened row is stored.
  EXPECT_FALSE(d->exec("INSERT INTO Groups (GroupName) VALUES (?)", {QString(26, 'x')}, &e));
  EXPECT_EQ(e.kind, db::ErrorKind::Constraint);
  // Width counts characters, not bytes.
  EXPECT_TRUE(d->exec("INSERT INTO Groups (GroupName) VALUES (?)", {QString(25, QChar(0x00E9))}, &e));
}
