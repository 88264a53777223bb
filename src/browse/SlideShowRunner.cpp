/*
 * Plays a slide show in two halves: an engine that decides at each timer tick what happens next,
 * and a modal window that carries it out through the hooks it implements. The window must have its
 * plan, read from the catalogue or handed in, before it is shown, because the first show event
 * takes geometry, colours and audio from it, then starts the timer and readies the engine. A tick
 * starts an audio file if none is playing, shows one picture and moves on, or ends the run when
 * the plan is used up. Ending the dialog goes through done(), which stops the timer, the effects
 * and the audio.
 */
#include "browse/SlideShowRunner.h"

#include "browse/SlideShowTree.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/image/ImageRead.h"
#include "platform/media/Player.h"
#include "platform/media/Timing.h"
#include "platform/transition/Transitions.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

TSLSRun1* SLSRun1 = nullptr;

// ------------------------------------------------------------ the rules

double SizeFactor(int windowShare) {
  switch (windowShare) {
    case 1: return 0.75;
    case 2: return 0.5;
    case 3: return 0.25;
    default: return 1.0;
  }
}

// On a 1920x1080 screen share 1 gives 1440x810, centred at an offset of (240, 135). The offset is
// added to the screen's own top left corner, so the window stays on a second monitor whose origin
// is not (0, 0).
QRect RunnerGeometry(const QRect& screen, int windowShare, bool centre) {
  const double f = SizeFactor(windowShare);
  const int w = int(std::lround(screen.width() * f));
  const int h = int(std::lround(screen.height() * f));
  QPoint at = screen.topLeft();
  if (centre) at += QPoint(int(std::lround((screen.width() - w) / 2.0)), int(std::lround((screen.height() - h) / 2.0)));
  return {at, QSize(w, h)};
}

// Two seconds become 3000 ms here; a five second transition becomes 6250 ms below.
int PictureIntervalMs(int pictureSeconds) { return int(std::lround(pictureSeconds * 1000 * 1.5)); }
int TransitionMs(int transitionSeconds) { return int(std::lround(transitionSeconds * 1000 * 1.25)); }
int TransitionNumber(int transitionIndex) {
  // Wide of the list either way: no transition below it, the last above it.
  if (transitionIndex >= transition::kCount) return transition::kCount;
  // Stored indexes count from 0 and transition numbers from 1, hence the + 1; index -1 gives 0.
  // The return above also keeps the largest int from overflowing here.
  return transition::clampNumber(transitionIndex + 1);
}
// lround takes halves away from zero: factor 0.75 gives 337.5 and so 338.
int RotationSize(double factor) { return int(std::lround(450 * factor)); }

std::vector<SlideShowItem> AlbumSlides(const QTreeWidget* albumTree, const QString& album) {
  std::vector<SlideShowItem> out;
  for (const QTreeWidgetItem* node : slidetree::ListItems(albumTree, album))
    out.push_back({slidetree::ItemOf(node).path, NodeRecordId(node)});
  return out;
}

// ------------------------------------------------------------ the engine

void RunnerEngine::setPlan(RunPlan plan) {
  // Both cursors go back to the start, but ready_ is left alone: a new plan does not set ticks
  // going, start() does.
  plan_ = std::move(plan);
  current_ = 0;
  nextAudio_ = 0;
  stop_ = pause_ = false;
  firstTick_ = true;
}

void RunnerEngine::start() {
  firstTick_ = true;
  ready_ = true;
}

void RunnerEngine::tick() {
  if (!ready_) return;
  // Tested before the pause, because Esc sets both flags: the other way round a stopped run would
  // return as paused at each tick and never close.
  if (stop_) {
    hooks_.stopAudio();
    finish();
    return;
  }
  // The timer keeps running during a pause; ticks end here, so neither cursor moves.
  if (pause_) return;
  startNextAudio();
  const auto& pictures = plan_.pictures;
  // The end is noticed one tick after the last picture, which therefore gets its full time on
  // screen. An empty plan ends at the first tick, and an entry with record ID 0 ends the run where
  // it stands.
  if (current_ >= int(pictures.size()) || pictures[size_t(current_)].recordId == 0) {
    stop_ = true;
    finish();
    return;
  }
  // A picture that cannot be read leaves the one on screen; it counts as shown.
  hooks_.showPicture(pictures[size_t(current_)]);
  ++current_;
  // The timer starts with the short first delay and changes once to the show's own pace, for
  // example 3000 ms for two seconds. The lower limit of one second keeps a stored 0 from making
  // the timer fire without pause.
  if (firstTick_) {
    firstTick_ = false;
    hooks_.setTickInterval(PictureIntervalMs(std::max(plan_.settings.pictureSeconds, 1)));
  }
}

// Called from tick(), so a file that ends is followed by the next one at the next picture, not at
// once. The list is played through once.
void RunnerEngine::startNextAudio() {
  if (nextAudio_ >= plan_.audio.size() || !hooks_.audioIdle()) return;
  // A blank entry (an audio record that had no path) must not hold up the rest.
  while (nextAudio_ < plan_.audio.size() && plan_.audio.at(nextAudio_).trimmed().isEmpty()) ++nextAudio_;
  if (nextAudio_ >= plan_.audio.size()) return;
  // The cursor moves on before the file is started, so one that fails to play is not tried again.
  hooks_.startAudio(plan_.audio.at(nextAudio_++));
}

void RunnerEngine::keyPressed(int key, const QString& text) {
  if (key == Qt::Key_Escape) {
    pause_ = stop_ = true;
    hooks_.stopAudio();
  } else if (text == QLatin1String("P") || text == QLatin1String("p")) {
    // A second P while the message is open must not open another, and after Esc there is nothing
    // left to pause.
    if (pause_) return;
    pause_ = true;
    hooks_.pauseAudio();
    // The call returns only when the message is answered. stop_ is looked at again afterwards,
    // since it may have been set in the meantime and the audio must then stay silent.
    if (hooks_.askToContinue() && !stop_) {
      pause_ = false;
      hooks_.resumeAudio();
    }
  }
}

// ready_ is cleared first, because closeShow() comes back into the engine through done() and
// closed(), and a late tick must find it off.
void RunnerEngine::finish() {
  ready_ = false;
  hooks_.closeShow();
}

void RunnerEngine::closed() {
  hooks_.stopAudio();
  stop_ = pause_ = false;
  ready_ = false;
}

// ------------------------------------------------------------ the window

TSLSRun1::TSLSRun1(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SLSRun1"));
  setWindowTitle(QStringLiteral("Run Slide Show"));
  setModal(true);
  SLSRun1 = this;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  Image1 = new SlideView(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  lay->addWidget(Image1);
  Timer1.setSingleShot(false);
  connect(&Timer1, &QTimer::timeout, this, &TSLSRun1::Timer1Timer);
  // The rotation only produces finished images; the view shows each one as it arrives.
  connect(&rotation_, &SlideRotation::stepReady, Image1, &SlideView::showSlide);
  connect(&Image1->player(), &transition::TransitionPlayer::finished, this, [this] {
    // The stored step is taken out of the member before it runs, so it runs once. After a plain
    // transition the member is empty and nothing follows.
    if (auto then = std::exchange(afterTransition_, nullptr)) then();
  });
  // Pictures come from the catalogue unless a test says otherwise.
  source_ = [this](const SlideShowItem& entry, QSize size) -> std::optional<QImage> {
    if (!store_) return std::nullopt;
    const auto bytes = store_->pictureBytes(entry.recordId);
    if (!bytes) return std::nullopt;
    return DecodeStoredPicture(*bytes, entry.path, size);
  };
}

TSLSRun1::~TSLSRun1() {
  // A newer window may have put itself into the global already; only its current owner clears it.
  if (SLSRun1 == this) SLSRun1 = nullptr;
}

bool TSLSRun1::LoadFromGlobals() {
  // The store is kept for the whole run, since the default picture source reads each picture
  // through it when its turn comes.
  if (!store_) {
    store_ = SlideShowStore::open();
    if (!store_) return false;
  }
  RunPlan plan;
  if (AppGlobals.RunSlideShowOnAlbum) {
    // The album plays with the start values: full screen, no effect, a red
    // frame on black.
    windows::Host* host = windows::host();
    plan.pictures = AlbumSlides(host ? host->catalogTree(Kind::Picture) : nullptr, AppGlobals.CurrentAlbum);
  } else {
    const auto show = store_->load(AppGlobals.SlideShowName);
    if (!show) {
      notices::error(store_->lastError(), this);
      return false;
    }
    // Without a settings row the plan keeps its runner start values. A name that matches nothing
    // is no error: it gives an empty plan, and the run closes at its first tick.
    if (show->hasSettings) plan.settings = show->settings;
    plan.pictures = show->pictures;
    for (const SlideShowItem& a : show->music) plan.audio << a.path;
  }
  setPlan(std::move(plan));
  return true;
}

void TSLSRun1::setPlan(RunPlan plan) { engine_.setPlan(std::move(plan)); }

void TSLSRun1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can get further show events; only the first may set up and start the run.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TSLSRun1::FormShow() {
  const SlideShowSettings& s = engine_.plan().settings;
  QWidget* main = windows::mainForm();
  // The show opens on the screen that holds the main window, or on the primary one without it.
  QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  if (screen) setGeometry(RunnerGeometry(screen->geometry(), s.windowShare, s.centre));
  // The border is the window's own colour around the picture view.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, SchemeColor(s.borderColor));
  setPalette(pal);
  const int border = std::clamp(s.borderWidth, 0, 20);
  layout()->setContentsMargins(border, border, border, border);
  // The show's background until the first picture, and where its first
  // transition starts.
  const SlideStyle style = slideStyle();
  QLinearGradient backdrop(0, 0, 0, 1);
  // Coordinates run from 0 to 1 over the painted shape, so the gradient spans the view's height at
  // whatever size it has.
  backdrop.setCoordinateMode(QGradient::ObjectBoundingMode);
  backdrop.setColorAt(0, style.backgroundFrom);
  backdrop.setColorAt(1, style.backgroundTo);
  Image1->setBackdrop(QBrush(backdrop));
  Image1->showSlide(QImage());
  // A show without audio gets no player, which is why the audio hooks below accept a null one.
  if (!engine_.plan().audio.isEmpty() && !player_) {
    player_ = std::make_unique<media::Player>();
    connect(player_.get(), &media::Player::failed, this, [this] { MediaPlayer1ErrorAbort(); });
  }
  media::startTimerGuarded(Timer1, kFirstTickMs);
  engine_.start();
  activateWindow();
  setFocus();
}

SlideStyle TSLSRun1::slideStyle() const {
  const SlideShowSettings& s = engine_.plan().settings;
  SlideStyle style;
  style.backgroundFrom = SchemeColor(s.backgroundFrom);
  style.backgroundTo = SchemeColor(s.backgroundTo);
  style.fit = true;
  style.framed = !s.omitFrame;
  style.frameColor = SchemeColor(s.frameColor);
  style.frameWidth = std::max(s.frameWidth, 0);
  return style;
}

bool TSLSRun1::showPicture(const SlideShowItem& entry) {
  const QSize size = Image1->size().expandedTo(QSize(1, 1));
  const std::optional<QImage> picture = source_ ? source_(entry, size) : std::nullopt;
  // Returns before anything is stopped, so an unreadable picture leaves a running effect
  // undisturbed.
  if (!picture || picture->isNull()) return false;
  // A transition or rotation still running gives way to this picture.
  afterTransition_ = nullptr;
  rotation_.stop();
  // The follow-up step is already cleared, so a finished signal sent while the old transition ends
  // cannot start the previous picture's rotation.
  Image1->endTransition();
  const SlideShowSettings& s = engine_.plan().settings;
  // Kind 1 is a transition, 2 the rotation, 3 a transition that leads into the rotation; other
  // values show the slide at once.
  switch (s.effectKind) {
    case 1:
      Image1->transitionTo(TransitionNumber(s.transition), ComposeSlide(*picture, size, slideStyle()),
                           TransitionMs(std::max(s.transitionSeconds, 0)));
      break;
    case 2:
      startRotation(*picture, entry, false);
      break;
    case 3:
      startRotation(*picture, entry, true);
      break;
    default:
      Image1->showSlide(ComposeSlide(*picture, size, slideStyle()));
      break;
  }
  return true;
}

void TSLSRun1::startRotation(const QImage& picture, const SlideShowItem& entry, bool viaTransition) {
  const SlideShowSettings& s = engine_.plan().settings;
  const QSize size = Image1->size().expandedTo(QSize(1, 1));
  const int side = std::max(RotationSize(SizeFactor(s.windowShare)), 1);
  // Drawn from the picture's file; where that cannot be read (moved, or a
  // path from another system), from the stored picture.
  QImage card;
  if (!entry.path.isEmpty()) {
    imagefiles::ReadOptions options;
    options.fitInto = QSize(side, side);
    if (auto read = imagefiles::ReadImage(entry.path, options); read.ok()) card = read.image;
  }
  if (card.isNull()) card = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // The card is fitted to the side whatever size was read: 800x600 with side 450 is drawn as
  // 450x337.5, and a smaller picture is enlarged.
  QSizeF cardSize = QSizeF(card.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatio);
  const QRectF cardRect(QPointF((size.width() - cardSize.width()) / 2.0, (size.height() - cardSize.height()) / 2.0),
                        cardSize);
  const SlideStyle style = slideStyle();
  // The card spins over the flat start colour of the background.
  SlideStyle flat = style;
  flat.backgroundTo = flat.backgroundFrom;
  const QImage background = SlideBackground(size, flat);
  QPen outline(Qt::NoPen);
  if (style.framed && style.frameWidth > 0) outline = QPen(style.frameColor, style.frameWidth);
  // The 72 steps share the picture's time on screen with its transition.
  const int left = PictureIntervalMs(std::max(s.pictureSeconds, 1)) -
                   (viaTransition ? TransitionMs(std::max(s.transitionSeconds, 0)) : 0);
  // Dividing by 80 rather than 72 leaves some rest at the end: 3000 ms gives steps of 37 ms, 2664
  // ms in all. A transition longer than the interval makes the time left negative, and the lower
  // limit of 8 ms then applies.
  const int stepMs = std::clamp(left / 80, 8, 40);
  if (!viaTransition) {
    rotation_.start(card, background, cardRect, outline, stepMs);
    return;
  }
  // Captured by value, because these locals are gone when the transition ends.
  afterTransition_ = [this, card, background, cardRect, outline, stepMs] {
    rotation_.start(card, background, cardRect, outline, stepMs);
  };
  // The transition leads to step 0 of the rotation, so the picture does not jump when the spinning
  // begins.
  Image1->transitionTo(TransitionNumber(s.transition), SlideRotation::Step(card, background, cardRect, 0, outline),
                       TransitionMs(std::max(s.transitionSeconds, 0)));
}

// A paused player does not count as idle, so a pause never skips to the next file.
bool TSLSRun1::audioIdle() { return !player_ || player_->state() == media::Player::State::Stopped; }

void TSLSRun1::startAudio(const QString& path) {
  if (!player_) return;
  playing_ = path;
  player_->open(path);
  player_->play();
}

void TSLSRun1::stopAudio() {
  if (player_) player_->stop();
}

void TSLSRun1::pauseAudio() {
  if (player_ && player_->state() == media::Player::State::Playing) player_->pause();
}

void TSLSRun1::resumeAudio() {
  // Only a paused file goes on; one that had already ended is not played again.
  if (player_ && player_->state() == media::Player::State::Paused) player_->play();
}

bool TSLSRun1::askToContinue() {
  return notices::service().message(this, notices::ErrorCaption, QStringLiteral("Pausing . . . Click OK to Continue..."),
                                    notices::Icon::Information, notices::Buttons::Ok) == notices::Answer::Ok;
}

void TSLSRun1::MediaPlayer1ErrorAbort() {
  // The show goes on; the next file starts at a later picture.
  notices::service().message(this, notices::ErrorCaption,
                             QStringLiteral("File : ") + playing_ + QStringLiteral(" Cannot be Played - Check File Path "),
                             notices::Icon::Error, notices::Buttons::Ok);
}

void TSLSRun1::setTickInterval(int ms) { media::startTimerGuarded(Timer1, ms); }

void TSLSRun1::closeShow() { done(QDialog::Accepted); }

void TSLSRun1::keyPressEvent(QKeyEvent* e) {
  // Esc must not reach QDialog, which would close the window at once instead of letting the engine
  // end the run.
  if (e->key() == Qt::Key_Escape || e->text() == QLatin1String("P") || e->text() == QLatin1String("p")) {
    engine_.keyPressed(e->key(), e->text());
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TSLSRun1::done(int r) {
  // The clean-up runs once even if done() is called again. The flag is never reset, so a window
  // object serves a single run.
  if (!closing_) {
    closing_ = true;
    Timer1.stop();
    rotation_.stop();
    afterTransition_ = nullptr;
    Image1->player().cancel();
    engine_.closed();
  }
  QDialog::done(r);
}
