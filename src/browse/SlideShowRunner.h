#pragma once
// The slide show runner: a stored show, or every picture of the current
// photo album, played in a borderless modal window covering a share of the
// screen. Pictures are read from the catalogue one at a time by record ID;
// each comes with the show's effect (a transition, the spinning rotation or
// both) and frame, while the show's audio files play one after the other.
// Esc ends the show at the next tick; P pauses it behind a message.

#include "browse/SlideShowStore.h"
#include "browse/SlideView.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;
namespace media {
class Player;
}

// ------------------------------------------------------------ the rules

// The first picture comes a second after the window opens.
inline constexpr int kFirstTickMs = 1000;
// Share of the screen: 0 -> 1.0, 1 -> 0.75, 2 -> 0.5, 3 -> 0.25; any other
// share shows at full size.
double SizeFactor(int windowShare);
// The window on a screen: its size times the factor, centred or at the
// screen's top left corner.
QRect RunnerGeometry(const QRect& screen, int windowShare, bool centre);
// Time between pictures (picture seconds x 1.5) and of a transition
// (transition seconds x 1.25), in milliseconds.
int PictureIntervalMs(int pictureSeconds);
int TransitionMs(int transitionSeconds);
// The transition played for a stored index (index + 1, nearest valid).
int TransitionNumber(int transitionIndex);
// Side of the rotation's card.
int RotationSize(double factor);

// What a run plays.
struct RunPlan {
  SlideShowSettings settings = SlideShowSettings::runnerStart();
  std::vector<SlideShowItem> pictures;
  QStringList audio;
};

// The pictures of a list in a catalogue tree: record ID and (where the node
// knows it) path of each item node, in tree order.
std::vector<SlideShowItem> AlbumSlides(const QTreeWidget* albumTree, const QString& album);

// ------------------------------------------------------------ the engine

// What the engine asks of its window; tests give it fakes.
class RunnerHooks {
 public:
  virtual ~RunnerHooks() = default;
  virtual bool audioIdle() = 0;
  virtual void startAudio(const QString& path) = 0;
  virtual void stopAudio() = 0;
  virtual void pauseAudio() = 0;
  virtual void resumeAudio() = 0;
  // The pausing message; true when the user answered OK.
  virtual bool askToContinue() = 0;
  // Shows the picture with the show's effect; false when it could not be
  // read (the picture on screen stays).
  virtual bool showPicture(const SlideShowItem& entry) = 0;
  virtual void setTickInterval(int ms) = 0;
  virtual void closeShow() = 0;
};

// One run's state and what each tick does.
class RunnerEngine {
 public:
  explicit RunnerEngine(RunnerHooks& hooks) : hooks_(hooks) {}

  void setPlan(RunPlan plan);
  const RunPlan& plan() const { return plan_; }
  // The end of the show step: ticks act from now on.
  void start();
  // One timer tick.
  void tick();
  // Esc stops at the next tick; P and p pause behind the message.
  void keyPressed(int key, const QString& text);
  // The window closed: the audio stops, ticks do nothing.
  void closed();

  bool ready() const { return ready_; }
  bool stopping() const { return stop_; }
  bool paused() const { return pause_; }
  int currentPicture() const { return current_; }  // 0-based, the next to show
  int nextAudio() const { return nextAudio_; }     // 0-based, the next to start

 private:
  void startNextAudio();
  void finish();

  RunnerHooks& hooks_;
  RunPlan plan_;
  int current_ = 0;
  int nextAudio_ = 0;
  bool ready_ = false;
  bool stop_ = false;
  bool pause_ = false;
  bool firstTick_ = true;
};

// ------------------------------------------------------------ the window

class TSLSRun1 : public QDialog, private RunnerHooks {
  Q_OBJECT
 public:
  explicit TSLSRun1(QWidget* parent = nullptr);
  ~TSLSRun1() override;

  // Reads what AppGlobals asks for: the current album (RunSlideShowOnAlbum),
  // else the show named SlideShowName. False when the catalogue could not
  // be opened: the run does not start.
  bool LoadFromGlobals();
  void setPlan(RunPlan plan);
  // Where pictures come from (the catalogue unless replaced): the picture
  // of a record, fitted into at most `size`; nothing when it cannot be read.
  using PictureSource = std::function<std::optional<QImage>(const SlideShowItem&, QSize)>;
  void setPictureSource(PictureSource source) { source_ = std::move(source); }

  RunnerEngine& Engine() { return engine_; }
  media::Player* MediaPlayer1() { return player_.get(); }
  SlideRotation& Rotation() { return rotation_; }

  // --- components
  SlideView* Image1 = nullptr;
  QTimer Timer1;

  void FormShow();
  void Timer1Timer() { engine_.tick(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  // RunnerHooks
  bool audioIdle() override;
  void startAudio(const QString& path) override;
  void stopAudio() override;
  void pauseAudio() override;
  void resumeAudio() override;
  bool askToContinue() override;
  bool showPicture(const SlideShowItem& entry) override;
  void setTickInterval(int ms) override;
  void closeShow() override;

  SlideStyle slideStyle() const;
  void startRotation(const QImage& picture, const SlideShowItem& entry, bool viaTransition);
  void MediaPlayer1ErrorAbort();

  RunnerEngine engine_{*this};
  std::optional<SlideShowStore> store_;
  PictureSource source_;
  std::unique_ptr<media::Player> player_;
  QString playing_;  // the audio file last started
  SlideRotation rotation_;
  // Effect 3: the rotation starts when the transition into it has ended.
  std::function<void()> afterTransition_;
  bool shown_ = false;
  bool closing_ = false;
};

extern TSLSRun1* SLSRun1;
