#pragma once
// stops_midway (tests/helpers) in a process of its own: an unpacking or a
// backup that has written part of a file and stays there until it is
// killed, as a user's kill or a crash ends the program.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

class StoppedMidWay {
 public:
  explicit StoppedMidWay(const QStringList& args) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(STOPS_MIDWAY), args);
  }
  ~StoppedMidWay() { kill(); }
  StoppedMidWay(const StoppedMidWay&) = delete;
  StoppedMidWay& operator=(const StoppedMidWay&) = delete;

  // Waits until it has written part of a file; false when it ended instead.
  bool writing() {
    if (!process_.waitForStarted(30000)) return false;
    while (!output_.contains("writing") && process_.waitForReadyRead(30000)) output_ += process_.readAllStandardOutput();
    return output_.contains("writing");
  }
  // SIGKILL: nothing of it runs on.
  void kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(30000);
  }

 private:
  QProcess process_;
  QByteArray output_;
};

// The hidden files in folder whose names match the pattern, sorted.
inline QStringList hiddenFiles(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Waits until folder holds a file matching the pattern, not one of known,
// with bytes on it (a writer may hand them to a thread of its own): its
// name, or empty.
inline QString writtenFile(const QString& folder, const QString& pattern, const QStringList& known = {}) {
  QString found;
  (void)QTest::qWaitFor([&] {
    for (const QString& name : hiddenFiles(folder, pattern))
      if (!known.contains(name) && QFileInfo(folder + QLatin1Char('/') + name).size() > 0) found = name;
    return !found.isEmpty();
  });
  return found;
}
