/*
 * Plays a file, web address, CD track or list of files in a child window with a toolbar and a View
 * menu. The first show runs FormShow, which picks the page to play over, opens the source and
 * starts it; after that the signals of Media drive the title, the position bar and the step to the
 * next file of a list. AppGlobals carries state shared with other windows: the volume, the running
 * list, the slide show and the hand-over of a file to a record form. The main window is reached
 * through windows::host(), which can be null.
 */
#include "browse/MediaPlayer.h"

#include "browse/ChildSupport.h"
#include "browse/PlayerGlyphs.h"
#include "browse/QuickSlideShow.h"
#include "core/ColorScheme.h"
#include "core/FileStamps.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Help.h"
#include "core/MainWindowImages.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/StyledWidgets.h"
#include "platform/fetch/UrlFetch.h"
#include "platform/image/ImageWrite.h"
#include "platform/media/CdAudio.h"
#include "platform/media/Player.h"
#include "platform/media/SaveSelection.h"
#include "platform/media/Timing.h"
#include "platform/media/UniqueFile.h"
#include "platform/media/VideoView.h"
#include "platform/work/Background.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// ------------------------------------------------------------ rules

int PlayerRecordId(const TFileTypeFlags& f, int videoId, int musicId, int soundId) {
  // Starts from the video id, which thus also stands for a file with no flag set. Music is tested
  // before sound, so a file flagged as both gets the music id.
  int id = videoId;
  if (f.IsMusicFile)
    id = musicId;
  else if (f.IsSoundFile)
    id = soundId;
  return id;
}

std::optional<Kind> PlayerAddKind(const TFileTypeFlags& f) {
  // A file flagged as both sound and music counts as Music, because the sound test excludes it. No
  // flag gives nothing, and AddMedBtnClick then returns at once.
  if (f.IsVideoFile) return Kind::Video;
  if (f.IsSoundFile && !f.IsMusicFile) return Kind::Sound;
  if (f.IsMusicFile) return Kind::Music;
  return std::nullopt;
}

// Steps 0 to 5 have their own case and 6 falls to default, seven colour sets in all;
// NextFrameColorStep wraps after 6, so a new set needs a change in both.
FrameColorSet FrameColorsAt(int step) {
  const TGlobals& g = AppGlobals;
  switch (step) {
    case 0: return {g.SelectionWindowColor, g.SelectionWindowColorTo, g.SelectionWindowTextColor};
    case 1: return {g.MainWindowColor, g.MainWindowColorTo, g.MainWindowTextColor};
    case 2: return {g.ToolbarColor, g.ToolbarColorTo, g.ToolbarTextColor};
    case 3: return {g.QuickTipsColor, g.QuickTipsColorTo, g.QuickTipsTextColor};
    case 4: return {g.ButtonColor, g.ButtonColorTo, g.ButtonTextColor};
    case 5: return {g.PictureBackColor, g.PictureBackColorTo, g.TableGridTextColor};
    default: return {g.ButtonHotColor, g.ButtonHotColorTo, g.ButtonHotTextColor};
  }
}

int NextFrameColorStep(int step) { return step >= 6 ? 0 : step + 1; }

QString PlayerSizeText(qint64 bytes) {
  // "###,###,###,###": thousands always with a comma, whatever the locale.
  QString digits = QString::number(bytes);
  // Works from the right so that an insertion does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. The digit test stops before a minus sign, so -123 does
  // not become -,123.
  for (qsizetype i = digits.size() - 3; i > 0 && digits.at(i - 1).isDigit(); i -= 3) digits.insert(i, QLatin1Char(','));
  return digits + QStringLiteral(" Bytes");
}

// Maps a time to the bar's 0 to 10000: 30000 ms of 120000 ms gives 2500. A duration of 0 or less
// gives 0 and avoids the division; the clamp holds a position past the end at 10000.
int PositionBarValue(qint64 ms, qint64 durationMs) {
  if (durationMs <= 0) return 0;
  return int(std::clamp<qint64>(ms * 10000 / durationMs, 0, 10000));
}

// The way back: 2500 on a 120000 ms file gives 30000 ms. One bar step is a ten-thousandth of the
// length, 360 ms in an hour, so seeking by the bar is no finer than that.
qint64 PositionOfBar(int value, qint64 durationMs) { return durationMs <= 0 ? 0 : qint64(value) * durationMs / 10000; }

// ------------------------------------------------------------ the window

TMDIChild3::TMDIChild3(const windows::PlayerRequest& request, QWidget* parent)
    : QWidget(parent), Caption(request.file), FileType(request.fileType), Mci(request.mci) {
  setObjectName(QStringLiteral("MDIChild3"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Caption.isEmpty() ? QStringLiteral("Play Music and Multimedia") : Caption);
  resize(720, 520);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  buildMenu();
  buildView();
  top->addWidget(ViewArea, 1);
  buildToolBar();
  top->addWidget(AdvToolBar1);

  Media = new media::Player(this);
  connect(Media, &media::Player::stateChanged, this, &TMDIChild3::StateChanged);
  connect(Media, &media::Player::endOfMedia, this, &TMDIChild3::EndOfFile);
  connect(Media, &media::Player::failed, this, &TMDIChild3::mediaFailed);
  connect(Media, &media::Player::positionChanged, this, [this](qint64 ms) {
    // Without the blocker setValue would call TrackBar2Change, which seeks when the player is not
    // playing and would move it to the bar's rounded position.
    const QSignalBlocker follow(TrackBar2);  // the bar follows without feeding back
    TrackBar2->setValue(PositionBarValue(ms, Media->duration()));
  });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &TMDIChild3::Timer1Timer);
}

// Runs before the base class deletes the children; Media and the view are both among them, so the
// link is cut while both still exist.
TMDIChild3::~TMDIChild3() {
  // The view goes with the window: nothing may draw into it meanwhile.
  if (Media) Media->setVideoView(nullptr);
}

// The commands share their slots with the toolbar buttons, so state such as RepeatOn is kept in
// one place whichever is used. CaptureStillPicture1 and ContinousPlay1 are changed again later, by
// setMediaButtonsEnabled and ReptBtnClick.
void TMDIChild3::buildMenu() {
  QMenu* view = windows::childMenu(this, QStringLiteral("&View"), windows::ViewMenuGroup);
  Pause1 = AddChildCommand(this, view, "Pause1", QStringLiteral("Pause"), QKeySequence(QStringLiteral("Shift+F7")));
  connect(Pause1, &QAction::triggered, this, &TMDIChild3::PauseBtnClick);
  Stop1 = AddChildCommand(this, view, "Stop1", QStringLiteral("Stop"), QKeySequence(QStringLiteral("Shift+F6")));
  connect(Stop1, &QAction::triggered, this, &TMDIChild3::StopBtnClick);
  ContinousPlay1 = AddChildCommand(this, view, "ContinousPlay1", QStringLiteral("Continous Play"),
                                   QKeySequence(QStringLiteral("Shift+F5")));
  ContinousPlay1->setCheckable(true);
  ContinousPlay1->setIcon(ImageList1(83));
  connect(ContinousPlay1, &QAction::triggered, this, &TMDIChild3::ReptBtnClick);
  CaptureStillPicture1 = AddChildCommand(this, view, "CaptureStillPicture1", QStringLiteral("Capture Still Picture"),
                                         QKeySequence(QStringLiteral("Shift+F8")));
  connect(CaptureStillPicture1, &QAction::triggered, this, &TMDIChild3::CaptureBtnClick);
  view->addSeparator();
  connect(AddChildCommand(this, view, "MaximizePlayerSize1", QStringLiteral("Maximize Player Size"),
                          QKeySequence(QStringLiteral("Shift+F1"))),
          &QAction::triggered, this, &TMDIChild3::MedMaxBtnClick);
  connect(AddChildCommand(this, view, "ReducePlayerSize1", QStringLiteral("Reduce Player Size"),
                          QKeySequence(QStringLiteral("Shift+F2"))),
          &QAction::triggered, this, &TMDIChild3::MedMaxBtnClick);
  connect(AddChildCommand(this, view, "LeftTabControlVisible1", QStringLiteral("Left Tab Control Visible"),
                          QKeySequence(QStringLiteral("Shift+F9"))),
          &QAction::triggered, this, [] {
            if (windows::Host* h = windows::host()) h->showPager();
          });
  QMenu* help = AddChildHelpMenu(this, {"HelpwtihMultimediaPlayer1", QStringLiteral("Help wtih Multimedia Player"),
                                         QStringLiteral("Playing Multimedia Files.htm"), QLatin1Char('M'), {}});
  AdvMainMenu1 = {view, help};
}

// Stacks three pages of which one shows at a time; FormShow chooses between MediaPlayer1 and
// Frame1.
void TMDIChild3::buildView() {
  ViewArea = new QStackedWidget(this);
  ViewArea->setObjectName(QStringLiteral("ViewArea"));
  MediaPlayer1 = new media::VideoView(ViewArea);
  MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
  Frame1 = new GradientPanel(ViewArea);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* f = new QVBoxLayout(Frame1);
  FrameLabel = new SmoothLabel(Frame1);
  FrameLabel->setObjectName(QStringLiteral("FrameLabel"));
  FrameLabel->setAlignment(Qt::AlignCenter);
  FrameLabel->setWordWrap(true);
  QFont font = FrameLabel->font();
  font.setPointSize(font.pointSize() + 8);
  font.setBold(true);
  FrameLabel->setFont(font);
  f->addWidget(FrameLabel);
  Image1 = new QuickShowView(ViewArea);
  for (QWidget* page : {static_cast<QWidget*>(MediaPlayer1), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Image1)})
    ViewArea->addWidget(page);
}

void TMDIChild3::buildToolBar() {
  AdvToolBar1 = new GradientPanel(this);
  AdvToolBar1->setObjectName(QStringLiteral("AdvToolBar1"));
  auto* v = new QVBoxLayout(AdvToolBar1);
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(2);

  TrackBar2 = new QSlider(Qt::Horizontal, AdvToolBar1);
  TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
  TrackBar2->setToolTip(QStringLiteral("Track Media File Playing"));
  // The range has to equal the 10000 that PositionBarValue and PositionOfBar work with; a page
  // step of 500 is 5 percent, three minutes of an hour.
  TrackBar2->setRange(0, 10000);
  TrackBar2->setPageStep(500);
  connect(TrackBar2, &QSlider::valueChanged, this, &TMDIChild3::TrackBar2Change);
  v->addWidget(TrackBar2);

  auto* h = new QHBoxLayout;
  h->setSpacing(2);
  v->addLayout(h);
  // Takes the member pointer by reference and fills it, so a button exists only after its call;
  // the order of the calls is the order in the row. NoFocus keeps the keyboard focus where it was
  // when a button is clicked.
  auto button = [this, h](GlowButton*& b, const char* name, const QString& hint, const QString& glyph,
                          MemberSlot<TMDIChild3> slot) {
    b = new GlowButton(AdvToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(PlayerGlyph(glyph));
    b->setIconSize(QSize(20, 20));
    b->setMinimumSize(32, 30);
    b->setFocusPolicy(Qt::NoFocus);
    h->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot.get());
  };
  button(PlayBtn, "PlayBtn", QStringLiteral("Play Music or Video"), QStringLiteral("play"), &TMDIChild3::PlayBtnClick);
  button(PauseBtn, "PauseBtn", QStringLiteral("Pause Media File Play"), QStringLiteral("pause"),
         &TMDIChild3::PauseBtnClick);
  button(StopBtn, "StopBtn", QStringLiteral("Stop Media File Play"), QStringLiteral("stop"), &TMDIChild3::StopBtnClick);
  h->addSpacing(8);
  button(MedStrtBtn, "MedStrtBtn", QStringLiteral("Go to Begining of File"), QStringLiteral("start"),
         &TMDIChild3::MedStrtBtnClick);
  button(PrevFrameBtn, "PrevFrameBtn", QStringLiteral("Show Previous Frame When Stopped."),
         QStringLiteral("prevframe"), &TMDIChild3::PrevFrameBtnClick);
  button(NextFrameBtn, "NextFrameBtn", QStringLiteral("Show Next Frame When Stopped."), QStringLiteral("nextframe"),
         &TMDIChild3::NextFrameBtnClick);
  button(MedLastBtn, "MedLastBtn", QStringLiteral("Go to the end of File"), QStringLiteral("end"),
         &TMDIChild3::MedLastBtnClick);
  h->addSpacing(8);
  button(PrevBtn, "PrevBtn", QStringLiteral("Start Video Selection"), QStringLiteral("markin"),
         &TMDIChild3::PrevBtnClick);
  button(NextBtn, "NextBtn", QStringLiteral("End Video Selection"), QStringLiteral("markout"),
         &TMDIChild3::NextBtnClick);
  button(MedBtnSave, "MedBtnSave", QStringLiteral("Save Video File"), QStringLiteral("save"),
         &TMDIChild3::MedBtnSaveClick);
  h->addSpacing(8);
  button(ReptBtn, "ReptBtn", QStringLiteral("Repeat Video"), QStringLiteral("Undo3.Bmp"),
         &TMDIChild3::ReptBtnClick);
  button(MuteBtn, "MuteBtn", QStringLiteral("Mute Sound"), QStringLiteral("Sound.Bmp"), &TMDIChild3::MuteBtnClick);
  button(MedMaxBtn, "MedMaxBtn", QStringLiteral("View Video at Maximum"), QStringLiteral("ETIRER.BMP"),
         &TMDIChild3::MedMaxBtnClick);
  button(CaptureBtn, "CaptureBtn", QStringLiteral("Capture Picture Frame"), QStringLiteral("capture"),
         &TMDIChild3::CaptureBtnClick);
  CaptureBtn->setText(QStringLiteral("Capture"));
  button(AddMedBtn, "AddMedBtn", QStringLiteral("Add Video, Music, or Sound File to Play List"),
         QStringLiteral("addvideo"), &TMDIChild3::AddMedBtnClick);
  h->addStretch(1);

  TrackBar1 = new QSlider(Qt::Horizontal, AdvToolBar1);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setToolTip(QStringLiteral("Volume Control"));
  // Values run from media::kVolumeMin to -1, the scale that linearVolume takes and hundredthsDb
  // returns. The connection is made after range and value are set, because TrackBar1Change uses
  // Media, which the constructor creates only after the toolbar.
  TrackBar1->setRange(media::kVolumeMin, -1);
  TrackBar1->setValue(media::kVolumeDefault);
  TrackBar1->setPageStep(500);
  TrackBar1->setFixedWidth(140);
  connect(TrackBar1, &QSlider::valueChanged, this, &TMDIChild3::TrackBar1Change);
  h->addWidget(TrackBar1);
  button(THelpBtn, "THelpBtn", QStringLiteral("Help with Multimedia File Options"), QStringLiteral("help"),
         &TMDIChild3::THelpBtnClick);
}

void TMDIChild3::THelpBtnClick() { ShowHelpPage(QStringLiteral("Playing Multimedia Files.htm")); }

QString TMDIChild3::SourceFile() const {
  // A local file comes back as a plain path, a web or CD source as its address, and no source as
  // an empty string, which StateChanged tests for.
  const QUrl source = Media->source();
  return source.isLocalFile() ? source.toLocalFile() : source.toString();
}

// ------------------------------------------------------------------ showing

void TMDIChild3::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A later show, such as after a restore, must not run FormShow again: it would reopen the source
  // and play it from the start.
  if (shown_) return;
  shown_ = true;
  FormShow();
  HookChildWindow(this, [this] { FormActivate(); });
}

void TMDIChild3::FormShow() {
  const QString path = Caption.isEmpty() ? AppGlobals.CurrentFile : Caption;
  MuteOn = false;
  SizeToggle = false;
  // Index 0 stands for the file opened here; EndOfFile counts up before it reads the queue, so a
  // list goes on with entry 1.
  QueueIndex = 0;
  FrameColorStep = 0;
  RecordId = -1;
  FileBytes = FileSizeOf(path);
  ApplyColors();
  IsVideo = FileType.IsVideoFile;
  IsMusic = FileType.IsMusicFile;
  IsSound = FileType.IsSoundFile;

  // Music, sound and CD tracks play over the coloured frame.
  const bool frame = Mci || IsMusic || IsSound;
  ViewArea->setCurrentWidget(frame ? static_cast<QWidget*>(Frame1) : MediaPlayer1);
  Media->setVideoView(frame ? nullptr : MediaPlayer1);
  FrameLabel->setText(text::afterLastSeparator(path));

  if (Mci) {
    setMediaButtonsEnabled(false);
    MediaExt = FileExtension(path);
    // The track is the one the file stands for ("Track04.cda": 4).
    CdTrack = qMax(1, media::cd::trackFromFileName(text::afterLastSeparator(path)));
    openCdTrack();
  } else {
    const int volume = qBound(media::kVolumeMin, AppGlobals.PlayerVolume, -1);
    Media->setVolume(media::linearVolume(volume));
    {
      // The volume is already set above; letting the slider signal would run TrackBar1Change,
      // which writes the value back to AppGlobals after a conversion both ways.
      const QSignalBlocker quiet(TrackBar1);
      TrackBar1->setValue(volume);
    }
    setMediaButtonsEnabled(true);
    openSource(path);
    // Has to follow openSource, because SourceFile reads the address from Media.
    if (windows::Host* h = windows::host()) h->setLastViewedItem(SourceFile());
  }

  windows::Host* h = windows::host();
  // Without a main window there is no selection, and -1 is the value AddMedBtnClick reads as no
  // record.
  auto selected = [h](Kind k) { return h ? h->selectedId(k) : -1; };
  RecordId = PlayerRecordId(FileType, selected(Kind::Video), selected(Kind::Music), selected(Kind::Sound));
  AddPicture = IsMusic ? QStringLiteral("AddMusic.Bmp")
               : IsSound ? QStringLiteral("AddSound.Bmp")
                         : QStringLiteral("addvideo");
  AddMedBtn->setIcon(PlayerGlyph(AddPicture));

  if (AppGlobals.QuikShowActive) StartQuickShow();
  // An interval of 0 (no time chosen) never fires, rather than firing without pause.
  media::startTimerGuarded(*Timer1, AppGlobals.QuikShowInterval);

  AppGlobals.QuikTipsMode = QLatin1Char('M');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('M'), this});
}

// FormShow turns these off for a CD track and on for anything else. The start and end buttons are
// not among them, since on a CD they change the track.
void TMDIChild3::setMediaButtonsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{PrevBtn, NextBtn, CaptureBtn, MedMaxBtn, MedBtnSave, ReptBtn,
                                                     TrackBar1, TrackBar2, MuteBtn})
    w->setEnabled(on);
  CaptureStillPicture1->setEnabled(on);
  ContinousPlay1->setEnabled(on);
}

void TMDIChild3::openSource(const QString& path) {
  // The marks belong to one file and are reset for each one opened, also for the next of a list;
  // an end of -1 stands for the end of the file.
  SelectionStart = 0;
  SelectionEnd = -1;
  setWindowTitle(path);
  // A web address (from the internet dialog) streams; anything else is a file.
  if (const QUrl web = fetch::WebAddress(path); web.isValid())
    Media->openUrl(web);
  else
    Media->open(path);
  // A file starts playing as soon as it is opened.
  Media->play();
}

// Looks for the drive at each call instead of reusing CdDevice. When it is not ready, the drive's
// message is shown and Media keeps the source it had.
void TMDIChild3::openCdTrack() {
  const media::cd::Drive drive = media::cd::findDrive();
  if (drive.status != media::cd::Status::Ready) {
    notices::show(notices::ApplicationTitle, drive.message, notices::Icon::Information, this);
    return;
  }
  CdDevice = drive.device;
  Media->openUrl(media::cd::trackUrl(CdTrack, CdDevice));
  Media->play();
}

void TMDIChild3::FormActivate() {
  if (AppGlobals.ColorsChanged) ApplyColors();
  windows::Host* h = windows::host();
  if (!h) return;
  h->selectOpenedItem(windowTitle());
  h->setChildCaption(windowTitle());
  const int widths[] = {400, 200, 200, 200, 150};
  h->setStatusPanel(0, text::afterLastSeparator(windowTitle()), widths[0]);
  // Blanks what another window may have left in these panels; panel 2 is then filled only for a
  // size of at least 1 byte.
  for (int i = 1; i < 5; ++i) h->setStatusPanel(i, QString(), widths[i]);
  if (FileBytes >= 1) h->setStatusPanel(2, PlayerSizeText(FileBytes), widths[2]);
}

void TMDIChild3::ApplyColors() {
  const TGlobals& g = AppGlobals;
  PaintMenus(AdvMainMenu1);
  PaintForm(this, nullptr, SchemeRow::MainWindow);
  Frame1->setGradient(RowGradient(SchemeRow::MainWindow));
  Frame1->setFontColor(SchemeColor(g.SelectionWindowTextColor));
  FrameLabel->setTextColor(SchemeColor(g.SelectionWindowTextColor));
  AdvToolBar1->setGradient(RowGradient(SchemeRow::MainWindow));
  PaintGlowButtons({PlayBtn, PauseBtn, StopBtn, MedStrtBtn, MedLastBtn, PrevBtn, NextBtn, PrevFrameBtn, NextFrameBtn,
                    ReptBtn, MuteBtn, MedMaxBtn, CaptureBtn, MedBtnSave, AddMedBtn, THelpBtn});
  QFont f = CaptureBtn->font();
  f.setBold(g.BoldText);
  CaptureBtn->setFont(f);
}

void TMDIChild3::CycleFrameColors() {
  // Paints the current step and only then advances, so the first tick after FormShow shows step 0
  // and the eighth shows it again.
  const FrameColorSet c = FrameColorsAt(FrameColorStep);
  const QColor from = SchemeColor(c.from);
  const QColor to = SchemeColor(c.to);
  Frame1->setGradient({from, to, to, from});
  Frame1->setFontColor(SchemeColor(c.text));
  FrameLabel->setTextColor(SchemeColor(c.text));
  FrameColorStep = NextFrameColorStep(FrameColorStep);
}

void TMDIChild3::Timer1Timer() {
  // A running list takes the tick for its pictures, also over a video. A video without a list
  // leaves the tick unused, since only the frame has colours to cycle.
  if (AppGlobals.PlayListRunning)
    ShowNextAlbumPicture();
  else if (!IsVideo)
    CycleFrameColors();
}

// ------------------------------------------------------------------ playing

void TMDIChild3::StateChanged() {
  // The title follows the source, so it can differ from Caption once a list has moved on;
  // closeEvent allows for that.
  const QString source = SourceFile();
  if (!source.isEmpty()) setWindowTitle(source);
  // The status bar names the active window's file: a player behind another
  // window (a file ending, the next of a list) leaves it alone.
  const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
  // A window without a QMdiSubWindow as its parent skips this test and goes on to update the
  // panel.
  if (sub && !(sub->windowState() & Qt::WindowActive)) return;
  if (windows::Host* h = windows::host()) h->setStatusPanel(0, text::afterLastSeparator(windowTitle()));
}

// With a queue of three, the ends of entries 0 and 1 open 1 and 2; the next end makes QueueIndex 3
// and stops the list. The queue is read anew each time, and without a main window it is empty,
// which ends the list at once.
void TMDIChild3::EndOfFile() {
  if (!AppGlobals.PlayListRunning) return;
  const QStringList queue = windows::host() ? windows::host()->playQueue() : QStringList();
  ++QueueIndex;
  if (QueueIndex >= queue.size()) {
    AppGlobals.PlayListRunning = false;  // the list is done; the last file stays
    return;
  }
  openSource(queue[QueueIndex]);
}

// QueueIndex grows with each failure, so a list of files that all fail still comes to its end.
void TMDIChild3::mediaFailed(const QString& message) {
  notices::show(notices::ApplicationTitle, message, notices::Icon::Warning, this);
  // One file that cannot be played does not stop the rest of the list.
  if (AppGlobals.PlayListRunning) EndOfFile();
}

void TMDIChild3::PlayBtnClick() {
  if (Media->state() != media::Player::State::Playing) Media->play();
}

void TMDIChild3::PauseBtnClick() {
  // The CD player's pause also resumes.
  if (Mci && Media->state() == media::Player::State::Paused)
    Media->play();
  else
    Media->pause();
}

void TMDIChild3::StopBtnClick() { Media->stop(); }

void TMDIChild3::MedStrtBtnClick() {
  // On a CD this goes one track back; at track 1 it opens track 1 again.
  if (!Mci) return Media->seekToStart();
  CdTrack = qMax(1, CdTrack - 1);
  openCdTrack();
}

void TMDIChild3::MedLastBtnClick() {
  if (!Mci) return Media->seekToEnd();
  ++CdTrack;
  openCdTrack();
}

void TMDIChild3::PrevBtnClick() { SelectionStart = Media->position(); }

void TMDIChild3::NextBtnClick() { SelectionEnd = Media->position(); }

void TMDIChild3::PrevFrameBtnClick() { Media->stepBack(); }

void TMDIChild3::NextFrameBtnClick() { Media->stepForward(); }

void TMDIChild3::ReptBtnClick() {
  // RepeatOn is the one state; menu text, check mark, icons and player are set from it. The menu
  // command has already flipped its own check when it arrives here, and setChecked brings it into
  // line; that call does not emit triggered, so there is no loop.
  RepeatOn = !RepeatOn;
  ContinousPlay1->setText(RepeatOn ? QStringLiteral("Do Not Play Continously") : QStringLiteral("Continous Play"));
  ContinousPlay1->setChecked(RepeatOn);
  ContinousPlay1->setIcon(ImageList1(RepeatOn ? 81 : 83));
  Media->setRepeat(RepeatOn);
  ReptBtn->setIcon(PlayerGlyph(RepeatOn ? QStringLiteral("Undo.Bmp") : QStringLiteral("Undo3.Bmp")));
}

void TMDIChild3::MuteBtnClick() {
  MuteOn = !MuteOn;
  Media->setMuted(MuteOn);
  MuteBtn->setIcon(PlayerGlyph(MuteOn ? QStringLiteral("Undo.Bmp") : QStringLiteral("Sound.Bmp")));
}

void TMDIChild3::MedMaxBtnClick() {
  // Size mode 0 fills the whole area; 2 keeps the picture's proportions.
  SizeToggle = !SizeToggle;
  MediaPlayer1->setFit(SizeToggle ? media::VideoView::Fit::Stretch : media::VideoView::Fit::KeepAspect);
  MedMaxBtn->setIcon(PlayerGlyph(SizeToggle ? QStringLiteral("Video.BMP") : QStringLiteral("ETIRER.BMP")));
}

void TMDIChild3::TrackBar1Change(int value) {
  // The stored value is read back from the player. Full volume is 0 dB, so qMin stores it as -1,
  // the slider's upper end.
  Media->setVolume(media::linearVolume(value));
  // The next player starts at this volume ("Options.INI" keeps it).
  AppGlobals.PlayerVolume = qMin(-1, media::hundredthsDb(Media->volume()));
}

void TMDIChild3::TrackBar2Change(int value) {
  // While a file plays the bar only shows the position, so moving it does not seek; on a CD track
  // it does not seek in any state.
  if (Mci || Media->state() == media::Player::State::Playing) return;
  Media->setPosition(PositionOfBar(value, Media->duration()));
}

// ------------------------------------------------------------------ still, selection

void TMDIChild3::CaptureBtnClick() {
  // The checks run in order: without a frame no file is reserved, and an empty path skips
  // WriteImage, which leaves the error text in the message empty.
  const QImage still = Media->currentFrame();
  if (still.isNull()) {
    notices::notice(QStringLiteral("There is no picture on show to capture."), this);
    return;
  }
  // A new file for every still: an earlier one may be open in a picture window.
  const QString folder = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Pictures"));
  const QString path = media::reserveStillFile(folder);
  QString error;
  if (path.isEmpty() || !imagefiles::WriteImage(still, path, JpegWriteQuality(), &error)) {
    if (!path.isEmpty()) QFile::remove(path);
    notices::error(QStringLiteral("The picture could not be saved in \"%1\". %2").arg(folder, error), this);
    return;
  }
  AppGlobals.OpenFromFile = true;
  OpenFile(path);
  if (IsVideo) ViewArea->setCurrentWidget(MediaPlayer1);
}

void TMDIChild3::MedBtnSaveClick() {
  // One save at a time; saving_ is set below and also lets closeEvent cancel the job.
  if (saving_) return;
  int filter = 0;
  QString target = notices::service().saveFileName(this, QStringLiteral("Save Video File as AVI Format"),
                                                   QFileInfo(SourceFile()).absolutePath(),
                                                   QStringLiteral("AVI Files (*.AVI)"), &filter);
  if (target.isEmpty()) return;
  if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".AVI");
  // Playing stops; a paused player keeps its picture and frees the GUI at once
  // (stopping a large video's pipeline holds it for a moment).
  Media->pause();
  // Copied before the job starts, because its function works on these values and does not touch
  // the window from the worker. An unset end becomes the full length.
  const QString source = SourceFile();
  const qint64 start = SelectionStart;
  const qint64 end = SelectionEnd < 0 ? Media->duration() : SelectionEnd;

  auto* progress = new QProgressDialog(QStringLiteral("Saving the selection as \"%1\"...")
                                           .arg(text::afterLastSeparator(target)),
                                       QStringLiteral("Cancel"), 0, 1000, this);
  progress->setWindowTitle(notices::ApplicationTitle);
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(300);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  auto* task = work::run(this, [source, target, start, end](work::Control& c) {
    return media::saveSelection(source, target, start, end, c);
  });
  saving_ = task;
  connect(task, &work::Job::progress, progress, [progress](qint64 done, qint64 total) {
    // Scaled to 0 to 1000, so a quarter done gives 250. The top is held at 999 because a
    // QProgressDialog resets and hides itself at its maximum, and closing it is left to finish.
    if (total > 0) progress->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 999)));
  });
  connect(progress, &QProgressDialog::canceled, task, &work::Job::cancel);
  // The dialog deletes itself on close, perhaps before the job ends; the QPointer then turns null
  // and finish skips it.
  const QPointer<QProgressDialog> dialog(progress);
  // Shared by the result, the failure and the cancellation, so each of them closes the dialog,
  // shows one message and emits selectionSaved.
  auto finish = [this, dialog](bool ok, const QString& message) {
    if (dialog) dialog->close();
    if (ok)
      notices::notice(message, this);
    else
      notices::error(message, this);
    emit selectionSaved(ok, message);
  };
  task->onResult(this, [finish](const media::SaveResult& r) { finish(r.ok(), r.message); });
  connect(task, &work::Job::failed, this, [finish](const QString& m) {
    finish(false, QStringLiteral("The selection could not be saved: %1").arg(m));
  });
  connect(task, &work::Job::cancelled, this,
          [finish] { finish(false, QStringLiteral("Saving the selection was cancelled; no file was written.")); });
}

// ------------------------------------------------------------------ add to the list

void TMDIChild3::AddMedBtnClick() {
  // Hands the file to a record form in one of three ways: an existing record is opened, a form
  // just being shown takes the file from AppGlobals, or a form already on screen gets an append
  // request.
  const std::optional<Kind> kind = PlayerAddKind(FileType);
  if (!kind) return;
  const QString source = SourceFile();
  const QString name = text::afterLastSeparator(source);
  TGlobals& g = AppGlobals;
  g.AddFromPlayer = true;
  g.PlayerFileName = name;
  g.PlayerFilePath = source;
  g.PlayerRecordID = RecordId;
  const auto clearHandOver = [&g] {
    g.AddFromPlayer = false;
    g.PlayerRecordID = -1;
  };
  if (RecordId != -1) {
    windows::open(windows::RecordFormRequest{*kind, RecordId});
    // The record is shown; a pending hand-over would keep later showings out of edit mode.
    clearHandOver();
    return;
  }
  // A form that was hidden adds the record itself while it is shown.
  windows::open(windows::RecordFormRequest{*kind, std::nullopt});
  // A lowered flag means the form has taken the hand-over; appending as well would add the file
  // twice.
  if (!g.AddFromPlayer) return;
  // The form was on screen already: the record is added here. Only a video
  // is saved at once; music and sound wait in the form for the user.
  windows::open(windows::AppendRecordRequest{*kind, AddedItemValues(*kind, name, source), *kind == Kind::Video});
  clearHandOver();
}

// ------------------------------------------------------------------ closing

void TMDIChild3::closeEvent(QCloseEvent* e) {
  // The save job, the player, the list and the timer are stopped before the window goes, so that
  // no tick or end of file opens anything more.
  if (saving_) saving_->cancel();
  Media->stop();
  if (Mci) AppGlobals.MCIPlayback = false;
  AppGlobals.PlayListRunning = false;
  AppGlobals.QuikShowActive = false;
  Timer1->stop();
  if (windows::Host* h = windows::host()) {
    h->removeOpenedItem(Caption);
    // A list may have renamed the window since it opened, so both names are taken out of the
    // opened items.
    if (windowTitle() != Caption) h->removeOpenedItem(windowTitle());
  }
  e->accept();
}

void RegisterMediaPlayer() {
  windows::registerOpener<windows::PlayerRequest>([](const windows::PlayerRequest& r) -> QWidget* {
    // Made without a parent; with a main window, showing it is left to the code that gets it back.
    // Its delete-on-close attribute frees it.
    auto* w = new TMDIChild3(r);
    // Without a main window (a test, a tool) it is a window of its own.
    if (!windows::host()) w->show();
    return w;
  });
}
