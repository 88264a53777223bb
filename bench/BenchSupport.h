#pragma once
// What the benchmark programs share.

#include "platform/db/SchemaFile.h"

#include <QString>

namespace benchsupport {

// The catalogue's schema as shipped, for building a benchmark catalogue.
inline QString catalogSchema() { return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/Kesmere.sql")); }

}  // namespace benchsupport
