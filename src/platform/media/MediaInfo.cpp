/*
 * Checks the path, runs GStreamer's discoverer on it and copies the findings into a MediaInfo.
 * Stream details are filled in before the discoverer's result is judged, so a failed probe can
 * still carry a length, a size or codec names beside its error. ok becomes true only at the end,
 * after every check that returns early.
 */
#include "platform/media/MediaInfo.h"

#include "platform/media/GstSupport.h"

#include <QFileInfo>

#include <gst/pbutils/pbutils.h>

namespace media {
namespace {

QString capsText(GstCaps* caps) {
  if (!caps) return {};
  gchar* s = gst_caps_to_string(caps);
  QString out = QString::fromUtf8(s);
  g_free(s);
  return out;
}

QString codecName(GstCaps* caps) {
  if (!caps) return {};
  gchar* s = gst_pb_utils_get_codec_description(caps);
  // The description can be null; fromUtf8() makes that an empty string, which the error texts in
  // probeMedia() test for.
  QString out = QString::fromUtf8(s);
  g_free(s);
  return out;
}

}  // namespace

MediaInfo probeMedia(const QString& path, int timeoutMs) {
  MediaInfo info;
  const QFileInfo fi(path);
  if (!fi.exists()) {
    info.error = QStringLiteral("The file \"%1\" does not exist.").arg(path);
    return info;
  }
  if (!fi.isFile() || !fi.isReadable()) {
    info.error = QStringLiteral("The file \"%1\" cannot be read.").arg(path);
    return info;
  }
  gst::ensureInit();
  GError* err = nullptr;
  gst::GRef<GstDiscoverer> disc(gst_discoverer_new(GstClockTime(timeoutMs) * GST_MSECOND, &err));
  if (!disc) {
    info.error = QStringLiteral("The media library could not start: %1")
                     .arg(err ? QString::fromUtf8(err->message) : QString());
    if (err) g_error_free(err);
    return info;
  }
  const QByteArray uri = gst::fileUri(path).toUtf8();
  // err is still null here, as GLib requires, since a failed creation has returned above. An info
  // and an error can come back together, so the text is copied now for use in either case.
  GstDiscovererInfo* raw = gst_discoverer_discover_uri(disc.get(), uri.constData(), &err);
  gst::GRef<GstDiscovererInfo> di(raw);
  const QString errText = err ? QString::fromUtf8(err->message) : QString();
  if (err) g_error_free(err);
  if (!di) {
    info.error = errText.isEmpty() ? QStringLiteral("The file could not be read as media.") : errText;
    return info;
  }

  const GstClockTime dur = gst_discoverer_info_get_duration(di.get());
  // Fractions are cut off: 1,999,999 ns gives 1 ms. An unknown or zero length leaves -1.
  if (GST_CLOCK_TIME_IS_VALID(dur) && dur > 0) info.durationMs = qint64(dur / GST_MSECOND);
  info.seekable = gst_discoverer_info_get_seekable(di.get());

  GList* videos = gst_discoverer_info_get_video_streams(di.get());
  for (GList* l = videos; l; l = l->next) {
    auto* v = GST_DISCOVERER_VIDEO_INFO(l->data);
    // Cover art is listed as a video stream too; skipping it keeps a song with a cover from
    // counting as video.
    if (gst_discoverer_video_info_is_image(v)) continue;
    info.hasVideo = true;
    info.videoSize = QSize(int(gst_discoverer_video_info_get_width(v)),
                           int(gst_discoverer_video_info_get_height(v)));
    const guint num = gst_discoverer_video_info_get_framerate_num(v);
    const guint den = gst_discoverer_video_info_get_framerate_denom(v);
    // 30000/1001 gives about 29.97; a rate of 0/1 leaves frameRate at 0.
    if (num > 0 && den > 0) info.frameRate = double(num) / den;
    gst::CapsRef caps(gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(v)));
    info.videoCodec = codecName(caps.get());
    info.videoCaps = capsText(caps.get());
    break;
  }
  gst_discoverer_stream_info_list_free(videos);

  GList* audios = gst_discoverer_info_get_audio_streams(di.get());
  // An empty list is a null pointer. Only the first audio stream is described.
  if (audios) {
    info.hasAudio = true;
    gst::CapsRef caps(gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(audios->data)));
    info.audioCodec = codecName(caps.get());
    info.audioCaps = capsText(caps.get());
  }
  gst_discoverer_stream_info_list_free(audios);

  // This comes after the streams are read because the missing-decoder message names a codec found
  // there, video before audio.
  switch (gst_discoverer_info_get_result(di.get())) {
    case GST_DISCOVERER_OK:
      break;
    case GST_DISCOVERER_MISSING_PLUGINS: {
      // Streams of a kind nothing here decodes: the file is known but unplayable.
      info.error = QStringLiteral("No decoder is installed for this file's format (%1).")
                       .arg(info.videoCodec.isEmpty() ? info.audioCodec : info.videoCodec);
      // Without either name the brackets would stand empty, so a sentence without them replaces
      // it.
      if (info.videoCodec.isEmpty() && info.audioCodec.isEmpty())
        info.error = QStringLiteral("No decoder is installed for this file's format.");
      return info;
    }
    case GST_DISCOVERER_TIMEOUT:
      info.error = QStringLiteral("Reading the file took too long.");
      return info;
    default:
      info.error = errText.isEmpty() ? QStringLiteral("The file could not be read as media.") : errText;
      return info;
  }
  // A still picture gets this far with an OK result but neither flag set.
  if (!info.hasVideo && !info.hasAudio) {
    info.error = QStringLiteral("The file holds neither pictures nor sound that could be played.");
    return info;
  }
  info.ok = true;
  return info;
}

}  // namespace media
