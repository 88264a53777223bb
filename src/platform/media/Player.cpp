#include "platform/media/Player.h"

#include "platform/media/MediaInfo.h"
#include "platform/media/VideoView.h"
#include "platform/work/Background.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <gst/gst.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <utility>

// Qt's GStreamer player (6.4) seeks to the start straight after it sets a
// new source going, while the decoder's streaming thread may already be
// linking the first track to its output. The seek holds the output's state
// lock and waits for the streaming thread, which waits for that lock: the GUI
// thread hangs for ever (seen on a busy machine). A pipeline that has not yet
// reached PAUSED starts at the beginning anyway, so that seek is answered
// here and never sent. The program's definition comes before GStreamer's for
// Qt's plugin (the symbol is exported, see CMakeLists.txt).
extern "C" gboolean gst_element_seek(GstElement* element, gdouble rate, GstFormat format, GstSeekFlags flags,
                                     GstSeekType startType, gint64 start, GstSeekType stopType, gint64 stop) {
  using Fn = gboolean (*)(GstElement*, gdouble, GstFormat, GstSeekFlags, GstSeekType, gint64, GstSeekType, gint64);
  static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "gst_element_seek"));
  if (GST_IS_PIPELINE(element) && rate == 1.0 && startType == GST_SEEK_TYPE_SET && start == 0) {
    GST_OBJECT_LOCK(element);
    const gchar* name = GST_OBJECT_NAME(element);
    const bool loading = GST_STATE(element) < GST_STATE_PAUSED && name && std::strcmp(name, "playerPipeline") == 0;
    GST_OBJECT_UNLOCK(element);
    if (loading) return TRUE;
  }
  return next(element, rate, format, flags, startType, start, stopType, stop);
}

namespace media {
namespace {

// Qt's FFmpeg back end crashes when no sound device exists (6.4); the
// GStreamer one plays silently. The choice is made once, at the first player.
void chooseBackend() {
  static const bool done = [] {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return true;
  }();
  Q_UNUSED(done);
}

constexpr qint64 kDefaultFrameUs = 40000;  // 25 frames a second

// A local file normally loads, or is refused, within a fraction of this.
constexpr int kStalledLoadMs = 3000;
// Starts of one file after the first stalled, before it is given up.
constexpr int kRestarts = 2;

}  // namespace

void Player::LaterDelete::operator()(QObject* o) const {
  // The engine may be the sender of the signal being handled.
  if (o) o->deleteLater();
}

Player::Player(QObject* parent) : QObject(parent) {
  chooseBackend();
  audio_ = std::make_unique<QAudioOutput>();
  sink_ = std::make_unique<QVideoSink>();
  // Qt's GStreamer sink (6.4) hands each frame over on this thread and waits
  // only 300 ms for that; a longer hand-over becomes a fatal stream error.
  // So the frame is only kept here and taken once the sink has moved on
  // (frames that come faster than that are skipped).
  connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    arrived_ = std::make_unique<QVideoFrame>(frame);
    if (std::exchange(takeQueued_, true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          takeQueued_ = false;
          if (const std::unique_ptr<QVideoFrame> f = std::move(arrived_)) onFrame(*f);
        },
        Qt::QueuedConnection);
  });
  newEngine();
}

Player::~Player() {
  sink_->disconnect(this);
  retireEngine();
}

void Player::retireEngine() {
  if (!player_) return;
  // Stop the pipeline and free the outputs it feeds before it goes.
  player_->disconnect(this);
  player_->stop();
  player_->setVideoOutput(nullptr);
  player_->setAudioOutput(nullptr);
  player_.reset();
}

void Player::newEngine() {
  retireEngine();
  player_.reset(new QMediaPlayer);
  player_->setAudioOutput(audio_.get());
  player_->setLoops(repeat_ ? QMediaPlayer::Infinite : 1);
  // Always this one sink, set before any source: the back end restarts
  // nothing after a sink is replaced while a file starts.
  player_->setVideoSink(sink_.get());

  QMediaPlayer* p = player_.get();
  connect(p, &QMediaPlayer::positionChanged, this, &Player::positionChanged);
  connect(p, &QMediaPlayer::durationChanged, this, &Player::durationChanged);
  connect(p, &QMediaPlayer::playbackStateChanged, this, [this] { emit stateChanged(state()); });
  connect(p, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
    if (e == QMediaPlayer::NoError) return;
    fail(text.isEmpty() ? QStringLiteral("it is not a media file this program can play.") : text);
  });
  connect(p, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
    switch (s) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferingMedia:
      case QMediaPlayer::BufferedMedia:
        if (!loaded_ && error_.isEmpty()) {
          loaded_ = true;
          // A seek before this point is lost by the back end, and so is one
          // made while it reports the change: make it right after.
          if (pendingPosition_ >= 0) {
            QMediaPlayer* engine = player_.get();
            QMetaObject::invokeMethod(
                engine,
                [this, engine] {
                  if (player_.get() == engine && pendingPosition_ >= 0)
                    engine->setPosition(std::exchange(pendingPosition_, -1));
                },
                Qt::QueuedConnection);
          }
          emit loaded();
        }
        break;
      case QMediaPlayer::EndOfMedia:
        if (repeat_) {
          // Back ends that do not loop by themselves.
          player_->setPosition(0);
          player_->play();
        } else {
          emit endOfMedia();
        }
        break;
      case QMediaPlayer::InvalidMedia:
        fail(QStringLiteral("it is not a media file this program can play."));
        break;
      default:
        break;
    }
  });
}

void Player::setVideoView(VideoView* view) {
  if (view_ && view_ != view) view_->showFrame(QVideoFrame());
  view_ = view;
  if (view) view->showFrame(frame_ ? *frame_ : QVideoFrame());
}

void Player::onFrame(const QVideoFrame& frame) {
  if (view_) view_->showFrame(frame);
  if (!frame.isValid()) {
    // Stopped: the view is empty, so there is no current frame either.
    frame_.reset();
    frameStartUs_ = -1;
    return;
  }
  frame_ = std::make_unique<QVideoFrame>(frame);
  frameStartUs_ = frame.startTime();
  if (stepTarget_ >= 0 && frameStartUs_ >= 0 && qRound64(double(frameStartUs_) / frameLengthUs()) == stepTarget_)
    stepTarget_ = -1;
  // A frame cut short by a seek reports less than its length; whole ones
  // report all of it.
  if (frame.startTime() >= 0 && frame.endTime() > frame.startTime())
    frameLengthUs_ = qMax(frameLengthUs_, frame.endTime() - frame.startTime());
  emit frameShown();
}

void Player::fail(const QString& reason) {
  if (!error_.isEmpty()) return;  // one report per file
  const QString name = source().isLocalFile() ? QFileInfo(source().toLocalFile()).fileName() : source().toString();
  error_ = QStringLiteral("\"%1\" cannot be played: %2").arg(name, reason);
  emit failed(error_);
}

void Player::open(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.isFile() || !fi.isReadable()) {
    newEngine();
    loaded_ = false;
    error_.clear();
    pendingPosition_ = -1;
    arrived_.reset();
    frame_.reset();
    frameStartUs_ = -1;
    source_ = QUrl::fromLocalFile(fi.absoluteFilePath());
    const QString why = fi.exists() ? QStringLiteral("the file cannot be read.")
                                    : QStringLiteral("the file does not exist.");
    // Reported like every other failure: after open() returns.
    QMediaPlayer* engine = player_.get();
    QMetaObject::invokeMethod(
        engine, [this, engine, why] { if (player_.get() == engine) fail(why); }, Qt::QueuedConnection);
    return;
  }
  openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

void Player::openUrl(const QUrl& url) {
  restarts_ = 0;
  start(url);
}

void Player::start(const QUrl& url) {
  newEngine();
  loaded_ = false;
  error_.clear();
  pendingPosition_ = -1;
  stepTarget_ = -1;
  arrived_.reset();
  frame_.reset();
  frameStartUs_ = -1;
  frameLengthUs_ = 0;
  source_ = url;
  player_->setSource(url);
  // Paused, the back end prerolls and shows the first frame; loading alone
  // shows nothing.
  player_->pause();
  if (url.isLocalFile()) {
    // The engine is deleted later, so it may outlive this player: the check
    // goes with the player, and with the engine if that goes first.
    QPointer<QMediaPlayer> engine = player_.get();
    QTimer::singleShot(kStalledLoadMs, this, [this, engine] {
      if (engine) checkStalledLoad(engine);
    });
  }
}

void Player::checkStalledLoad(QMediaPlayer* engine) {
  if (player_.get() != engine || !error_.isEmpty() || engine->playbackState() == QMediaPlayer::StoppedState) return;
  const bool pictureShown = frame_ || arrived_;
  if (loaded_ && (pictureShown || !engine->hasVideo())) return;
  // Qt's video sink (6.4) gives up starting when this thread is held up for
  // about a second while a file starts (a busy machine, a first window): the
  // pipeline then waits for ever, with no picture and no error. GStreamer's
  // decoder also drops the error of a demuxer that fails while it is still
  // starting it; loading then never ends. A file that is media after all is
  // started once more; one that is not is reported.
  if (loaded_) {
    restart();
    return;
  }
  const QString file = source_.toLocalFile();
  auto* probe = work::run(this, [file](work::Control&) { return probeMedia(file, 5000).ok; });
  probe->onResult(engine, [this, engine](bool playable) {
    if (player_.get() != engine || loaded_ || !error_.isEmpty()) return;
    if (playable)
      restart();
    else
      fail(QStringLiteral("it is not a media file this program can play."));
  });
}

void Player::restart() {
  if (restarts_ >= kRestarts) {
    fail(QStringLiteral("it did not start in time (the computer may be too busy); try again."));
    return;
  }
  ++restarts_;
  const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
  const qint64 position = pendingPosition_;
  start(source_);
  pendingPosition_ = position;
  if (playing) player_->play();
}

QUrl Player::source() const { return source_; }

QString Player::path() const { return source_.isLocalFile() ? source_.toLocalFile() : QString(); }

void Player::play() {
  if (!error_.isEmpty() || source_.isEmpty()) return;
  stepTarget_ = -1;
  player_->play();
}

void Player::pause() { player_->pause(); }

void Player::stop() { player_->stop(); }

Player::State Player::state() const {
  switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState:
      return State::Playing;
    case QMediaPlayer::PausedState:
      return State::Paused;
    default:
      return State::Stopped;
  }
}

qint64 Player::position() const { return player_->position(); }
qint64 Player::duration() const { return player_->duration(); }

void Player::setPosition(qint64 ms) {
  stepTarget_ = -1;
  const qint64 d = duration();
  ms = qBound<qint64>(0, ms, d > 0 ? d : qMax<qint64>(0, ms));
  if (!loaded_ && error_.isEmpty() && !source_.isEmpty()) {
    pendingPosition_ = ms;
    return;
  }
  player_->setPosition(ms);
}

void Player::seekToStart() { setPosition(0); }

void Player::seekToEnd() {
  // The last frame, so a paused video still shows a picture.
  setPosition(hasVideo() ? duration() - frameDurationMs() : duration());
}

double Player::frameLengthUs() const {
  const double fps = player_->metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
  if (fps > 0) return 1e6 / fps;
  if (frameLengthUs_ > 0) return double(frameLengthUs_);
  return double(kDefaultFrameUs);
}

qint64 Player::frameDurationMs() const { return qMax<qint64>(1, qRound64(frameLengthUs() / 1000.0)); }

void Player::stepFrames(int n) {
  const double len = frameLengthUs();
  const qint64 at = frameStartUs_ >= 0 ? frameStartUs_ : position() * 1000;
  // After a seek the frame reports the seek's time, just inside it, rather
  // than its own start: count frames instead of adding up times, so no
  // error builds up over many steps.
  // Steps given faster than frames arrive go on from the last one asked for.
  const qint64 from = stepTarget_ >= 0 ? stepTarget_ : qRound64(double(at) / len);
  const qint64 next = qMax<qint64>(0, from + n);
  // Only a paused player shows the frame it is wound to.
  if (state() != State::Paused) pause();
  setPosition(qint64(std::ceil(double(next) * len / 1000.0)));
  stepTarget_ = next;
}

void Player::stepForward() { stepFrames(1); }
void Player::stepBack() { stepFrames(-1); }

void Player::setVolume(float linear) { audio_->setVolume(qBound(0.0f, linear, 1.0f)); }
float Player::volume() const { return audio_->volume(); }
void Player::setMuted(bool muted) { audio_->setMuted(muted); }
bool Player::isMuted() const { return audio_->isMuted(); }

void Player::setRepeat(bool on) {
  repeat_ = on;
  player_->setLoops(on ? QMediaPlayer::Infinite : 1);
}

bool Player::repeat() const { return repeat_; }

bool Player::hasVideo() const { return player_->hasVideo(); }
bool Player::hasAudio() const { return player_->hasAudio(); }

QSize Player::videoSize() const {
  if (frame_) return frame_->size();
  return player_->metaData().value(QMediaMetaData::Resolution).toSize();
}

QImage Player::currentFrame() const { return frame_ ? frame_->toImage() : QImage(); }

qint64 Player::currentFrameTimeMs() const { return frameStartUs_ >= 0 ? frameStartUs_ / 1000 : -1; }

QString Player::errorString() const { return error_; }

}  // namespace media
