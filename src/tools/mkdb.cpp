// pelmora-mkdb SCHEMA.sql DATABASE: creates DATABASE from SCHEMA.sql unless
// it exists already, so a rebuild never touches a user's catalogue.
#include "platform/db/Database.h"
#include "platform/db/SchemaFile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: pelmora-mkdb SCHEMA.sql DATABASE\n");
    return 2;
  }
  QString why;
  const QString schema = db::readSchemaFile(QString::fromLocal8Bit(argv[1]), &why);
  if (schema.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  db::Error err;
  if (!db::Database::createFromSchema(QString::fromLocal8Bit(argv[2]), schema, &err)) {
    std::fprintf(stderr, "cannot create %s: %s\n", argv[2], qPrintable(err.message));
    return 1;
  }
  return 0;
}
