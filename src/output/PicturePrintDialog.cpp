/*
 * Lets the user lay out one picture, a title and a description on a small paper preview, then
 * prints the page. Each show loads the picture from a file or a catalogue record, fits it to the
 * preview and sets the scroll bars to match. From then on the scroll bars change layout_ and the
 * edits change the preview labels, while the buttons change fonts and colours. Page() gathers this
 * state into a print::PicturePage, and PrintPicture() sends that to the chosen printer. settingUp_
 * ties the steps together: while it is true, scroll bar changes do not touch the layout.
 */
#include "output/PicturePrintDialog.h"

#include "platform/DialogParts.h"
#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "output/PrintJobs.h"
#include "platform/DateText.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "platform/image/ImageRead.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TPrintImg1* PrintImg1 = nullptr;

namespace {

constexpr int kTitleLength = 250;
// Counted in UTF-16 units, line feeds included. Memo1Change() enforces it, whereas the title's
// limit is left to QLineEdit.
constexpr int kDescriptionLength = 300;
// The title and description labels in the preview: as wide as the
// picture's designed place allows, centred on the page.
constexpr int kPreviewTextWidth = 214;
constexpr int kPreviewTextLeft = (print::kPreviewPanelWidth - kPreviewTextWidth) / 2;
constexpr int kDescriptionHeight = 61;
// Pictures print at no more than this many pixels per inch; finer detail
// does not show on paper and only makes the job larger.
constexpr double kPrintDpi = 300;

// Both roles are set because labels draw their text with WindowText and the edits with Text.
// Starting from the widget's own palette keeps its other colours.
void setTextColor(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

// A font chosen for an edit goes to its preview label without its size:
// the preview keeps its own scale.
QFont previewFont(const QFont& chosen, const QFont& label) {
  QFont f = chosen;
  // Needs a label font sized in points: QFont reports -1 for a font sized in pixels.
  f.setPointSizeF(label.pointSizeF());
  return f;
}

// The page's font: the label's family and style at the edit's size.
QFont printFont(const QFont& label, const QFont& edit) {
  QFont f = label;
  // The counterpart of previewFont(): for an edit at 24 points and a label at 8, the page gets the
  // label's family at 24 points.
  f.setPointSizeF(edit.pointSizeF());
  return f;
}

QIcon fontIcon() {
  QPixmap pm(18, 18);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QFont f(QStringLiteral("DejaVu Serif"));
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(40, 40, 40));
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("A"));
  return QIcon(pm);
}

QIcon colourIcon(const QColor& c) {
  QPixmap pm(18, 18);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(c);
  // A swatch 13 wide with 2.5 on either side fills the 18 pixels of the pixmap.
  p.drawRoundedRect(QRectF(2.5, 2.5, 13, 13), 2, 2);
  return QIcon(pm);
}

// The page the preview stands for: paper with a thin edge, whatever the
// colour scheme.
class PaperPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(150, 150, 150));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // -1 the right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

GlowButton* smallButton(QWidget* parent, const char* name, const QString& tip) {
  auto* b = new GlowButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(tip);
  b->setFixedSize(30, 26);
  b->setIconSize(QSize(18, 18));
  return b;
}

}  // namespace

// ------------------------------------------------------------ PreviewPicture

PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

// Only the copy for the screen is reduced here; the dialog keeps the full picture for printing. A
// null picture has size 0 by 0, so it passes through unscaled and clears the preview.
void PreviewPicture::setPicture(const QImage& picture) {
  // The preview never grows past its panel: a smaller copy paints quickly
  // however large the picture.
  const QSize most(print::kPreviewPanelWidth * 2, print::kPreviewPanelHeight * 2);
  if (picture.width() > most.width() || picture.height() > most.height())
    shown_ = picture.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  else
    shown_ = picture;
  update();
}

void PreviewPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (shown_.isNull()) {
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    return;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The target is the whole widget, so the picture takes the shape of the layout's rectangle even
  // where that differs from its own proportions.
  p.drawImage(rect(), shown_);
}

// ------------------------------------------------------------ TPrintImg1

TPrintImg1::TPrintImg1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PrintImg1"));
  setWindowTitle(QStringLiteral("Print Pictures and Images"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  Frame1 = DialogFrame(this, "Frame1");
  auto* columns = new QHBoxLayout(Frame1);
  columns->setContentsMargins(12, 12, 12, 12);
  columns->setSpacing(14);

  // The page preview with its two scroll bars.
  auto* pageGrid = new QGridLayout;
  pageGrid->setSpacing(4);
  Panel1 = new PaperPanel(Frame1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedSize(print::kPreviewPanelWidth, print::kPreviewPanelHeight);
  Label1 = new QLabel(QStringLiteral("Title"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  // Starting at 6 with a height of the picture's top less 8, the title ends 2 pixels above the
  // picture's standard top.
  Label1->setGeometry(kPreviewTextLeft, 6, kPreviewTextWidth, print::kPreviewPictureTop - 8);
  // Created between the two labels, and later siblings stack higher: a picture enlarged over the
  // texts covers the title but lies under the description.
  Image1 = new PreviewPicture(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Label2 = new QLabel(QStringLiteral("Description"), Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2->setWordWrap(true);
  VScrollBar = new QScrollBar(Qt::Vertical, Frame1);
  VScrollBar->setObjectName(QStringLiteral("VScrollBar"));
  VScrollBar->setFixedSize(11, print::kVerticalBarLength);
  HScrollBar = new QScrollBar(Qt::Horizontal, Frame1);
  HScrollBar->setObjectName(QStringLiteral("HScrollBar"));
  HScrollBar->setFixedSize(print::kHorizontalBarLength, 11);
  for (QScrollBar* bar : {VScrollBar, HScrollBar}) {
    // Positions are percentages of the bar's length; syncScrollBars() computes them on this scale
    // and the print::scroll functions receive them on it.
    bar->setRange(0, 100);
    bar->setPageStep(10);
  }
  pageGrid->addWidget(Panel1, 0, 0);
  pageGrid->addWidget(VScrollBar, 0, 1, Qt::AlignVCenter);
  pageGrid->addWidget(HScrollBar, 1, 0, 1, 2, Qt::AlignLeft);
  auto* pageColumn = new QVBoxLayout;
  pageColumn->addLayout(pageGrid);
  pageColumn->addStretch(1);
  columns->addLayout(pageColumn);

  // Size or place, the texts with their fonts and colours, the buttons.
  auto* right = new QVBoxLayout;
  right->setSpacing(6);
  RDSIZEPOS = new QGroupBox(QStringLiteral(" Use Scrollbars to Size or Position Picture "), Frame1);
  RDSIZEPOS->setObjectName(QStringLiteral("RDSIZEPOS"));
  auto* options = new QVBoxLayout(RDSIZEPOS);
  SizeOption = new QRadioButton(QStringLiteral("Use Scrollbars to Size Picture"), RDSIZEPOS);
  SizeOption->setObjectName(QStringLiteral("SizeOption"));
  PositionOption = new QRadioButton(QStringLiteral("Use Scrollbars to Position Picture"), RDSIZEPOS);
  PositionOption->setObjectName(QStringLiteral("PositionOption"));
  // Checked before the signals are connected, so it does not run RDSIZEPOSClick(). mode_ already
  // starts as Size.
  SizeOption->setChecked(true);
  options->addWidget(SizeOption);
  options->addWidget(PositionOption);
  right->addWidget(RDSIZEPOS);
  right->addSpacing(6);

  // Each text: its caption, its edit, and under it its font and colour buttons.
  const auto addText = [&](SmoothLabel* caption, QWidget* edit, int height, int points, GlowButton* font,
                           GlowButton* colour) {
    // Runs once for the title and once for the description. The point size set here matters beyond
    // the screen, because printFont() takes the printed size from the edit: 14 for the title and
    // 10 for the description until the user picks another.
    edit->setFixedHeight(height);
    QFont f = edit->font();
    f.setPointSize(points);
    edit->setFont(f);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 0);
    row->addWidget(font);
    row->addWidget(colour);
    row->addStretch(1);
    right->addWidget(caption);
    right->addWidget(edit);
    right->addLayout(row);
    right->addSpacing(6);
  };
  TitleCaption = new SmoothLabel(QStringLiteral("Enter Title for Picture"), Frame1);
  TitleCaption->setObjectName(QStringLiteral("TitleCaption"));
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  // QLineEdit also cuts text set by code to this length, so a long picture name from the catalogue
  // is shortened when it is loaded.
  Text1->setMaxLength(kTitleLength);
  TFontBtn = smallButton(Frame1, "TFontBtn", QStringLiteral("Select Font for Title"));
  TextClrBtn = smallButton(Frame1, "TextClrBtn", QStringLiteral("Select Color for Title"));
  addText(TitleCaption, Text1, 29, 14, TFontBtn, TextClrBtn);
  DescriptionCaption = new SmoothLabel(QStringLiteral("Enter Description for Picture"), Frame1);
  DescriptionCaption->setObjectName(QStringLiteral("DescriptionCaption"));
  Memo1 = new QPlainTextEdit(Frame1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  DFontBtn = smallButton(Frame1, "DFontBtn", QStringLiteral("Select Font for Description"));
  DClrBtn = smallButton(Frame1, "DClrBtn", QStringLiteral("Select Color for Description"));
  addText(DescriptionCaption, Memo1, 73, 10, DFontBtn, DClrBtn);
  right->addStretch(1);

  auto* buttons = new QHBoxLayout;
  OKBtn1 = new GlowButton(QStringLiteral("OK"), Frame1);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  OKBtn1->setToolTip(QStringLiteral("Print the Picture"));
  // Enter in the title therefore prints, while in the description it starts a new line.
  OKBtn1->setDefault(true);
  CancelBtn = new GlowButton(QStringLiteral("Cancel"), Frame1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setToolTip(QStringLiteral("Close Print Pictures Window"));
  HelpBtn = new GlowButton(QStringLiteral("Help"), Frame1);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  HelpBtn->setToolTip(QStringLiteral("Help with Printing Pictures"));
  buttons->addStretch(1);
  for (GlowButton* b : {OKBtn1, CancelBtn, HelpBtn}) {
    b->setMinimumSize(80, 28);
    buttons->addWidget(b);
  }
  right->addLayout(buttons);
  auto* rightHolder = new QWidget(Frame1);
  rightHolder->setLayout(right);
  rightHolder->setFixedWidth(300);
  columns->addWidget(rightHolder);

  // The edits' own menu: copy, cut and paste in the edit it was opened on.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const auto addItem = [this](const QString& text, const QKeySequence& keys, MemberSlot<TPrintImg1> slot) {
    QAction* a = PopupMenu1->addAction(text, this, slot.get());
    a->setShortcut(keys);
  };
  addItem(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), &TPrintImg1::Copy1Click);
  addItem(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), &TPrintImg1::Cut1Click);
  addItem(QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), &TPrintImg1::Paste1Click);
  for (QWidget* edit : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Memo1)}) {
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
      // The menu's slots find their edit through focusWidget(), so the focus must move first.
      // Otherwise a right click on the description could cut text from the title.
      edit->setFocus(Qt::PopupFocusReason);
      PopupMenu1->popup(edit->mapToGlobal(at));
    });
  }

  paintButtonIcons();
  connect(VScrollBar, &QScrollBar::valueChanged, this, &TPrintImg1::VScrollBarChange);
  connect(HScrollBar, &QScrollBar::valueChanged, this, &TPrintImg1::HScrollBarChange);
  // One button's signal is enough: the two exclude each other, so SizeOption toggles on a change
  // in either direction and the slot runs once.
  connect(SizeOption, &QRadioButton::toggled, this, [this] { RDSIZEPOSClick(); });
  connect(Text1, &QLineEdit::textChanged, this, &TPrintImg1::Text1Change);
  connect(Memo1, &QPlainTextEdit::textChanged, this, &TPrintImg1::Memo1Change);
  connect(TFontBtn, &QPushButton::clicked, this, &TPrintImg1::TFontBtnClick);
  connect(TextClrBtn, &QPushButton::clicked, this, &TPrintImg1::TClrBtnClick);
  connect(DFontBtn, &QPushButton::clicked, this, &TPrintImg1::DFontBtnClick);
  connect(DClrBtn, &QPushButton::clicked, this, &TPrintImg1::DClrBtnClick);
  connect(OKBtn1, &QPushButton::clicked, this, &TPrintImg1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TPrintImg1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TPrintImg1::HelpBtnClick);
  // Gives the picture and the description a place before the first show, from the default layout.
  // settingUp_ is still true at this point and stays so until FormShow() ends.
  applyLayout();
}

void TPrintImg1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Treating them as a new showing would reload the picture and throw away the user's
  // layout.
  if (!e->spontaneous()) FormShow();
}

void TPrintImg1::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The event arrives both on gaining and on losing activation, without saying which;
  // isActiveWindow() tells them apart.
  if (e->type() != QEvent::ActivationChange) return;
  if (isActiveWindow())
    FormActivate();
  else
    FormDeactivate();
}

void TPrintImg1::FormActivate() {
  if (windows::Host* h = windows::host()) h->setClipboardCommandsEnabled(false);
}

void TPrintImg1::FormDeactivate() {
  if (windows::Host* h = windows::host()) h->setClipboardCommandsEnabled(true);
}

// Starts each showing afresh with a new layout, the current picture and the scroll bars in size
// mode. Chosen fonts and colours carry over from the last showing. The picture must be loaded
// before SetupImage(), which fits the layout to its size.
void TPrintImg1::FormShow() {
  settingUp_ = true;
  layout_ = print::PreviewLayout{};
  if (!AppGlobals.PrintPictureFile.isEmpty())
    OpenImage1(AppGlobals.PrintPictureFile);
  else
    LoadPictureRecord();
  InitColors();
  mode_ = print::ScrollMode::Size;
  // If the last showing ended in position mode this fires toggled and runs RDSIZEPOSClick(), which
  // syncs the bars to the layout not yet fitted. That does no harm, since SetupImage() sets them
  // again.
  SizeOption->setChecked(true);
  SetupImage();
  settingUp_ = false;
}

void TPrintImg1::OpenImage1(const QString& path) {
  Image1->setVisible(true);
  picture_ = QImage();
  // A path without a suffix is not read at all and shows as an empty frame: "scan.jpg" is tried,
  // "scan" is not.
  if (!QFileInfo(path).suffix().isEmpty()) picture_ = imagefiles::ReadImage(path).image;
  Image1->setPicture(picture_);
}

// Picture and description are emptied first, so each early return leaves a blank preview instead
// of the previous record's. The title is replaced only once the record is found.
void TPrintImg1::LoadPictureRecord() {
  picture_ = QImage();
  Image1->setPicture(picture_);
  Memo1->clear();
  // A cancelled login leaves the preview empty; the showing goes on.
  const auto database = CatalogDatabase();
  if (!database) return;
  db::Statement record = database->prepare(
      QStringLiteral("SELECT \"PictureName\", \"PictDesc\", \"Picture\" FROM \"Pictures\" WHERE \"ID\" = ?"));
  if (!record.valid()) return;
  // Parameters count from 1, while the result columns read below count from 0.
  record.bind(1, AppGlobals.ActivePictureID);
  if (!record.step()) return;  // not found: the title stays
  const QString name = record.text(0);
  Text1->setText(name);
  // Fires Memo1Change() at once, which cuts a long description and fills description_ and the
  // preview label.
  Memo1->setPlainText(record.text(1));
  picture_ = imagefiles::ReadImageData(record.blob(2), name).image;
  Image1->setPicture(picture_);
}

void TPrintImg1::SetupImage() {
  // The earlier value is put back at the end, not plain false, because FormShow() calls this with
  // the mute on and still needs it afterwards.
  const bool was = settingUp_;
  settingUp_ = true;
  // The description keeps its standard place unless the picture reaches lower. A picture at top 50
  // and 400 high puts it at 452, if that is below the standard place.
  layout_.picture = print::fitPreviewPicture(picture_.size());
  layout_.descriptionTop =
      std::max(print::kPreviewDescriptionTop, layout_.picture.top() + layout_.picture.height() + 2);
  applyLayout();
  syncScrollBars();
  settingUp_ = was;
}

void TPrintImg1::applyLayout() {
  Image1->setGeometry(layout_.picture);
  Label2->setGeometry(kPreviewTextLeft, layout_.descriptionTop, kPreviewTextWidth, kDescriptionHeight);
}

void TPrintImg1::syncScrollBars() {
  const bool was = settingUp_;
  // setValue() emits valueChanged. Unmuted, the rounded percentage would come back through the
  // scroll slots and shift or resize the picture, although the user only switched modes.
  settingUp_ = true;
  const QRect& r = layout_.picture;
  const bool size = mode_ == print::ScrollMode::Size;
  const auto position = [](int value, int offset, int length) {
    // On a bar 400 long, a height of 165 with the offset 35 gives (165 + 35) * 100 / 400 = 50.
    // Clamping keeps a picture larger than the bar at 100 and one placed far off the page at 0.
    return std::clamp(int(std::lround((value + offset) * 100.0 / length)), 0, 100);
  };
  VScrollBar->setValue(position(size ? r.height() : r.top(), 35, print::kVerticalBarLength));
  HScrollBar->setValue(position(size ? r.width() : r.left(), 42, print::kHorizontalBarLength));
  settingUp_ = was;
}

void TPrintImg1::RDSIZEPOSClick() {
  // Switching modes leaves the layout alone. The same bars now stand for another quantity, so they
  // jump to its current value.
  mode_ = SizeOption->isChecked() ? print::ScrollMode::Size : print::ScrollMode::Position;
  syncScrollBars();
}

void TPrintImg1::VScrollBarChange(int position) {
  if (settingUp_) return;
  // The new layout is worked out from the present one and the bar's position. Depending on mode_,
  // the position means the picture's height or its top.
  layout_ = print::scrollVertical(layout_, position, mode_);
  applyLayout();
}

void TPrintImg1::HScrollBarChange(int position) {
  if (settingUp_) return;
  layout_ = print::scrollHorizontal(layout_, position, mode_);
  applyLayout();
}

void TPrintImg1::Text1Change() { Label1->setText(Text1->text()); }

void TPrintImg1::Memo1Change() {
  QString text = Memo1->toPlainText();
  if (text.size() > kDescriptionLength) {
    // Typing or pasting past the limit keeps the first characters.
    const QSignalBlocker block(Memo1);
    text.truncate(kDescriptionLength);
    Memo1->setPlainText(text);
    // setPlainText() leaves the cursor at the start, so further typing would otherwise go in front
    // of the text.
    Memo1->moveCursor(QTextCursor::End);
  }
  // An empty memo has no lines at all, not one empty line.
  const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  description_.clear();
  // "a" and "b" on two lines become "a\n\rb\n\r" for the page, while the preview label gets "a\nb"
  // with nothing after the last line.
  for (const QString& line : lines) description_ += line + QStringLiteral("\n\r");
  Label2->setText(lines.join(QLatin1Char('\n')));
}

void TPrintImg1::chooseFont(QWidget* edit, QLabel* label) {
  // The dialog opens on the font as it would print. The choice is then split: the edit takes all
  // of it, the label all but the size, and Page() joins the two again.
  const std::optional<QFont> chosen = notices::service().font(this, printFont(label->font(), edit->font()));
  if (!chosen) return;
  edit->setFont(*chosen);
  label->setFont(previewFont(*chosen, label->font()));
}

// The reference is to titleColor_ or descriptionColor_ itself, so the choice is stored in the
// dialog and paintTextColors() picks it up from there. Cancelling changes nothing.
void TPrintImg1::chooseColour(QColor& colour) {
  const std::optional<QColor> chosen = notices::service().colour(this, colour);
  if (!chosen) return;
  colour = *chosen;
  paintTextColors();
}

void TPrintImg1::TFontBtnClick() { chooseFont(Text1, Label1); }

void TPrintImg1::DFontBtnClick() { chooseFont(Memo1, Label2); }

void TPrintImg1::TClrBtnClick() { chooseColour(titleColor_); }

void TPrintImg1::DClrBtnClick() { chooseColour(descriptionColor_); }

void TPrintImg1::Copy1Click() {
  // focusWidget() is the dialog's own record of its focused child, so it still names the edit
  // after the popup menu was open. With the focus on another control, nothing is copied.
  if (focusWidget() == Text1) Text1->copy();
  if (focusWidget() == Memo1) Memo1->copy();
}

void TPrintImg1::Cut1Click() {
  if (focusWidget() == Text1) Text1->cut();
  if (focusWidget() == Memo1) Memo1->cut();
}

void TPrintImg1::Paste1Click() {
  if (focusWidget() == Text1) Text1->paste();
  if (focusWidget() == Memo1) Memo1->paste();
}

print::PicturePage TPrintImg1::Page() const {
  print::PicturePage page;
  // The edits' texts: the preview's "Title" and "Description" only mark
  // where the texts go and are not printed.
  page.title = Text1->text();
  page.titleFont = printFont(Label1->font(), Text1->font());
  page.titleColor = titleColor_;
  page.pictureArea = print::previewToInches(layout_.picture);
  page.picture = picture_;
  // An area of 4 by 3 inches allows 1200 by 900 pixels. Each side is limited separately: 3000 by
  // 2000 becomes 1200 by 900, and 1000 by 2000 becomes 1000 by 900. A smaller picture is never
  // enlarged.
  const QSize most(int(std::ceil(page.pictureArea.width() * kPrintDpi)),
                   int(std::ceil(page.pictureArea.height() * kPrintDpi)));
  const QSize target = picture_.size().boundedTo(most);
  // Stretched to its area on paper anyway, so the aspect may change here.
  if (!picture_.isNull() && target != picture_.size() && !target.isEmpty())
    page.picture = picture_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  page.description = description_;
  page.descriptionFont = printFont(Label2->font(), Memo1->font());
  page.descriptionColor = descriptionColor_;
  page.descriptionTop = print::descriptionTopInches(layout_.descriptionTop);
  // Read once for both texts, so date and time cannot fall on different sides of midnight.
  const QDateTime now = QDateTime::currentDateTime();
  page.date = datetext::date(now.date());
  page.time = datetext::time(now.time());
  return page;
}

bool TPrintImg1::PrintPicture() {
  // The page is fixed before a printer is chosen, so its date and time are those of the click on
  // OK. No printer means the user gets no message, only a false result.
  const print::PicturePage page = Page();
  const std::unique_ptr<QPrinter> printer = printing::ChoosePrinter(this, page.title);
  if (!printer) return false;
  QString error;
  bool printed = false;
  {
    // The inner block ends the wait cursor before an error message is shown.
    const WaitCursor wait;
    printed = print::printPicturePage(printer.get(), page, &error);
  }
  if (!printed) notices::error(error, this);
  return printed;
}

// Closing only hides the dialog, so the title, description and colours are still there at the next
// show.
void TPrintImg1::CancelBtnClick() { close(); }

void TPrintImg1::HelpBtnClick() { ShowHelpPage(QStringLiteral("printing picture files.htm")); }

void TPrintImg1::InitColors() {
  PaintForm(this, Frame1);
  const QColor text = SchemeColor(AppGlobals.SelectionWindowTextColor);
  for (SmoothLabel* l : {TitleCaption, DescriptionCaption}) l->setTextColor(text);
  PaintLabels({RDSIZEPOS, SizeOption, PositionOption});
  PaintEntryFields({Text1});
  PaintListBoxes({Memo1});
  PaintGlowButtons({TFontBtn, TextClrBtn, DFontBtn, DClrBtn, OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({TitleCaption, DescriptionCaption, Text1, Memo1, OKBtn1, CancelBtn, HelpBtn});
  // Comes last so that the user's text colours have the final word over the scheme painting of the
  // edits above.
  paintTextColors();
}

// Edit and preview label share one colour, and the swatch on the colour button follows it. Run
// this after a change to either colour member.
void TPrintImg1::paintTextColors() {
  setTextColor(Text1, titleColor_);
  setTextColor(Label1, titleColor_);
  setTextColor(Memo1, descriptionColor_);
  setTextColor(Label2, descriptionColor_);
  paintButtonIcons();
}

void TPrintImg1::paintButtonIcons() {
  TFontBtn->setIcon(fontIcon());
  DFontBtn->setIcon(fontIcon());
  TextClrBtn->setIcon(colourIcon(titleColor_));
  DClrBtn->setIcon(colourIcon(descriptionColor_));
}
