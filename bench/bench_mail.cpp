// Mail against the local test servers: listing the headers of a 1,000-message
// mailbox (the window's list), and sending a message with a 50 MB attachment
// compared with curl uploading the same message to the same server.
#include "BenchSupport.h"
#include "MailServers.h"
#include "platform/mail/OutgoingMessage.h"
#include "platform/mail/Pop3Session.h"
#include "platform/mail/SmtpSender.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace testing_support;

namespace {

// Drives the program's POP3 and SMTP code against servers that are built on first use and kept
// until the process ends. Each benchmark fetches its fixture before its timing loop, so the setup
// is not measured. Both upload benchmarks share one SendSetup: one sends its draft, the other has
// curl send the file made from that draft, and each empties the received folder while the timer is
// paused.
constexpr int kMessages = 1000;
constexpr qint64 kAttachmentBytes = qint64(50) << 20;

// The number i keeps senders, subjects and Message-IDs distinct. The tab folds the Received header
// onto a second line, and in the encoded subject =C3=A9 is é and an underscore is a space. The 40
// body lines add 1,630 bytes (10 of 40 bytes, 30 of 41).
QByteArray listMessage(int i) {
  QByteArray body;
  for (int line = 0; line < 40; ++line) body += "Line " + QByteArray::number(line) + " of a message of ordinary length.\n";
  return "Return-Path: <sender" + QByteArray::number(i) + "@example.test>\n"
         "Received: from mx.example.test by mail.example.test with ESMTPS id abc" + QByteArray::number(i) + "\n"
         "\tfor <alice@example.test>; Mon, 13 Nov 2023 09:00:00 +0100\n"
         "From: Sender " + QByteArray::number(i) + " <sender" + QByteArray::number(i) + "@example.test>\n"
         "To: Alice <alice@example.test>\n"
         "Subject: =?utf-8?q?Message_num=C3=A9ro_" + QByteArray::number(i) + "?=\n"
         "Date: Mon, 13 Nov 2023 09:00:00 +0100\n"
         "Message-ID: <" + QByteArray::number(i) + "@example.test>\n"
         "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + body;
}

Pop3TestServer& mailbox() {
  static Pop3TestServer* server = [] {
    auto* s = new Pop3TestServer;
    s->addUser("alice@example.test", "alicepw");
    for (int i = 1; i <= kMessages; ++i) s->deliver("alice@example.test", listMessage(i));
    if (!s->start()) qFatal("dovecot: %s", qPrintable(s->error()));
    return s;
  }();
  return *server;
}

void BM_ListHeaders1000(benchmark::State& state) {
  Pop3TestServer& server = mailbox();
  for (auto _ : state) {
    // A new session for each iteration, so none can profit from what an earlier one had set up.
    mail::Pop3Session session(server.account("alice@example.test"));
    work::SimpleControl control;
    auto list = session.listHeaders(control);
    // A short list counts as a failure too: it would look fast only because less was fetched.
    if (!list || list.value().size() != size_t(kMessages)) state.SkipWithError("listing failed");
  }
}
BENCHMARK(BM_ListHeaders1000)->Unit(benchmark::kMillisecond)->Iterations(5);

struct SendSetup {
  QTemporaryDir dir;
  SmtpTestServer server;
  QString attachment;
  QString prebuilt;  // the same message as one file, for curl
  mail::Draft draft;

  SendSetup() {
    if (!server.start()) qFatal("smtp: %s", qPrintable(server.error()));
    attachment = dir.filePath("holiday.mov");
    benchsupport::writeNoiseFile(attachment, kAttachmentBytes);
    draft = {"zoe@example.test", {}, "Holiday film", "Here it is.", {attachment}};
    work::SimpleControl control;
    // Uses the draft and recipient that BM_Send50MBAttachment sends, so the two uploads match. The
    // attachment must be on disk by now, because the draft names it by path.
    auto m = mail::OutgoingMessage::prepare(draft, control);
    if (!m) qFatal("build: %s", qPrintable(m.error().message));
    prebuilt = dir.filePath("message.eml");
    QFile out(prebuilt);
    out.open(QIODevice::WriteOnly);
    out.write(m.value()->bytesFor("ann@example.test").value());
  }
  void clearReceived() {
    QDir received(server.folder() + "/new");
    for (const QString& n : received.entryList(QDir::Files)) received.remove(n);
  }
};

SendSetup& sendSetup() {
  static SendSetup* s = new SendSetup;
  return *s;
}

void BM_Send50MBAttachment(benchmark::State& state) {
  SendSetup& s = sendSetup();
  for (auto _ : state) {
    work::SimpleControl control;
    // Takes the draft, not the prebuilt file, so building the message is part of this time; curl's
    // time includes starting a process instead.
    const mail::SendReport r = mail::sendToEach(s.server.account(), s.draft, {"ann@example.test"}, control);
    if (!r.ok()) state.SkipWithError(qPrintable(r.error.message));
    state.PauseTiming();
    s.clearReceived();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
}
BENCHMARK(BM_Send50MBAttachment)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CurlUploadSameMessage(benchmark::State& state) {
  SendSetup& s = sendSetup();
  for (auto _ : state) {
    QProcess curl;
    curl.start("curl", {"-sS", QStringLiteral("smtp://127.0.0.1:%1").arg(s.server.port()), "--mail-from",
                        "zoe@example.test", "--mail-rcpt", "ann@example.test", "-T", s.prebuilt});
    // waitForFinished() also returns false when curl could not be started, so a missing program
    // ends up here as well.
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0) state.SkipWithError("curl failed");
    state.PauseTiming();
    s.clearReceived();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
}
// Wall time, because curl works in a child process whose CPU time would not show in this one's.
BENCHMARK(BM_CurlUploadSameMessage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
