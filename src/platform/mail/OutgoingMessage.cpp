/*
 * Builds an outgoing message whose body is made once and whose headers are made anew for each
 * recipient. prepare checks the sender and reply addresses, opens the attachments and stores the
 * body tree; it must succeed before anything is written, as the other methods rely on its checked
 * draft. headersFor gives a header block naming one recipient, and writeBody streams the shared
 * body, which starts with its own content headers. bytesFor joins the two in memory.
 */
#include "platform/mail/OutgoingMessage.h"

#include "platform/mail/AttachmentFiles.h"
#include "platform/mail/GMimeSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace mail {

using namespace detail;

namespace {

// A header value on one line: no control character survives to start a new one.
QString oneLine(QString s) {
  for (QChar& c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
  return s.trimmed();
}

bool plainAddress(const QString& a) {
  const int at = int(a.indexOf(u'@'));
  // Refuses "@b", "a@" and "a@b@c": there must be one @ with something on both sides.
  if (at <= 0 || at == a.size() - 1 || a.indexOf(u'@', at + 1) >= 0) return false;
  for (QChar c : a)
    if (c.unicode() <= 0x20 || c.unicode() == 0x7F || QStringLiteral("<>()[],;:\"\\").contains(c)) return false;
  return true;
}

// Exactly one mailbox with a plain address, or nothing. A line break is
// never part of an address: text holding one is refused, not repaired.
GPtr<InternetAddressMailbox> parseMailbox(const QString& text) {
  initGMime();
  // Trimmed first, so a line break after a pasted address does no harm, while one inside it is
  // refused.
  for (QChar c : text.trimmed())
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return nullptr;
  const QByteArray utf8 = oneLine(text).toUtf8();
  GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.constData()));
  if (!list || internet_address_list_length(list.get()) != 1) return nullptr;
  InternetAddress* a = internet_address_list_get_address(list.get(), 0);
  if (!INTERNET_ADDRESS_IS_MAILBOX(a)) return nullptr;
  if (!plainAddress(fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a))))) return nullptr;
  // The list owns the address and goes away on return, so the result needs a reference of its own.
  g_object_ref(a);
  return GPtr<InternetAddressMailbox>(INTERNET_ADDRESS_MAILBOX(a));
}

Error badAddress(const QString& what, const QString& text) {
  // The two-value arg() fills both places in one pass, so a "%1" typed into the address stays as
  // it is.
  return {ErrorKind::BadAddress, QStringLiteral("The %1 address \"%2\" cannot be used.").arg(what, oneLine(text)), {}};
}

// The list takes its own reference, so the caller may drop the mailbox right after.
void addTo(InternetAddressList* list, InternetAddressMailbox* mailbox) {
  internet_address_list_add(list, INTERNET_ADDRESS(mailbox));
}

GPtr<GMimeObject> attachmentPart(const QString& path, int fd) {
  static const QMimeDatabase types;
  // The type comes from the file name alone; the content is not read here.
  const QString type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
  const QByteArray major = type.section(u'/', 0, 0).toLatin1();
  const QByteArray minor = type.section(u'/', 1).toLatin1();
  GPtr<GMimePart> part(g_mime_part_new_with_type(major.isEmpty() ? "application" : major.constData(),
                                                 minor.isEmpty() ? "octet-stream" : minor.constData()));
  // The stream takes over fd and closes it when the part is freed. The file is read only when the
  // body is written, so it must stay unchanged until then.
  GPtr<GMimeStream> file(g_mime_stream_fs_new(fd));
  GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(file.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part.get(), content.get());
  g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
  const QString name = oneLine(safeBaseName(QFileInfo(path).fileName()));
  g_mime_part_set_filename(part.get(), name.toUtf8().constData());
  g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
  return GPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

// UTF-8 always (not the smallest charset that fits), quoted-printable
// whenever plain 7-bit lines would not carry it.
GPtr<GMimeObject> textPart(const QString& text) {
  QString t = text;
  // CR LF must go first: replacing a lone CR before it would turn one line break into two.
  // wireFormat puts CR LF back on writing.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  const QByteArray utf8 = t.toUtf8();
  bool sevenBit = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80 && c != 0; });
  // 998 bytes is the longest line mail allows, not counting its line end. One longer line, a zero
  // byte or a single é (two bytes above 7F) switches the whole text to quoted-printable.
  for (const QByteArray& line : utf8.split('\n')) sevenBit = sevenBit && line.size() <= 998;
  GPtr<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
  GPtr<GMimeStream> bytes(g_mime_stream_mem_new_with_buffer(utf8.constData(), size_t(utf8.size())));
  GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(bytes.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part.get()), content.get());
  g_mime_text_part_set_charset(part.get(), "utf-8");
  g_mime_part_set_content_encoding(GMIME_PART(part.get()),
                                   sevenBit ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  return GPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

}  // namespace

struct OutgoingMessage::Body {
  GPtr<GMimeObject> object;
};

OutgoingMessage::OutgoingMessage() : body_(std::make_unique<Body>()) {}

// Defaulted here, after Body is defined, because destroying body_ needs the complete type.
OutgoingMessage::~OutgoingMessage() = default;

Result<QString> OutgoingMessage::envelopeAddress(const QString& address) {
  auto mailbox = parseMailbox(address);
  if (!mailbox) return badAddress(QStringLiteral("recipient"), address);
  return fromUtf8(internet_address_mailbox_get_addr(mailbox.get()));
}

Result<std::unique_ptr<OutgoingMessage>> OutgoingMessage::prepare(const Draft& draft, work::Control& control) {
  initGMime();
  std::unique_ptr<OutgoingMessage> m(new OutgoingMessage);
  m->draft_ = draft;
  auto from = parseMailbox(draft.from);
  if (!from) return badAddress(QStringLiteral("sender"), draft.from);
  m->senderAddress_ = fromUtf8(internet_address_mailbox_get_addr(from.get()));
  if (!draft.replyTo.trimmed().isEmpty() && !parseMailbox(draft.replyTo))
    return badAddress(QStringLiteral("reply"), draft.replyTo);

  GPtr<GMimeObject> body = textPart(draft.text);
  // Half as much again for quoted-printable, plus room for part headers: 1000 bytes give 1500 +
  // 512 = 2012. It is an estimate, not a limit.
  m->estimatedBodySize_ = draft.text.toUtf8().size() * 3 / 2 + 512;
  if (!draft.attachments.isEmpty()) {
    GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    // Added first, so the text comes before the files. The multipart holds its own reference,
    // which lets body be reset to it below.
    g_mime_multipart_add(mixed.get(), body.get());
    for (const QString& path : draft.attachments) {
      const QFileInfo info(path);
      const int fd = info.isFile() ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC) : -1;
      if (fd < 0)
        return Error{ErrorKind::File,
                     QStringLiteral("The file \"%1\" cannot be attached: it cannot be read.").arg(path), {}};
      g_mime_multipart_add(mixed.get(), attachmentPart(path, fd).get());  // the part's stream owns fd
      // Base64 turns 3 bytes into 4, and each line of 76 characters gains CR LF. A file of 5700
      // bytes gives 7600, then 7800, plus 512 for headers and boundary: 8312.
      m->estimatedBodySize_ += info.size() * 4 / 3 * 78 / 76 + 512;
    }
    body.reset(GMIME_OBJECT(mixed.release()));
  }
  if (control.cancelled()) return Error{ErrorKind::Cancelled, QStringLiteral("Stopped before sending."), {}};
  m->body_->object = std::move(body);
  return m;
}

Result<Done> OutgoingMessage::writeBody(int fd) const {
  GPtr<GMimeStream> out(g_mime_stream_pipe_new(fd));  // owns fd: closing it ends the reader's input
  GPtr<GMimeStream> buffered(g_mime_stream_buffer_new(out.get(), GMIME_STREAM_BUFFER_BLOCK_WRITE));
  // The explicit flush brings out the last block while its failure can still be reported.
  // Attachments are read through their shared descriptors, so two writes of one message must not
  // overlap.
  const bool written = g_mime_object_write_to_stream(body_->object.get(), wireFormat(), buffered.get()) >= 0 &&
                       g_mime_stream_flush(buffered.get()) == 0;
  if (!written)
    return Error{ErrorKind::File, QStringLiteral("The message could not be sent: an attachment could not be read."),
                 QString::fromLocal8Bit(strerror(errno))};
  return Done{};
}

Result<QByteArray> OutgoingMessage::headersFor(const QString& recipient) const {
  auto to = parseMailbox(recipient);
  if (!to) return badAddress(QStringLiteral("recipient"), recipient);
  GPtr<GMimeMessage> message(g_mime_message_new(FALSE));
  addTo(g_mime_message_get_from(message.get()), parseMailbox(draft_.from).get());
  // Without a reply address the sender's is used. prepare has parsed both, so neither result is
  // null here.
  auto replyTo = parseMailbox(draft_.replyTo.trimmed().isEmpty() ? draft_.from : draft_.replyTo);
  addTo(g_mime_message_get_reply_to(message.get()), replyTo.get());
  addTo(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO), to.get());
  g_mime_message_set_subject(message.get(), oneLine(draft_.subject).toUtf8().constData(), "utf-8");
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(message.get(), now);
  g_date_time_unref(now);
  const QByteArray domain = senderAddress_.section(u'@', -1).toUtf8();
  GString id(g_mime_utils_generate_message_id(domain.constData()));
  g_mime_message_set_message_id(message.get(), id.get());
  // Set by hand because this message has no body part of its own.
  g_mime_object_set_header(GMIME_OBJECT(message.get()), "MIME-Version", "1.0", nullptr);
  QByteArray headers(GString(g_mime_object_get_headers(GMIME_OBJECT(message.get()), wireFormat())).get());
  // Ends after the last header line with no blank line added: the body object goes on with its
  // Content-Type header and then the blank line. One added here would push those headers into the
  // visible text.
  if (!headers.endsWith("\r\n")) headers += "\r\n";
  return headers;
}

// Holds the whole encoded message in memory, attachments included, where writeBody passes it on in
// blocks.
Result<QByteArray> OutgoingMessage::bytesFor(const QString& recipient) const {
  auto headers = headersFor(recipient);
  if (!headers) return headers.error();
  GPtr<GMimeStream> mem(g_mime_stream_mem_new());
  if (g_mime_object_write_to_stream(body_->object.get(), wireFormat(), mem.get()) < 0)
    return Error{ErrorKind::File, QStringLiteral("The message could not be built: an attachment could not be read."),
                 {}};
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
  return headers.value() + QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

}  // namespace mail
