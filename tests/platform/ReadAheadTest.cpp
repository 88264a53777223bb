#include "TestSupport.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ostream>
#include <vector>

using namespace testing_support;

namespace {

struct Row {
  qint64 id;
  QString name;
  qint64 size;
  bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* out) { *out << r.id << " " << r.name.toStdString() << " " << r.size; }

// Every picture's name and size: the size lies past the picture in the
// row, on a keyed file's small pages in the last of the row's pages.
std::vector<Row> readAll(db::Database& d) {
  std::vector<Row> rows;
  db::Error e;
  auto st = d.prepare(QStringLiteral("SELECT ID, PictureName, PictureSize FROM Pictures ORDER BY ID"), &e);
  while (st.valid() && st.step(&e)) rows.push_back({st.int64(0), st.text(1), st.int64(2)});
  EXPECT_FALSE(e) << e.message.toStdString();
  return rows;
}

// A connection that reads ahead reads what the file holds: what one reading
// page by page reads, over a table of many blocks, plain and keyed; and
// after another connection changed the file between its reads, the change.
TEST(ReadAhead, ReadsWhatTheFileHoldsAlsoAfterAnotherConnectionWroteIt) {
  for (const QString& key : {QString(), QStringLiteral("read ahead secret")}) {
    SCOPED_TRACE(key.isEmpty() ? "plain" : "keyed");
    TempProgramFolder folder;
    const QString path = folder.catalog();
    if (!key.isEmpty()) {
      ASSERT_TRUE(encryptFile(path, key));
    }
    db::Error e;
    auto writer = db::Database::openPrivate(path, key, &e);
    ASSERT_TRUE(writer) << e.message.toStdString();
    {
      db::Transaction t(*writer);
      auto st = writer->prepare(
          QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, Picture, PictureSize) VALUES (?, ?, ?, ?)"));
      for (int i = 0; i < 3000; ++i) {
        st.reset();
        st.bindAll({QStringLiteral("Album %1").arg(i % 7), QStringLiteral("IMG_%1").arg(i),
                    QByteArray(1500 + i % 300, char('a' + i % 26)), qint64(1000 + i)});
        st.step(&e);
        ASSERT_FALSE(e) << e.message.toStdString();
      }
      ASSERT_TRUE(t.commit(&e)) << e.message.toStdString();
    }
    auto asAsked = db::Database::openPrivate(path, key, &e);
    auto ahead = db::Database::openPrivate(path, key, &e, db::Database::Reading::FrontToBack);
    ASSERT_TRUE(asAsked && ahead) << e.message.toStdString();

    // One row read, changed by another connection, read again: the file's
    // change counter is read from the block read ahead with its first page.
    const auto nameOf = [](db::Database& d) {
      return d.scalar(QStringLiteral("SELECT PictureName FROM Pictures WHERE ID = 2")).toString().toStdString();
    };
    EXPECT_EQ(nameOf(*ahead), "IMG_1");
    ASSERT_TRUE(writer->exec(QStringLiteral("UPDATE Pictures SET PictureName = 'changed' WHERE ID = 2"), {}, &e))
        << e.message.toStdString();
    EXPECT_EQ(nameOf(*ahead), "changed");

    const std::vector<Row> before = readAll(*asAsked);
    ASSERT_EQ(before.size(), 3000u);
    EXPECT_EQ(readAll(*ahead), before);

    ASSERT_TRUE(writer->exec(QStringLiteral("UPDATE Pictures SET PictureSize = PictureSize * 2, "
                                            "PictureName = PictureName || 'b' WHERE ID % 3 = 0"),
                             {}, &e))
        << e.message.toStdString();
    const std::vector<Row> after = readAll(*asAsked);
    ASSERT_NE(after, before);
    EXPECT_EQ(readAll(*ahead), after);
  }
}

}  // namespace
