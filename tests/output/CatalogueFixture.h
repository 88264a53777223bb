/*
 * Builds a throwaway catalogue for output tests and reads it back as plain text and counts. The
 * constructor opens the database inside the temporary program folder; lists and items then go in
 * through SQL built from the field names that KindOf gives for a kind, so one pair of methods
 * serves them all. Media files live in a second temporary folder, and an item row refers to one by
 * its path. Add the media file before its item when the stored size should come from disk.
 */
#pragma once
// A temporary program folder whose catalogue holds lists and items of every
// kind, with picture bytes in their rows and media files on disk.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "FileBytes.h"
#include "TestSupport.h"
#include "core/ItemKinds.h"
#include "platform/db/Database.h"

namespace testing_support {

class CatalogueFixture {
 public:
  CatalogueFixture() {
    // A constructor cannot use the ASSERT macros, so a failed open only records a failure and
    // leaves catalogue null. A test has to check the pointer before using it.
    db::Error e;
    catalogue = db::Database::open(program.catalog(), {}, &e);
    EXPECT_TRUE(catalogue) << db::errorText(e).toStdString();
  }

  QString mediaPath(const QString& relative) const { return media.filePath(relative); }

  QString makeMedia(const QString& relative, const QByteArray& bytes) {
    const QString path = mediaPath(relative);
    // Creates missing parent folders first, so relative may name a file in a subfolder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(putFileBytes(path, bytes));
    return path;
  }

  qint64 addList(Kind k, const QString& name, const QString& desc = {}, db::Database* into = nullptr) {
    const ItemKind& kind = KindOf(k);
    // With into set, the list goes to that database instead, and the returned ID comes from it as
    // well.
    db::Database& d = into ? *into : *catalogue;
    db::Error e;
    // Only table and column names are pasted into the SQL, as quoted identifiers; the values are
    // bound. An empty desc is stored as the name plus " description", so a list without any
    // description cannot be made here.
    EXPECT_TRUE(d.exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\", \"DateCreated\", \"%6\") "
                                      "VALUES (?, ?, ?, ?, ?, ?)")
                           .arg(kind.listTable, kind.listNameField, kind.listDescField, kind.listIconField,
                                kind.listCommentsField, kind.listLastUpdatedField),
                       {name, desc.isEmpty() ? name + QStringLiteral(" description") : desc, QString(),
                        QStringLiteral("comments on ") + name, QStringLiteral("2024-03-05 10:20:30"),
                        QStringLiteral("2024-04-06 11:21:31")},
                       &e))
        << db::errorText(e).toStdString();
    return d.lastInsertId();
  }

  // A picture keeps picture in its row; other kinds point at path.
  qint64 addItem(Kind k, const QString& list, const QString& name, const QString& path, const QByteArray& picture = {},
                 qint64 size = -1) {
    const ItemKind& kind = KindOf(k);
    QStringList columns{kind.itemListField,        kind.itemNameField,
                        kind.itemFileNameField,    kind.itemPathField,
                        kind.itemDescField,        kind.itemSearchField,
                        kind.itemGroupField,       QStringLiteral("FileType"),
                        kind.itemCommentsField,    QStringLiteral("DateCreated"),
                        kind.itemLastUpdatedField, QStringLiteral("SDateCreated"),
                        kind.itemSizeField};
    // Values match columns by position, so a new column needs its value at the same place. For the
    // size, a size of 0 or more wins, then the length of picture, then the file on disk: the
    // picture "hill bytes" gives 10, and a path without a file gives 0.
    QVariantList values{list,
                        name,
                        QFileInfo(path).fileName(),
                        path,
                        name + QStringLiteral(" desc"),
                        QStringLiteral("search"),
                        QStringLiteral("group"),
                        QStringLiteral("Normal"),
                        QStringLiteral("comments"),
                        QStringLiteral("2023-01-02 03:04:05"),
                        QStringLiteral("2023-02-03 04:05:06"),
                        QStringLiteral("2023/01/02"),
                        size >= 0 ? size : qint64(picture.isEmpty() ? QFileInfo(path).size() : picture.size())};
    if (k == Kind::Picture) {
      columns << QStringLiteral("Picture");
      values << picture;
    }
    QStringList quoted, marks;
    for (const QString& c : columns) {
      quoted << QStringLiteral("\"%1\"").arg(c);
      marks << QStringLiteral("?");
    }
    db::Error e;
    EXPECT_TRUE(catalogue->exec(
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(kind.itemTable, quoted.join(u','), marks.join(u',')),
        values, &e))
        << db::errorText(e).toStdString();
    return catalogue->lastInsertId();
  }

  // Members are destroyed in reverse order, so this fixture lets go of the database before the
  // folder that holds it is removed.
  TempProgramFolder program;
  QTemporaryDir media;
  std::shared_ptr<db::Database> catalogue;
};

// Every row of a table as text, ordered by name, without the ID and
// without the columns left out (by name).
inline QStringList tableRows(db::Database& d, const QString& table, const QStringList& leaveOut = {}) {
  QStringList names;
  for (const auto& c : d.columns(table))
    if (c.name != QLatin1String("ID") && !leaveOut.contains(c.name)) names << QStringLiteral("\"%1\"").arg(c.name);
  QStringList rows;
  // The sort uses the first two selected columns by position, so at least two must remain after
  // leaveOut.
  db::Statement st = d.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY 1, 2").arg(names.join(u','), table));
  while (st.step()) {
    QStringList cells;
    for (int i = 0; i < st.columnCount(); ++i) {
      const QVariant v = st.value(i);
      // Blobs become hex because raw bytes do not survive as text: the bytes "AB" read 4142.
      cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString());
    }
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

inline int rowCount(db::Database& d, const QString& table) {
  return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

// The names in a folder, hidden ones too.
inline QStringList folderNames(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace testing_support
