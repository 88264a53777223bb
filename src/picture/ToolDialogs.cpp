/*
 * Runs three small dialogs of the picture window: pen or brush size, new picture size, and text to
 * add. They exchange their values through AppGlobals: FormShow() loads the controls from it, and
 * OKBtn1Click() writes the result back and accepts. The text dialog differs in part, as its font,
 * colours and style are stored the moment they are chosen, and only the text and the rectangle
 * tick wait for OK. The text tool's font lives in the main window's host, or in local statics when
 * there is none.
 */
#include "picture/ToolDialogs.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

// Null at first; RegisterToolDialogs() passes each one to registerForm() with the function that
// creates its form.
TNewValue1* NewValue1 = nullptr;
TReSize1* ReSize1 = nullptr;
TAddText1* AddText1 = nullptr;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text, bool ticked) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(ticked);
  return c;
}

// Only "B", in either case, means the brush; any other mode, an empty one included, means the pen.
bool isPenMode() { return AppGlobals.NewValueMode.compare(QLatin1String("B"), Qt::CaseInsensitive) != 0; }

}  // namespace

// ---------------------------------------------------------------- pen thickness, brush size

TNewValue1::TNewValue1(QWidget* parent)
    : PictureDialog(parent, "NewValue1", QStringLiteral("Select Pen Thickness"),
                    QStringLiteral("Altering a Picture or Image.htm")) {
  setCancelSetsFlag(false);
  Heading->setObjectName(QStringLiteral("Label1"));
  Heading->setText(QStringLiteral("Select Draw Pen Thickness"));
  auto* row = new QHBoxLayout;
  TrackBar1 = new QSlider(Qt::Horizontal, Frame1);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(1, 15);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setTickInterval(1);
  TrackBar1->setPageStep(1);
  TrackBar1->setToolTip(QStringLiteral("Select ThickNess of Line to Draw"));
  TrackBar1->setMinimumWidth(280);
  ValueLabel = makeLabel(Frame1, "ValueLabel", QString());
  ValueLabel->setMinimumWidth(28);
  ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(TrackBar1, 1);
  row->addWidget(ValueLabel);
  body()->addLayout(row);
  // Follows changes only; FormShow() writes the first number itself.
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { ValueLabel->setNum(v); });
  setFixedSize(sizeHint());
}

// The slider limits the stored number to 1 to 15, so 0 shows as 1 and 40 as 15. The label is set
// directly because a stored 1 equals the slider's starting value: no change would be signalled and
// the label would stay blank.
void TNewValue1::FormShow() {
  TrackBar1->setValue(isPenMode() ? AppGlobals.DrawThickness : AppGlobals.DrawBrushSize);
  ValueLabel->setNum(TrackBar1->value());
  PaintLabels({ValueLabel});
  ApplyBoldText({ValueLabel});
}

// Asks isPenMode() again, so NewValueMode has to stay the same while the dialog is open, or the
// number goes to the other setting. Unlike the other two dialogs here, this one does not touch
// AppGlobals.Cancelled.
void TNewValue1::OKBtn1Click() {
  (isPenMode() ? AppGlobals.DrawThickness : AppGlobals.DrawBrushSize) = TrackBar1->value();
  accept();
}

// ---------------------------------------------------------------- picture size

std::optional<int> KeepAspect(int typed, int typedSide, int otherSide) {
  // Without a known side there is no ratio, and the division below would be by zero. For a picture
  // 800 wide and 600 high, a typed width of 400 gives 400 * 600 / 800 = 300. Working in double
  // keeps the product from overflowing an int.
  if (typedSide == 0) return std::nullopt;
  return int(std::lround(double(typed) * otherSide / typedSide));
}

TReSize1::TReSize1(QWidget* parent)
    : PictureDialog(parent, "ReSize1", QStringLiteral("ReSize Picture or Image"),
                    QStringLiteral("Altering a Picture or Image.htm")) {
  Heading->hide();  // the form has no heading; its caption says it
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  Label1 = makeLabel(Frame1, "Label1", QStringLiteral("Picture Height:"));
  Label2 = makeLabel(Frame1, "Label2", QStringLiteral("Picture Width:"));
  // 0 would resample to an empty picture: the boxes start at 1.
  for (QSpinBox** box : {&SpinHeight1, &SpinWidth1}) {
    *box = new QSpinBox(Frame1);
    (*box)->setRange(1, 9999);
    (*box)->setMinimumWidth(110);
    (*box)->setAlignment(Qt::AlignRight);
  }
  SpinHeight1->setObjectName(QStringLiteral("SpinHeight1"));
  SpinWidth1->setObjectName(QStringLiteral("SpinWidth1"));
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(SpinHeight1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(SpinWidth1, 1, 1);
  grid->setColumnStretch(2, 1);
  body()->addLayout(grid);
  CHKASPECT = makeCheck(Frame1, "CHKASPECT",
                        QStringLiteral("Maintain Picture Aspect Ratio (Width / Height) Relative Positions"), true);
  CHKRESAMPLE = makeCheck(Frame1, "CHKRESAMPLE", QStringLiteral("Resample Picture (Smooth Edges)"), true);
  body()->addWidget(CHKASPECT);
  body()->addWidget(CHKRESAMPLE);
  // Connected last, so setting up the boxes does not run the handlers.
  connect(SpinHeight1, &QSpinBox::valueChanged, this, &TReSize1::SpinHeight1Change);
  connect(SpinWidth1, &QSpinBox::valueChanged, this, &TReSize1::SpinWidth1Change);
  // Enter in a box confirms, as OK does: the default button takes it.
}

void TReSize1::FormShow() {
  // Without the flag, setting the height would make SpinHeight1Change() work out a width, and
  // setting the width would then change the height again.
  adjusting_ = true;  // the values handed in are not typed ones
  // The shape of the picture as it is now: the size it was opened at is
  // another shape after a quarter turn or a crop.
  aspect_ = QSize(AppGlobals.PictureWidth, AppGlobals.PictureHeight);
  SpinHeight1->setValue(AppGlobals.PictureHeight);
  SpinWidth1->setValue(AppGlobals.PictureWidth);
  adjusting_ = false;
  SpinHeight1->setFocus();
  SpinHeight1->selectAll();
}

void TReSize1::ApplyColors() {
  PictureDialog::ApplyColors();
  PaintLabels({Label1, Label2, CHKASPECT, CHKRESAMPLE});
  PaintEntryFields({SpinHeight1, SpinWidth1});
  ApplyBoldText({Label1, Label2, CHKASPECT, CHKRESAMPLE, SpinHeight1, SpinWidth1});
}

// Changes the width only while the aspect box is ticked. It works from aspect_, the size at the
// time the dialog was shown, not from the current box values, so rounding does not build up from
// one typed digit to the next.
void TReSize1::SpinHeight1Change(int height) {
  if (adjusting_ || !CHKASPECT->isChecked()) return;
  const std::optional<int> width = KeepAspect(height, aspect_.height(), aspect_.width());
  if (!width) return;
  adjusting_ = true;
  SpinWidth1->setValue(*width);
  adjusting_ = false;
}

void TReSize1::SpinWidth1Change(int width) {
  if (adjusting_ || !CHKASPECT->isChecked()) return;
  const std::optional<int> height = KeepAspect(width, aspect_.width(), aspect_.height());
  if (!height) return;
  // Stops the height's handler from answering and replacing the typed width. For a picture 1000
  // wide and 10 high, a width of 10 gives height 0.1, rounded to 0 and raised to 1 by the box;
  // answering that would set the width to 100.
  adjusting_ = true;
  SpinHeight1->setValue(*height);
  adjusting_ = false;
}

void TReSize1::OKBtn1Click() {
  // A value still being typed counts.
  SpinHeight1->interpretText();
  // Taking over a typed value can signal a change, and the handler then adjusts the other box.
  // Both boxes are therefore settled before either is read.
  SpinWidth1->interpretText();
  AppGlobals.PictureHeight = SpinHeight1->value();
  AppGlobals.PictureWidth = SpinWidth1->value();
  AppGlobals.UnsavedEdits = true;
  AppGlobals.Cancelled = false;
  AppGlobals.ResizeResample = CHKRESAMPLE->isChecked();
  accept();
}

// ---------------------------------------------------------------- text tool

namespace {
// Without a main window (tests) the font is kept here.
QString& keptFontName() {
  // Returned by reference, so SetTextToolFont() can assign through the same function that reads
  // it.
  static QString name;
  return name;
}
int& keptFontStyle() {
  static int style = 0;
  return style;
}
}  // namespace

// Reads from the same place SetTextToolFont() writes to. The host and the local statics are not
// kept in step, so a font set without a host is not seen once there is one.
QString TextToolFontName() {
  if (windows::Host* h = windows::host()) return h->textToolFontName();
  return keptFontName();
}

int TextToolFontStyle() {
  if (windows::Host* h = windows::host()) return h->textToolFontStyle();
  return keptFontStyle();
}

void SetTextToolFont(const QString& name, int style) {
  if (windows::Host* h = windows::host()) {
    h->setTextToolFont(name, style);
    return;
  }
  keptFontName() = name;
  keptFontStyle() = style;
}

// One bit for each style: bold 1, italic 2, underline 4, strike-out 8. Bold and underlined is 5.
// ApplyFontStyle() reads the same bits, so the two must change together.
int FontStyleBits(const QFont& font) {
  return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

// Sets all four styles either way: a cleared bit also turns off a style the font already had.
void ApplyFontStyle(QFont& font, int bits) {
  font.setBold(bits & 1);
  font.setItalic(bits & 2);
  font.setUnderline(bits & 4);
  font.setStrikeOut(bits & 8);
}

// Starts from base and replaces only what is known: an empty name keeps its family and a size
// below 1 keeps its size. The style is replaced in either case.
QFont TextToolFont(const QFont& base, int pointSize) {
  QFont f = base;
  const QString name = TextToolFontName();
  // A name this system lacks falls back to a near family.
  if (!name.isEmpty()) f.setFamilies({name});
  ApplyFontStyle(f, TextToolFontStyle());
  if (pointSize >= 1) f.setPointSize(pointSize);
  return f;
}

namespace {

// The row in this list is the number kept in AppGlobals.AddTextStyle, "TEXTSTYLE_NORMAL" being 7.
// Reordering or inserting entries changes what a kept number selects.
const char* const kTextStyles[] = {
    "TEXTSTYLE_BLOCKSHADOW",     "TEXTSTYLE_DROPSHADOW",       "TEXTSTYLE_INSETEXTRAHEAVY",
    "TEXTSTYLE_INSETEXTRALIGHT", "TEXTSTYLE_INSETHEAVY",       "TEXTSTYLE_INSETLIGHT",
    "TEXTSTYLE_MAX",             "TEXTSTYLE_NORMAL",           "TEXTSTYLE_OUTLINEBLOCK",
    "TEXTSTYLE_RAISEDEXTRAHEAVY", "TEXTSTYLE_RAISEDEXTRALIGHT", "TEXTSTYLE_RAISEDHEAVY",
    "TEXTSTYLE_RAISEDLIGHT",
};

// A button face: a letter for the font, a swatch for a colour.
QIcon swatch(const QColor& c) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
  p.setBrush(c);
  // The half-pixel offset centres the one-pixel outline on whole pixels, so its straight sides
  // stay sharp.
  p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 3, 3);
  return QIcon(pm);
}

QIcon fontFace() {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f(QStringLiteral("Serif"));
  f.setPixelSize(17);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x20, 0x28, 0x50));
  p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
  return QIcon(pm);
}

QColor shown(TColor c) { return toQColor(c); }

}  // namespace

TAddText1::TAddText1(QWidget* parent)
    : PictureDialog(parent, "AddText1", QStringLiteral("Add Text to Image or Picture"),
                    QStringLiteral("Adding Text to Pictures and Images.htm")) {
  Heading->setObjectName(QStringLiteral("Label0"));
  Heading->setText(QStringLiteral("Enter Text, Select Font, Select Text Color, Click OK"));
  OKBtn1->setToolTip(QStringLiteral("Create Text and Add to Picture"));

  auto* row = new QHBoxLayout;
  row->setSpacing(14);
  Text1 = new QPlainTextEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMinimumSize(300, 180);
  Text1->setContextMenuPolicy(Qt::CustomContextMenu);
  // exec() returns only when the menu has closed, so the menu can live on the stack.
  connect(Text1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    menu.addAction(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), Text1, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), Text1, &QPlainTextEdit::cut);
    menu.addAction(QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), Text1, &QPlainTextEdit::paste);
    menu.exec(Text1->mapToGlobal(at));
  });
  row->addWidget(Text1, 1);

  auto* side = new QGridLayout;
  side->setVerticalSpacing(6);
  side->setHorizontalSpacing(8);
  // Each entry holds the addresses of the member pointers, so the loop below can both create the
  // button and label and store them in the dialog. The order of the entries is the order of the
  // rows, 0 to 4.
  const struct {
    GlowButton** button;
    const char* buttonName;
    const char* hint;
    QLabel** label;
    const char* labelName;
    const char* caption;
    MemberSlot<TAddText1> click;
  } choosers[] = {
      {&FontBtn, "FontBtn", "Select Font", &Label1, "Label1", "Set Text Font", &TAddText1::FontBtnClick},
      {&TextClrBtn, "TextClrBtn", "Select Font Primary Color", &Label2, "Label2", "Set Text Color",
       &TAddText1::TextClrBtnClick},
      {&TexShwClrBtn, "TexShwClrBtn", "Select Font Shadow Color", &Label3, "Label3", "Set Shadow Color",
       &TAddText1::TexShwClrBtnClick},
      {&TextHLghtClrBtn, "TextHLghtClrBtn", "Select Font Highlight Color", &Label4, "Label4", "Set HiLite Color",
       &TAddText1::TextHLghtClrBtnClick},
      {&TextRectClrBtn, "TextRectClrBtn", "Select Font Rectangular Color", &Label5, "Label5",
       "Set Rectangle and Color", &TAddText1::TextRectClrBtnClick},
  };
  int r = 0;
  for (const auto& c : choosers) {
    *c.button = makeButton(c.buttonName, QString(), QString::fromLatin1(c.hint));
    (*c.button)->setMinimumSize(36, 30);
    (*c.button)->setMaximumWidth(40);
    *c.label = makeLabel(Frame1, c.labelName, QString::fromLatin1(c.caption));
    (*c.label)->installEventFilter(this);
    // The button and a double click on its label, caught by eventFilter(), lead to the same
    // handler.
    connect(*c.button, &QPushButton::clicked, this, c.click.get());
    side->addWidget(*c.button, r, 0);
    side->addWidget(*c.label, r, 1);
    ++r;
  }
  // The font button's face does not vary, so it is set once, after the loop has created the
  // button. The colour buttons get theirs from showSamples().
  FontBtn->setIcon(fontFace());
  CHKRECTANGLE = makeCheck(Frame1, "CHKRECTANGLE", QStringLiteral("Draw Rectangle around Text"), false);
  side->addWidget(CHKRECTANGLE, r++, 0, 1, 2);
  Label6 = makeLabel(Frame1, "Label6", QStringLiteral("Select Text Style"));
  side->addWidget(Label6, r++, 0, 1, 2);
  ListBox1 = new QListWidget(Frame1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  for (const char* s : kTextStyles) ListBox1->addItem(QString::fromLatin1(s));
  ListBox1->setMaximumHeight(110);
  side->addWidget(ListBox1, r++, 0, 1, 2);
  // By now r is the row after the list, 8, and it takes the spare height.
  side->setRowStretch(r, 1);
  row->addLayout(side);
  body()->addLayout(row);
  // The style is stored as soon as a row is chosen, without waiting for OK. Row -1, no selection,
  // keeps the stored one.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [](int row) {
    if (row >= 0) AppGlobals.AddTextStyle = row;
  });
  setFixedSize(sizeHint().expandedTo(QSize(620, 380)));
}

void TAddText1::FormShow() {
  CHKRECTANGLE->setChecked(AppGlobals.AddTextRectangle);
  {
    // Keeps the row handler from running while the stored style is shown. A stored number outside
    // the list selects no row and is itself left as it is.
    const QSignalBlocker block(ListBox1);
    ListBox1->setCurrentRow(AppGlobals.AddTextStyle >= 0 && AppGlobals.AddTextStyle < ListBox1->count()
                                ? AppGlobals.AddTextStyle
                                : -1);
  }
  // With no font chosen yet the box keeps its own font and size.
  if (!TextToolFontName().isEmpty()) Text1->setFont(TextToolFont(Text1->font(), AppGlobals.AddTextSize));
  showSamples();
  Text1->setFocus();
}

void TAddText1::ApplyColors() {
  PictureDialog::ApplyColors();
  // Label2 to Label5 are left out because they show the chosen text colours. showSamples() runs at
  // the end so that those colours are set after the scheme's.
  PaintLabels({Label1, Label6, CHKRECTANGLE});
  PaintEntryFields({Text1});
  PaintListBoxes({ListBox1});
  ApplyBoldText({Label1, Label2, Label3, Label4, Label5, Label6, Text1, CHKRECTANGLE});
  showSamples();
}

// Called after each choice and each repaint, so the box, labels and button faces agree with
// AppGlobals. Each palette is copied, changed in one role and set again, which leaves its other
// colours alone.
void TAddText1::showSamples() {
  QPalette p = Text1->palette();
  p.setColor(QPalette::Text, shown(AppGlobals.AddTextColor));
  Text1->setPalette(p);
  const std::pair<QLabel*, TColor> samples[] = {{Label2, AppGlobals.AddTextColor},
                                                {Label3, AppGlobals.AddTextShadowColor},
                                                {Label4, AppGlobals.AddTextHiliteColor},
                                                {Label5, AppGlobals.AddTextRectColor}};
  for (const auto& [label, colour] : samples) {
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, shown(colour));
    label->setPalette(lp);
    label->update();
  }
  TextClrBtn->setIcon(swatch(shown(AppGlobals.AddTextColor)));
  TexShwClrBtn->setIcon(swatch(shown(AppGlobals.AddTextShadowColor)));
  TextHLghtClrBtn->setIcon(swatch(shown(AppGlobals.AddTextHiliteColor)));
  TextRectClrBtn->setIcon(swatch(shown(AppGlobals.AddTextRectColor)));
  Label1->update();
}

void TAddText1::FontBtnClick() {
  const QFont initial = TextToolFont(Text1->font(), AppGlobals.AddTextSize);
  const std::optional<QFont> chosen = notices::service().font(this, initial);
  // Cancelling the font chooser changes nothing.
  if (!chosen) return;
  SetTextToolFont(chosen->family(), FontStyleBits(*chosen));
  // pointSize() is -1 for a font sized in pixels. The fallback then gives at least 1, the smallest
  // size TextToolFont() applies.
  AppGlobals.AddTextSize = chosen->pointSize() > 0 ? chosen->pointSize()
                                                   : std::max(1, int(std::lround(chosen->pointSizeF())));
  // Qt's font chooser has no colour: the text colour keeps its own button.
  Text1->setFont(TextToolFont(Text1->font(), AppGlobals.AddTextSize));
  showSamples();
}

namespace {
// The field is a reference into AppGlobals, so a chosen colour is stored at once. Cancelling the
// chooser leaves the old one.
void chooseColour(QWidget* parent, TColor& field) {
  if (const std::optional<QColor> c = notices::service().colour(parent, toQColor(field))) field = fromQColor(*c);
}
}  // namespace

void TAddText1::TextClrBtnClick() {
  chooseColour(this, AppGlobals.AddTextColor);
  showSamples();
}

void TAddText1::TexShwClrBtnClick() {
  chooseColour(this, AppGlobals.AddTextShadowColor);
  showSamples();
}

void TAddText1::TextHLghtClrBtnClick() {
  chooseColour(this, AppGlobals.AddTextHiliteColor);
  showSamples();
}

void TAddText1::TextRectClrBtnClick() {
  chooseColour(this, AppGlobals.AddTextRectColor);
  // The tick box takes the rectangle colour as well, which showSamples() does not do for it.
  QPalette p = CHKRECTANGLE->palette();
  p.setColor(QPalette::WindowText, shown(AppGlobals.AddTextRectColor));
  CHKRECTANGLE->setPalette(p);
  showSamples();
}

// The constructor installs this filter on the five chooser labels. A double click on one is used
// up here by returning true; every other event goes on to the base class.
bool TAddText1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick) {
    if (watched == Label1) FontBtnClick();
    else if (watched == Label2) TextClrBtnClick();
    else if (watched == Label3) TexShwClrBtnClick();
    else if (watched == Label4) TextHLghtClrBtnClick();
    else if (watched == Label5) TextRectClrBtnClick();
    else return PictureDialog::eventFilter(watched, e);
    return true;
  }
  return PictureDialog::eventFilter(watched, e);
}

void TAddText1::OKBtn1Click() {
  // Only the text and the tick are stored here; font, size, colours and style are already in
  // place. An empty text is accepted too.
  AppGlobals.AddTextString = Text1->toPlainText();
  AppGlobals.AddTextRectangle = CHKRECTANGLE->isChecked();
  AppGlobals.Cancelled = false;
  accept();
}

// ---------------------------------------------------------------- start-up

void RegisterToolDialogs() {
  // mainForm() is called when the form is created, not at registration, so registering does not
  // need the main window to exist yet.
  windows::registerForm<TNewValue1>(windows::Form::NewValue1, NewValue1,
                                    [] { return new TNewValue1(windows::mainForm()); });
  windows::registerForm<TReSize1>(windows::Form::ReSize1, ReSize1, [] { return new TReSize1(windows::mainForm()); });
  windows::registerForm<TAddText1>(windows::Form::AddText1, AddText1,
                                   [] { return new TAddText1(windows::mainForm()); });
}
