#include "platform/mail/Pop3Session.h"

#include "platform/mail/CurlTransfer.h"
#include "platform/mail/MimeMessage.h"

#include <algorithm>

namespace mail {

namespace {

constexpr qint64 kListingLimit = qint64(64) << 20;  // LIST/UIDL of a very large mailbox
constexpr qint64 kHeaderLimit = qint64(1) << 20;    // headers kept per message for the list

Error renewedError(const detail::CurlTransfer& t) {
  return {ErrorKind::Protocol,
          QStringLiteral("The connection to the %1 was renewed; nothing was changed. Please try again.")
              .arg(t.serverText()),
          {}};
}

// "n value" lines of LIST and UIDL.
template <class Fn>
void forEachLine(const QByteArray& body, Fn fn) {
  for (const QByteArray& raw : body.split('\n')) {
    const QByteArray line = raw.trimmed();
    const int space = line.indexOf(' ');
    if (space <= 0) continue;
    bool ok = false;
    const int n = line.left(space).toInt(&ok);
    if (ok && n > 0) fn(n, line.mid(space + 1).trimmed());
  }
}

// Lets a command run to its end whatever the caller's control says. A
// command stopped half way costs the connection, and with it every deletion
// marked in the session, since only QUIT commits them.
class ToTheEnd : public work::Control {
 public:
  explicit ToTheEnd(work::Control& outer) : outer_(outer) {}
  bool cancelled() const override { return false; }
  void progress(qint64 done, qint64 total, const QString& what) override { outer_.progress(done, total, what); }

 private:
  work::Control& outer_;
};

}  // namespace

Pop3Session::Pop3Session(const Server& server) : server_(server) {}

Pop3Session::~Pop3Session() = default;

void Pop3Session::close() {
  transfer_.reset();
  deletionsMarked_ = false;
  entries_.clear();
  entriesValid_ = false;
}

detail::CurlTransfer& Pop3Session::transfer() {
  if (!transfer_) transfer_ = std::make_unique<detail::CurlTransfer>(server_, detail::Protocol::Pop3);
  return *transfer_;
}

Result<QByteArray> Pop3Session::command(const QByteArray& request, const QByteArray& path, bool multiLine,
                                        qint64 limit, work::Control& control, bool reportBytes) {
  detail::CurlTransfer& t = transfer();
  if (t.settingsError().kind != ErrorKind::None) return t.settingsError();
  CURL* c = t.handle();
  curl_easy_setopt(c, CURLOPT_URL, t.url(path).constData());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.isEmpty() ? nullptr : request.constData());
  curl_easy_setopt(c, CURLOPT_NOBODY, multiLine ? 0L : 1L);
  qint64 expected = 0;
  if (reportBytes) {
    const int n = path.toInt();
    for (const MessageEntry& e : entries_)
      if (e.number == n) expected = e.size;
  }
  t.collectBody(limit, expected);
  // A stop asked before the command starts still ends it at once.
  ToTheEnd whole(control);
  const bool keepConnection = deletionsMarked_ && !control.cancelled();
  const CURLcode code = t.perform(keepConnection ? whole : control, reportBytes);
  if (t.openedConnection()) {
    entriesValid_ = false;  // a new server session numbers afresh
    deletionsMarked_ = false;
  }
  if (code != CURLE_OK) {
    entriesValid_ = false;  // libcurl drops the connection after a failed command
    return t.errorFor(code);
  }
  return multiLine ? t.takeBody() : t.lastReply();
}

Result<std::vector<MessageEntry>> Pop3Session::list(work::Control& control) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto listed = command({}, {}, true, kListingLimit, control);
    if (!listed) return listed.error();
    std::vector<MessageEntry> entries;
    forEachLine(listed.value(), [&](int n, const QByteArray& rest) {
      entries.push_back({n, rest.split(' ').value(0).toLongLong(), {}});
    });
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.number < b.number; });
    auto uids = command("UIDL", {}, true, kListingLimit, control);
    if (!uids && uids.error().kind != ErrorKind::Protocol) return uids.error();
    if (uids && transfer_->openedConnection()) continue;  // not the session LIST saw
    if (uids) {
      forEachLine(uids.value(), [&](int n, const QByteArray& uid) {
        auto it = std::lower_bound(entries.begin(), entries.end(), n,
                                   [](const MessageEntry& e, int k) { return e.number < k; });
        if (it != entries.end() && it->number == n) it->uid = QString::fromLatin1(uid);
      });
      entriesValid_ = true;
    }
    // Without UIDL (a rare server) numbers are all there is; they are not
    // kept, as the failed UIDL ended the session.
    entries_ = entries;
    return entries;
  }
  return renewedError(transfer());
}

Result<std::vector<MessageSummary>> Pop3Session::listHeaders(
    work::Control& control, const std::function<void(const MessageSummary&)>& each) {
  auto listed = list(control);
  if (!listed) return listed.error();
  const std::vector<MessageEntry> entries = listed.value();
  std::vector<MessageSummary> summaries;
  summaries.reserve(entries.size());
  bool topWorks = true;
  control.progress(0, qint64(entries.size()));
  for (const MessageEntry& e : entries) {
    if (control.cancelled())
      return Error{ErrorKind::Cancelled, QStringLiteral("Stopped while reading the message list."), {}};
    MessageSummary s;
    if (topWorks) {
      auto block = headers(e.number, control);
      if (block) {
        s = summaryOf(block.value());
      } else if (block.error().kind == ErrorKind::Protocol && transfer_ && !transfer_->openedConnection()) {
        topWorks = false;  // the server has no TOP: numbers, sizes and uids only
      } else {
        return block.error();
      }
      if (transfer_->openedConnection()) {
        // The connection was renewed under us: go on only while the numbers still match.
        auto again = list(control);
        if (!again) return again.error();
        const auto& now = again.value();
        if (size_t(e.number) > now.size() || now[e.number - 1].uid != e.uid)
          return renewedError(transfer());
      }
    }
    s.number = e.number;
    s.uid = e.uid;
    s.size = e.size;
    if (each) each(s);
    summaries.push_back(std::move(s));
    control.progress(qint64(summaries.size()), qint64(entries.size()));
  }
  return summaries;
}

Result<QByteArray> Pop3Session::headers(int number, work::Control& control) {
  return command("TOP " + QByteArray::number(number) + " 0", {}, true, kHeaderLimit, control);
}

Result<int> Pop3Session::numberOf(const MessageRef& message, work::Control& control) {
  if (message.uid.isEmpty()) {
    if (message.number > 0) return message.number;  // a server without UIDL
    return Error{ErrorKind::NotFound, QStringLiteral("No message was chosen."), {}};
  }
  auto find = [&]() -> int {
    for (const MessageEntry& e : entries_)
      if (e.uid == message.uid) return e.number;
    return 0;
  };
  if (entriesValid_) {
    if (const int n = find()) return n;
  }
  auto listed = list(control);
  if (!listed) return listed.error();
  if (const int n = find()) return n;
  return Error{ErrorKind::NotFound, QStringLiteral("The message is no longer on the %1.").arg(transfer().serverText()),
               message.uid};
}

Result<QByteArray> Pop3Session::retrieve(const MessageRef& message, work::Control& control) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto number = numberOf(message, control);
    if (!number) return number.error();
    const bool checked = entriesValid_;
    auto body = command({}, QByteArray::number(number.value()), true, messageLimit_, control, true);
    if (!body) return body.error();
    if (transfer_->bodyTruncated())
      return Error{ErrorKind::TooLarge,
                   QStringLiteral("The message is larger than %1 MB and was not fetched.").arg(messageLimit_ >> 20),
                   {}};
    // A number looked up in one session and used in another may name another message.
    if (!message.uid.isEmpty() && (!checked || transfer_->openedConnection())) {
      entriesValid_ = false;
      continue;
    }
    control.progress(body.value().size(), body.value().size());
    return body;
  }
  return renewedError(transfer());
}

Result<Done> Pop3Session::remove(const MessageRef& message, work::Control& control) {
  if (message.uid.isEmpty())
    return Error{ErrorKind::NotFound,
                 QStringLiteral("The message cannot be identified on the %1, so it is not deleted.")
                     .arg(transfer().serverText()),
                 {}};
  auto number = numberOf(message, control);
  if (!number) return number.error();
  auto dele = command("DELE", QByteArray::number(number.value()), false, 0, control);
  if (!dele) return dele.error();
  if (transfer_->openedConnection()) {
    // The DELE went to a session where the number was never checked: undo it.
    const Error renewed = renewedError(*transfer_);
    (void)command("RSET", {}, false, 0, control);
    close();
    return renewed;
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const MessageEntry& e) { return e.uid == message.uid; }),
                 entries_.end());
  deletionsMarked_ = true;
  return Done{};
}

MessageSummary summaryOf(const QByteArray& headerBlock) {
  const ParsedMessage m = parseMessage(headerBlock);
  MessageSummary s;
  s.from = m.from;
  s.fromAddress = m.fromAddress;
  s.subject = m.subject;
  s.date = m.date;
  s.status = m.status;
  return s;
}

}  // namespace mail
