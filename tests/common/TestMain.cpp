#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <optional>

int main(int argc, char** argv) {
  // A sanitizer run preloads its runtime for this program (scripts/
  // sanitize-run.sh); the tools the tests start (pdftotext, dbus-daemon, X
  // servers) run as they are, not under a leak check that ends them before
  // their output is written.
  if (qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("libasan"))) qunsetenv("LD_PRELOAD");
  // The sanitizer options of the programs the tests start (this program
  // again, or Pelmora itself on an X screen) when the run gives them
  // their own: this program has read its own by now.
  if (const QByteArray child = qgetenv("PELMORA_CHILD_ASAN_OPTIONS"); !child.isEmpty()) qputenv("ASAN_OPTIONS", child);
  // Test discovery runs this program at build time, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Made only where needed: a death test's child inherits both variables
  // and ends without unwinding, which would leave its folders behind.
  std::optional<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime.emplace();
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
  }
  // SANE reads only a private configuration with its "test" backend: the
  // system one enables network backends that probe the LAN.
  std::optional<QTemporaryDir> sane;
  if (qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR")) {
    sane.emplace();
    QFile dll(sane->filePath(QStringLiteral("dll.conf")));
    if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
    dll.close();
    QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), sane->filePath(QStringLiteral("test.conf")));
    qputenv("SANE_CONFIG_DIR", sane->path().toLocal8Bit());
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
