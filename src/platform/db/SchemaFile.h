#pragma once
// The program's database schemas are SQL files in data/schema. A line
// ".read NAME" (as the sqlite3 shell writes it) stands for the file NAME
// beside it, so the tables a catalogue and a package share are written once.

#include <QString>

namespace db {

// The SQL of a schema file with its ".read" lines replaced by the files they
// name; empty, with the reason in *error, when a file cannot be read.
QString readSchemaFile(const QString& path, QString* error = nullptr);

}  // namespace db
