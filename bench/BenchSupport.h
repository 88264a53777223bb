#pragma once
// What the benchmark programs share.

#include "platform/db/SchemaFile.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>

namespace benchsupport {

// The catalogue's schema as shipped, for building a benchmark catalogue.
inline QString catalogSchema() { return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/Kesmere.sql")); }

// How long the GUI thread did not answer: the longest gap between the beats
// of a 5 ms timer while it runs.
class StallMeter {
 public:
  StallMeter() {
    tick_.setInterval(5);
    QObject::connect(&tick_, &QTimer::timeout, [this] { worst_ = std::max(worst_, beat_.restart()); });
  }
  void start() {
    beat_.start();
    tick_.start();
  }
  void stop() { tick_.stop(); }
  qint64 longestMs() const { return worst_; }

 private:
  QTimer tick_;
  QElapsedTimer beat_;
  qint64 worst_ = 0;
};

}  // namespace benchsupport
