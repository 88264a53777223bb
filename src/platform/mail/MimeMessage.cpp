/*
 * Turns the raw bytes of one message into a ParsedMessage. parseMessage lets GMime build the part
 * tree, copies the header fields into Qt types, then has Walk go down the tree: body text is
 * joined as it is met, while other parts become attachments or wait as inline candidates. Those
 * are placed only after the walk, once the whole HTML is known. If no text and no attachment comes
 * out, the raw body is shown instead. decodeText picks the character set for body text.
 */
#include "platform/mail/MimeMessage.h"

#include "platform/mail/GMimeSupport.h"

#include <QStringDecoder>

#include <mutex>

namespace mail {

namespace detail {

void initGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

namespace {

bool validUtf8(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held for a
  // next call: a lone last byte C3 is not valid UTF-8.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);  // decode() is lazy: convert to run it
  return !utf8.hasError();
}

std::optional<QString> viaIconv(const QByteArray& bytes, const char* charset) {
  iconv_t cd = g_mime_iconv_open("UTF-8", charset);
  if (cd == (iconv_t)-1) return std::nullopt;
  char* out = g_mime_iconv_strndup(cd, bytes.constData(), size_t(bytes.size()));
  g_mime_iconv_close(cd);
  if (!out) return std::nullopt;
  return takeUtf8(out);
}

}  // namespace

// A named charset is tried first; if iconv does not know it or fails, the bytes decide. Text
// labelled us-ascii skips that step: a byte E9 followed by a space is not valid UTF-8, so
// Windows-1252 reads it as é. Latin-1 has a character for each byte value, so the last step cannot
// fail.
QString decodeText(const QByteArray& bytes, const QByteArray& charset) {
  const QByteArray cs = charset.trimmed().toLower();
  const bool utf8Named = cs.isEmpty() || cs == "utf-8" || cs == "utf8" || cs == "us-ascii" || cs == "ascii";
  if (!utf8Named) {
    if (auto text = viaIconv(bytes, cs.constData())) return *text;
  }
  if (validUtf8(bytes)) return QString::fromUtf8(bytes);
  if (auto text = viaIconv(bytes, "windows-1252")) return *text;
  return QString::fromLatin1(bytes);
}

// Built on first use, shared by all callers and kept for the life of the process: callers must not
// free or change it.
GMimeFormatOptions* wireFormat() {
  static GMimeFormatOptions* options = [] {
    initGMime();
    GMimeFormatOptions* o = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
    return o;
  }();
  return options;
}

}  // namespace detail

namespace {

using namespace detail;

constexpr int kMaxDepth = 64;  // deeper nesting is not shown (it only serves attacks)

GMimeParserOptions* parserOptions() {
  static GMimeParserOptions* options = [] {
    initGMime();
    GMimeParserOptions* o = g_mime_parser_options_new();
    // Raw 8-bit header text: UTF-8 when it is, else the usual Western charset.
    const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(o, fallback);
    g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    return o;
  }();
  return options;
}

QByteArray streamBytes(GMimeStream* mem) {
  GByteArray* a = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
  return a ? QByteArray(reinterpret_cast<const char*>(a->data), qsizetype(a->len)) : QByteArray();
}

// The data wrapper undoes the transfer encoding as it writes, so base64 "SGk=" arrives in memory
// as "Hi". A part without content gives empty bytes.
QByteArray decodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  GPtr<GMimeStream> mem(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, mem.get());
  return streamBytes(mem.get());
}

QString mimeType(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!type) return QStringLiteral("application/octet-stream");
  // leaf compares the type exactly, so without lower case "Text/HTML" would miss the body.
  return takeUtf8(g_mime_content_type_get_mime_type(type)).toLower();
}

// A group gives the address of its first member, found by recursion; an empty group gives an empty
// string.
QString addressOf(InternetAddress* address) {
  if (INTERNET_ADDRESS_IS_MAILBOX(address)) return fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
  if (INTERNET_ADDRESS_IS_GROUP(address)) {
    InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
    if (members && internet_address_list_length(members) > 0) return addressOf(internet_address_list_get_address(members, 0));
  }
  return {};
}

QStringList addressTexts(InternetAddressList* list) {
  QStringList out;
  if (!list) return out;
  for (int i = 0; i < internet_address_list_length(list); ++i)
    out << takeUtf8(internet_address_to_string(internet_address_list_get_address(list, i), nullptr, FALSE));
  return out;
}

QString headerText(GMimeObject* object, const char* name) {
  return fromUtf8(g_mime_object_get_header(object, name)).trimmed();
}

QDateTime dateOf(GMimeMessage* message) {
  GDateTime* d = g_mime_message_get_date(message);
  if (!d) return {};
  // GLib gives the offset in microseconds, Qt wants seconds: +02:00 is 7200000000 / 1000000 =
  // 7200. Passing it on keeps the sender's local time.
  const int offset = int(g_date_time_get_utc_offset(d) / G_TIME_SPAN_SECOND);
  return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d), Qt::OffsetFromUTC, offset);
}

void appendText(QString& to, QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Parts are joined by one line break, and only where it is missing: "a" then "b" and "a\n" then
  // "b" both give "a\nb".
  if (!to.isEmpty() && !to.endsWith(u'\n')) to += u'\n';
  to += text;
}

// What follows the header block, for a message whose parts show nothing.
QByteArray rawBody(const QByteArray& raw) {
  const qsizetype lf = raw.indexOf("\n\n");
  const qsizetype crlf = raw.indexOf("\r\n\r\n");
  // The earlier blank line ends the headers, whichever line ends it uses. In "A:
  // 1\r\n\r\nHi\n\nyo" crlf is 4 and lf is 10, so the body starts at 8 and keeps its own blank
  // line.
  if (crlf >= 0 && (lf < 0 || crlf < lf)) return raw.mid(crlf + 4);
  return lf >= 0 ? raw.mid(lf + 2) : QByteArray();
}

struct Walk {
  ParsedMessage& out;
  // Parts with a Content-ID, held back because the HTML that refers to them may still be
  // incomplete.
  std::vector<MessagePart> cidCandidates;

  void leaf(GMimePart* part) {
    GMimeObject* object = GMIME_OBJECT(part);
    const QString type = mimeType(object);
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    const bool attached = disposition && g_mime_content_disposition_is_attachment(disposition);
    MessagePart p;
    p.fileName = fromUtf8(g_mime_part_get_filename(part));
    p.contentType = type;
    p.contentId = fromUtf8(g_mime_object_get_content_id(object));
    p.data = decodedContent(part);
    // Text not marked as an attachment joins the body even when it has a file name. A part marked
    // as an attachment goes to the attachments even when it has a Content-ID.
    if (!attached && (type == u"text/plain" || type == u"text/html")) {
      GMimeContentType* ct = g_mime_object_get_content_type(object);
      const QByteArray charset = ct ? QByteArray(g_mime_content_type_get_parameter(ct, "charset")) : QByteArray();
      appendText(type == u"text/html" ? out.html : out.text, decodeText(p.data, charset));
    } else if (!attached && !p.contentId.isEmpty()) {
      cidCandidates.push_back(std::move(p));
    } else {
      out.attachments.push_back(std::move(p));
    }
  }

  // A forwarded message is kept whole as one .eml file and not walked, so its text never mixes
  // with the outer body. The name is the given file name, else the inner subject, else "message":
  // subject "Report" gives "Report.eml".
  void attachedMessage(GMimeMessagePart* part) {
    GMimeMessage* inner = g_mime_message_part_get_message(part);
    MessagePart p;
    p.contentType = QStringLiteral("message/rfc822");
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(GMIME_OBJECT(part));
    if (disposition) p.fileName = fromUtf8(g_mime_content_disposition_get_parameter(disposition, "filename"));
    if (inner) {
      if (p.fileName.isEmpty()) p.fileName = fromUtf8(g_mime_message_get_subject(inner)).trimmed();
      GPtr<GMimeStream> mem(g_mime_stream_mem_new());
      g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem.get());
      p.data = streamBytes(mem.get());
    }
    if (p.fileName.isEmpty()) p.fileName = QStringLiteral("message");
    if (!p.fileName.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive)) p.fileName += QLatin1String(".eml");
    out.attachments.push_back(std::move(p));
  }

  void walk(GMimeObject* object, int depth) {
    if (!object) return;
    // The top part has depth 0, so depth 64 is still read and 65 is dropped. Only that branch is
    // lost; its siblings are still walked.
    if (depth > kMaxDepth) {
      out.structureDamaged = true;
      return;
    }
    // Kinds of multipart are not told apart: an alternative with a plain and an HTML version fills
    // both out.text and out.html.
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
        walk(g_mime_multipart_get_part(multipart, i), depth + 1);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      attachedMessage(GMIME_MESSAGE_PART(object));
    } else if (GMIME_IS_PART(object)) {
      leaf(GMIME_PART(object));
    }
  }

  // Inline pieces the HTML shows stay inline; the others become attachments,
  // so nothing the sender sent is hidden.
  void placeInlineParts() {
    // Moves the parts out of the candidates, so it must run once, after the walk.
    for (MessagePart& p : cidCandidates) {
      if (out.html.contains(QLatin1String("cid:") + p.contentId, Qt::CaseInsensitive))
        out.inlineParts.push_back(std::move(p));
      else
        out.attachments.push_back(std::move(p));
    }
  }
};

}  // namespace

ParsedMessage parseMessage(const QByteArray& raw) {
  initGMime();
  ParsedMessage out;
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), parserOptions()));
  if (!message) {
    out.structureDamaged = true;
    out.text = decodeText(raw, {});
    return out;
  }
  // The objects fetched from here on belong to message, which must outlive the walk; what goes
  // into out is copied.
  GMimeObject* object = GMIME_OBJECT(message.get());
  InternetAddressList* from = g_mime_message_get_from(message.get());
  if (from && internet_address_list_length(from) > 0) {
    out.from = takeUtf8(internet_address_list_to_string(from, nullptr, FALSE));
    out.fromAddress = addressOf(internet_address_list_get_address(from, 0));
  } else {
    out.from = headerText(object, "From");  // not an address GMime can read: show it as written
  }
  out.to = addressTexts(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO));
  out.cc = addressTexts(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC));
  out.replyTo = addressTexts(g_mime_message_get_reply_to(message.get())).join(QStringLiteral(", "));
  out.subject = fromUtf8(g_mime_message_get_subject(message.get())).trimmed();
  out.date = dateOf(message.get());
  out.messageId = fromUtf8(g_mime_message_get_message_id(message.get()));
  out.status = headerText(object, "Status");

  Walk walk{out, {}};
  walk.walk(g_mime_message_get_mime_part(message.get()), 0);
  walk.placeInlineParts();
  if (out.text.trimmed().isEmpty() && out.html.trimmed().isEmpty() && out.attachments.empty()) {
    // Nothing readable as MIME (a boundary that never comes, say): show the body as written.
    const QByteArray body = rawBody(raw);
    // A message whose body is truly blank is not called damaged. The clear below removes blank
    // text already gathered, which would otherwise stand before the raw body.
    if (!body.trimmed().isEmpty()) {
      out.structureDamaged = true;
      out.text.clear();
      appendText(out.text, decodeText(body, {}));
    }
  }
  return out;
}

// The pointer leads into message.inlineParts and is good only while that vector lives unchanged.
// With duplicate ids the first part wins.
const MessagePart* inlinePart(const ParsedMessage& message, const QString& contentId) {
  for (const MessagePart& p : message.inlineParts)
    if (p.contentId.compare(contentId, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

}  // namespace mail
