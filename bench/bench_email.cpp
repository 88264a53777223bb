// The e-mail window against the local test servers: listing a 1,000-message
// mailbox into the tree (with the longest the GUI thread went without
// handling events meanwhile), and sending a 50 MB attachment through the
// window (Omit Zip File) for comparison with bench_mail's curl upload.
#include "BenchSupport.h"
#include "MailServers.h"
#include "core/Globals.h"
#include "output/EMail.h"
#include "platform/Notices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaFile.h"
#include "platform/work/Background.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <map>

using namespace testing_support;

namespace {

// This count both fills the mailbox and is checked against the finished tree, so a partial listing
// can't pass as a fast one.
constexpr int kMessages = 1000;
constexpr qint64 kAttachmentBytes = qint64(50) << 20;

// The password store kept in memory: the benchmark measures mail, not the keyring.
class MemorySecrets : public mailaccounts::SecretAccess {
 public:
  // The callback runs before read() returns, with no turn of the event loop. A missing key answers
  // false, true and the text "none"; a stored one answers true, false and the secret.
  void read(const QString& key, QObject*, Callback done) override {
    const auto it = secrets_.find(key);
    done(it == secrets_.end() ? Answer{false, true, {}, "none"} : Answer{true, false, it->second, {}});
  }
  void write(const QString& key, const QString& secret, QObject*, Callback done) override {
    secrets_[key] = secret;
    done({true, false, {}, {}});
  }
  void remove(const QString& key, QObject*, Callback done) override {
    secrets_.erase(key);
    done({true, false, {}, {}});
  }

 private:
  std::map<QString, QString> secrets_;
};

// Notices are answered at once: a message box would wait for a person.
class SilentNotices : public notices::Service {
 public:
  notices::Answer message(QWidget*, const QString&, const QString&, notices::Icon, notices::Buttons) override {
    return notices::Answer::Ok;
  }
  // The choosers return an empty value at once, without opening a dialog.
  QString openFileName(QWidget*, const QString&, const QString&, const QString&, int*) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&, int*) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString folder(QWidget*, const QString&, const QString&) override { return {}; }
  std::optional<QColor> colour(QWidget*, const QColor&) override { return {}; }
};

// The number makes sender, subject and Message-ID differ from message to message. The subject is a
// Q-encoded word, so 7 reads "Message numéro 7" once decoded. The 40 body lines come to 1,630
// bytes: ten of 40 and thirty of 41.
QByteArray listMessage(int i) {
  QByteArray body;
  for (int line = 0; line < 40; ++line) body += "Line " + QByteArray::number(line) + " of a message of ordinary length.\n";
  return "From: Sender " + QByteArray::number(i) + " <sender" + QByteArray::number(i) + "@example.test>\n"
         "To: Alice <alice@example.test>\nSubject: =?utf-8?q?Message_num=C3=A9ro_" + QByteArray::number(i) + "?=\n"
         "Date: Mon, 13 Nov 2023 09:00:00 +0100\nMessage-ID: <" + QByteArray::number(i) + "@example.test>\n"
         "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + body;
}

struct Setup {
  QTemporaryDir home;
  Pop3TestServer pop;
  SmtpTestServer smtp;
  QString attachment;

  // The order matters: the mailbox is filled, then both servers start, and only then are their
  // ports read into the account row. A server that doesn't start ends the program through qFatal.
  Setup() {
    pop.addUser("alice@example.test", "alicepw");
    for (int i = 1; i <= kMessages; ++i) pop.deliver("alice@example.test", listMessage(i));
    if (!pop.start()) qFatal("dovecot: %s", qPrintable(pop.error()));
    if (!smtp.start()) qFatal("smtp: %s", qPrintable(smtp.error()));
    const QString cnfg = home.filePath("FileCnfg.MDB");
    db::Error err;
    db::Database::createFromSchema(cnfg, db::readSchemaFile(PELMORA_SOURCE_DIR "/data/schema/FileCnfg.sql"), &err);
    auto database = db::Database::open(cnfg, {}, &err);
    // Eight values are bound to the eight placeholders; the ninth column, SMTPAuth, is the literal
    // 0.
    database->exec("INSERT INTO EMailCfg (AccountName, POPServerName, POPServerUser, POPServerPassword, POPServerPort, "
                   "SMTPServerName, SMTPServerUser, SMTPPort, SMTPAuth) VALUES (?,?,?,?,?,?,?,?,0)",
                   {"Alice", "127.0.0.1", "alice@example.test", "alicepw", pop.port(), "127.0.0.1",
                    "alice@example.test", smtp.port()});
    // The globals and both replacement services must be in place before the first TEMail2 is made,
    // which is why each benchmark calls setup() first.
    AppGlobals.ProgramFolder = home.path();
    AppGlobals.EMailMode = "S";  // nothing is fetched after the listing
    mailaccounts::setSecrets(std::make_unique<MemorySecrets>());
    notices::setService(std::make_unique<SilentNotices>());

    attachment = home.filePath("holiday.mov");
    benchsupport::writeNoiseFile(attachment, kAttachmentBytes);
  }
};

// Built on first use and never deleted, so both benchmarks share the same running servers, folder
// and attachment.
Setup& setup() {
  static Setup* s = new Setup;
  return *s;
}

// Runs the event loop until the signal arrives; the longest gap between two
// ticks of a 5 ms timer meanwhile tells how long input would have waited.
template <class Signal>
qint64 runUntil(TEMail2* w, Signal signal, const std::function<void()>& start) {
  QEventLoop loop;
  // The signal has to arrive while exec() is running, because a quit() before that has no effect.
  QObject::connect(w, signal, &loop, &QEventLoop::quit);
  QTimer tick;
  QElapsedTimer clock;
  qint64 last = 0, worst = 0;
  // Ticks at 5, 10 and 130 ms give gaps of 5, 5 and 120, so worst becomes 120. An idle loop stays
  // near the timer's 5 ms.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    worst = std::max(worst, now - last);
    last = now;
  });
  clock.start();
  tick.start(5);
  // Called with the clock already running, so time spent blocking inside start() counts towards
  // the first gap.
  start();
  loop.exec();
  return worst;
}

// Deletes the window, then turns the event loop until no background work is left, so one round's
// leftovers don't run into the next.
void finish(TEMail2* w) {
  delete w;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (work::runningCount() == 0) loop.quit();
  });
  poll.start(5);
  loop.exec();
}

void BM_WindowLists1000Messages(benchmark::State& state) {
  setup();
  qint64 worst = 0;
  for (auto _ : state) {
    auto* w = new TEMail2;
    worst = std::max(worst, runUntil(w, &TEMail2::mailLoaded, [w] { w->show(); }));
    state.PauseTiming();
    // The checks run left to right, so child(0) is reached only once a top-level item with a child
    // is known to exist.
    const bool complete = w->TreeView1->topLevelItemCount() == 1 && w->TreeView1->topLevelItem(0)->childCount() > 0 &&
                          w->TreeView1->topLevelItem(0)->child(0)->childCount() == kMessages;
    // Comes after the tree has been read, since it deletes the window.
    finish(w);
    // A skipped run must leave the loop at once: resuming its timer aborts
    // the whole program instead of reporting the failure.
    if (!complete) {
      state.SkipWithError("listing incomplete");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["worst_gui_wait_ms"] = double(worst);
}
// Real time is reported because much of the wait is spent outside this thread's own CPU time.
BENCHMARK(BM_WindowLists1000Messages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_WindowSends50MBAttachment(benchmark::State& state) {
  Setup& s = setup();
  auto* w = new TEMail2;
  // The first listing happens before the timed loop and its gap is dropped; the same window then
  // does all the sends.
  runUntil(w, &TEMail2::mailLoaded, [w] { w->show(); });
  qint64 worst = 0;
  for (auto _ : state) {
    w->ListBox1->clear();
    w->ListBox1->addItem(s.attachment);
    w->CHKOMITZIP->setChecked(true);
    w->CMBTOADR->setEditText("ann@example.test");
    worst = std::max(worst, runUntil(w, &TEMail2::sendFinished, [w] { w->SendBtnClick(); }));
    state.PauseTiming();
    // Exactly one file must have arrived. It is removed afterwards, or the second round would find
    // two and be reported as not sent.
    QDir received(s.smtp.folder() + "/new");
    const bool sent = received.entryList(QDir::Files).size() == 1;
    for (const QString& n : received.entryList(QDir::Files)) received.remove(n);
    if (!sent) {
      state.SkipWithError("not sent");
      break;
    }
    state.ResumeTiming();
  }
  finish(w);
  state.counters["worst_gui_wait_ms"] = double(worst);
  // Counts the attachment's own size without mail encoding: three rounds make 157,286,400 bytes.
  state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
}
BENCHMARK(BM_WindowSends50MBAttachment)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, which picks its platform then; a value
  // already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
