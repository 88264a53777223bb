/*
 * Runs the media layer against fixture files from mediaFile(): probing, grabbing stills, reserving
 * file names, timers and volume, CD lookup, cutting a selection to AVI, and the player. The tests
 * share no state, and each one that writes makes its own temporary folder. Saving is judged from
 * outside: the result is probed again, its header read and its folder listed for leftovers. The
 * tests that play files are asynchronous: they connect handlers or spies before open(), then run
 * the Qt event loop until a condition holds or the wait runs out.
 */
#include "platform/media/CdAudio.h"
#include "platform/media/FrameGrab.h"
#include "platform/media/MediaInfo.h"
#include "platform/media/Player.h"
#include "platform/media/SaveSelection.h"
#include "platform/media/Timing.h"
#include "platform/media/UniqueFile.h"
#include "platform/media/VideoView.h"
#include "platform/image/ImageWrite.h"

#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <dlfcn.h>

namespace {

using testing_support::mediaFile;

// Playback runs in real time on GStreamer's threads; a loaded machine may
// take seconds for what usually takes milliseconds. Only a failure waits this long.
constexpr int kWaitMs = 30000;

// qWaitFor runs the event loop between checks, so signals queued from other threads arrive while
// the test waits. It returns false when the time is up and done() still does not hold.
bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs) { return QTest::qWaitFor(done, ms); }

// Hidden files count too, so a temporary file with a leading dot cannot be left behind unnoticed.
// Sorting by name keeps the comparison with an expected list stable.
QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Cancels the job once part of it is done.
class CancelHalfway : public work::Control {
 public:
  bool cancelled() const override { return cancel_; }
  // A report of 0 or of the full total does not trigger it: 0 of 28000 leaves the flag alone, 500
  // of 28000 sets it. The cancel therefore lands when output has been started but not finished.
  void progress(qint64 done, qint64 total, const QString&) override { cancel_ = cancel_ || (done > 0 && done < total); }

 private:
  // Once set it stays set, so one object serves a single job.
  bool cancel_ = false;
};

}  // namespace

// ---------------------------------------------------------------- media facts

TEST(MediaInfo, ReadsLengthSizeAndStreams) {
  // Expected facts for one fixture. A file without video is expected to report a default QSize,
  // not 0 by 0.
  struct Case {
    const char* file;
    qint64 durationMs;
    bool video, audio;
    QSize size;
  };
  const Case cases[] = {
      {"keys.mp4", 4000, true, true, QSize(320, 240)},
      {"clip.webm", 2000, true, true, QSize(320, 240)},
      {"tone.wav", 604, false, true, QSize()},
      {"tone.mp3", 604, false, true, QSize()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const media::MediaInfo info = media::probeMedia(mediaFile(c.file));
    // Ends the whole test, not just this case, since the other facts mean nothing when probing
    // failed.
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    // Containers and codecs round lengths differently, so 604 ms accepts anything from 524 to 684.
    EXPECT_NEAR(double(info.durationMs), double(c.durationMs), 80.0);
    EXPECT_EQ(info.hasVideo, c.video);
    EXPECT_EQ(info.hasAudio, c.audio);
    EXPECT_EQ(info.videoSize, c.size);
  }
  // 25 frames a second makes 40 ms a frame, which the frame stepping test below counts on.
  EXPECT_NEAR(media::probeMedia(mediaFile("keys.mp4")).frameRate, 25.0, 0.01);
}

// An existing file that is no media needs some reason, whatever its wording; for a missing path
// the text itself is fixed.
TEST(MediaInfo, ExplainsWhatCannotBeRead) {
  const media::MediaInfo junk = media::probeMedia(mediaFile("junk.avi"));
  EXPECT_FALSE(junk.ok);
  EXPECT_FALSE(junk.error.isEmpty());
  const media::MediaInfo missing = media::probeMedia(QStringLiteral("/nonexistent/film.avi"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains(QStringLiteral("does not exist")));
}

// ---------------------------------------------------------------- stills

TEST(FrameGrab, TakesTheFrameAtAPositionAtTheVideosSize) {
  QString error;
  const QImage first = media::grabFrame(mediaFile("keys.mp4"), 0, &error);
  ASSERT_FALSE(first.isNull()) << error.toStdString();
  EXPECT_EQ(first.size(), QSize(320, 240));
  // The ball has moved after 2.5 s; past the end gives the last frame.
  const QImage later = media::grabFrame(mediaFile("keys.mp4"), 2500, &error);
  ASSERT_FALSE(later.isNull()) << error.toStdString();
  // Whole images are compared, so a grab that ignored the position and returned the first frame
  // would fail here.
  EXPECT_NE(first, later);
  EXPECT_FALSE(media::grabFrame(mediaFile("keys.mp4"), 60000, &error).isNull()) << error.toStdString();

  // A sound file opens well but has no picture: the result is a null image with a reason, not a
  // blank frame.
  EXPECT_TRUE(media::grabFrame(mediaFile("tone.wav"), 0, &error).isNull());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(media::grabFrame(mediaFile("junk.avi"), 0, &error).isNull());
}

TEST(UniqueFile, EveryStillGetsANewNameAndEarlierFilesStay) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Pictures"));  // made when missing
  // A fixed time makes all three reservations below want the same name.
  const QDateTime when(QDate(2024, 5, 17), QTime(14, 3, 9));
  const QString a = media::reserveStillFile(folder, QStringLiteral(".Bmp"), when);
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("Capture 2024-05-17 14-03-09.Bmp"));
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("earlier capture");
  f.close();
  const QString b = media::reserveStillFile(folder, QStringLiteral(".Bmp"), when);
  // Nothing was written to b, yet c must get (3): reserving alone has to claim the name, or two
  // captures within one second would share a file.
  const QString c = media::reserveStillFile(folder, QStringLiteral(".Bmp"), when);
  EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("Capture 2024-05-17 14-03-09 (2).Bmp"));
  EXPECT_EQ(QFileInfo(c).fileName(), QStringLiteral("Capture 2024-05-17 14-03-09 (3).Bmp"));
  // f still points at a, the first still, whose bytes must have survived both later reservations.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("earlier capture"));

  // No folder can be made under /proc, so the result is an empty string, which callers have to
  // check before writing.
  EXPECT_TRUE(media::reserveUniqueFile(QStringLiteral("/proc/no-such-place"), QStringLiteral("a"),
                                       QStringLiteral(".Bmp"))
                  .isEmpty());
}

// ---------------------------------------------------------------- timers, volume, CD

TEST(Timing, AZeroIntervalNeverStartsATimer) {
  // A QTimer with interval 0 fires on every pass of the event loop. The guard refuses such an
  // interval, and its return value tells whether the timer was started.
  QTimer t;
  EXPECT_FALSE(media::startTimerGuarded(t, 0));
  EXPECT_FALSE(t.isActive());
  EXPECT_TRUE(media::startTimerGuarded(t, 5000));
  EXPECT_TRUE(t.isActive());
  EXPECT_FALSE(media::startTimerGuarded(t, -1));  // stops the running one too
  EXPECT_FALSE(t.isActive());
}

TEST(Timing, VolumeInHundredthsOfADecibel) {
  EXPECT_FLOAT_EQ(media::linearVolume(0), 1.0f);
  // The factor is 10 to the power v/2000: -600 gives 10^-0.3, about 0.501, and -2000 gives 10^-1.
  EXPECT_NEAR(media::linearVolume(-600), 0.501, 0.001);  // -6 dB: half the amplitude
  EXPECT_NEAR(media::linearVolume(-2000), 0.1, 0.0001);
  // The formula would give 0.00001 here. The scale ends at -10000, and from there down the result
  // is true silence.
  EXPECT_FLOAT_EQ(media::linearVolume(-10000), 0.0f);
  EXPECT_FLOAT_EQ(media::linearVolume(-20000), 0.0f);
  // The way back has to round to the nearest whole step, since a float factor seldom hits one
  // exactly; at -9000 the factor is only about 0.00003.
  for (int v : {-1, -600, -2500, -9000}) EXPECT_EQ(media::hundredthsDb(media::linearVolume(v)), v);
  // Zero has no logarithm, so it maps to the bottom of the scale.
  EXPECT_EQ(media::hundredthsDb(0.0f), -10000);
}

TEST(CdAudio, TracksAndMissingDrives) {
  EXPECT_EQ(media::cd::trackFromFileName(QStringLiteral("D:/Track04.cda")), 4);
  EXPECT_EQ(media::cd::trackFromFileName(QStringLiteral("Track12.CDA")), 12);
  // Track numbers start at 1, which leaves 0 free to mean that the name holds none.
  EXPECT_EQ(media::cd::trackFromFileName(QStringLiteral("Intro.cda")), 0);
  EXPECT_EQ(media::cd::trackUrl(4).toString(), QStringLiteral("cdda:///dev/cdrom#4"));
  EXPECT_EQ(media::cd::trackUrl(2, QStringLiteral("/dev/sr1")).toString(), QStringLiteral("cdda:///dev/sr1#2"));

  // No drive node, and a node that is no CD drive: both say so clearly.
  for (const QString& dev : {QStringLiteral("/nonexistent/sr0"), QStringLiteral("/dev/null")}) {
    // Passing a single candidate keeps a real drive in the test machine from being found instead.
    const media::cd::Drive d = media::cd::findDrive(QStringList{dev});
    EXPECT_EQ(d.status, media::cd::Status::NoDrive) << dev.toStdString();
    EXPECT_TRUE(d.message.contains(QStringLiteral("no CD drive"))) << d.message.toStdString();
  }
}

// ---------------------------------------------------------------- saving a selection

namespace {

// A RIFF file starts with "RIFF", four bytes of size, then a four-letter form type, padded with a
// space for AVI. A WAV file has "WAVE" there and fails, as does a file shorter than 12 bytes.
bool isAvi(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(12);
  return head.startsWith("RIFF") && head.mid(8, 4) == "AVI ";
}

}  // namespace

// Copied video can only begin at a key frame, so the saved part starts earlier than asked and
// startMs reports where. The test accepts that early start but no re-encoding.
TEST(SaveSelection, CopiesFromTheKeyFrameBeforeTheStart) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("part.avi"));
  work::SimpleControl control;
  const media::SaveResult r = media::saveSelection(mediaFile("keys.mp4"), out, 1500, 3000, control);
  ASSERT_TRUE(r.ok()) << r.message.toStdString();
  EXPECT_FALSE(r.reencoded);
  EXPECT_GE(r.startMs, 900);  // the key frame at 1 s
  EXPECT_LE(r.startMs, 1500);
  EXPECT_TRUE(isAvi(out));
  const media::MediaInfo info = media::probeMedia(out);
  ASSERT_TRUE(info.ok) << info.error.toStdString();
  // Measured from the real start: a copy from 1000 to 3000 should last about 2000 ms, not the 1500
  // that were marked.
  EXPECT_NEAR(double(info.durationMs), double(3000 - r.startMs), 150.0);
  EXPECT_TRUE(info.hasVideo);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_EQ(info.videoSize, QSize(320, 240));
  EXPECT_EQ(control.done(), control.total());
  // Only the result may remain; a leftover working file would show up in this list.
  EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("part.avi")});
  // The copy decodes: its frames are pictures of the right size.
  EXPECT_EQ(media::grabFrame(out, 500).size(), QSize(320, 240));
}

// Each case rules out a plain copy for a different reason. The result must then begin exactly at
// the mark, because an encoder can start at any frame.
TEST(SaveSelection, EncodesAnewWhenCopyingCannotHitTheMarks) {
  struct Case {
    const char* file;
    qint64 start, end;
    media::CutMethod method;
  };
  const Case cases[] = {
      {"onekey.mp4", 2500, 3500, media::CutMethod::Auto},    // the only key frame is far before the start
      {"clip.webm", 500, 1500, media::CutMethod::Auto},      // VP8 and Vorbis do not go into AVI
      {"keys.mp4", 1500, 2500, media::CutMethod::Reencode},  // asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new folder for each case, as all of them write the same file name.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("part.avi"));
    work::SimpleControl control;
    const media::SaveResult r = media::saveSelection(mediaFile(c.file), out, c.start, c.end, control, c.method);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r.reencoded);
    EXPECT_EQ(r.startMs, c.start);
    const media::MediaInfo info = media::probeMedia(out);
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    EXPECT_TRUE(isAvi(out));
    // All three selections are 1000 ms long, so 880 to 1120 passes.
    EXPECT_NEAR(double(info.durationMs), double(c.end - c.start), 120.0);
    EXPECT_EQ(info.videoSize, QSize(320, 240));
  }
}

TEST(SaveSelection, CancelLeavesNoFileAndKeepsAnEarlierOne) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("part.avi"));
  CancelHalfway cancelNew;
  // Encoding 28 seconds of media gives the job time to report partial progress, which is what sets
  // off the cancel.
  media::SaveResult r = media::saveSelection(mediaFile("long.mp4"), out, 1000, 29000, cancelNew,
                                             media::CutMethod::Reencode);
  EXPECT_EQ(r.outcome, media::SaveResult::Outcome::Cancelled);
  EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(',').toStdString();

  QFile earlier(out);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("an earlier save");
  earlier.close();
  // The first control stays cancelled for good, so the second save needs a fresh one to get
  // started at all.
  CancelHalfway cancelOver;
  r = media::saveSelection(mediaFile("long.mp4"), out, 1000, 29000, cancelOver, media::CutMethod::Reencode);
  EXPECT_EQ(r.outcome, media::SaveResult::Outcome::Cancelled);
  EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("part.avi")});
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  // The old bytes must still be there, so a save may replace its target only once the new file is
  // complete.
  EXPECT_EQ(earlier.readAll(), QByteArray("an earlier save"));
}

TEST(SaveSelection, RefusesWhatCannotBeCutWithAClearMessage) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("part.avi"));
  const QString video = mediaFile("keys.mp4");
  struct Case {
    QString source, target;
    qint64 start, end;
  };
  const Case cases[] = {
      {mediaFile("junk.avi"), out, 0, 1000},
      {dir.filePath(QStringLiteral("gone.mp4")), out, 0, 1000},
      {video, out, 5000, 6000},  // after the end
      {video, out, 2000, 2000},  // nothing marked
      {video, video, 0, 1000},   // over its own source
      {video, dir.filePath(QStringLiteral("no/such/folder/part.avi")), 0, 1000},
  };
  // The cases can share one folder because each must leave it empty. The case that targets its own
  // source writes outside that folder, which is why the source is probed after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString() + " " + std::to_string(c.start));
    work::SimpleControl control;
    const media::SaveResult r = media::saveSelection(c.source, c.target, c.start, c.end, control);
    EXPECT_EQ(r.outcome, media::SaveResult::Outcome::Failed);
    // The prefix is common to all failures; the reason follows it.
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("The selection could not be saved: "))) << r.message.toStdString();
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
  }
  EXPECT_TRUE(media::probeMedia(video).ok);  // the source is untouched
}

// ---------------------------------------------------------------- the player

TEST(Player, AQueueOfThreeFilesPlaysThrough) {
  media::Player player;
  const QStringList queue{mediaFile("tone.wav"), mediaFile("tone.mp3"), mediaFile("tone.ogg")};
  int index = 0;
  QStringList ended, failures;
  QObject::connect(&player, &media::Player::failed, [&](const QString& m) { failures << m; });
  // Opens the next file from inside the player's own signal, as a playlist would. path() has to be
  // read first, because open() changes it.
  QObject::connect(&player, &media::Player::endOfMedia, [&] {
    ended << QFileInfo(player.path()).fileName();
    if (++index < queue.size()) {
      player.open(queue[index]);
      player.play();
    }
  });
  player.open(queue[0]);
  player.play();
  // A failure ends the wait as well, so a broken file is reported at once instead of after the
  // full wait.
  EXPECT_TRUE(waitUntil([&] { return ended.size() == 3 || !failures.isEmpty(); }));
  EXPECT_EQ(failures, QStringList());
  EXPECT_EQ(ended, (QStringList{"tone.wav", "tone.mp3", "tone.ogg"}));
}

// Qt's player seeks to the start just after it sets a new source going,
// which can deadlock against the decoder's streaming thread. That seek never
// reaches a player pipeline still on its way to PAUSED; every other one does.
TEST(Player, TheStartSeekOfALoadingPlayerNeverReachesItsPipeline) {
  using Seek = gboolean (*)(GstElement*, gdouble, GstFormat, GstSeekFlags, GstSeekType, gint64, GstSeekType, gint64);
  // RTLD_DEFAULT takes the first definition in the global search order, so a gst_element_seek
  // defined by the program is found before the library's own.
  const auto seek = reinterpret_cast<Seek>(dlsym(RTLD_DEFAULT, "gst_element_seek"));  // as Qt's plugin finds it
  ASSERT_NE(seek, nullptr);
  // GStreamer has to be initialised before any element is made.
  gst_init(nullptr, nullptr);
  // A sink with nothing upstream: a seek that reaches it fails.
  const auto pipeline = [](const char* name) {
    GstElement* p = gst_pipeline_new(name);
    // The bin takes ownership of the sink, so releasing the pipeline at the end frees both.
    gst_bin_add(GST_BIN(p), gst_element_factory_make("fakesink", nullptr));
    return p;
  };
  const auto toStart = [&](GstElement* p, gint64 start = 0, double rate = 1.0) {
    return seek(p, rate, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, start, GST_SEEK_TYPE_SET, -1);
  };
  GstElement* player = pipeline("playerPipeline");
  GstElement* other = pipeline("grab");
  // Since a seek that arrives must fail, success proves that this one was answered without being
  // passed on. The pipeline was never started and carries the player's name.
  EXPECT_TRUE(toStart(player));
  // From here on one condition is changed at a time: the start position, the rate, then the
  // pipeline's name. Each of these seeks must get through, and so fail.
  EXPECT_FALSE(toStart(player, GST_SECOND));
  EXPECT_FALSE(toStart(player, 0, 2.0));
  EXPECT_FALSE(toStart(other));
  gst_object_unref(player);
  gst_object_unref(other);
}

TEST(Player, ShowsVideoAndCapturesStillsThatNeverOverwriteEachOther) {
  media::VideoView view;
  view.resize(400, 300);
  view.show();
  media::Player player;
  player.setVideoView(&view);
  QSignalSpy frames(&player, &media::Player::frameShown);
  player.open(mediaFile("keys.mp4"));
  // play() is never called: opening a file is enough to show its first frame.
  ASSERT_TRUE(frames.wait(kWaitMs));
  EXPECT_TRUE(player.hasVideo());
  EXPECT_EQ(player.videoSize(), QSize(320, 240));

  QTemporaryDir dir;
  QStringList saved;
  for (int i = 0; i < 2; ++i) {
    const QImage still = player.currentFrame();
    ASSERT_EQ(still.size(), QSize(320, 240));
    // Without a time the current one is used, so both stills usually fall in the same second and
    // only the numbering keeps them apart.
    const QString path = media::reserveStillFile(dir.path());
    ASSERT_TRUE(imagefiles::WriteImage(still, path));
    saved << path;
  }
  EXPECT_NE(saved[0], saved[1]);
  for (const QString& path : saved) {
    // Reading the file back shows that it was written whole and in a format Qt can decode.
    QImageReader reader(path);
    EXPECT_EQ(reader.read().size(), QSize(320, 240)) << path.toStdString();
  }

  // The next file of a queue shows in the same view.
  frames.clear();
  player.open(mediaFile("clip.webm"));
  ASSERT_TRUE(frames.wait(kWaitMs));
  EXPECT_EQ(player.currentFrame().size(), QSize(320, 240));
}

TEST(Player, StepsOneFrameAtATime) {
  media::Player player;
  QSignalSpy frames(&player, &media::Player::frameShown);
  player.open(mediaFile("keys.mp4"));
  ASSERT_TRUE(frames.wait(kWaitMs));
  // At 40 ms a frame, 1000 is the exact start of a frame, so the steps below land on 1040 and 960.
  player.setPosition(1000);
  ASSERT_TRUE(waitUntil([&] { return player.currentFrameTimeMs() == 1000; }))
      << player.currentFrameTimeMs();
  player.stepForward();
  EXPECT_TRUE(waitUntil([&] { return player.currentFrameTimeMs() == 1040; }))
      << player.currentFrameTimeMs();
  player.stepBack();
  // There is no wait between the two steps back. The second must count from the first one's
  // target; counted from the frame still showing, 1040, it would end at 1000 instead of 960.
  player.stepBack();
  EXPECT_TRUE(waitUntil([&] { return player.currentFrameTimeMs() == 960; }))
      << player.currentFrameTimeMs();
  EXPECT_NE(player.state(), media::Player::State::Playing);
}

TEST(Player, AnUnplayableFileIsExplainedAndThePlayerStaysUsable) {
  media::Player player;
  QSignalSpy failed(&player, &media::Player::failed);
  QSignalSpy ended(&player, &media::Player::endOfMedia);
  player.open(mediaFile("junk.avi"));
  player.play();
  ASSERT_TRUE(failed.wait(kWaitMs));
  const QString message = failed.at(0).at(0).toString();
  // The message names the file without its folder.
  EXPECT_TRUE(message.startsWith(QStringLiteral("\"junk.avi\" cannot be played: "))) << message.toStdString();
  EXPECT_EQ(player.errorString(), message);

  // A missing file is reported by open() alone, without play().
  player.open(QStringLiteral("/nonexistent/song.mp3"));
  ASSERT_TRUE(failed.wait(kWaitMs));
  EXPECT_EQ(failed.at(1).at(0).toString().toStdString(), "\"song.mp3\" cannot be played: the file does not exist.");

  player.open(mediaFile("tone.wav"));
  player.play();
  EXPECT_TRUE(ended.wait(kWaitMs));
  // The spy has collected since the start: one failure for each bad file, and none added by the
  // good one.
  EXPECT_EQ(failed.size(), 2);
  // Opening a playable file clears the earlier error.
  EXPECT_TRUE(player.errorString().isEmpty());
}

TEST(Player, RepeatStartsAgainInsteadOfEnding) {
  media::Player player;
  QSignalSpy ended(&player, &media::Player::endOfMedia);
  player.setRepeat(true);
  player.setVolume(media::linearVolume(media::kVolumeDefault));
  // Volume and mute are set before a file is open, and mute is checked again after the restart.
  player.setMuted(true);
  player.open(mediaFile("tone.wav"));
  player.play();
  qint64 furthest = 0;
  bool wrapped = false;
  waitUntil(
      [&] {
        const qint64 p = player.position();
        // A restart shows as a large step back: with 580 reached, a position of 30 counts, while a
        // jitter of a few milliseconds does not. The sound lasts about 604 ms, so 400 is passed on
        // every round.
        wrapped = wrapped || (furthest > 400 && p < furthest - 200);
        furthest = qMax(furthest, p);
        return wrapped;
      },
      kWaitMs);
  EXPECT_TRUE(wrapped);
  // A restart must not announce an end, or a queue would move on to its next file.
  EXPECT_EQ(ended.size(), 0);
  EXPECT_EQ(player.state(), media::Player::State::Playing);
  EXPECT_TRUE(player.isMuted());
}
