#include "PrivateSecretService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

namespace {

constexpr int kWaitMs = 30000;

// What the service leaves when the process ends normally: its folder, and
// the keyring that writes into it (the bus dies with the process).
struct Leftovers {
  pid_t owner = 0;
  pid_t keyring = 0;
  std::string folder;
  // Held, never freed, for the process's life: plain pointers, so a leak
  // check at exit still sees them held.
  QTemporaryDir* dir = nullptr;
  QProcess* busProcess = nullptr;
  QProcess* keyringProcess = nullptr;
};
Leftovers leftovers;

// Never stopped by us: GLib ends a process whose session bus goes away, so
// the bus lives until the process ends (and dies with it, crash or not).
QProcess* startChild(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  auto* p = new QProcess;
  p->setProcessEnvironment(env);
  p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  p->start(program, args);
  return p;
}

void removeLeftovers() {
  if (leftovers.owner != ::getpid()) return;  // a forked child leaves its parent's service alone
  if (leftovers.keyring > 0 && ::kill(leftovers.keyring, SIGKILL) == 0)
    ::waitpid(leftovers.keyring, nullptr, __WALL);
  std::error_code ignored;
  std::filesystem::remove_all(leftovers.folder, ignored);
}

bool nameOwned(const QString& address, const QString& name) {
  QProcess ask;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", address);
  ask.setProcessEnvironment(env);
  ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.NameHasOwner", "string:" + name});
  return ask.waitForFinished(kWaitMs) && ask.readAllStandardOutput().contains("boolean true");
}

QString start() {
  auto* dir = leftovers.dir = new QTemporaryDir;  // outlives every test of the process
  if (!dir->isValid()) return "no temporary folder";
  dir->setAutoRemove(false);
  leftovers.owner = ::getpid();
  leftovers.folder = QFile::encodeName(dir->path()).toStdString();
  std::atexit(removeLeftovers);
  const QString bus = dir->filePath("bus");
  QFile conf(dir->filePath("bus.conf"));
  if (!conf.open(QIODevice::WriteOnly)) return "cannot write the bus configuration";
  // No service files: nothing is started on demand (a keyring started that
  // way would ask for a password on a display).
  conf.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(bus).toUtf8());
  conf.close();

  QProcessEnvironment env;
  env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
  QProcess* daemon = leftovers.busProcess = startChild("dbus-daemon", {"--config-file=" + conf.fileName(), "--nofork", "--nopidfile",
                                                "--print-address=1"}, env);
  if (!daemon->waitForStarted(kWaitMs) || !daemon->waitForReadyRead(kWaitMs)) return "dbus-daemon did not start";
  const QString address = QString::fromUtf8(daemon->readLine()).trimmed();

  const QString home = dir->filePath("home");
  const QString runtime = dir->filePath("run");
  QDir().mkpath(home);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env.insert("HOME", home);
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("DBUS_SESSION_BUS_ADDRESS", address);
  QProcess* keyring = leftovers.keyringProcess = startChild("gnome-keyring-daemon", {"--unlock", "--components=secrets", "--foreground"}, env);
  if (!keyring->waitForStarted(kWaitMs)) return "gnome-keyring-daemon did not start";
  leftovers.keyring = pid_t(keyring->processId());
  keyring->write("throw-away password");
  keyring->closeWriteChannel();
  for (int waited = 0; !nameOwned(address, "org.freedesktop.secrets"); waited += 10) {
    if (waited > kWaitMs || keyring->waitForFinished(10))
      return "gnome-keyring-daemon did not offer the Secret Service: " + QString::fromUtf8(keyring->readAll());
  }

  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  // The password store library picks KWallet on a KDE desktop: not here.
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  for (const char* var : {"KDE_FULL_SESSION", "KDE_SESSION_VERSION", "DESKTOP_SESSION"}) qunsetenv(var);
  return {};
}

}  // namespace

bool usePrivateSecretService(QString* why) {
  static const QString error = start();
  if (why) *why = error;
  return error.isEmpty();
}

}  // namespace testing_support
