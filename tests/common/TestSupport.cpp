/*
 * Builds the surroundings a test runs in and takes them down again. Several classes here replace
 * process-wide state on construction (PELMORA_HOME, the notice service, the window recorder, the
 * host) and put the earlier value back on destruction, so nested ones have to end in reverse
 * order. Databases are made from schema SQL and can then be turned into keyed files. Tests queue
 * the answers to notices and choosers beforehand, drive widgets with key and mouse events, and let
 * waitUntil turn the event loop until the result shows.
 */
#include "TestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaFile.h"
#include "core/CatalogDb.h"
#include "core/FileNames.h"
#include "core/Globals.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QDeadlineTimer>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

QString schemaSql(const QString& name) {
  return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/") + name + QStringLiteral(".sql"));
}

void copyProgramData(const QString& to) {
  const QDir from(QStringLiteral(PELMORA_PROGRAM_DIR));
  QDirIterator it(from.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo file(it.next());
    if (file.isExecutable() || file.suffix().compare(QLatin1String("MDB"), Qt::CaseInsensitive) == 0) continue;
    const QString target = to + QLatin1Char('/') + from.relativeFilePath(file.filePath());
    // QFile::copy neither creates folders nor overwrites, so the target's folder is made first and
    // a file already there stays as it is.
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(file.filePath(), target);
  }
}

bool makeDatabase(const QString& schemaName, const QString& path) {
  return db::Database::createFromSchema(path, schemaSql(schemaName), nullptr);
}

bool encryptFile(const QString& path, const QString& key) {
  // A connection still open on the plain file must not outlive it, as the file is replaced below.
  db::Database::closeFile(path);
  const QString tmp = path + QStringLiteral(".enc");
  // ATTACH would open a leftover file instead of starting a new one, and the export needs an empty
  // target.
  QFile::remove(tmp);
  sqlite3* h = nullptr;
  // ATTACH inherits the open flags: CREATE lets it make the new file.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return false;
  // Path and key are bound as values, so quotes or semicolons in them need no escaping.
  const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS enc KEY ?").toUtf8();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
  const QByteArray t = QFile::encodeName(tmp), k = key.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, k.constData(), -1, SQLITE_TRANSIENT);
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  if (!ok) qWarning("encryptFile: attach: %s", sqlite3_errmsg(h));
  sqlite3_finalize(st);
  char* msg = nullptr;
  // Skipped when the attach failed. The DETACH lets go of the new file before it is renamed.
  ok = ok && sqlite3_exec(h, "SELECT sqlcipher_export('enc'); DETACH DATABASE enc;", nullptr, nullptr, &msg) ==
                 SQLITE_OK;
  if (msg) qWarning("encryptFile: export: %s", msg);
  sqlite3_free(msg);
  sqlite3_close_v2(h);
  if (!ok) return false;
  // QFile::rename does not overwrite, so the plain file has to go first. Up to here a failure
  // leaves it in place.
  QFile::remove(path);
  return QFile::rename(tmp, path);
}

OtherProgram::OtherProgram(const QString& databasePath) : shell_(std::make_unique<QProcess>()) {
  // Errors come in order with the output; -bail is not used, so an error
  // does not end the shell and its transaction.
  shell_->setProcessChannelMode(QProcess::MergedChannels);
  shell_->start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), databasePath});
  if (!shell_->waitForStarted(10000)) errors = QStringLiteral("sqlite3 did not start");
}

OtherProgram::~OtherProgram() {
  if (shell_->state() == QProcess::NotRunning) return;
  // End of input makes the shell exit by itself; killing it is the fallback after ten seconds.
  shell_->closeWriteChannel();
  if (!shell_->waitForFinished(10000)) shell_->kill();
  shell_->waitForFinished(10000);
}

bool OtherProgram::run(const QString& sql) {
  // A marker printed after the script tells when the shell has done it.
  const QByteArray marker = "-- done " + QByteArray::number(++scripts_);
  // The statements must be complete: after a missing semicolon the shell takes the .print line as
  // more SQL, no marker appears, and run gives up after 20 seconds. The first script's marker is
  // "-- done 0", the next one's "-- done 1".
  shell_->write(sql.toUtf8() + "\n.print '" + marker + "'\n");
  QByteArray out;
  QDeadlineTimer deadline(20000);
  while (!out.contains(marker) && !deadline.hasExpired() && shell_->state() == QProcess::Running)
    if (shell_->waitForReadyRead(int(deadline.remainingTime()))) out += shell_->readAll();
  const bool done = out.contains(marker);
  out = out.left(out.indexOf(marker)).trimmed();
  errors += QString::fromUtf8(out);
  // "rror" matches both "Error" and "error". Rows a query prints land in the same output, so a row
  // with that text counts as a failure too.
  return done && !out.contains("rror");
}

AsOrdinaryUser::AsOrdinaryUser() {
  if (::geteuid() != 0) return;
  // Only the effective ID changes; the real one stays root, which is what lets the destructor
  // switch back.
  ok_ = switched_ = ::seteuid(65534) == 0;  // nobody
}

AsOrdinaryUser::~AsOrdinaryUser() {
  if (switched_ && ::seteuid(0) != 0) std::abort();  // the other tests need their rights back
}

QSize sizeOnScreen(const QWidget* window, const QSize& wanted) {
  const QSize margins = window->frameGeometry().size() - window->size();
  // Each dimension is limited by itself: with 1024x768 available and a frame adding 10x30, a
  // wanted 1200x700 becomes 1014x700.
  return wanted.boundedTo(window->screen()->availableGeometry().size() - margins);
}

void typeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  // Typing an empty text sends no keys, so the old text is deleted by a key of its own.
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

QMenu* rightClickMenu(QWidget* w, QPoint at) {
  // What the window makes of a right click (test mouse events skip that step).
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
  // sendEvent returns only when the handler does, so a handler that ran its menu with exec() would
  // block here until the menu closed.
  QApplication::sendEvent(w, &e);
  QMenu* shown = nullptr;
  waitUntil([&] { return (shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000);
  return shown;
}

QStringList menuItems(const QMenu* menu) {
  QStringList out;
  // An item without a shortcut keeps the trailing blank, as in "Copy ".
  for (const QAction* a : menu->actions()) out << a->text() + QLatin1Char(' ') + a->shortcut().toString();
  return out;
}

bool clickMenuItem(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text() == caption) {
      // True means the item was found and clicked; a disabled item is not triggered by that. The
      // caption must match exactly, including any "&".
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return true;
    }
  return false;
}

TempProgramFolder::TempProgramFolder() {
  db::Database::closeAll();
  oldHome_ = qgetenv("PELMORA_HOME");
  qputenv("PELMORA_HOME", dir_.path().toLocal8Bit());
  makeDatabase(QStringLiteral("Kesmere"), file(QStringLiteral("Kesmere.MDB")));
  makeDatabase(QStringLiteral("PackFile"), file(QStringLiteral("PackFile.MDB")));
  makeDatabase(QStringLiteral("FileCnfg"), file(QStringLiteral("FileCnfg.MDB")));
  AppGlobals = TGlobals{};
  AppGlobals.ProgramFolder = dir_.path();
  AppGlobals.CatalogFile = files::Catalog;
}

TempProgramFolder::~TempProgramFolder() {
  // Runs before dir_ is destroyed, so the databases are closed when their folder is deleted.
  db::Database::closeAll();
  SetLoginPrompt({});
  AppGlobals = TGlobals{};
  // An unset and an empty variable both read as empty, and both end up unset.
  if (oldHome_.isEmpty())
    qunsetenv("PELMORA_HOME");
  else
    qputenv("PELMORA_HOME", oldHome_);
}

QString TempProgramFolder::file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

ScriptedNotices::ScriptedNotices() = default;

InstalledNotices::InstalledNotices() {
  auto n = std::make_unique<ScriptedNotices>();
  // The service takes ownership, so this pointer is good only while the scripted notices stay
  // installed.
  notices_ = n.get();
  previous_ = notices::setService(std::move(n));
}

InstalledNotices::~InstalledNotices() { notices::setService(std::move(previous_)); }

ScriptedNotices::~ScriptedNotices() = default;

notices::Answer ScriptedNotices::message(QWidget*, const QString& caption, const QString& text,
                                         notices::Icon icon, notices::Buttons buttons) {
  messages.push_back({caption, text, icon});
  // A plain OK notice uses up no queued answer, so the queue lines up with the real questions.
  if (buttons == notices::Buttons::Ok) return notices::Answer::Ok;
  if (!answers.empty()) {
    const auto a = answers.front();
    answers.pop_front();
    return a;
  }
  return fallback;
}

static QString nextName(std::deque<QString>& q) {
  // An empty queue gives a null string, as a cancelled Qt file chooser does.
  if (q.empty()) return {};
  QString s = q.front();
  q.pop_front();
  return s;
}

QString ScriptedNotices::openFileName(QWidget*, const QString&, const QString&, const QString&, int*) {
  return nextName(fileNames);
}
QString ScriptedNotices::saveFileName(QWidget*, const QString&, const QString&, const QString&, int*) {
  return nextName(fileNames);
}
QStringList ScriptedNotices::openFileNames(QWidget*, const QString&, const QString&, const QString&) {
  const QString n = nextName(fileNames);
  // One queue entry holds the whole selection: "a.jpg\nb.jpg" gives two names. Splitting an empty
  // string would give one empty name, hence the check.
  return n.isEmpty() ? QStringList() : n.split(QLatin1Char('\n'));
}
QString ScriptedNotices::folder(QWidget*, const QString&, const QString&) { return nextName(fileNames); }
QByteArray encodedPicture(const QColor& colour, const QSize& size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

bool waitUntil(const std::function<bool()>& cond, int ms) {
  ms = scaledMs(ms);
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds succeeds even with a bound
  // of 0.
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Gives other threads time to work and keeps the loop from spinning when no events are
    // pending.
    QThread::msleep(1);
  }
  return true;
}

std::optional<QColor> ScriptedNotices::colour(QWidget*, const QColor& c) {
  if (colours.empty()) return c;
  const std::optional<QColor> answer = colours.front();
  colours.pop_front();
  return answer;
}
std::optional<QFont> ScriptedNotices::font(QWidget*, const QFont& f) {
  if (fonts.empty()) return f;
  const QFont next = fonts.front();
  fonts.pop_front();
  return next;
}

bool ScriptedNotices::saw(const QString& part) const {
  for (const auto& m : messages)
    if (m.text.contains(part, Qt::CaseInsensitive)) return true;
  return false;
}

RecordedRequests::RecordedRequests(std::function<bool(const windows::Request&)> opens) {
  previous_ = windows::setRecorder([this, opens](const windows::Request& r) {
    // The globals are copied at the moment of the request, since later code may change them.
    // Recording comes before opens is called, so requests made while a window opens follow their
    // cause.
    all.push_back({r, AppGlobals.CurrentFile, AppGlobals.OpenPictureID});
    return opens && opens(r);
  });
}

bool catalogueForm(const windows::Request& r) {
  return std::holds_alternative<windows::RecordFormRequest>(r) || std::holds_alternative<windows::ListEditorRequest>(r) ||
         std::holds_alternative<windows::GroupsEditorRequest>(r) ||
         std::holds_alternative<windows::SelectGroupRequest>(r);
}

RecordedRequests::~RecordedRequests() { windows::setRecorder(std::move(previous_)); }

RecordingHost::RecordingHost() { previous_ = windows::setHost(this); }

RecordingHost::~RecordingHost() { windows::setHost(previous_); }

}  // namespace testing_support
