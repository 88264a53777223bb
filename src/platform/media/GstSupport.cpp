/*
 * Starts GStreamer, turns paths into URIs and takes a pipeline as far as PAUSED, putting what its
 * bus reports into words. prerollPaused() requests the state, waits on the bus through
 * popMessage() and passes an error to messageText(). Pipeline owns its element and a bus reference
 * fetched on first use; reset() gives up both.
 */
#include "platform/media/GstSupport.h"

#include <QCoreApplication>

#include <mutex>

namespace media::gst {

void ensureInit() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

QString fileUri(const QString& path) {
  ensureInit();
  GError* err = nullptr;
  gchar* uri = gst_filename_to_uri(path.toUtf8().constData(), &err);
  if (err) g_error_free(err);
  QString out = uri ? QString::fromUtf8(uri) : QString();
  g_free(uri);
  return out;
}

QString messageText(GstMessage* message) {
  GError* err = nullptr;
  gchar* debug = nullptr;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
      gst_message_parse_error(message, &err, &debug);
      break;
    case GST_MESSAGE_WARNING:
      gst_message_parse_warning(message, &err, &debug);
      break;
    default:
      return {};
  }
  QString text = err ? QString::fromUtf8(err->message) : QString();
  if (err) g_error_free(err);
  g_free(debug);
  return text;
}

GstBus* Pipeline::bus() const {
  // gst_element_get_bus() returns a new reference, so it is fetched once, kept, and released in
  // reset(); callers must not unref it.
  if (!bus_ && p_) bus_ = gst_element_get_bus(p_);
  return bus_;
}

void Pipeline::reset() {
  if (p_) {
    gst_element_set_state(p_, GST_STATE_NULL);
    if (bus_) gst_object_unref(bus_);
    gst_object_unref(p_);
  }
  p_ = nullptr;
  bus_ = nullptr;
}

MessageRef popMessage(GstBus* bus, int timeoutMs, GstMessageType types) {
  // The cast widens before multiplying: 10000 ms is 10,000,000,000 ns, too much for 32 bits. A
  // timeout of 0 returns at once. Messages of other types met on the way are discarded.
  return MessageRef(gst_bus_timed_pop_filtered(bus, GstClockTime(timeoutMs) * GST_MSECOND, types));
}

bool prerollPaused(GstElement* pipeline, int timeoutMs, QString* error) {
  const GstStateChangeReturn r = gst_element_set_state(pipeline, GST_STATE_PAUSED);
  if (r == GST_STATE_CHANGE_FAILURE) {
    // The reason is on the bus as an error message.
    Ref<GstBus> bus(gst_element_get_bus(pipeline));
    MessageRef m = popMessage(bus.get(), 0, GST_MESSAGE_ERROR);
    if (error) *error = m ? messageText(m.get()) : QStringLiteral("The file could not be opened.");
    return false;
  }
  // Any other result means the change is already complete, so waiting for ASYNC_DONE could only
  // time out.
  if (r != GST_STATE_CHANGE_ASYNC) return true;
  Ref<GstBus> bus(gst_element_get_bus(pipeline));
  MessageRef m = popMessage(bus.get(), timeoutMs,
                            GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
  if (!m) {
    if (error) *error = QStringLiteral("The file took too long to open.");
    return false;
  }
  if (GST_MESSAGE_TYPE(m.get()) == GST_MESSAGE_ERROR) {
    if (error) *error = messageText(m.get());
    return false;
  }
  return true;
}

}  // namespace media::gst
