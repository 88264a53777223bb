/*
 * Cuts a time range out of a media file into an AVI with GStreamer: filesrc and parsebin feed one
 * chain per kept stream, which copies or re-encodes it into avimux and filesink. saveSelection
 * checks its arguments, lets runCut write a temporary file beside the target, repeats the run with
 * other settings when asked to, and renames the file once readBack could parse it. During a run
 * onPadAdded builds the chains and onStreamData gates each stream by its phase, while the calling
 * thread polls the bus and the shared Cut. The Cut must outlive the pipeline, whose threads hold
 * its address.
 */
#include "platform/media/SaveSelection.h"

#include "platform/media/GstSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace media {
namespace {

// How far before the start mark a copied cut may begin (at its key frame)
// before the automatic choice encodes the video anew instead.
constexpr GstClockTime kKeyFrameSlack = GST_SECOND;
// Longest wait in runCut for the streams to appear and deliver data before the seek.
constexpr int kStreamsTimeoutMs = 15000;

// A branch only moves forward: Waiting drops data until the seek's flush ends, Passing forwards
// it, Ended drops the rest. A seekless run starts in Passing.
enum class Phase : int { Waiting, Passing, Ended };

struct Cut;

// One stream of the source on its way into the muxer. Its probe sits on the
// demuxing bin's output pad: until the seek to the start mark has flushed
// the stream, everything that comes out is what lies before the mark and is
// dropped, so the muxer sees nothing it would have to forget again.
struct Branch {
  // The Cut owns its branches, so this pointer stays valid for the branch's whole life.
  Cut* cut = nullptr;
  GstPad* pad = nullptr;  // reference held
  bool video = false;
  // False only when the chain decodes and encodes. Raw audio counts as copied even if its sample
  // format is converted.
  bool copied = false;
  // Atomic because flush events arrive on the thread that sends the seek, while buffers arrive on
  // the streaming thread.
  std::atomic<int> phase{int(Phase::Waiting)};
  // Set while Waiting, by the first buffer or an early end of stream; runCut does not seek until
  // each branch has it.
  std::atomic<bool> sawData{false};
  // Nanoseconds, -1 until a buffer with a timestamp comes through after the seek. For copied
  // streams this becomes the reported start of the cut.
  std::atomic<gint64> firstTs{-1};
  std::atomic<gint64> lastTs{-1};
  ~Branch() {
    if (pad) gst_object_unref(pad);
  }
};

// State of one run, living on runCut's stack. The mutex guards the branch list, the haveVideo and
// haveAudio flags and buildError, which onPadAdded changes on a streaming thread; the atomics are
// read without it.
struct Cut {
  GstClockTime start = 0;
  GstClockTime end = 0;
  CutMethod method = CutMethod::Auto;
  bool seekless = false;  // no seek: pass from the beginning, stop at the end mark
  GstElement* pipeline = nullptr;
  GstElement* mux = nullptr;
  std::mutex mutex;
  std::vector<std::unique_ptr<Branch>> branches;
  bool haveVideo = false;
  bool haveAudio = false;
  QString buildError;
  // Counts discarded pads too, because streamsInFile covers all streams of the file, kept or not.
  std::atomic<int> padsSeen{0};
  std::atomic<int> streamsInFile{-1};  // from the demuxer's stream list, once known
  std::atomic<bool> keyFrameTooEarly{false};

  // Past this the stream is ended by us. After a seek the demuxer stops at
  // the end mark itself; the margin only guards against one that does not.
  GstClockTime clipAt() const { return seekless ? end : end + GST_SECOND; }
};

// A buffer list is judged by its first buffer, so it passes or is dropped as a whole. The result
// can be GST_CLOCK_TIME_NONE, when the list is empty or neither timestamp is set.
GstClockTime bufferTime(GstPadProbeInfo* info) {
  GstBuffer* b = nullptr;
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER)
    b = GST_PAD_PROBE_INFO_BUFFER(info);
  else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    if (gst_buffer_list_length(list) > 0) b = gst_buffer_list_get(list, 0);
  }
  if (!b) return GST_CLOCK_TIME_NONE;
  return GST_BUFFER_PTS_IS_VALID(b) ? GST_BUFFER_PTS(b) : GST_BUFFER_DTS(b);
}

// The gate of one branch, called for its buffers, buffer lists, downstream events and flushes.
// Events are sorted out first, then data by phase and timestamp. It takes no lock: it uses atomics
// and Cut fields that are settled before the gate opens.
GstPadProbeReturn onStreamData(GstPad* pad, GstPadProbeInfo* info, gpointer user) {
  auto* b = static_cast<Branch*>(user);
  Cut* c = b->cut;
  const auto phase = Phase(b->phase.load());

  if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
    GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(ev)) {
      // Nothing but dropped data came before, so the chain has nothing to flush. Start and stop
      // are both kept from it, so it never sees half of the pair.
      case GST_EVENT_FLUSH_START:
        return phase == Phase::Waiting ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
      case GST_EVENT_FLUSH_STOP:
        if (phase != Phase::Waiting) return GST_PAD_PROBE_OK;
        // The seek has happened: what follows starts at the mark.
        b->phase = int(Phase::Passing);
        return GST_PAD_PROBE_DROP;
      case GST_EVENT_EOS:
        // An end of stream from before the seek must not reach the muxer, which would take the
        // stream as finished.
        if (phase == Phase::Waiting) {
          b->sawData = true;  // a stream that ended early is ready for the seek too
          return GST_PAD_PROBE_DROP;
        }
        // A branch that has Ended at the end mark already sent its own end of stream.
        return phase == Phase::Ended ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
      case GST_EVENT_GAP:
        return phase == Phase::Passing ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
      case GST_EVENT_SEGMENT:
        // Only the segment the seek starts counts: an encoder that saw the
        // one before it would stamp its output against the wrong start.
        return phase == Phase::Waiting ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
      // Stream-start, caps and tags pass even while Waiting, so the chain knows its format before
      // the first buffer.
      default:
        return GST_PAD_PROBE_OK;
    }
  }

  if (phase == Phase::Waiting) {
    b->sawData = true;
    return GST_PAD_PROBE_DROP;
  }
  if (phase == Phase::Ended) return GST_PAD_PROBE_DROP;
  const GstClockTime ts = bufferTime(info);
  // Without a timestamp the buffer cannot be compared with the marks; it passes and does not count
  // as the first.
  if (!GST_CLOCK_TIME_IS_VALID(ts)) return GST_PAD_PROBE_OK;
  if (b->firstTs.load() < 0) {
    b->firstTs = gint64(ts);
    // For copied video the first buffer is the key frame the seek landed on. With the mark at 10
    // s, a key frame at 8.5 s is too early (10 > 9.5) and one at 9.2 s is kept (10 < 10.2).
    // Without a seek the stream begins at the file's start, so the distance is not tested.
    if (b->video && b->copied && c->method == CutMethod::Auto && !c->seekless &&
        c->start > ts + kKeyFrameSlack) {
      c->keyFrameTooEarly = true;
      // Closes the gate at once; runCut sees the flag at its next poll and gives up this attempt.
      b->phase = int(Phase::Ended);
      return GST_PAD_PROBE_DROP;
    }
  }
  // With the end mark at 10 s this cuts at 11 s after a seek, but at 10 s in a seekless run.
  if (ts >= c->clipAt()) {
    // The muxer finishes the file only when all its pads have ended, so a stream cut off here
    // needs an end of its own.
    gst_pad_push_event(pad, gst_event_new_eos());  // passes this probe while still Passing
    b->phase = int(Phase::Ended);
    return GST_PAD_PROBE_DROP;
  }
  // Buffers come in decoding order, so with B-frames the timestamps jump back and forth; keeping
  // the highest stops the progress from running backwards.
  if (gint64(ts) > b->lastTs.load()) b->lastTs = gint64(ts);
  return GST_PAD_PROBE_OK;
}

// How a stream goes into AVI without being decoded, if it can.
enum class CopyKind { None, AsIs, H264, Aac, RawAudio };

// Judges by the caps alone. Whatever is not recognised ends as None, which makes onPadAdded decode
// and encode the stream.
CopyKind copyKind(const GstStructure* s) {
  const char* name = gst_structure_get_name(s);
  int version = 0;
  gboolean system = FALSE;
  if (g_str_equal(name, "video/x-h264")) return CopyKind::H264;
  // Only MPEG-4 video is copied; versions 1 and 2 fall through to None. A system stream is a
  // container, not bare video.
  if (g_str_equal(name, "video/mpeg") && gst_structure_get_int(s, "mpegversion", &version) &&
      version == 4 && !(gst_structure_get_boolean(s, "systemstream", &system) && system))
    return CopyKind::AsIs;
  if (g_str_equal(name, "video/x-divx") || g_str_equal(name, "video/x-xvid") ||
      g_str_equal(name, "image/jpeg") || g_str_equal(name, "video/x-dv"))
    return CopyKind::AsIs;
  if (g_str_equal(name, "audio/mpeg") && gst_structure_get_int(s, "mpegversion", &version)) {
    if (version == 1) return CopyKind::AsIs;  // MP1/MP2/MP3
    if (version == 4) return CopyKind::Aac;
  }
  if (g_str_equal(name, "audio/x-ac3")) return CopyKind::AsIs;
  if (g_str_equal(name, "audio/x-raw")) return CopyKind::RawAudio;
  return CopyKind::None;
}

GstElement* capsFilter(const char* caps) {
  GstElement* f = gst_element_factory_make("capsfilter", nullptr);
  if (f) {
    gst::CapsRef c(gst_caps_from_string(caps));
    g_object_set(f, "caps", c.get(), nullptr);
  }
  return f;
}

// Sends a stream nowhere. The sink does not preroll: one demuxer thread
// feeds all streams, and a sink waiting for its first piece would hold up
// the others.
void discard(GstElement* pipeline, GstPad* pad) {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(pipeline), sink);
  // An element added to a running pipeline does not take over its state by itself.
  gst_element_sync_state_with_parent(sink);
  gst::Ref<GstPad> sp(gst_element_get_static_pad(sink, "sink"));
  gst_pad_link(pad, sp.get());
}

// decodebin has no output pad until it has recognised the data, so this makes the link later. The
// first pad gets the next element's input; further ones find it taken.
void onDecodedPad(GstElement*, GstPad* pad, gpointer user) {
  auto* next = static_cast<GstElement*>(user);
  gst::Ref<GstPad> sink(gst_element_get_static_pad(next, "sink"));
  if (sink && !gst_pad_is_linked(sink.get())) gst_pad_link(pad, sink.get());
}

// The encoder settings a re-encoded stream gets; the video's bit rate grows
// with its picture area and frame rate.
GstElement* videoEncoder(const GstStructure* s) {
  // MS MPEG-4 v3, the classic AVI video codec. (The library's MPEG-4 part 2
  // encoder stamps its frames with no usable time here, so AVI drops them.)
  GstElement* enc = gst_element_factory_make("avenc_msmpeg4", nullptr);
  if (!enc) return nullptr;
  int w = 0, h = 0, fn = 0, fd = 1;
  gst_structure_get_int(s, "width", &w);
  gst_structure_get_int(s, "height", &h);
  gst_structure_get_fraction(s, "framerate", &fn, &fd);
  // A missing rate, or the 0/1 that stands for a variable one, counts as 25 frames per second.
  const double fps = fn > 0 && fd > 0 ? double(fn) / fd : 25.0;
  // 1280x720 at 30 fps gives 921600 * 30 * 0.12, about 3.3 Mbit/s. 320x240 at 15 fps gives 138
  // kbit/s, which is raised to 500 kbit/s below; the upper limit is 24 Mbit/s. An unknown size
  // gets 4 Mbit/s.
  const double bits = w > 0 && h > 0 ? w * h * qMin(fps, 60.0) * 0.12 : 4e6;
  g_object_set(enc, "bitrate", gint(qBound(500e3, bits, 24e6)), nullptr);
  gst_util_set_object_arg(G_OBJECT(enc), "threads", "auto");
  return enc;
}

// Called for each stream parsebin exposes. It chooses a chain by the caps, adds it to the running
// pipeline, joins it to the muxer and connects the source pad last. Errors are only noted in
// buildError; runCut finds them there and ends the attempt.
void onPadAdded(GstElement*, GstPad* pad, gpointer user) {
  Cut* c = static_cast<Cut*>(user);
  // A pad without negotiated caps yet is judged by the first format it says it can deliver.
  gst::CapsRef caps(gst_pad_get_current_caps(pad));
  if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
  const GstStructure* s = caps && gst_caps_get_size(caps.get()) > 0 ? gst_caps_get_structure(caps.get(), 0) : nullptr;
  const char* name = s ? gst_structure_get_name(s) : "";
  // A picture stream without a frame rate is cover art, not the video.
  int fn = 0, fd = 0;
  const bool moving = s && gst_structure_get_fraction(s, "framerate", &fn, &fd) && fn > 0;
  const bool video = g_str_has_prefix(name, "video/") || (g_str_has_prefix(name, "image/") && moving);
  const bool audio = g_str_has_prefix(name, "audio/");

  std::lock_guard lock(c->mutex);
  // Counted with the mutex held until the branch is stored. runCut reads the count first and locks
  // afterwards, so it finds the branch of each kept pad it has counted.
  ++c->padsSeen;
  if ((!video && !audio) || (video && c->haveVideo) || (audio && c->haveAudio)) {
    // Further streams (a second sound track, subtitles) are not kept.
    discard(c->pipeline, pad);
    return;
  }

  auto branch = std::make_unique<Branch>();
  branch->cut = c;
  branch->video = video;
  // An own reference, because runCut later sends the duration query and the seek through the pad
  // of the first branch.
  branch->pad = GST_PAD(gst_object_ref(pad));
  // No flush will come to open the gate, so it has to be open from the start.
  if (c->seekless) branch->phase = int(Phase::Passing);

  std::vector<GstElement*> chain;  // linked in order; nullptr marks a dynamic link
  QString missing;
  // Keeps the order of the chain and remembers the name of a missing element; null entries stay in
  // the list until the check below.
  auto add = [&](GstElement* e, const char* what) {
    if (!e) missing = QString::fromLatin1(what);
    chain.push_back(e);
    return e;
  };
  // Gives the stream its own thread from here on. The muxer waits for data on all its inputs, and
  // without queues that wait would block the one demuxer thread. Up to 5 s may pile up; 0 switches
  // the other limits off.
  GstElement* q = add(gst_element_factory_make("queue", nullptr), "queue");
  if (q)
    g_object_set(q, "max-size-time", guint64(5 * GST_SECOND), "max-size-bytes", 0u, "max-size-buffers", 0u,
                 nullptr);
  const CopyKind kind = s && c->method != CutMethod::Reencode ? copyKind(s) : CopyKind::None;
  GstElement* decoder = nullptr;
  switch (kind) {
    case CopyKind::H264: {
      GstElement* p = add(gst_element_factory_make("h264parse", nullptr), "h264parse");
      // -1 repeats the parameter sets before every IDR frame, so a decoder finds them in the
      // stream wherever the cut begins.
      if (p) g_object_set(p, "config-interval", -1, nullptr);
      add(capsFilter("video/x-h264,stream-format=byte-stream,alignment=au"), "capsfilter");
      break;
    }
    case CopyKind::Aac:
      add(gst_element_factory_make("aacparse", nullptr), "aacparse");
      // Raw means bare AAC frames without ADTS headers; the decoder configuration then travels in
      // the caps.
      add(capsFilter("audio/mpeg,mpegversion=4,stream-format=raw"), "capsfilter");
      break;
    case CopyKind::RawAudio:
      add(gst_element_factory_make("audioconvert", nullptr), "audioconvert");
      add(capsFilter("audio/x-raw,format=S16LE"), "capsfilter");
      break;
    case CopyKind::AsIs:
      break;
    case CopyKind::None:
      decoder = add(gst_element_factory_make("decodebin", nullptr), "decodebin");
      if (video) {
        // The queue lets decoding and encoding run side by side.
        GstElement* q2 = add(gst_element_factory_make("queue", nullptr), "queue");
        // Decoded pictures are large, so the queue is limited by their number alone.
        if (q2) g_object_set(q2, "max-size-buffers", 8u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
        add(gst_element_factory_make("videoconvert", nullptr), "videoconvert");
        add(s ? videoEncoder(s) : nullptr, "avenc_msmpeg4");
      } else {
        add(gst_element_factory_make("audioconvert", nullptr), "audioconvert");
        // MP3 allows only certain sample rates; a 96 kHz source, for example, has to be brought
        // down to one of them.
        add(gst_element_factory_make("audioresample", nullptr), "audioresample");
        add(gst_element_factory_make("lamemp3enc", nullptr), "lamemp3enc");
      }
      break;
  }
  branch->copied = kind != CopyKind::None;
  if (!missing.isEmpty()) {
    // These elements are in no bin yet and their references are still floating: sinking and then
    // releasing the reference frees them.
    for (GstElement* e : chain)
      if (e) gst_object_unref(gst_object_ref_sink(e));
    c->buildError = QStringLiteral("the media element \"%1\" is not installed.").arg(missing);
    return;
  }

  for (GstElement* e : chain) gst_bin_add(GST_BIN(c->pipeline), e);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    // The decoder's output does not exist yet, so onDecodedPad links it when it appears.
    if (chain[i] == decoder) {
      g_signal_connect(decoder, "pad-added", G_CALLBACK(onDecodedPad), chain[i + 1]);
      continue;
    }
    if (!gst_element_link(chain[i], chain[i + 1])) c->buildError = QStringLiteral("a stream could not be connected.");
  }
  GstPad* muxPad = gst_element_request_pad_simple(c->mux, video ? "video_%u" : "audio_%u");
  gst::Ref<GstPad> lastSrc(gst_element_get_static_pad(chain.back(), "src"));
  if (!muxPad || !lastSrc || gst_pad_link(lastSrc.get(), muxPad) != GST_PAD_LINK_OK)
    c->buildError = QStringLiteral("this kind of stream cannot be stored in an AVI file (%1).")
                        .arg(QString::fromUtf8(name));
  if (muxPad) gst_object_unref(muxPad);
  // Started from the muxer's side backwards, so each element can take data before the one feeding
  // it runs.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) gst_element_sync_state_with_parent(*it);

  // Placed before the pad is linked, so nothing gets past the gate. Flush events need their own
  // flag, as the downstream one does not include them. The branch's address stays the same when
  // the pointer moves into the vector.
  gst_pad_add_probe(pad,
                    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                    GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                    onStreamData, branch.get(), nullptr);
  gst::Ref<GstPad> qsink(gst_element_get_static_pad(chain.front(), "sink"));
  gst_pad_link(pad, qsink.get());
  (video ? c->haveVideo : c->haveAudio) = true;
  c->branches.push_back(std::move(branch));
}


// Result of one run. The two Retry kinds ask saveSelection for another run with changed settings;
// firstTs stays -1 when no stream was copied.
struct Attempt {
  enum Kind { Done, Cancelled, Failed, RetryReencode, RetrySeekless } kind = Failed;
  QString error;
  bool reencoded = false;
  gint64 firstTs = -1;
};

// Makes one attempt and blocks until it is over: build the pipeline, wait for the streams, seek
// unless seekless, then poll until the end. Once the pipeline is set up, each return goes through
// finish.
Attempt runCut(const QString& source, const QString& temp, GstClockTime start, GstClockTime end,
               CutMethod method, bool seekless, work::Control& control) {
  Attempt out;
  Cut cut;
  cut.start = start;
  cut.end = end;
  cut.method = method;
  cut.seekless = seekless;

  GstElement* src = gst_element_factory_make("filesrc", nullptr);
  GstElement* demux = gst_element_factory_make("parsebin", nullptr);
  GstElement* mux = gst_element_factory_make("avimux", nullptr);
  GstElement* sink = gst_element_factory_make("filesink", nullptr);
  gst::Pipeline pipe(gst_pipeline_new(nullptr));
  if (!src || !demux || !mux || !sink) {
    for (GstElement* e : {src, demux, mux, sink})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    out.error = QStringLiteral("the media elements needed to write AVI files are not installed.");
    return out;
  }
  cut.pipeline = pipe.get();
  cut.mux = mux;
  g_object_set(src, "location", QFile::encodeName(source).constData(), nullptr);
  // While the gates are shut no data reaches this sink. If it took part in preroll, the pipeline
  // could not get to PLAYING before the seek.
  g_object_set(sink, "location", QFile::encodeName(temp).constData(), "async", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(pipe.get()), src, demux, mux, sink, nullptr);
  // Nothing joins demuxer and muxer here; onPadAdded makes those links as streams appear.
  gst_element_link(src, demux);
  gst_element_link(mux, sink);
  g_signal_connect(demux, "pad-added", G_CALLBACK(onPadAdded), &cut);

  auto finish = [&](Attempt::Kind kind, const QString& error = {}) {
    pipe.reset();  // stops the streaming threads before cut goes away
    out.kind = kind;
    out.error = error;
    std::lock_guard lock(cut.mutex);
    for (const auto& b : cut.branches) {
      // Video decides over audio in either order: with copied audio from 9.9 s and copied video
      // from 9.2 s the result is 9.2 s.
      if (!b->copied) out.reencoded = true;
      // Only a copied stream starts where its first piece does (a key frame).
      else if (b->video || out.firstTs < 0) out.firstTs = b->firstTs;
    }
    return out;
  };
  auto buildError = [&] {
    std::lock_guard lock(cut.mutex);
    return cut.buildError;
  };

  if (gst_element_set_state(pipe.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst::MessageRef m = gst::popMessage(pipe.bus(), 0, GST_MESSAGE_ERROR);
    return finish(Attempt::Failed, m ? gst::messageText(m.get()) : QStringLiteral("the video could not be opened."));
  }

  if (!seekless) {
    // Wait until every stream of the file has shown itself (the demuxer
    // lists them once it has read the headers), then wind to the start mark.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      gst::MessageRef m =
          gst::popMessage(pipe.bus(), 5, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_STREAM_COLLECTION));
      if (m && GST_MESSAGE_TYPE(m.get()) == GST_MESSAGE_ERROR)
        return finish(Attempt::Failed,
                      QStringLiteral("the file could not be read as a video (%1)").arg(gst::messageText(m.get())));
      if (m) {
        GstStreamCollection* collection = nullptr;
        gst_message_parse_stream_collection(m.get(), &collection);
        if (collection) {
          cut.streamsInFile = int(gst_stream_collection_get_size(collection));
          gst_object_unref(collection);
        }
      }
      if (control.cancelled()) return finish(Attempt::Cancelled);
      if (QString e = buildError(); !e.isEmpty()) return finish(Attempt::Failed, e);
      // A file with video, sound and subtitles lists three streams, so three pads must have been
      // seen although only two get a branch.
      bool ready = cut.streamsInFile >= 0 && cut.padsSeen >= cut.streamsInFile;
      {
        std::lock_guard lock(cut.mutex);
        // A file with nothing but discarded streams never becomes ready and runs into the timeout.
        ready = ready && !cut.branches.empty();
        for (const auto& b : cut.branches) ready = ready && b->sawData.load();
      }
      if (ready) break;
      if (waited.elapsed() > kStreamsTimeoutMs)
        return finish(Attempt::Failed, QStringLiteral("the streams of the video could not be read."));
    }
    bool anyCopied = false;
    GstPad* first = nullptr;
    {
      std::lock_guard lock(cut.mutex);
      for (const auto& b : cut.branches) anyCopied = anyCopied || b->copied;
      first = cut.branches.front()->pad;
    }
    gint64 duration = -1;
    if (gst_pad_query_duration(first, GST_FORMAT_TIME, &duration) && duration > 0) {
      if (start >= GstClockTime(duration))
        return finish(Attempt::Failed, QStringLiteral("the selection starts after the end of the file."));
      // For a selection of 50 to 70 s in a 60 s file the end becomes 60 s, for the progress total
      // as well. Set before the seek, so the probe sees the final value once its gate opens.
      cut.end = end = qMin(end, GstClockTime(duration));
    }
    // Copied streams must begin at a key frame; decoded ones can begin anywhere.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | (anyCopied ? GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE
                                                                     : GST_SEEK_FLAG_ACCURATE));
    // One pad is enough to wind the whole source; the flush then opens the gate of each branch. If
    // the seek is refused, a selection from 0 can still be read straight through, but any other
    // start is out of reach.
    if (!gst_pad_send_event(first, gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, start,
                                                      GST_SEEK_TYPE_SET, end)))
      return finish(start == 0 ? Attempt::RetrySeekless : Attempt::Failed,
                    QStringLiteral("this file cannot be wound to the start of the selection."));
  }

  const qint64 totalMs = qint64((end - start) / GST_MSECOND);
  control.progress(0, totalMs);
  for (;;) {
    gst::MessageRef m = gst::popMessage(pipe.bus(), 50, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    // The message comes once filesink has seen the end of the stream, so the muxer has written
    // everything by then.
    if (m && GST_MESSAGE_TYPE(m.get()) == GST_MESSAGE_EOS) break;
    if (m) return finish(Attempt::Failed, gst::messageText(m.get()));
    if (control.cancelled()) return finish(Attempt::Cancelled);
    if (cut.keyFrameTooEarly) return finish(Attempt::RetryReencode);
    if (QString e = buildError(); !e.isEmpty()) return finish(Attempt::Failed, e);
    gint64 last = -1;
    {
      std::lock_guard lock(cut.mutex);
      // Video leads the progress if there is any, otherwise the first stream does.
      for (const auto& b : cut.branches)
        if (b->video || last < 0) last = b->lastTs;
    }
    // With the start at 10 s, a timestamp of 12.5 s reports 2500 ms. A copied key frame before the
    // mark would give a negative value and counts as 0.
    if (last >= 0) control.progress(qBound<qint64>(0, qint64((last - gint64(start)) / gint64(GST_MSECOND)), totalMs), totalMs);
  }
  control.progress(totalMs, totalMs);
  return finish(Attempt::Done);
}

// What a written file holds, read from its container alone (nothing is
// decoded): enough to know the muxer finished it.
struct ReadBack {
  bool ok = false;
  QString error;
  qint64 durationMs = 0;
  bool video = false;
  bool audio = false;
};

// Filled by onReadBackPad on a streaming thread and read by readBack, hence the mutex. It is
// declared before the pipeline there, so it outlives it.
struct ReadBackState {
  GstElement* pipeline = nullptr;
  std::mutex mutex;
  int pads = 0;
  bool video = false;
  bool audio = false;
  gst::Ref<GstPad> first;
};

void onReadBackPad(GstElement*, GstPad* pad, gpointer user) {
  auto* st = static_cast<ReadBackState*>(user);
  gst::CapsRef caps(gst_pad_query_caps(pad, nullptr));
  const char* name = caps && gst_caps_get_size(caps.get()) > 0
                         ? gst_structure_get_name(gst_caps_get_structure(caps.get(), 0))
                         : "";
  {
    std::lock_guard lock(st->mutex);
    ++st->pads;
    if (g_str_has_prefix(name, "video/")) st->video = true;
    if (g_str_has_prefix(name, "audio/")) st->audio = true;
    if (!st->first) st->first.reset(GST_PAD(gst_object_ref(pad)));
  }
  discard(st->pipeline, pad);
}

// Opens the file as a player would, sends its streams to sinks that drop them, and accepts it if
// it has a duration of at least 1 ms and a video or audio stream.
ReadBack readBack(const QString& path) {
  ReadBack r;
  ReadBackState st;
  gst::Pipeline pipe(gst_pipeline_new(nullptr));
  GstElement* src = gst_element_factory_make("filesrc", nullptr);
  GstElement* demux = gst_element_factory_make("parsebin", nullptr);
  st.pipeline = pipe.get();
  g_object_set(src, "location", QFile::encodeName(path).constData(), nullptr);
  gst_bin_add_many(GST_BIN(pipe.get()), src, demux, nullptr);
  gst_element_link(src, demux);
  g_signal_connect(demux, "pad-added", G_CALLBACK(onReadBackPad), &st);
  if (gst_element_set_state(pipe.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    r.error = QStringLiteral("it cannot be opened");
    return r;
  }
  // Wait for the demuxer's list of streams and for all of them to appear.
  QElapsedTimer waited;
  waited.start();
  int streams = -1;
  for (;;) {
    gst::MessageRef m =
        gst::popMessage(pipe.bus(), 5, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_STREAM_COLLECTION));
    if (m && GST_MESSAGE_TYPE(m.get()) == GST_MESSAGE_ERROR) {
      r.error = gst::messageText(m.get());
      return r;
    }
    if (m) {
      GstStreamCollection* collection = nullptr;
      gst_message_parse_stream_collection(m.get(), &collection);
      if (collection) {
        streams = int(gst_stream_collection_get_size(collection));
        gst_object_unref(collection);
      }
    }
    {
      std::lock_guard lock(st.mutex);
      if (streams >= 0 && st.pads >= streams) break;
    }
    if (waited.elapsed() > 10000) {
      r.error = QStringLiteral("reading it took too long");
      return r;
    }
  }
  gint64 d = -1;
  if (st.first && gst_pad_query_duration(st.first.get(), GST_FORMAT_TIME, &d) && d > 0) r.durationMs = d / GST_MSECOND;
  // Stops the streaming threads, so the flags can be read without the mutex.
  pipe.reset();
  r.video = st.video;
  r.audio = st.audio;
  r.ok = r.durationMs > 0 && (r.video || r.audio);
  if (!r.ok) r.error = QStringLiteral("it holds no playable stream");
  return r;
}

// Creates the temporary file in the target's own folder, because a rename can replace a file in
// one step only within one file system. Auto-removal is off so the file outlasts this function;
// the caller has to rename or remove it. An empty result means it could not be created.
QString tempNameBeside(const QString& target) {
  const QFileInfo fi(target);
  QTemporaryFile t(fi.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(fi.fileName())));
  t.setAutoRemove(false);
  if (!t.open()) return {};
  return t.fileName();
}

}  // namespace

SaveResult saveSelection(const QString& source, const QString& target, qint64 startMs, qint64 endMs,
                         work::Control& control, CutMethod method) {
  SaveResult r;
  auto failed = [&](const QString& why) {
    r.outcome = SaveResult::Outcome::Failed;
    r.message = QStringLiteral("The selection could not be saved: %1").arg(why);
    return r;
  };
  // Also keeps the unsigned time arithmetic further down from wrapping around.
  if (startMs < 0 || endMs <= startMs)
    return failed(QStringLiteral("mark a start and an end after it first."));
  const QFileInfo src(source), dst(target);
  if (!src.isFile()) return failed(QStringLiteral("the video \"%1\" does not exist.").arg(source));
  // Canonical paths resolve links, so a target that is a symbolic link to the source is caught
  // too.
  if (dst.exists() && dst.canonicalFilePath() == src.canonicalFilePath())
    return failed(QStringLiteral("it cannot be written over the video it comes from."));
  if (!dst.absoluteDir().exists())
    return failed(QStringLiteral("the folder \"%1\" does not exist.").arg(dst.absolutePath()));

  const QString temp = tempNameBeside(target);
  if (temp.isEmpty()) return failed(QStringLiteral("nothing can be written in \"%1\".").arg(dst.absolutePath()));
  gst::ensureInit();
  const GstClockTime start = GstClockTime(startMs) * GST_MSECOND;
  const GstClockTime end = GstClockTime(endMs) * GST_MSECOND;
  // At most one retry runs: RetryReencode needs a start more than a second into the file,
  // RetrySeekless a start of 0. Each run writes over the same temporary file.
  Attempt a = runCut(source, temp, start, end, method, false, control);
  if (a.kind == Attempt::RetryReencode) a = runCut(source, temp, start, end, CutMethod::Reencode, false, control);
  if (a.kind == Attempt::RetrySeekless) a = runCut(source, temp, start, end, method, true, control);

  if (a.kind == Attempt::Cancelled) {
    QFile::remove(temp);
    r.outcome = SaveResult::Outcome::Cancelled;
    r.message = QStringLiteral("Saving the selection was cancelled; no file was written.");
    return r;
  }
  if (a.kind != Attempt::Done) {
    QFile::remove(temp);
    return failed(a.error.isEmpty() ? QStringLiteral("the video could not be processed.") : a.error);
  }
  // Check what was written before it takes the target's name.
  const ReadBack written = readBack(temp);
  if (!written.ok) {
    QFile::remove(temp);
    return failed(QStringLiteral("the written file cannot be read back (%1).").arg(written.error));
  }
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dst.absoluteFilePath()).constData()) != 0) {
    QFile::remove(temp);
    return failed(QStringLiteral("the file \"%1\" cannot be replaced.").arg(target));
  }
  r.outcome = SaveResult::Outcome::Saved;
  r.reencoded = a.reencoded;
  // With the mark at 10000 ms and a copied key frame at 9.2 s this reports 9200; with no copied
  // stream it is the mark itself.
  r.startMs = a.firstTs >= 0 ? qint64(a.firstTs / GST_MSECOND) : startMs;
  r.durationMs = written.durationMs;
  r.message = QStringLiteral("The selection was saved as \"%1\" (%2 s).")
                  .arg(dst.fileName())
                  .arg(QString::number(r.durationMs / 1000.0, 'f', 1));
  return r;
}

}  // namespace media
