#pragma once
// The media player: one MDI child per video, music or sound file (or audio
// CD track). Video shows in the video area; music and sound over a gradient
// panel whose colours cycle on the timer. It plays the main window's play
// queue while AppGlobals.PlayListRunning is set, captures stills into
// picture windows, saves the marked selection as an AVI file and adds the
// file to the current play list through the record forms.
//
// Quick show mode (the pictures of a photo album beside a playing list):
// when AppGlobals.QuikShowActive is set at the showing, StartQuickShow()
// runs; while a play list runs, every tick of Timer1 calls
// ShowNextAlbumPicture(). Both live in MediaPlayerQuickShow.cpp; the Image1
// page of the view area (QuickSlideShow.h) walks the album and shows the pictures.

#include "core/FileTypes.h"
#include "core/ItemKinds.h"
#include "core/WindowRegistry.h"
#include "platform/Colour.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;
class QuickShowView;
class QProgressDialog;
class QSlider;
class QStackedWidget;
class QTimer;
class GlowButton;
class GradientPanel;
class SmoothLabel;
namespace media {
class Player;
class VideoView;
}  // namespace media
namespace work {
class Job;
}

// ------------------------------------------------------------ the player's rules

// The catalogue record of the file: the video's, replaced by the music's for
// music and by the sound's for sound (not music) files; -1 when none.
int PlayerRecordId(const TFileTypeFlags& f, int videoId, int musicId, int soundId);
// The record form Add uses: video, sound (not music), music; none for a CD track.
std::optional<Kind> PlayerAddKind(const TFileTypeFlags& f);
// The frame's colours at a step (from, to, text) and the step after it (6 wraps to 0).
struct FrameColorSet {
  TColor from, to, text;
};
FrameColorSet FrameColorsAt(int step);
int NextFrameColorStep(int step);
// "1,234,567 Bytes": the size panel's text.
QString PlayerSizeText(qint64 bytes);
// The position bar runs 0..10000 over the file's length.
int PositionBarValue(qint64 ms, qint64 durationMs);
qint64 PositionOfBar(int value, qint64 durationMs);

class TMDIChild3 : public QWidget, public windows::ChildMenus, public windows::ShownFile {
  Q_OBJECT

 public:
  explicit TMDIChild3(const windows::PlayerRequest& request, QWidget* parent = nullptr);
  ~TMDIChild3() override;

  // --- components
  // View and Help: they join the main window's menu bar.
  QList<QMenu*> AdvMainMenu1;
  QStackedWidget* ViewArea = nullptr;  // MediaPlayer1, Frame1 or Image1
  media::VideoView* MediaPlayer1 = nullptr;
  GradientPanel* Frame1 = nullptr;
  SmoothLabel* FrameLabel = nullptr;   // the file's name on the frame
  QuickShowView* Image1 = nullptr;     // quick-show pictures
  media::Player* Media = nullptr;      // what plays the file
  GradientPanel* AdvToolBar1 = nullptr;
  GlowButton* PlayBtn = nullptr;
  GlowButton* PauseBtn = nullptr;
  GlowButton* StopBtn = nullptr;
  GlowButton* MedStrtBtn = nullptr;
  GlowButton* MedLastBtn = nullptr;
  GlowButton* PrevBtn = nullptr;
  GlowButton* NextBtn = nullptr;
  GlowButton* PrevFrameBtn = nullptr;
  GlowButton* NextFrameBtn = nullptr;
  GlowButton* ReptBtn = nullptr;
  GlowButton* MuteBtn = nullptr;
  GlowButton* MedMaxBtn = nullptr;
  GlowButton* CaptureBtn = nullptr;
  GlowButton* MedBtnSave = nullptr;
  GlowButton* AddMedBtn = nullptr;
  GlowButton* THelpBtn = nullptr;
  QSlider* TrackBar1 = nullptr;  // volume, -10000 .. -1
  QSlider* TrackBar2 = nullptr;  // position, 0 .. 10000
  QTimer* Timer1 = nullptr;
  QAction* Pause1 = nullptr;
  QAction* Stop1 = nullptr;
  QAction* ContinousPlay1 = nullptr;
  QAction* CaptureStillPicture1 = nullptr;

  // --- state
  QString Caption;  // the path as the opener named the window
  TFileTypeFlags FileType;
  bool Mci = false;  // an audio CD track
  qint64 FileBytes = 0;
  bool RepeatOn = false;
  bool MuteOn = false;
  bool SizeToggle = false;
  bool IsVideo = false, IsMusic = false, IsSound = false;
  QString MediaExt;
  int RecordId = -1;
  int QueueIndex = 0;
  int FrameColorStep = 0;
  int CdTrack = 1;
  QString CdDevice;
  qint64 SelectionStart = 0;  // ms
  qint64 SelectionEnd = -1;   // ms; -1: the end of the file
  QString AddPicture;         // the add button's picture

  // The file now playing.
  QString SourceFile() const;
  QString shownFile() const override { return SourceFile(); }

  // --- routines
  void FormShow();
  void FormActivate();
  void ApplyColors();
  void CycleFrameColors();
  void Timer1Timer();
  void StateChanged();
  void EndOfFile();

  // --- commands
  void PlayBtnClick();
  void PauseBtnClick();
  void StopBtnClick();
  void MedStrtBtnClick();
  void MedLastBtnClick();
  void PrevBtnClick();
  void NextBtnClick();
  void PrevFrameBtnClick();
  void NextFrameBtnClick();
  void ReptBtnClick();
  void MuteBtnClick();
  void MedMaxBtnClick();
  void CaptureBtnClick();
  void MedBtnSaveClick();
  void AddMedBtnClick();
  void THelpBtnClick();
  void TrackBar1Change(int value);
  void TrackBar2Change(int value);

  // --- quick show mode (MediaPlayerQuickShow.cpp)
  void StartQuickShow();
  bool OpenPictures();
  void ShowNextAlbumPicture();
  bool ShowPictureById(int id);

  QList<QMenu*> childMenus() override { return AdvMainMenu1; }

 signals:
  // Saving the selection ended (saved, failed or cancelled); message as shown.
  void selectionSaved(bool ok, const QString& message);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenu();
  void buildView();
  void buildToolBar();
  void openSource(const QString& path);
  void openCdTrack();
  void mediaFailed(const QString& message);
  void setMediaButtonsEnabled(bool on);

  QPointer<work::Job> saving_;
  bool shown_ = false;
};

// Registers the opener of windows::PlayerRequest.
void RegisterMediaPlayer();
