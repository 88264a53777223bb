#pragma once
// Internal to the media library: GStreamer start-up and small ownership
// helpers. Not for callers outside src/platform/media/.

#include <QString>

#include <gst/gst.h>

#include <memory>

namespace media::gst {

// gst_init once per process; safe from any thread.
void ensureInit();

// file path -> "file:///..." as GStreamer wants it (percent-encoded).
QString fileUri(const QString& path);

// The text of an error or warning message, with the element's debug detail
// left out (it names source files, not the user's problem).
QString messageText(GstMessage* message);

struct ObjectUnref {
  void operator()(gpointer p) const {
    if (p) gst_object_unref(p);
  }
};
struct MessageUnref {
  void operator()(GstMessage* m) const {
    if (m) gst_message_unref(m);
  }
};
struct CapsUnref {
  void operator()(GstCaps* c) const {
    if (c) gst_caps_unref(c);
  }
};
struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Ref = std::unique_ptr<T, ObjectUnref>;
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;
using MessageRef = std::unique_ptr<GstMessage, MessageUnref>;
using CapsRef = std::unique_ptr<GstCaps, CapsUnref>;

// A pipeline that is brought to NULL before it is released, so no
// streaming thread outlives its owner.
class Pipeline {
 public:
  explicit Pipeline(GstElement* pipeline) : p_(pipeline) {}
  ~Pipeline() { reset(); }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  GstElement* get() const { return p_; }
  GstBus* bus() const;  // borrowed from the pipeline
  void reset();

 private:
  GstElement* p_ = nullptr;
  mutable GstBus* bus_ = nullptr;
};

// Waits up to timeoutMs for one of the message types; nullptr on timeout.
MessageRef popMessage(GstBus* bus, int timeoutMs, GstMessageType types);

// Brings the pipeline to PAUSED and waits for it to preroll. False with
// *error set when it fails or does not finish in time.
bool prerollPaused(GstElement* pipeline, int timeoutMs, QString* error);

}  // namespace media::gst
