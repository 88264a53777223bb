/*
 * Takes the choices for a quick slide show and then plays one album's pictures. The OK handler of
 * the dialog leaves the album, the interval and the active flag in AppGlobals and the transition
 * in a variable private to this code. QuickShowView::start reads the album from there, sets its
 * QuickShowWalk on it, opens the picture source and shows the first picture. Each later
 * ShowNextAlbumPicture asks the walk for one record ID, loads that picture and hands it to the
 * transition. A successful start has to come first, as the walk yields nothing before it.
 */
#include "browse/QuickSlideShow.h"

#include "platform/DialogParts.h"
#include "browse/SlideShowStore.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/StyledWidgets.h"
#include "platform/transition/Transitions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

TQuikShow1* QuikShow1 = nullptr;

namespace {
int chosenTransition = 0;
}

// Mirrors the entries the constructor puts in the time box, 5 to 60 seconds in steps of 5: entry 2
// gives (2 + 1) * 5000 = 15000, the last entry, 11, gives 60000. Change both together.
int QuikShowIntervalFor(int timeIndex) { return timeIndex < 0 ? 0 : (timeIndex + 1) * 5000; }
int QuikShowTransition() { return chosenTransition; }

// ------------------------------------------------------------------ dialog

TQuikShow1::TQuikShow1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QuikShow1"));
  setWindowTitle(QStringLiteral("Quick Slide Show"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);
  resize(560, 400);
  Frame1 = DialogFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* grid = new QGridLayout(Frame1);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(14);
  Label1 = new SmoothLabel(QStringLiteral("Select Transition Effect"), Frame1);
  Label2 = new SmoothLabel(QStringLiteral("Select Starting Photo Album"), Frame1);
  Label3 = new SmoothLabel(QStringLiteral("Select Picture Display Time"), Frame1);
  ListBox1 = new QListWidget(Frame1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setToolTip(QStringLiteral("Transition List between pictures"));
  CMBALBUM = new QComboBox(Frame1);
  CMBALBUM->setObjectName(QStringLiteral("CMBALBUM"));
  CMBSSTIME = new QComboBox(Frame1);
  CMBSSTIME->setObjectName(QStringLiteral("CMBSSTIME"));
  CMBSSTIME->setToolTip(QStringLiteral("Select Seconds to Hold a single Picture in Slide Show"));
  for (int s = 5; s <= 60; s += 5) CMBSSTIME->addItem(QStringLiteral("%1 Seconds").arg(s));
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(ListBox1, 1, 0, 5, 1);
  grid->addWidget(Label2, 1, 1);
  grid->addWidget(CMBALBUM, 2, 1);
  grid->addWidget(Label3, 3, 1);
  grid->addWidget(CMBSSTIME, 4, 1);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->addLayout(OkCancelHelpRow(Frame1, OKBtn1, CancelBtn, HelpBtn,
      QStringLiteral("Run Quick Slide Show"),
      QStringLiteral("Close Quick Slide Show Window"),
      QStringLiteral("help wih Quick Slide Show Window")), 6, 0, 1, 2);
  connect(OKBtn1, &QPushButton::clicked, this, &TQuikShow1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TQuikShow1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TQuikShow1::HelpBtnClick);
}

void TQuikShow1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

// Runs at every show requested by the program and puts each choice back on its first entry, so
// earlier picks are not remembered. The transitions and albums are refilled first because clearing
// them drops the current entry.
void TQuikShow1::FormShow() {
  ApplyColors();
  FillTransitions();
  FillAlbumNames();
  if (CMBALBUM->count() > 0) CMBALBUM->setCurrentIndex(0);
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  CMBSSTIME->setCurrentIndex(0);
}

void TQuikShow1::ApplyColors() {
  PaintForm(this, Frame1);
  const QColor text = SchemeColor(AppGlobals.SelectionWindowTextColor);
  for (SmoothLabel* l : {Label1, Label2, Label3}) l->setTextColor(text);
  PaintListBoxes({ListBox1});
  PaintEntryFields({CMBALBUM, CMBSSTIME});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, Label2, Label3, CMBALBUM, CMBSSTIME, OKBtn1, CancelBtn, HelpBtn});
}

void TQuikShow1::FillTransitions() {
  ListBox1->clear();
  ListBox1->addItems(transition::names());
}

void TQuikShow1::FillAlbumNames() {
  CMBALBUM->clear();
  windows::Host* host = windows::host();
  const QTreeWidget* tree = host ? host->catalogTree(Kind::Picture) : nullptr;
  // The box was already cleared, so without a host or tree it stays empty instead of offering old
  // names.
  if (!tree) return;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) CMBALBUM->addItem(NodeListName(tree->topLevelItem(i)));
}

void TQuikShow1::OKBtn1Click() {
  AppGlobals.QuikShowActive = true;
  AppGlobals.QuikShowInterval = QuikShowIntervalFor(CMBSSTIME->currentIndex());
  AppGlobals.QuikShowAlbum = CMBALBUM->currentText();
  // Kept from here: the dialog may be used again while the show runs.
  chosenTransition = ListBox1->currentRow() < 0 ? 0 : transition::clampNumber(ListBox1->currentRow() + 1);
  accept();
}

void TQuikShow1::CancelBtnClick() { reject(); }

void TQuikShow1::HelpBtnClick() { ShowHelpPage(QStringLiteral("view_picture_slide_show_music.htm")); }

// ------------------------------------------------------------------ the walk

bool QuickShowWalk::start(const QTreeWidget* albumTree, const QString& album) {
  tree_ = albumTree;
  album_ = album;
  nextChild_ = 0;
  pictureId_ = -1;
  // The tree is only searched here, not walked; the first call of next() takes child 0.
  started_ = FindListItem(tree_, album_) != nullptr;
  return started_;
}

// Remembers its place as a child number rather than a node pointer, so it can go on after the
// nodes were rebuilt. The number moves on even past a node without a record, so the walk cannot
// get stuck: children with IDs 7, none, 9 give 7, 7, 9.
std::optional<qint64> QuickShowWalk::next() {
  if (!started_) return std::nullopt;
  QTreeWidgetItem* album = FindListItem(tree_, album_);
  // Has to come before childCount(), which would otherwise count 0 for a list not opened yet and
  // end the show at once.
  if (album) FillListNode(album);  // a list makes its items when first opened
  if (!album || nextChild_ >= album->childCount()) return std::nullopt;
  const qint64 id = NodeRecordId(album->child(nextChild_++));
  if (id >= 0) pictureId_ = id;
  return pictureId_;
}

// ------------------------------------------------------------------ the pane

QuickShowView::QuickShowView(QWidget* parent) : SlideView(parent) { setObjectName(QStringLiteral("Image1")); }

// Can be called again for a new show: it ends a running transition and begins at the album's first
// picture. True means that the album and the pictures could be opened, even if the first picture
// itself fails to load.
bool QuickShowView::start(const QTreeWidget* albumTree) {
  endTransition();
  shownId_ = -1;
  if (!albumTree) {
    windows::Host* host = windows::host();
    albumTree = host ? host->catalogTree(Kind::Picture) : nullptr;
  }
  // The album is looked up before the catalogue is opened, so a missing album does not bring up a
  // login.
  if (!walk_.start(albumTree, AppGlobals.QuikShowAlbum)) return false;
  if (!OpenPictures()) {
    // A fresh walk counts as not started, so later timer steps do nothing after this failure.
    walk_ = QuickShowWalk();
    return false;
  }
  ShowNextAlbumPicture();
  return true;
}

bool QuickShowView::OpenPictures() {
  if (source_) return true;
  // A cancelled login stops the show quietly.
  auto store = SlideShowStore::open();
  if (!store) return false;
  // std::function needs a callable that can be copied, so the store is held by a shared pointer.
  // It stays open as long as source_ holds this function, and later starts use it again.
  source_ = [store = std::make_shared<SlideShowStore>(std::move(*store))](qint64 id, QSize size) -> std::optional<QImage> {
    const auto bytes = store->pictureBytes(id);
    if (!bytes) return std::nullopt;
    return DecodeStoredPicture(*bytes, {}, size);
  };
  return true;
}

void QuickShowView::ShowNextAlbumPicture() {
  const std::optional<qint64> id = walk_.next();
  if (!id) return;  // the album's end: the last picture stays
  // The result is ignored on purpose of the walk: a picture that fails to load uses up its step,
  // the old one stays on screen and the next step tries the following child.
  ShowPictureById(*id);
}

bool QuickShowView::ShowPictureById(qint64 id) {
  // A pane not laid out yet may have no width or height; each side is raised to at least 1, so 0 x
  // 300 becomes 1 x 300.
  const QSize frame = size().expandedTo(QSize(1, 1));
  const std::optional<QImage> picture = source_ ? source_(id, frame) : std::nullopt;
  if (!picture || picture->isNull()) return false;
  SlideStyle style;
  style.backgroundFrom = SchemeColor(AppGlobals.PictureBackColor);
  style.backgroundTo = SchemeColor(AppGlobals.PictureBackColorTo);
  // Set only once the picture has been decoded, so after a failure shownId_ still names the
  // picture shown before.
  shownId_ = id;
  transitionTo(QuikShowTransition(), ComposeSlide(*picture, frame, style), kQuikShowTransitionMs);
  return true;
}
