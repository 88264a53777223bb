/*
 * Builds the slide show editor window, in which the user gathers pictures and audio files in a
 * tree, sets effects and times, tries them on a preview and saves or runs the show. The widgets
 * write into one Settings value, and ShowEffectSettings copies it back to them with signals
 * blocked, so the two directions do not feed each other. Files come from the catalog tree visible
 * in the main window; the editor's own tree is the list that saving reads and loadShow fills. The
 * left side must be built before the right, and the transition list filled before Settings is
 * shown.
 */
#include "browse/SlideShowEditor.h"

#include "browse/ExplorerImages.h"
#include "browse/SlideShowTree.h"
#include "browse/SlideView.h"
#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/image/ImageRead.h"
#include "platform/transition/Transitions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TMDIChild4* MDIChild4 = nullptr;

namespace {

const QString kCaption = QStringLiteral("Pelmora Slide Show");
const QString kHelpPage = QStringLiteral("Creating and Running Slide Shows.htm");
// Top of both time lists and of the clamp in ShownSettings, so a clamped time has a row in the
// combo boxes.
constexpr int kMaxSeconds = 30;
// Top of both width scroll bars and of the clamp for stored widths.
constexpr int kMaxWidth = 20;

// Row r holds r + 1 seconds, from row 0 "1 Second" to row 29 "30 Seconds". The change handlers and
// ShowEffectSettings convert by one, and LeadingNumber reads the number from the text, so the
// items must stay consecutive and begin with their number.
QStringList secondsItems() {
  QStringList out{QStringLiteral("1 Second")};
  for (int i = 2; i <= kMaxSeconds; ++i) out << QStringLiteral("%1 Seconds").arg(i);
  return out;
}

// Joins one mask per extension with spaces, as Qt file dialogs expect. The star goes straight
// before the extension, so an entry has to bring its own dot: .JPG becomes *.jpg.
QString imageFilter() {
  QStringList masks;
  for (const QString& e : PictureExtensions()) masks << QLatin1Char('*') + e.toLower();
  return QStringLiteral("Pictures (%1);;All Files (*)").arg(masks.join(QLatin1Char(' ')));
}

}  // namespace

// ------------------------------------------------------------------ helpers

SlideShowTreeWidget::SlideShowTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// The stock view first checks the dragged format against its model. Here no format is checked,
// because the dropped data is never read.
void SlideShowTreeWidget::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }
void SlideShowTreeWidget::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }
// Does not call the base class, which would insert the dragged data as tree items itself. The
// signal carries no data: the window answers it by adding the items selected in the visible
// catalog tree.
void SlideShowTreeWidget::dropEvent(QDropEvent* e) {
  e->acceptProposedAction();
  emit dropped();
}

// Finds the catalog page the user is looking at by asking the tree of each kind whether it is
// visible; the first visible one in ItemKinds order wins. Without a host or a visible tree the
// result is empty, which callers must allow for.
std::optional<Kind> ActiveCatalogPage() {
  windows::Host* host = windows::host();
  if (!host) return std::nullopt;
  QWidget* main = host->mainWindow();
  for (const ItemKind& k : ItemKinds()) {
    const QTreeWidget* tree = host->catalogTree(k.kind);
    // isVisibleTo looks just at the widgets between the tree and the main window. isVisible would
    // be false for as long as the main window itself is hidden.
    if (tree && (main ? tree->isVisibleTo(main) : tree->isVisible())) return k.kind;
  }
  return std::nullopt;
}

// Reads the digits at the start of the text and stops at the first other character: "12 Seconds"
// gives 12, "Seconds" gives 0. A minus sign is no digit, so the result is never negative.
int LeadingNumber(const QString& text) {
  int n = 0;
  for (const QChar c : text.trimmed()) {
    if (!c.isDigit()) break;
    n = n * 10 + c.digitValue();
    // Ends long digit runs before n can overflow: n is at most 1,000,000 when another digit is
    // added, so it cannot pass 10,000,009.
    if (n > 1'000'000) break;
  }
  return n;
}

// Forces stored values into ranges the widgets can show, working on its own copy. A choice out of
// range falls back to 0, while times and widths go to the nearest bound: effect kind 7 becomes 0,
// 45 seconds become 30 and a width of 25 becomes 20.
SlideShowSettings ShownSettings(SlideShowSettings s) {
  if (s.effectKind < 0 || s.effectKind > 3) s.effectKind = 0;
  // -1 is let through and stands for no chosen transition; ShowEffectSettings then leaves the list
  // without a current row.
  s.transition = std::clamp(s.transition, -1, transition::kCount - 1);
  s.transitionSeconds = std::clamp(s.transitionSeconds, 1, kMaxSeconds);
  s.pictureSeconds = std::clamp(s.pictureSeconds, 1, kMaxSeconds);
  s.frameWidth = std::clamp(s.frameWidth, 0, kMaxWidth);
  s.borderWidth = std::clamp(s.borderWidth, 0, kMaxWidth);
  if (s.windowShare < 0 || s.windowShare > 3) s.windowShare = 0;
  return s;
}

// ------------------------------------------------------------------ window

TMDIChild4::TMDIChild4(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MDIChild4"));
  setWindowTitle(kCaption);
  MDIChild4 = this;
  AppGlobals.SlideDesignerOpen = true;

  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  lay->addWidget(Splitter1);
  // The frames join the splitter through their parent, in the order they are made: index 0 is the
  // show, index 1 the effects. The stretch factors below go by that index.
  Frame1 = new GradientPanel(Splitter1);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame2 = new GradientPanel(Splitter1);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setCaption(QStringLiteral("Slide Show Effects"));
  // Left first: buildRight takes its heading font from Label1, and the Reset below needs
  // TreeView1, which buildLeft makes.
  buildLeft();
  buildRight();
  Splitter1->setStretchFactor(0, 2);
  Splitter1->setStretchFactor(1, 3);
  slidetree::Reset(TreeView1);
  // InitColors can run many times through this callback, so it must do nothing but apply the
  // present colours; start values belong in InitVariables.
  RepaintOnActivation(this, [this] { InitColors(); });
}

TMDIChild4::~TMDIChild4() {
  // Cleared only if it still points here: a window made later has put its own address there and
  // must keep it.
  if (MDIChild4 == this) MDIChild4 = nullptr;
  // Repeats what closeEvent does, for a window destroyed without a close event.
  AppGlobals.SlideDesignerOpen = false;
  AppGlobals.SlideDesignerAuto = false;
}

GlowButton* TMDIChild4::glyphButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint) {
  auto* b = new GlowButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setIcon(SlideShowGlyph(glyph));
  b->setIconSize(QSize(22, 22));
  b->setFixedSize(34, 34);
  // A click on the button leaves the keyboard focus in the tree or field that has it.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

GlowButton* TMDIChild4::captionButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setMinimumSize(84, 30);
  return b;
}

void TMDIChild4::buildLeft() {
  auto* v = new QVBoxLayout(Frame1);
  v->setContentsMargins(10, 10, 10, 10);
  v->setSpacing(6);
  Label1 = new SmoothLabel(QStringLiteral("1. Create or Open Slide Show"), Frame1);
  QFont big = Label1->font();
  // Scaled from the label's own size, so 10 points become 12.5. Label3 and the headings on the
  // right use the same font.
  big.setPointSizeF(big.pointSizeF() * 1.25);
  big.setBold(true);
  Label1->setFont(big);
  v->addWidget(Label1);

  auto* form = new QGridLayout;
  auto* nameLabel = new SmoothLabel(QStringLiteral("Name"), Frame1);
  CMBSSNAME = new QComboBox(Frame1);
  CMBSSNAME->setObjectName(QStringLiteral("CMBSSNAME"));
  CMBSSNAME->setEditable(true);
  // A typed name does not enter the list by itself; it appears there once the show is saved and
  // FillShowNames reads the store again.
  CMBSSNAME->setInsertPolicy(QComboBox::NoInsert);
  // Like the limit on Edit1 below, this cuts typed text and text set by code alike, so a save gets
  // no longer text from these fields.
  CMBSSNAME->lineEdit()->setMaxLength(kSlideShowNameLength);
  auto* descLabel = new SmoothLabel(QStringLiteral("Description"), Frame1);
  Edit1 = new QLineEdit(Frame1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(kSlideShowDescLength);
  form->addWidget(nameLabel, 0, 0);
  form->addWidget(CMBSSNAME, 0, 1);
  form->addWidget(descLabel, 1, 0);
  form->addWidget(Edit1, 1, 1);
  form->setColumnStretch(1, 1);
  v->addLayout(form);

  auto* tools = new QHBoxLayout;
  tools->setSpacing(3);
  SlideNewBtn = glyphButton(Frame1, "SlideNewBtn", QStringLiteral("new"), QStringLiteral("Create New Slide Show"));
  SlideAutoBtn = glyphButton(Frame1, "SlideAutoBtn", QStringLiteral("bulboff"),
                             QStringLiteral("Toggle between automatic and manual Selection"));
  SSAddFileBtn = glyphButton(Frame1, "SSAddFileBtn", QStringLiteral("add"),
                             QStringLiteral("Select Highlighted File for Slide Show"));
  SSAddAllBtn = glyphButton(Frame1, "SSAddAllBtn", QStringLiteral("addall"),
                            QStringLiteral("Select all Pictures and Audio Files for Slide Show in Open Folder"));
  SSDelFileBtn = glyphButton(Frame1, "SSDelFileBtn", QStringLiteral("delete"),
                             QStringLiteral("Delete Selected File from Slide Show"));
  SSDelAllBtn = glyphButton(Frame1, "SSDelAllBtn", QStringLiteral("deleteall"),
                            QStringLiteral("Delete All Selected Files from the Slide Show"));
  SSUpBtn = glyphButton(Frame1, "SSUpBtn", QStringLiteral("moveup"),
                        QStringLiteral("Move Selected or Highlighted File Up one Position"));
  SSDownBtn = glyphButton(Frame1, "SSDownBtn", QStringLiteral("movedown"),
                          QStringLiteral("Move Selected or Highlighted File Down one Position"));
  for (GlowButton* b : {SlideNewBtn, SlideAutoBtn, SSAddFileBtn, SSAddAllBtn, SSDelFileBtn, SSDelAllBtn, SSUpBtn, SSDownBtn})
    tools->addWidget(b);
  tools->addStretch(1);
  v->addLayout(tools);

  TreeView1 = new SlideShowTreeWidget(Frame1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  v->addWidget(TreeView1, 1);
  Label3 = new SmoothLabel(Frame1);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setFont(big);
  // Stays hidden until a show has been saved or loaded and there is a name to display.
  Label3->hide();
  v->addWidget(Label3);
  // InitColors goes through Captions for the text colour and bold text, so a new label must be
  // added here to follow the scheme.
  Captions << Label1 << nameLabel << descLabel << Label3;

  connect(SlideNewBtn, &QPushButton::clicked, this, &TMDIChild4::SlideNewBtnClick);
  connect(SlideAutoBtn, &QPushButton::clicked, this, &TMDIChild4::SlideAutoBtnClick);
  connect(SSAddFileBtn, &QPushButton::clicked, this, &TMDIChild4::SSAddFileBtnClick);
  connect(SSAddAllBtn, &QPushButton::clicked, this, &TMDIChild4::SSAddAllBtnClick);
  connect(SSDelFileBtn, &QPushButton::clicked, this, &TMDIChild4::SSDelFileBtnClick);
  connect(SSDelAllBtn, &QPushButton::clicked, this, &TMDIChild4::SSDelAllBtnClick);
  connect(SSUpBtn, &QPushButton::clicked, this, &TMDIChild4::SSUpBtnClick);
  connect(SSDownBtn, &QPushButton::clicked, this, &TMDIChild4::SSDownBtnClick);
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
  connect(TreeView1, &SlideShowTreeWidget::dropped, this, &TMDIChild4::TreeView1DragDrop);
  // activated fires only when the user picks an entry, so refilling the list or setting its text
  // in code does not load a show.
  connect(CMBSSNAME, &QComboBox::activated, this, [this] { CMBSSNAMEClick(); });
}

void TMDIChild4::buildRight() {
  auto* grid = new QGridLayout(Frame2);
  grid->setContentsMargins(10, 28, 10, 10);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  Label2 = new SmoothLabel(QStringLiteral("2. Create Transitional Effects"), Frame2);
  Label2->setFont(Label1->font());
  grid->addWidget(Label2, 0, 0, 1, 2);

  // Left column: the effect and the transition list.
  auto* left = new QVBoxLayout;
  RDEFFECT = new QGroupBox(QStringLiteral(" Select Effect "), Frame2);
  RDEFFECT->setObjectName(QStringLiteral("RDEFFECT"));
  RDEFFECTItems = new QButtonGroup(RDEFFECT);
  auto* effects = new QVBoxLayout(RDEFFECT);
  const QStringList effectNames{QStringLiteral("No Effect"), QStringLiteral("Transition Effect"),
                                QStringLiteral("Rotation Effect"), QStringLiteral("Rotation and Transition")};
  // The button id is the position in the list and goes unchanged into effectKind, so the order of
  // the names fixes the meaning of saved values: 0 is no effect, 3 is rotation with transition.
  for (int i = 0; i < effectNames.size(); ++i) {
    auto* r = new QRadioButton(effectNames[i], RDEFFECT);
    RDEFFECTItems->addButton(r, i);
    effects->addWidget(r);
  }
  left->addWidget(RDEFFECT);
  ListBox1 = new QListWidget(Frame2);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setMinimumWidth(230);
  left->addWidget(ListBox1, 1);
  grid->addLayout(left, 1, 0, 6, 1);

  // Right column: times, frame and colours, window, preview.
  auto* times = new QGridLayout;
  auto* pictureTime = new SmoothLabel(QStringLiteral("Picture Time"), Frame2);
  auto* transitionTime = new SmoothLabel(QStringLiteral("Transition Time"), Frame2);
  CMBSSTIME = new QComboBox(Frame2);
  CMBSSTIME->setObjectName(QStringLiteral("CMBSSTIME"));
  CMBTRTIME = new QComboBox(Frame2);
  CMBTRTIME->setObjectName(QStringLiteral("CMBTRTIME"));
  CMBSSTIME->addItems(secondsItems());
  CMBTRTIME->addItems(secondsItems());
  times->addWidget(pictureTime, 0, 0);
  times->addWidget(transitionTime, 0, 1);
  times->addWidget(CMBSSTIME, 1, 0);
  times->addWidget(CMBTRTIME, 1, 1);
  grid->addLayout(times, 1, 1);

  auto* framesLabel = new SmoothLabel(QStringLiteral("Inner       /  Outer Frame   /    Background"), Frame2);
  grid->addWidget(framesLabel, 2, 1);
  auto* colours = new QGridLayout;
  colours->setHorizontalSpacing(6);
  // Makes a read-only field that serves as a colour swatch. The filter installed here sends its
  // mouse presses to eventFilter; without it a click would do no more than focus the field.
  const auto colourEdit = [this](const char* name) {
    auto* e = new QLineEdit(Frame2);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(56);
    e->setCursor(Qt::PointingHandCursor);
    e->setToolTip(QStringLiteral("Click to choose the colour"));
    e->installEventFilter(this);
    return e;
  };
  const auto widthBar = [this](const char* name) {
    auto* s = new QScrollBar(Qt::Horizontal, Frame2);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, kMaxWidth);
    s->setPageStep(2);
    s->setMinimumWidth(70);
    return s;
  };
  // SSText0 and SSText4 show a colour and, as their text, the width set by the scroll bar below
  // them. SSText1 and SSText3 show the two background colours and have no width.
  SSText0 = colourEdit("SSText0");
  SSFrameScroll = widthBar("SSFrameScroll");
  SSText4 = colourEdit("SSText4");
  SSWinScroll = widthBar("SSWinScroll");
  SSText1 = colourEdit("SSText1");
  SSText3 = colourEdit("SSText3");
  colours->addWidget(SSText0, 0, 0);
  colours->addWidget(SSText4, 0, 1);
  auto* backgrounds = new QHBoxLayout;
  backgrounds->addWidget(SSText1);
  backgrounds->addWidget(SSText3);
  colours->addLayout(backgrounds, 0, 2);
  colours->addWidget(SSFrameScroll, 1, 0);
  colours->addWidget(SSWinScroll, 1, 1);
  // Column 3 holds no widget. It takes the spare width, so the fields and bars stay together at
  // the left.
  colours->setColumnStretch(3, 1);
  grid->addLayout(colours, 3, 1);

  auto* checks = new QHBoxLayout;
  CHKOMIT = new QCheckBox(QStringLiteral("Omit Frame"), Frame2);
  CHKOMIT->setObjectName(QStringLiteral("CHKOMIT"));
  CHKSIZE = new QCheckBox(QStringLiteral("Center Frame in Window"), Frame2);
  CHKSIZE->setObjectName(QStringLiteral("CHKSIZE"));
  checks->addWidget(CHKOMIT);
  checks->addWidget(CHKSIZE);
  checks->addStretch(1);
  grid->addLayout(checks, 4, 1);

  RDWINDOW = new QGroupBox(QStringLiteral(" Percent of Screen "), Frame2);
  RDWINDOW->setObjectName(QStringLiteral("RDWINDOW"));
  RDWINDOWItems = new QButtonGroup(RDWINDOW);
  auto* shares = new QHBoxLayout(RDWINDOW);
  const QStringList shareNames{QStringLiteral("100"), QStringLiteral("75"), QStringLiteral("50"), QStringLiteral("25")};
  // Ids 0 to 3 stand for 100, 75, 50 and 25 percent. windowShare holds the id, not the percentage.
  for (int i = 0; i < shareNames.size(); ++i) {
    auto* r = new QRadioButton(shareNames[i], RDWINDOW);
    RDWINDOWItems->addButton(r, i);
    shares->addWidget(r);
  }
  grid->addWidget(RDWINDOW, 5, 1);

  auto* previewRow = new QHBoxLayout;
  Image1 = new SlideView(Frame2);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setMinimumSize(240, 160);
  previewRow->addWidget(Image1, 1);
  auto* previewButtons = new QVBoxLayout;
  SlideViewBtn = glyphButton(Frame2, "SlideViewBtn", QStringLiteral("test"), QStringLiteral("Test Paint and Transition Effects"));
  SlideVwOpenBtn = glyphButton(Frame2, "SlideVwOpenBtn", QStringLiteral("open"), QStringLiteral("Load Picture to Test Effects"));
  previewButtons->addWidget(SlideViewBtn);
  previewButtons->addWidget(SlideVwOpenBtn);
  previewButtons->addStretch(1);
  previewRow->addLayout(previewButtons);
  grid->addLayout(previewRow, 6, 1);
  // The preview row gets the spare height, so the preview grows with the window.
  grid->setRowStretch(6, 1);

  Label7 = new SmoothLabel(QStringLiteral("3. Save and Run Slide Show"), Frame2);
  Label7->setFont(Label1->font());
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label7);
  bottom->addStretch(1);
  SlideSaveBtn = captionButton(Frame2, "SlideSaveBtn", QStringLiteral("Save"), QStringLiteral("Save"));
  SlideRunBtn = captionButton(Frame2, "SlideRunBtn", QStringLiteral("Run"), QStringLiteral("Run"));
  SlideHelpBtn = captionButton(Frame2, "SlideHelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
  for (GlowButton* b : {SlideSaveBtn, SlideRunBtn, SlideHelpBtn}) bottom->addWidget(b);
  grid->addLayout(bottom, 7, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  Captions << Label2 << pictureTime << transitionTime << framesLabel << Label7;

  // Each control changes its own value, nothing else.
  connect(RDEFFECTItems, &QButtonGroup::idClicked, this, [this](int id) { Settings.effectKind = id; });
  // Connected after the widgets are filled: addItems has already moved the combo boxes to row 0,
  // and that must not overwrite Settings. Row -1 means no current row and leaves the last choice
  // alone.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) Settings.transition = row;
  });
  // Row 0 is one second, hence the + 1: row 4 stores 5 seconds.
  connect(CMBTRTIME, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) Settings.transitionSeconds = i + 1;
  });
  connect(CMBSSTIME, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) Settings.pictureSeconds = i + 1;
  });
  connect(SSFrameScroll, &QScrollBar::valueChanged, this, [this](int v) {
    Settings.frameWidth = v;
    SSText0->setText(QString::number(v));
  });
  connect(SSWinScroll, &QScrollBar::valueChanged, this, [this](int v) {
    Settings.borderWidth = v;
    SSText4->setText(QString::number(v));
  });
  connect(CHKOMIT, &QCheckBox::toggled, this, [this](bool on) { Settings.omitFrame = on; });
  connect(CHKSIZE, &QCheckBox::toggled, this, [this](bool on) { Settings.centre = on; });
  connect(RDWINDOWItems, &QButtonGroup::idClicked, this, [this](int id) { Settings.windowShare = id; });
  connect(Image1, &SlideView::doubleClicked, this, &TMDIChild4::Image1DblClick);
  // A slide is composed for one size, so a resize needs a new one. During a test transition the
  // redraw is skipped, so that it does not cut into the running effect.
  connect(Image1, &SlideView::resized, this, [this] {
    if (!Image1->player().isRunning()) showPreview();
  });
  connect(SlideViewBtn, &QPushButton::clicked, this, &TMDIChild4::SlideViewBtnClick);
  connect(SlideVwOpenBtn, &QPushButton::clicked, this, &TMDIChild4::SlideVwOpenBtnClick);
  connect(SlideSaveBtn, &QPushButton::clicked, this, &TMDIChild4::SlideSaveBtnClick);
  connect(SlideRunBtn, &QPushButton::clicked, this, &TMDIChild4::SlideRunBtnClick);
  connect(SlideHelpBtn, &QPushButton::clicked, this, &TMDIChild4::SlideHelpBtnClick);
}

// ------------------------------------------------------------------ showing

void TMDIChild4::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Show events come again whenever the window is hidden and shown. The set-up must run once, as
  // FormShow would otherwise put the start values over the settings being edited.
  if (shown_) return;
  shown_ = true;
  // A small window in the main window's top left corner, unless the
  // windows open maximised (or it opens among maximised ones).
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized())
    sub->setGeometry(0, 0, 464, 464);
  FormShow();
  if (AppGlobals.MaximizeWindows) windows::maximiseWhenPlaced(this);
}

// The order matters: InitVariables gives Settings its start values before ShowEffectSettings
// displays them, and FillTransitions must make the rows first, because a transition without a row
// leaves the list with no selection.
void TMDIChild4::FormShow() {
  InitColors();
  InitVariables();
  FillShowNames();
  FillTransitions();
  ShowEffectSettings();
  showPreview();
  AppGlobals.QuikTipsMode = QLatin1Char('S');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('S'), this});
}

void TMDIChild4::closeEvent(QCloseEvent* e) {
  // Only the first close event clears the flags; a later one goes straight to the base class.
  if (!closed_) {
    closed_ = true;
    AppGlobals.SlideDesignerOpen = false;
    AppGlobals.SlideDesignerAuto = false;
  }
  QWidget::closeEvent(e);
  // Inside an MDI sub-window the widget is left to that window. On its own it deletes itself, and
  // does so with deleteLater because the object is still in use until this event has been handled.
  if (!qobject_cast<QMdiSubWindow*>(parentWidget())) deleteLater();
}

void TMDIChild4::InitColors() {
  PaintForm(this, Frame1, SchemeRow::MainWindow);
  Frame2->setGradient(RowGradient(SchemeRow::SelectionWindow));
  const QColor text = SchemeColor(AppGlobals.MainWindowTextColor);
  Frame2->setFontColor(text);
  Frame2->setCaptionColors(text, text);
  for (SmoothLabel* l : Captions) l->setTextColor(text);
  PaintLabels({RDEFFECT, RDWINDOW, CHKOMIT, CHKSIZE}, SchemeRow::MainWindow);
  PaintListBoxes({TreeView1, ListBox1});
  // The four colour fields stay out of this list: their background shows the colours of the show,
  // set by paintColourEdits, not those of the scheme.
  PaintEntryFields({CMBSSNAME, CMBTRTIME, CMBSSTIME, Edit1});
  // findChildren picks up new glow buttons without further work, unlike the lists around it, where
  // a new control must be entered by hand.
  PaintGlowButtons(findChildren<GlowButton*>());
  QList<QWidget*> bold{TreeView1, CMBSSNAME, CMBTRTIME, CMBSSTIME, Edit1, RDEFFECT, RDWINDOW, ListBox1, CHKOMIT, CHKSIZE};
  for (SmoothLabel* l : Captions) bold << l;
  ApplyBoldText(bold);
  // The brush is made for a given rectangle, so it is built anew here and in showPreview for the
  // size Image1 has now.
  Image1->setBackdrop(PictureBackBrush(QRectF(Image1->rect())));
  paintColourEdits();
}

// Turns automatic selection off and sets the bulb icon with it, since the icon does not follow the
// flag by itself.
void TMDIChild4::InitVariables() {
  AppGlobals.SlideDesignerAuto = false;
  SlideAutoBtn->setIcon(SlideShowGlyph(QStringLiteral("bulboff")));
  InitSSVariables();
}

void TMDIChild4::InitSSVariables() {
  // The window's widths, share and centring keep what they had.
  const SlideShowSettings start = SlideShowSettings::editorStart();
  // Must be copied before Settings is overwritten. Four fields are then put back from it, and the
  // others take the values of editorStart.
  const SlideShowSettings kept = Settings;
  Settings = start;
  Settings.frameWidth = kept.frameWidth;
  Settings.borderWidth = kept.borderWidth;
  Settings.windowShare = kept.windowShare;
  Settings.centre = kept.centre;
  AppGlobals.RunSlideShowByName = false;
}

// Rereads the list without losing the text in the name field, which may be a name not yet saved.
// If the store does not open, the old list stays.
void TMDIChild4::FillShowNames() {
  auto store = SlideShowStore::open();
  if (!store) return;
  const QStringList names = store->names();
  const QString text = CMBSSNAME->currentText();
  const QSignalBlocker block(CMBSSNAME);
  CMBSSNAME->clear();
  CMBSSNAME->addItems(names);
  // Filling an empty combo box makes its first entry current and puts that name in the field.
  // Dropping the selection and restoring the text undoes this.
  CMBSSNAME->setCurrentIndex(-1);
  CMBSSNAME->setEditText(text);
}

void TMDIChild4::FillTransitions() {
  // Keeps the refill from reaching the row handler, which would change Settings.transition.
  const QSignalBlocker block(ListBox1);
  ListBox1->clear();
  ListBox1->addItems(transition::names());
}

void TMDIChild4::ShowEffectSettings() {
  const SlideShowSettings s = Settings;
  {
    // Without the blockers, widgets would report their new values to the handlers, which write
    // into Settings. The braces end the blocking before the colour fields are painted.
    const QSignalBlocker b1(RDEFFECTItems), b2(ListBox1), b3(CMBTRTIME), b4(CMBSSTIME), b5(SSFrameScroll),
        b6(SSWinScroll), b7(CHKOMIT), b8(CHKSIZE), b9(RDWINDOWItems);
    if (auto* r = RDEFFECTItems->button(s.effectKind)) r->setChecked(true);
    if (s.transition >= 0 && s.transition < ListBox1->count()) {
      ListBox1->setCurrentRow(s.transition);
      ListBox1->scrollToItem(ListBox1->currentItem());
    } else {
      ListBox1->setCurrentRow(-1);
    }
    // One second is row 0, so 30 seconds select row 29. Values outside 1 to 30 have no row, which
    // is why loadShow clamps them first.
    CMBTRTIME->setCurrentIndex(s.transitionSeconds - 1);
    CMBSSTIME->setCurrentIndex(s.pictureSeconds - 1);
    SSFrameScroll->setValue(s.frameWidth);
    SSWinScroll->setValue(s.borderWidth);
    CHKOMIT->setChecked(s.omitFrame);
    CHKSIZE->setChecked(s.centre);
    if (auto* r = RDWINDOWItems->button(s.windowShare)) r->setChecked(true);
  }
  // Also writes the two width numbers, which the scroll bar handlers could not do while their
  // signals were blocked.
  paintColourEdits();
}

// Fills each field with its colour and picks a readable text colour. Lightness runs from 0 to 255
// and the switch is at 128: black at 0 gets white text, a grey at 128 gets black.
void TMDIChild4::paintColourEdits() {
  const auto paint = [](QLineEdit* e, TColor c) {
    const QColor q = SchemeColor(c);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, q);
    pal.setColor(QPalette::Text, q.lightness() < 128 ? Qt::white : Qt::black);
    e->setPalette(pal);
  };
  paint(SSText0, Settings.frameColor);
  paint(SSText4, Settings.borderColor);
  paint(SSText1, Settings.backgroundFrom);
  paint(SSText3, Settings.backgroundTo);
  SSText0->setText(QString::number(Settings.frameWidth));
  SSText4->setText(QString::number(Settings.borderWidth));
}

// Handles mouse presses on the four colour fields. Such a press opens the colour dialog for the
// matching setting and is then swallowed, so the line edit does not act on it as well; other
// events go on as usual.
bool TMDIChild4::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    if (watched == SSText0) pickColour(SSText0, Settings.frameColor);
    else if (watched == SSText4) pickColour(SSText4, Settings.borderColor);
    else if (watched == SSText1) pickColour(SSText1, Settings.backgroundFrom);
    else if (watched == SSText3) pickColour(SSText3, Settings.backgroundTo);
    else return QWidget::eventFilter(watched, e);
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

// value refers to a field of Settings, so assigning it changes the show at once. An empty or
// invalid answer from the dialog leaves the colour as it was.
void TMDIChild4::pickColour(QLineEdit*, TColor& value) {
  const auto chosen = notices::service().colour(this, SchemeColor(value));
  if (!chosen || !chosen->isValid()) return;
  value = RGBColor(chosen->red(), chosen->green(), chosen->blue());
  paintColourEdits();
}

// ------------------------------------------------------------------ the tree

void TMDIChild4::AddSelectedItems(std::optional<Kind> page) {
  // Copies the selection of one catalog tree into the show. An empty page, as ActiveCatalogPage
  // returns when no tree is visible, does nothing, so the drop handler can pass its result on
  // unchecked.
  windows::Host* host = windows::host();
  if (!page || !host) return;
  slidetree::AddCatalogItems(TreeView1, *page, slidetree::SelectedItems(host->catalogTree(*page)));
}

// Adds the selection of the visible catalog page if SelectAllowed agrees. A refusal brings a
// message on the picture page and ends silently on others. Afterwards the branch that received the
// files is opened.
void TMDIChild4::SSAddFileBtnClick() {
  windows::Host* host = windows::host();
  const std::optional<Kind> page = ActiveCatalogPage();
  if (!host || !page) return;
  QTreeWidget* tree = host->catalogTree(*page);
  const bool hasSelection = !slidetree::SelectedItems(tree).empty();
  if (!slidetree::SelectAllowed(*page, tree ? slidetree::NodeCount(tree) : 0, hasSelection)) {
    if (*page == Kind::Picture)
      notices::show(notices::ApplicationTitle, QStringLiteral("Please Select File to Add to Slide Show"),
                    notices::Icon::Information, this);
    return;
  }
  AddSelectedItems(page);
  if (*page == Kind::Picture) slidetree::PicturesRoot(TreeView1)->setExpanded(true);
  else slidetree::AudioRoot(TreeView1)->setExpanded(true);
  // The tree's first node: the next click does not add the same files again.
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

void TMDIChild4::TreeView1DragDrop() { AddSelectedItems(ActiveCatalogPage()); }

// Takes the pictures listed under AppGlobals.CurrentAlbum, whichever page is visible and whatever
// is selected there. If the catalog has no such entry, nothing is added and the user is told.
void TMDIChild4::SSAddAllBtnClick() {
  windows::Host* host = windows::host();
  QTreeWidget* albums = host ? host->catalogTree(Kind::Picture) : nullptr;
  if (!FindListItem(albums, AppGlobals.CurrentAlbum)) {
    notices::show(notices::ApplicationTitle, QStringLiteral("Could not Add Files to Slide Show"),
                  notices::Icon::Information, this);
    return;
  }
  slidetree::AddCatalogItems(TreeView1, Kind::Picture, slidetree::ListItems(albums, AppGlobals.CurrentAlbum));
  slidetree::PicturesRoot(TreeView1)->setExpanded(true);
}

// Empties the tree and offers a name. The store is not touched until the show is saved, and the
// effect settings stay as they are.
void TMDIChild4::SlideNewBtnClick() {
  slidetree::Reset(TreeView1);
  CMBSSNAME->setEditText(QStringLiteral("New Slide Show"));
}

void TMDIChild4::SSDelAllBtnClick() { slidetree::Reset(TreeView1); }

void TMDIChild4::SSDelFileBtnClick() {
  QTreeWidgetItem* node = TreeView1->currentItem();
  // A tree can have a current item that is not highlighted, so the node must be selected too. The
  // two roots must stay, because the other methods hang files under them.
  if (!node || !node->isSelected() || slidetree::IsRoot(node)) return;
  // Asked before the deletion, while the node still has its parent.
  const bool audio = node->parent() == slidetree::AudioRoot(TreeView1);
  slidetree::Delete(TreeView1, node);
  slidetree::PicturesRoot(TreeView1)->setExpanded(true);
  if (audio) slidetree::AudioRoot(TreeView1)->setExpanded(true);
}

void TMDIChild4::SSUpBtnClick() { slidetree::MoveUp(TreeView1, TreeView1->currentItem()); }
void TMDIChild4::SSDownBtnClick() { slidetree::MoveDown(TreeView1, TreeView1->currentItem()); }

void TMDIChild4::TreeView1DblClick() {
  QTreeWidgetItem* node = TreeView1->currentItem();
  // Two nodes are just the two roots, so there is no file to open.
  if (slidetree::NodeCount(TreeView1) <= 2 || !node || slidetree::IsRoot(node)) return;
  OpenImage1(slidetree::ItemOf(node).path);
}

void TMDIChild4::SlideAutoBtnClick() {
  // Flipped first, so the icon chosen below shows the new state.
  AppGlobals.SlideDesignerAuto = !AppGlobals.SlideDesignerAuto;
  SlideAutoBtn->setIcon(SlideShowGlyph(AppGlobals.SlideDesignerAuto ? QStringLiteral("bulbon") : QStringLiteral("bulboff")));
}

// ------------------------------------------------------------------ preview

bool TMDIChild4::OpenImage1(const QString& path) {
  // The picture and its path are replaced only after a successful read, so a failure keeps the
  // present preview. An empty path skips the reader.
  const auto read = path.isEmpty() ? imagefiles::ReadResult{} : imagefiles::ReadImage(path);
  if (!read.ok()) {
    notices::show(notices::ApplicationTitle, QStringLiteral("Could not Open the Picture File"), notices::Icon::Information,
                  this);
    return false;
  }
  preview_ = read.image;
  PreviewPath = path;
  showPreview();
  // The window share and centring as the show has them.
  ShowEffectSettings();
  return true;
}

// Composes preview_ for the present size of Image1, so it has to be called after a change of
// picture, size or previewFit_. Without a picture it shows an empty slide.
void TMDIChild4::showPreview() {
  Image1->setBackdrop(PictureBackBrush(QRectF(Image1->rect())));
  if (preview_.isNull()) {
    Image1->showSlide(QImage());
    return;
  }
  SlideStyle style;
  style.backgroundFrom = SchemeColor(AppGlobals.PictureBackColor);
  style.backgroundTo = SchemeColor(AppGlobals.PictureBackColorTo);
  style.fit = previewFit_;
  Image1->showSlide(ComposeSlide(preview_, Image1->size(), style));
}

void TMDIChild4::Image1DblClick() {
  previewFit_ = !previewFit_;
  showPreview();
}

void TMDIChild4::SlideVwOpenBtnClick() {
  // The dialog starts in the folder of the picture last previewed. An empty path means that
  // nothing was chosen, and the preview stays.
  const QString path = notices::service().openFileName(this, QStringLiteral("Load Picture to Test Effects"),
                                                       QFileInfo(PreviewPath).absolutePath(), imageFilter(), nullptr);
  if (!path.isEmpty()) OpenImage1(path);
}

// Plays the selected transition once in the preview. It needs at least three nodes, that is, one
// file besides the two roots.
void TMDIChild4::SlideViewBtnClick() {
  if (CMBSSTIME->currentText().trimmed().isEmpty() || slidetree::NodeCount(TreeView1) < 3) return;
  const int seconds = LeadingNumber(CMBSSTIME->currentText());
  if (preview_.isNull()) {
    // No picture loaded yet: the selected picture of the show, else its first.
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || node->parent() != slidetree::PicturesRoot(TreeView1)) {
      QTreeWidgetItem* pictures = slidetree::PicturesRoot(TreeView1);
      node = pictures && pictures->childCount() > 0 ? pictures->child(0) : nullptr;
    }
    // OpenImage1 has already reported a failed read, so there is nothing more to say here.
    if (!node || !OpenImage1(slidetree::ItemOf(node).path)) return;
  }
  SlideStyle style;
  style.backgroundFrom = SchemeColor(AppGlobals.PictureBackColor);
  style.backgroundTo = SchemeColor(AppGlobals.PictureBackColorTo);
  style.fit = previewFit_;
  // From the bare background into the picture, so every effect shows.
  Image1->showSlide(SlideBackground(Image1->size(), style));
  // The list counts from 0 and -1 means no choice, while the number passed here is one higher: row
  // 4 goes out as 5, no choice as 0. The time is in milliseconds, so 3 seconds become 3000.
  Image1->transitionTo(Settings.transition + 1, ComposeSlide(preview_, Image1->size(), style), seconds * 1000);
}

// ------------------------------------------------------------------ save, read, run

void TMDIChild4::SlideSaveBtnClick() {
  // Saves under the name in the field, whether picked or typed. The show is put together from the
  // editor's present state: files from the tree, effects from Settings.
  const QString name = CMBSSNAME->currentText();
  if (name.isEmpty()) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("Please Select Slide Show or Enter Name in Slide Show Name Field."),
                  notices::Icon::Information, this);
    CMBSSNAME->setFocus();
    return;
  }
  auto store = SlideShowStore::open();
  if (!store) return;
  // Set before the save is tried, so the name stays there even if the save fails.
  AppGlobals.SlideShowName = name;
  SlideShow show;
  show.name = name;
  show.description = Edit1->text();
  show.settings = Settings;
  show.pictures = slidetree::Pictures(TreeView1);
  show.music = slidetree::Audio(TreeView1);
  QString error;
  if (!store->save(show, &error)) {
    notices::error(error, this);
    return;
  }
  // Brings a new name into the list; the text in the field survives the refill.
  FillShowNames();
  notices::show(notices::ApplicationTitle, name + QStringLiteral("   Slide Show Saved."), notices::Icon::Information,
                this);
  Label3->setText(name);
  Label3->show();
}

void TMDIChild4::CMBSSNAMEClick() { loadShow(CMBSSNAME->currentText()); }

// Replaces the editor's content with a stored show. If loading fails, the tree, settings and
// preview stay as they were, but AppGlobals.SlideShowName already holds the requested name.
void TMDIChild4::loadShow(const QString& name) {
  AppGlobals.SlideShowName = name;
  auto store = SlideShowStore::open();
  if (!store) return;
  const auto show = store->load(name);
  if (!show) {
    notices::error(store->lastError(), this);
    return;
  }
  // A show without settings leaves the description and effects now in the editor in place; its
  // files are loaded all the same.
  if (show->hasSettings) {
    AppGlobals.SlideShowName = show->name;
    Edit1->setText(show->description);
    // Clamped first, since ShowEffectSettings turns these values directly into rows and scroll
    // positions.
    Settings = ShownSettings(show->settings);
  }
  slidetree::Fill(TreeView1, *show, store->pictureDescriptions(show->pictures));
  TreeView1->expandAll();
  // The preview shows the show's first picture that can be read (among its
  // first few): its file, else its stored picture.
  preview_ = QImage();
  // The old picture and path must go before the loop, which runs only while preview_ is null. If
  // no picture can be read, the preview ends up empty instead of showing one from the show before.
  PreviewPath.clear();
  // Bounds the number of reads: of 25 unreadable pictures, the first 10 are tried and the rest are
  // skipped.
  constexpr size_t kPreviewTries = 10;
  for (size_t i = 0; i < show->pictures.size() && i < kPreviewTries && preview_.isNull(); ++i) {
    const SlideShowItem& p = show->pictures[i];
    const auto read = imagefiles::ReadImage(p.path);
    if (read.ok()) {
      preview_ = read.image;
    } else if (const auto bytes = store->pictureBytes(p.recordId)) {
      // A stored picture that cannot be decoded gives a null image, and the loop moves on to the
      // next one.
      preview_ = DecodeStoredPicture(*bytes, p.path).value_or(QImage());
    }
    if (!preview_.isNull()) PreviewPath = p.path;
  }
  showPreview();
  ShowEffectSettings();
  // Node 1: the first picture, or the audio root when there is none.
  QTreeWidgetItemIterator second(TreeView1);
  // The iterator is tested before each use because it runs out in a tree with fewer than two
  // nodes.
  if (*second) ++second;
  if (*second) TreeView1->setCurrentItem(*second);
  const QSignalBlocker block(CMBSSNAME);
  CMBSSNAME->setEditText(AppGlobals.SlideShowName);
  Label3->setText(AppGlobals.SlideShowName);
  Label3->show();
}

void TMDIChild4::SlideRunBtnClick() {
  // The flag is true only while open runs and is taken back afterwards, so that it does not affect
  // a later run. Nothing is saved here: changes in the editor reach the store only through the
  // save button.
  AppGlobals.RunSlideShowByName = true;
  windows::open(windows::SlideShowRunRequest{true, false});
  AppGlobals.RunSlideShowByName = false;
}

void TMDIChild4::SlideHelpBtnClick() { ShowHelpPage(kHelpPage); }
