#pragma once
// What the benchmark programs share.

#include "core/ItemKinds.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaFile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace benchsupport {

// The catalogue's schema as shipped, for building a benchmark catalogue.
inline QString catalogSchema() { return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/Kesmere.sql")); }

// Only SANE's test backend for the main window's scanner list: the system
// configuration may probe the LAN.
inline void useSaneTestBackend() {
  static QTemporaryDir sane;
  QFile dll(sane.filePath(QStringLiteral("dll.conf")));
  if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
  dll.close();
  qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
}

// count rows in the kind's list table, named name(i), with fixed dates.
inline void insertLists(db::Database& d, const ItemKind& k, int count, const std::function<QString(int)>& name) {
  auto ls = d.prepare(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", DateCreated, \"%4\") VALUES (?, ?, ?, ?)")
                          .arg(k.listTable, k.listNameField, k.listDescField, k.listLastUpdatedField));
  for (int i = 0; i < count; ++i) {
    ls.reset();
    ls.bindAll({name(i), QStringLiteral("Description of list %1").arg(i), QStringLiteral("2026-01-02 03:04:05"),
                QStringLiteral("2026-06-07 08:09:10")});
    ls.step();
  }
}

}  // namespace benchsupport
