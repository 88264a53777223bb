#include "platform/media/FrameGrab.h"

#include "platform/media/GstSupport.h"

#include <QFileInfo>

#include <gst/video/video.h>

namespace media {
namespace {

// playbin's "flags": video only, so no audio sink is needed and no audio is decoded.
constexpr int kPlayFlagVideo = 1 << 0;

QImage imageFromSample(GstSample* sample) {
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo vi;
  if (!caps || !buffer || !gst_video_info_from_caps(&vi, caps)) return {};
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
  const int w = GST_VIDEO_INFO_WIDTH(&vi);
  const int h = GST_VIDEO_INFO_HEIGHT(&vi);
  const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&vi, 0);
  QImage image;
  if (qsizetype(stride) * h <= qsizetype(map.size))
    image = QImage(map.data, w, h, stride, QImage::Format_RGB32).copy();
  gst_buffer_unmap(buffer, &map);
  return image;
}

}  // namespace

QImage grabFrame(const QString& path, qint64 positionMs, QString* error, int timeoutMs) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return QImage();
  };
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("The file \"%1\" does not exist.").arg(path));
  gst::ensureInit();
  GstElement* pb = gst_element_factory_make("playbin", nullptr);
  if (!pb) return fail(QStringLiteral("The media library lacks its player element."));
  gst::Pipeline pipe(pb);
  // The sink asks for BGRx (QImage's RGB32 on this little-endian machine), so
  // the player converts just the frames that reach it.
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!sink) return fail(QStringLiteral("The media library lacks its frame sink."));
  gst::CapsRef caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                        G_BYTE_ORDER == G_LITTLE_ENDIAN ? "BGRx" : "xRGB", nullptr));
  g_object_set(sink, "caps", caps.get(), "sync", FALSE, nullptr);
  g_object_set(pb, "uri", gst::fileUri(path).toUtf8().constData(), "video-sink", sink, "flags",
               kPlayFlagVideo, nullptr);

  QString why;
  if (!gst::prerollPaused(pb, timeoutMs, &why))
    return fail(QStringLiteral("The video could not be opened: %1").arg(why));
  gint nVideo = 0;
  g_object_get(pb, "n-video", &nVideo, nullptr);
  if (nVideo <= 0) return fail(QStringLiteral("The file has no pictures to capture."));

  gint64 duration = -1;
  gst_element_query_duration(pb, GST_FORMAT_TIME, &duration);
  gint64 target = qMax<qint64>(0, positionMs) * GST_MSECOND;
  if (duration > 0 && target >= duration) target = qMax<gint64>(0, duration - 40 * GST_MSECOND);

  GstSample* sample = nullptr;
  // Near the end the file's length may be the sound's, longer than the
  // pictures: no frame there, so back off towards the last one.
  for (gint64 back : {gint64(0), gint64(GST_SECOND / 10), gint64(GST_SECOND / 2), 2 * gint64(GST_SECOND)}) {
    if (back > 0 && target == 0) break;
    const gint64 at = qMax<gint64>(0, target - back);
    if (at > 0) {
      if (!gst_element_seek_simple(pb, GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), at))
        return fail(QStringLiteral("The video cannot be wound to that position."));
      gst::MessageRef m = gst::popMessage(pipe.bus(), timeoutMs,
                                          GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
      if (!m) return fail(QStringLiteral("Finding the frame took too long."));
      if (GST_MESSAGE_TYPE(m.get()) == GST_MESSAGE_ERROR)
        return fail(QStringLiteral("The frame could not be decoded: %1").arg(gst::messageText(m.get())));
    }
    // A flushing seek empties the sink, so this is the frame at the new place.
    g_object_get(sink, "last-sample", &sample, nullptr);
    if (sample || duration <= 0 || target + 2 * gint64(GST_SECOND) < duration) break;
  }
  if (!sample) return fail(QStringLiteral("No frame is shown at that position."));
  QImage image = imageFromSample(sample);
  gst_sample_unref(sample);
  if (image.isNull()) return fail(QStringLiteral("The frame could not be converted to a picture."));
  return image;
}

}  // namespace media
