#pragma once
// Plays one media file (or audio CD track) at a time: the play control of
// the player window and the sound of slide shows. Built on Qt Multimedia's
// GStreamer back end, always with an audio output attached: without one
// that back end refuses sound files, and with one it plays on a machine with
// no sound device at all (GStreamer then plays into a silent sink, in real
// time). Everything is reported through signals on the GUI thread.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

namespace media {

class VideoView;

class Player : public QObject {
  Q_OBJECT

 public:
  enum class State { Stopped, Playing, Paused };

  explicit Player(QObject* parent = nullptr);
  ~Player() override;

  // Shows the pictures in view; nullptr shows them nowhere, but the frames
  // still arrive for currentFrame(). The view may be destroyed first.
  void setVideoView(VideoView* view);

  // Loads a file (or a URL such as an audio CD track) and shows its first
  // frame, paused at the start: it does not start playing. A file that cannot be played is
  // reported through failed(), never by an exception; the player then stays
  // usable for the next file.
  void open(const QString& path);
  void openUrl(const QUrl& url);
  QUrl source() const;
  QString path() const;  // the local file, empty for other sources

  void play();
  void pause();
  void stop();  // back to the start, not playing; the view goes black
  State state() const;

  qint64 position() const;  // ms
  qint64 duration() const;  // ms; 0 while unknown
  void setPosition(qint64 ms);
  void seekToStart();
  void seekToEnd();
  // One frame on or back; a playing or stopped player pauses first. The
  // frame's length comes from the stream's frame rate, else from the frames
  // shown (25 a second when neither is known).
  void stepForward();
  void stepBack();
  qint64 frameDurationMs() const;

  void setVolume(float linear);  // 0..1; see Timing.h for the stored scale
  float volume() const;
  void setMuted(bool muted);
  bool isMuted() const;
  // On: the file starts again at its end, and endOfMedia() is not sent.
  void setRepeat(bool on);
  bool repeat() const;

  bool hasVideo() const;
  bool hasAudio() const;
  QSize videoSize() const;
  // The frame last shown, at the video's size; null before the first one.
  QImage currentFrame() const;
  qint64 currentFrameTimeMs() const;  // its time in the file, -1 when none

  QString errorString() const;  // the last failure, empty after a good open

 signals:
  void loaded();         // opened: length and streams are known
  void frameShown();     // a new frame reached the view (also the first after open)
  void positionChanged(qint64 ms);
  void durationChanged(qint64 ms);
  void stateChanged(media::Player::State state);
  void endOfMedia();     // played to the end (not while repeating)
  void failed(const QString& message);  // a sentence naming the file and the reason

 private:
  struct LaterDelete {
    void operator()(QObject* o) const;
  };
  void newEngine();
  void retireEngine();
  void onFrame(const QVideoFrame& frame);
  void fail(const QString& reason);
  void start(const QUrl& url);
  void checkStalledLoad(QMediaPlayer* engine);
  void restart();
  void stepFrames(int n);
  double frameLengthUs() const;

  // One engine per opened file: a back end still reporting on the last file
  // (a second error, a late status) then cannot be taken for the new one.
  std::unique_ptr<QMediaPlayer, LaterDelete> player_;
  std::unique_ptr<QAudioOutput> audio_;
  std::unique_ptr<QVideoSink> sink_;
  QPointer<VideoView> view_;
  std::unique_ptr<QVideoFrame> arrived_;  // handed over by the sink, not yet taken
  bool takeQueued_ = false;
  std::unique_ptr<QVideoFrame> frame_;
  qint64 frameStartUs_ = -1;
  qint64 frameLengthUs_ = 0;
  QUrl source_;
  bool repeat_ = false;
  bool loaded_ = false;
  int restarts_ = 0;  // of the file on show, after a start that stalled
  qint64 pendingPosition_ = -1;  // asked for before the file was loaded
  qint64 stepTarget_ = -1;       // frame number a step asked for, until it shows
  QString error_;
};

}  // namespace media
