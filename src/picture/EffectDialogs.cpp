/*
 * Lets the user try an image operation on a preview before choosing it. The picture arrives
 * through HandOver; FormShow then picks the mode from AppGlobals and resets the controls, and the
 * controls or a preview button build an Operation that showPreview runs and shows in Image2. The
 * OK handlers here store the chosen numbers in AppGlobals, not the changed picture. The dialogs
 * are reused between showings, so some fields deliberately keep their last values, while the
 * pictures are dropped on hiding. HandOver has to come before FormShow, since showPreview does
 * nothing without a source picture.
 */
#include "picture/EffectDialogs.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "picture/PictureView.h"
#include "platform/StyledWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDial>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

// Null at the start; RegisterEffectDialogs passes each pointer to registerForm together with the
// function that creates its dialog.
TAddEffect1* AddEffect1 = nullptr;
TADDBlur1* ADDBlur1 = nullptr;
TAddUnShrp1* AddUnShrp1 = nullptr;
TImagPrmpt1* ImagPrmpt1 = nullptr;
TAddPostrz1* AddPostrz1 = nullptr;
TAddLens1* AddLens1 = nullptr;

using imageops::Operation;

namespace {

const QString kEditingHelp = QStringLiteral("Editing Pictures and Images.htm");

// Only the first letter counts, in either case. An empty mode gives a null character, which
// matches no mode, so each dialog falls back to its default.
QChar modeLetter(const QString& mode) { return mode.isEmpty() ? QChar() : mode.at(0).toUpper(); }

// The view is both sender and context of the connection, so the lambda's raw pointer cannot
// outlive it. The double-click reads the state from the view itself and changes autoFit and
// autoShrink together.
PictureView* makeView(QWidget* parent, const char* name) {
  auto* v = new PictureView(parent);
  v->setObjectName(QString::fromLatin1(name));
  v->setMinimumSize(260, 200);
  v->setAutoFit(true);
  v->setAutoShrink(true);
  v->setAutoStretch(false);
  // A double-click switches between the fitted picture and its natural size.
  QObject::connect(v, &PictureView::doubleClicked, v, [v] {
    const bool fit = !v->autoFit();
    v->setAutoFit(fit);
    v->setAutoShrink(fit);
    if (fit)
      v->fit();
    else
      v->setZoom(100);
  });
  return v;
}

QLabel* plainLabel(QWidget* parent, const char* name, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

// ---------------------------------------------------------------- common parts

EffectDialog::EffectDialog(QWidget* parent, const char* name, const QString& caption, const QString& helpPage,
                           bool originalView)
    : PictureDialog(parent, name, caption, helpPage) {
  Heading->setObjectName(QStringLiteral("Label1"));
  auto* views = new QHBoxLayout;
  views->setSpacing(10);
  // Without the original's view Image1 is not created, which is why the methods below test it
  // before use. The dialog then also starts smaller, at 425 x 425.
  if (originalView) {
    Image1 = makeView(Frame1, "Image1");
    views->addWidget(Image1, 1);
  }
  Image2 = makeView(Frame1, "Image2");
  views->addWidget(Image2, 1);
  body()->addLayout(views, 1);
  resize(originalView ? 720 : 425, originalView ? 560 : 425);
}

// The views take base() and not the argument, so they start from the same image restartPreview
// goes back to.
void EffectDialog::HandOver(const QImage& picture) {
  source_.setPicture(picture);
  shown_ = source_.base();
  if (Image1) Image1->setPicture(source_.base());
  Image2->setPicture(shown_);
}

// With fromShown the picture now in Image2 is the input, so repeated previews add up. Otherwise an
// empty image is passed and the last result is not handed on: a slider moved from 10 to 20
// previews 20, not 10 followed by 20. Without a source picture the call is ignored.
void EffectDialog::showPreview(const Operation& op, bool fromShown) {
  if (source_.base().isNull()) return;
  shown_ = source_.preview(op, fromShown ? shown_ : QImage());
  Image2->setPicture(shown_);
}

void EffectDialog::restartPreview() {
  shown_ = source_.base();
  Image2->setPicture(shown_);
}

// Reaches only the labels collected in labels_: addSlider enters its own, and a constructor has to
// enter whatever it makes besides.
void EffectDialog::ApplyColors() {
  PictureDialog::ApplyColors();
  PaintLabels(labels_);
  ApplyBoldText(labels_);
  for (PictureView* v : {Image1, Image2})
    if (v) v->setBackground(SchemeColor(AppGlobals.PictureBackColor), SchemeColor(AppGlobals.PictureBackColorTo));
}

// Runs after OK as well as after a cancel, since accepting hides the dialog. Each showing
// therefore needs its own HandOver; the numbers chosen are not touched here.
void EffectDialog::hideEvent(QHideEvent* e) {
  // Hidden between uses: the picture is not kept that long.
  source_.clear();
  shown_ = QImage();
  if (Image1) Image1->clear();
  Image2->clear();
  PictureDialog::hideEvent(e);
}

// Appends the value label and then the row with the bar to the body, so the order of calls is the
// order on screen. The range and texts stay unset until setUp. Frame1 owns the widgets; the
// returned Slider only points to them.
EffectDialog::Slider EffectDialog::addSlider(const char* valueName, const char* barName, const char* lowName,
                                             const char* highName) {
  Slider s;
  s.value = new SmoothLabel(Frame1);
  s.value->setObjectName(QString::fromLatin1(valueName));
  s.bar = new QSlider(Qt::Horizontal, Frame1);
  s.bar->setObjectName(QString::fromLatin1(barName));
  s.bar->setTickPosition(QSlider::TicksBelow);
  s.low = plainLabel(Frame1, lowName);
  s.high = plainLabel(Frame1, highName);
  s.low->setMinimumWidth(36);
  s.high->setMinimumWidth(36);
  s.low->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  body()->addWidget(s.value);
  auto* row = new QHBoxLayout;
  row->addWidget(s.low);
  row->addWidget(s.bar, 1);
  row->addWidget(s.high);
  body()->addLayout(row);
  labels_ << s.value << s.low << s.high;
  return s;
}

// Signals are blocked because setRange alone can move the value. A bar left at 200 by the
// reflection mode would jump to 99 when it gets the saturation's range of 0 to 99, and its handler
// would preview a half-prepared mode. The price is that no handler runs for the start position
// either: the caller sets the value label, the fields and the first preview itself.
void EffectDialog::setUp(const Slider& s, int min, int max, int ticks, int step, int position) {
  const QSignalBlocker block(s.bar);
  s.bar->setRange(min, max);
  s.bar->setTickInterval(ticks);
  if (step > 0) s.bar->setPageStep(step);
  s.bar->setValue(position);
  s.low->setNum(min);
  s.high->setNum(max);
}

// ---------------------------------------------------------------- one slider

namespace {

// The modes of the one-slider effect dialog. step 0 leaves the slider's
// step as the previous mode set it.
struct AddEffectMode {
  // op turns a slider position into the operation to preview; result names the TGlobals member
  // that OK stores the position in. A new mode is thus one new row in the table, with no further
  // branch in the dialog.
  char mode;
  const char* heading;
  int min, max, ticks, step, position;
  Operation (*op)(int v);
  int TGlobals::*result;
};

// The first row is also the fallback for an unknown mode letter. The lambdas capture nothing, as
// they must to become plain function pointers.
const AddEffectMode kAddEffectModes[] = {
    {'N', "Remove Noise from Image", 0, 1000, 25, 25, 0, [](int v) -> Operation { return imageops::RemoveNoise{v}; },
     &TGlobals::AddEffectNoise},
    {'M', "Image Median", 2, 100, 5, 5, 2, [](int v) -> Operation { return imageops::Median{v}; },
     &TGlobals::AddEffectMedian},
    {'A', "Adjust Tint", 2, 255, 25, 25, 2, [](int v) -> Operation { return imageops::Tint{v}; },
     &TGlobals::AddEffectTint},
    {'S', "Image Sharpen", -1000, 1000, 50, 0, 0, [](int v) -> Operation { return imageops::Sharpen{v, 4}; },
     &TGlobals::AddEffectSharpen},
};

}  // namespace

TAddEffect1::TAddEffect1(QWidget* parent) : EffectDialog(parent, "AddEffect1", QStringLiteral("Add Image Effect"), kEditingHelp) {
  const Slider s = addSlider("Label2", "TrackBar1", "Label3", "Label4");
  TrackBar1 = s.bar;
  Label2 = s.value;
  Label3 = s.low;
  Label4 = s.high;
  connect(TrackBar1, &QSlider::valueChanged, this, &TAddEffect1::TrackBar1Change);
}

// mode_ is an index into the table, not a letter, and is set to 0 before the search so that it is
// valid even without a match. A mode beginning with "m" gives index 1: range 2 to 100, starting at
// 2. Since setUp keeps the slider silent, the label and the first preview are done here.
void TAddEffect1::FormShow() {
  AppGlobals.Cancelled = false;
  mode_ = 0;
  for (int i = 0; i < int(std::size(kAddEffectModes)); ++i)
    if (modeLetter(AppGlobals.EffectMode) == QLatin1Char(kAddEffectModes[i].mode)) mode_ = i;
  const AddEffectMode& m = kAddEffectModes[mode_];
  Heading->setText(QString::fromLatin1(m.heading));
  setUp({Label2, TrackBar1, Label3, Label4}, m.min, m.max, m.ticks, m.step, m.position);
  Label2->setNum(TrackBar1->value());
  showPreview(m.op(TrackBar1->value()));
}

void TAddEffect1::TrackBar1Change(int v) {
  showPreview(kAddEffectModes[mode_].op(v));
  Label2->setNum(v);
}

void TAddEffect1::OKBtn1Click() {
  // Writes just the member of the current mode: with index 1 only AddEffectMedian changes, and the
  // other effects keep their earlier values.
  AppGlobals.*(kAddEffectModes[mode_].result) = TrackBar1->value();
  accept();
}

// ---------------------------------------------------------------- motion blur

TADDBlur1::TADDBlur1(QWidget* parent) : EffectDialog(parent, "ADDBlur1", QStringLiteral("Add Motion Blur"), kEditingHelp) {
  // The whole Slider is kept because FormShow needs its end labels again for setUp.
  radius_ = addSlider("Label2", "TrackBar1", "Label3", "Label4");
  TrackBar1 = radius_.bar;
  Label2 = radius_.value;
  auto* row = new QHBoxLayout;
  Gauge1 = new QDial(Frame1);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setRange(-360, 360);
  Gauge1->setNotchesVisible(true);
  // The notch target is a distance in pixels between notches, not a step in degrees.
  Gauge1->setNotchTarget(30);
  Gauge1->setFixedSize(96, 96);
  Label5 = new SmoothLabel(Frame1);
  Label5->setObjectName(QStringLiteral("Label5"));
  auto* angle = plainLabel(Frame1, "Label6", QStringLiteral("Angle:"));
  labels_ << Label5 << angle;
  row->addWidget(angle);
  row->addWidget(Gauge1);
  row->addWidget(Label5);
  row->addStretch();
  body()->addLayout(row);
  connect(TrackBar1, &QSlider::valueChanged, this, &TADDBlur1::TrackBar1Change);
  connect(Gauge1, &QDial::valueChanged, this, &TADDBlur1::Gauge1Change);
}

// The radius starts again at 3 on each showing and is read back from the slider, while BlurAngle
// is left as it was.
void TADDBlur1::FormShow() {
  AppGlobals.Cancelled = false;
  Heading->setText(QStringLiteral("Add Motion Blur to Image"));
  setUp(radius_, 3, 100, 5, 5, 3);
  BlurRadius = TrackBar1->value();
  Label2->setNum(BlurRadius);
  {
    // Without the blocker a gauge that moves here would run Gauge1Change and compute the same
    // preview twice.
    const QSignalBlocker block(Gauge1);
    Gauge1->setValue(BlurAngle);
  }
  // The gauge keeps the angle of the last showing, and the preview uses
  // it; its label starts at "0" until the gauge is turned.
  Label5->setText(QStringLiteral("0"));
  preview();
}

// Works from the two fields and not from the controls, so the handlers below have to store the new
// value before calling it.
void TADDBlur1::preview() { showPreview(imageops::MotionBlur{double(BlurAngle), BlurRadius}); }

void TADDBlur1::TrackBar1Change(int v) {
  BlurRadius = v;
  preview();
  Label2->setNum(v);
}

void TADDBlur1::Gauge1Change(int v) {
  BlurAngle = v;
  preview();
  Label5->setNum(BlurAngle);
}

void TADDBlur1::OKBtn1Click() {
  AppGlobals.AddBlurRadius = BlurRadius;
  AppGlobals.AddBlurAngle = BlurAngle;
  accept();
}

// ---------------------------------------------------------------- three sliders

namespace {

// step serves as both the tick interval and the page step. The atShow texts that contain a number
// spell out the start position by hand, so position and atShow have to be changed together.
struct UnShrpSlider {
  int min, max, step, position;
  const char* atShow;  // the value label when shown
  const char* prefix;  // the value label while sliding, before the value
};

struct UnShrpMode {
  char mode;  // 0: any other (unsharp mask)
  const char* heading;
  UnShrpSlider sliders[3];
};

// The row with mode 0 has to stay last: unShrpMode returns index 2 for any letter it does not
// find.
const UnShrpMode kUnShrpModes[] = {
    {'R',
     "Create Image Reflection",
     {{0, 255, 25, 125, " Alpha Minimum: 125", " Alpha Minimum: "},
      {0, 255, 25, 125, " Alpha Maximum: 125", " Alpha Maximum: "},
      {0, 100, 10, 50, "Effect Percentage: 50", " Effective Percentage: "}}},
    {'C',
     "Colorize Image",
     {{0, 359, 50, 100, "Hue: 100", " Hue: "},
      {0, 99, 10, 0, " Saturation: 0", " Saturation: "},
      {0, 100, 10, 50, "Luminosity: 50", " Luminosity: "}}},
    {0,
     "UnSharpen Mask to Image",
     {{0, 500, 25, 0, "Amount: ", " Amount: "},
      {1, 1000, 50, 1, "Radius: ", " Radius: "},
      {0, 255, 25, 1, "Threshold: ", " Threshold: "}}},
};

const UnShrpMode& unShrpMode(char mode) {
  for (const UnShrpMode& m : kUnShrpModes)
    if (m.mode == mode) return m;
  return kUnShrpModes[2];
}

}  // namespace

TAddUnShrp1::TAddUnShrp1(QWidget* parent)
    : EffectDialog(parent, "AddUnShrp1", QStringLiteral("Unsharpen Mask"), kEditingHelp) {
  // The value labels do not follow the numbering of the others: the second and third sliders have
  // Label9 and Label10.
  const char* const names[3][4] = {{"Label2", "TrackBar1", "Label3", "Label4"},
                                   {"Label9", "TrackBar2", "Label5", "Label6"},
                                   {"Label10", "TrackBar3", "Label7", "Label8"}};
  for (int i = 0; i < 3; ++i) {
    sliders_[i] = addSlider(names[i][0], names[i][1], names[i][2], names[i][3]);
    // i is captured by value, so each connection keeps its own slider number; a reference would
    // point to a loop variable that is gone when the slider moves.
    connect(sliders_[i].bar, &QSlider::valueChanged, this, [this, i](int v) { TrackBarChange(i, v); });
  }
  TrackBar1 = sliders_[0].bar;
  TrackBar2 = sliders_[1].bar;
  TrackBar3 = sliders_[2].bar;
  Label2 = sliders_[0].value;
  Label9 = sliders_[1].value;
  Label10 = sliders_[2].value;
  CMBBOX1 = new QComboBox(Frame1);
  CMBBOX1->setObjectName(QStringLiteral("CMBBOX1"));
  CMBBOX1->addItems({QStringLiteral("RBG Color Space"), QStringLiteral("YUV Color Space")});
  body()->addWidget(CMBBOX1, 0, Qt::AlignLeft);
  resize(720, 640);
}

// Fields of all three modes are reset first, whichever mode follows, because setUp moves the bars
// without running TrackBarChange. The luminosity of 0.5 matches its slider's start at 50.
void TAddUnShrp1::FormShow() {
  AppGlobals.Cancelled = false;
  UnShrpAmount = 0;
  UnShrpRadius = 1;
  UnShrpThreshold = 0;
  EffectValue1 = EffectValue2 = 125;
  EffectPercent = 50;
  ColorizeLuminosity = 0.5;
  const QChar letter = modeLetter(AppGlobals.EffectMode);
  mode_ = letter == QLatin1Char('R') ? 'R' : letter == QLatin1Char('C') ? 'C' : 'U';
  // mode_ holds 'U' for the unsharp mask while the table's key is 0, so the letter is translated
  // here and again in TrackBarChange.
  const UnShrpMode& m = unShrpMode(mode_ == 'U' ? 0 : mode_);
  Heading->setText(QString::fromLatin1(m.heading));
  for (int i = 0; i < 3; ++i) {
    const UnShrpSlider& s = m.sliders[i];
    setUp(sliders_[i], s.min, s.max, s.step, s.step, s.position);
    sliders_[i].value->setText(QString::fromLatin1(s.atShow));
  }
  // Colorize hands over what its sliders show (hue 100, saturation 0).
  if (mode_ == 'C') {
    // Has to follow the setUp calls, as before them the bars still stand where the previous mode
    // left them.
    EffectValue1 = TrackBar1->value();
    EffectValue2 = TrackBar2->value();
  }
  CMBBOX1->setVisible(mode_ == 'U');
  CMBBOX1->setCurrentIndex(0);
  showPreview(ChosenOperation());
}

// EffectValue1 and EffectValue2 are shared: the two alpha limits for a reflection, hue and
// saturation for colorizing. UnsharpMask takes the radius before the amount, whereas the sliders
// show the amount first.
Operation TAddUnShrp1::ChosenOperation() const {
  switch (mode_) {
    case 'R': return imageops::Reflection{EffectValue1, EffectValue2, EffectPercent};
    case 'C': return imageops::Colorize{EffectValue1, EffectValue2, ColorizeLuminosity};
    default: return imageops::UnsharpMask{double(UnShrpRadius), double(UnShrpAmount), double(UnShrpThreshold)};
  }
}

// Stores the value in the field the slider stands for, then relabels and previews. The nested
// conditions yield the field itself and can be assigned to only because their branches have the
// same type.
void TAddUnShrp1::TrackBarChange(int slider, int v) {
  const UnShrpSlider& s = unShrpMode(mode_ == 'U' ? 0 : mode_).sliders[slider];
  switch (mode_) {
    case 'R': (slider == 0 ? EffectValue1 : slider == 1 ? EffectValue2 : EffectPercent) = v; break;
    case 'C':
      // Luminosity is kept as a fraction, so the slider's 75 becomes 0.75. It needs its own
      // branch, since mixing a double with the int fields would give a temporary instead of a
      // field.
      if (slider == 2)
        ColorizeLuminosity = v / 100.0;
      else
        (slider == 0 ? EffectValue1 : EffectValue2) = v;
      break;
    default: (slider == 0 ? UnShrpAmount : slider == 1 ? UnShrpRadius : UnShrpThreshold) = v; break;
  }
  sliders_[slider].value->setText(QString::fromLatin1(s.prefix) + QString::number(v));
  WaitCursor wait;
  showPreview(ChosenOperation());
}

void TAddUnShrp1::OKBtn1Click() {
  // Only the unsharp mask's values go to AppGlobals, in every mode. Those of a reflection or
  // colorizing stay in the dialog's fields, which hiding leaves alone and the next FormShow
  // resets.
  AppGlobals.AddUnShrpAmount = UnShrpAmount;
  AppGlobals.AddUnShrpRadius = UnShrpRadius;
  AppGlobals.AddUnShrpThreshold = UnShrpThreshold;
  accept();
}

// ---------------------------------------------------------------- the one-slider prompt

namespace {

// The values are the ids of the radio buttons, handed out from 0 in the constructor's order of
// names. Reordering one without the other would make a button change the wrong channel.
enum Channel { Red, Green, Blue, AllThree };

// The word is compared whole, ignoring case, unlike the single mode letter of the other dialogs.
// ticks is used as the page step too.
struct PromptMode {
  const char* word;
  const char* caption;
  int min, max, position, ticks;
  Operation (*op)(int v, int channel);
};

// Only the intensity row looks at the channel: 40 with Green gives (0, 40, 0), with "RBG" (40, 40,
// 40). Hue and luminosity share HslChange and differ in which of its three values is set. Rounding
// passes the position twice, once for each radius.
const PromptMode kPromptModes[] = {
    {"CONTRAST", "Adjust Picture Contrast", 0, 100, 0, 10,
     [](int v, int) -> Operation { return imageops::Contrast{double(v)}; }},
    {"HUE", "Adjust Picture Hue", -180, 180, 0, 25, [](int v, int) -> Operation { return imageops::HslChange{v, 0, 0}; }},
    {"SATURATION", "Adjust Picture Saturation", -100, 100, 0, 25,
     [](int v, int) -> Operation { return imageops::Saturation{v}; }},
    {"LUMINOSITY", "Adjust Picture Luminosity", 0, 100, 0, 10,
     [](int v, int) -> Operation { return imageops::HslChange{0, 0, v}; }},
    {"STRETCH INTENSITY", "Adjust Picture Color Intensites", 0, 255, 0, 25,
     [](int v, int channel) -> Operation {
       // "RBG": the value on all three channels.
       return imageops::IntensityRgb{channel == Red || channel == AllThree ? v : 0,
                                     channel == Green || channel == AllThree ? v : 0,
                                     channel == Blue || channel == AllThree ? v : 0};
     }},
    {"GAMMA CORRECT", "Gamma Correct Picture", 1, 50, 2, 2,
     [](int v, int) -> Operation { return imageops::GammaCorrect{double(v), 7}; }},
    {"ROTATE", "Rotate Picture", 0, 360, 0, 30,
     [](int v, int) -> Operation { return imageops::Rotate{double(v), true, 1, QColor()}; }},
    {"ROUND", "Round Picture Corners", 0, 250, 0, 25, [](int v, int) -> Operation { return imageops::RoundImage{v, v}; }},
};

}  // namespace

TImagPrmpt1::TImagPrmpt1(QWidget* parent)
    : EffectDialog(parent, "ImagPrmpt1", QStringLiteral("Prompt for "), QStringLiteral("viewing images and pictures.htm"),
                   false) {
  Heading->hide();  // the caption names the adjustment
  Label1 = new SmoothLabel(Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  // The base constructor has already put the view into the body, so index 0 places the file name
  // above it.
  body()->insertWidget(0, Label1);
  labels_ << Label1;
  TrackBar1 = new QSlider(Qt::Horizontal, Frame1);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  ValueLabel = new SmoothLabel(Frame1);
  ValueLabel->setObjectName(QStringLiteral("ValueLabel"));
  ValueLabel->setMinimumWidth(36);
  ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  labels_ << ValueLabel;
  auto* row = new QHBoxLayout;
  row->addWidget(TrackBar1, 1);
  row->addWidget(ValueLabel);
  body()->addLayout(row);
  // setNum is overloaded for int and double, hence the explicit choice. As a connection of its own
  // it keeps the number in step with the slider even when no mode was found and TrackBar1Change
  // returns at once.
  connect(TrackBar1, &QSlider::valueChanged, ValueLabel, qOverload<int>(&QLabel::setNum));
  RDCOLOR = new QGroupBox(QStringLiteral(" Color "), Frame1);
  RDCOLOR->setObjectName(QStringLiteral("RDCOLOR"));
  auto* radios = new QHBoxLayout(RDCOLOR);
  Colors = new QButtonGroup(this);
  int id = 0;
  for (const char* name : {"Red", "Green", "Blue", "RBG"}) {
    auto* b = new QRadioButton(QString::fromLatin1(name), RDCOLOR);
    Colors->addButton(b, id++);
    radios->addWidget(b);
    labels_ << b;
  }
  // The channel is preset once, here. FormShow does not touch it, so the user's choice lasts from
  // one showing to the next.
  Colors->button(AllThree)->setChecked(true);
  labels_ << RDCOLOR;
  body()->addWidget(RDCOLOR);
  connect(TrackBar1, &QSlider::valueChanged, this, &TImagPrmpt1::TrackBar1Change);
  // A new channel changes the result though the slider has not moved, so the preview is made again
  // at the same position. idClicked answers to clicks only, not to setChecked from code.
  connect(Colors, &QButtonGroup::idClicked, this, [this] { TrackBar1Change(TrackBar1->value()); });
}

// Starts from "no mode": with a word that is not in the table the slider, its number and the title
// stay as they were, and there is no preview. suspended_ makes TrackBar1Change return early while
// the controls are being set.
void TImagPrmpt1::FormShow() {
  resize(425, 425);
  suspended_ = true;
  AppGlobals.Cancelled = false;
  Label1->setText(AppGlobals.CurrentFile);
  RDCOLOR->hide();
  mode_ = -1;
  for (int i = 0; i < int(std::size(kPromptModes)); ++i)
    if (AppGlobals.ImagPrmptMode.compare(QLatin1String(kPromptModes[i].word), Qt::CaseInsensitive) == 0) mode_ = i;
  if (mode_ >= 0) {
    const PromptMode& m = kPromptModes[mode_];
    setWindowTitle(QString::fromLatin1(m.caption));
    // With the signals blocked the number beside the slider does not follow by itself, so it is
    // set below by hand.
    const QSignalBlocker block(TrackBar1);
    TrackBar1->setRange(m.min, m.max);
    TrackBar1->setValue(m.position);
    TrackBar1->setTickInterval(m.ticks);
    TrackBar1->setPageStep(m.ticks);
    ValueLabel->setNum(m.position);
    // The channel choice was hidden above and comes back for the one mode that uses it.
    RDCOLOR->setVisible(QLatin1String(m.word) == QLatin1String("STRETCH INTENSITY"));
  }
  suspended_ = false;
  Image2->setAutoStretch(true);
  if (mode_ >= 0) showPreview(OperationFor(TrackBar1->value()));
}

Operation TImagPrmpt1::OperationFor(int v) const {
  if (mode_ < 0) return imageops::Operation(imageops::Negative{});  // never used: no mode, no preview
  return kPromptModes[mode_].op(v, Colors->checkedId());
}

void TImagPrmpt1::TrackBar1Change(int v) {
  if (suspended_ || mode_ < 0) return;
  showPreview(OperationFor(v));
}

void TImagPrmpt1::OKBtn1Click() {
  AppGlobals.Cancelled = false;
  const int v = TrackBar1->value();
  // Splits the value in the same way as the table's intensity lambda, and the two have to stay
  // alike for the stored values to match the preview. With Blue at 30 the three values become 0, 0
  // and 30.
  if (mode_ >= 0 && QLatin1String(kPromptModes[mode_].word) == QLatin1String("STRETCH INTENSITY")) {
    const int channel = Colors->checkedId();
    AppGlobals.ImagPrmptValue1 = channel == Red || channel == AllThree ? v : 0;
    AppGlobals.ImagPrmptValue2 = channel == Green || channel == AllThree ? v : 0;
    AppGlobals.ImagPrmptValue3 = channel == Blue || channel == AllThree ? v : 0;
  } else {
    // Other modes write the first value, and rounding the second as well. What they do not write
    // keeps its number from an earlier use, so a reader should take only the values its mode sets.
    AppGlobals.ImagPrmptValue1 = v;
    if (mode_ >= 0 && QLatin1String(kPromptModes[mode_].word) == QLatin1String("ROUND")) AppGlobals.ImagPrmptValue2 = v;
  }
  accept();
}

// ---------------------------------------------------------------- cast colour, white balance

TAddPostrz1::TAddPostrz1(QWidget* parent)
    : EffectDialog(parent, "AddPostrz1", QStringLiteral("Posterize Image"),
                   QStringLiteral("displaying pictures and multimedia files.htm")) {
  const char* const names[3][4] = {{"Label2", "TrackBar1", "Label3", "Label4"},
                                   {"Label5", "TrackBar2", "Label6", "Label7"},
                                   {"Label8", "TrackBar3", "Label9", "Label10"}};
  const char* const captions[3] = {"Red", "Green", "Blue"};
  for (int i = 0; i < 3; ++i) {
    sliders_[i] = addSlider(names[i][0], names[i][1], names[i][2], names[i][3]);
    sliders_[i].value->setText(QString::fromLatin1(captions[i]));
    connect(sliders_[i].bar, &QSlider::valueChanged, this, [this, i](int v) { TrackBarChange(i, v); });
  }
  TrackBar1 = sliders_[0].bar;
  TrackBar2 = sliders_[1].bar;
  TrackBar3 = sliders_[2].bar;
  auto* row = new QHBoxLayout;
  const char* const editNames[3] = {"Edit1", "Edit2", "Edit3"};
  const char* const editCaptions[3] = {"Start", "End", "Replace"};
  // Addresses of the three members, so that the loop can create each box and store it in its own
  // member. The boxes are read-only and serve as colour swatches.
  QLineEdit** edits[3] = {&Edit1, &Edit2, &Edit3};
  for (int i = 0; i < 3; ++i) {
    editLabels_[i] = plainLabel(Frame1, "EditLabel", QString::fromLatin1(editCaptions[i]));
    *edits[i] = new QLineEdit(Frame1);
    (*edits[i])->setObjectName(QString::fromLatin1(editNames[i]));
    (*edits[i])->setReadOnly(true);
    (*edits[i])->setFixedWidth(70);
    (*edits[i])->setToolTip(QStringLiteral("Click to take the colour of the sliders"));
    (*edits[i])->installEventFilter(this);
    labels_ << editLabels_[i];
    row->addWidget(editLabels_[i]);
    row->addWidget(*edits[i]);
  }
  row->addStretch();
  PreViewBtn = makeButton("PreViewBtn", QStringLiteral("PreView"));
  ResetBtn = makeButton("ResetBtn", QStringLiteral("ReSet"));
  row->addWidget(PreViewBtn);
  row->addWidget(ResetBtn);
  body()->addLayout(row);
  connect(PreViewBtn, &QPushButton::clicked, this, &TAddPostrz1::PreViewBtnClick);
  connect(ResetBtn, &QPushButton::clicked, this, &TAddPostrz1::ResetBtnClick);
  resize(720, 660);
}

// Any mode but one starting with W counts as casting. It is read from AppGlobals at every call and
// not kept, so EffectMode must not change while the dialog is open.
bool TAddPostrz1::cast() const { return modeLetter(AppGlobals.EffectMode) != QLatin1Char('W'); }

// Makes no preview: Image2 shows the picture as handed over until the preview button is pressed.
// The three range colours are not reset, so they carry over from the last showing and only their
// swatches are painted again.
void TAddPostrz1::FormShow() {
  CastRed = CastGreen = CastBlue = 0;
  AppGlobals.Cancelled = false;
  const bool p = cast();
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setVisible(p);
  for (QLabel* l : editLabels_) l->setVisible(p);
  const QString caption = p ? QStringLiteral("Cast Color or Posterize") : QStringLiteral("Apply White Balance");
  setWindowTitle(caption);
  Heading->setText(caption);
  for (const Slider& s : sliders_) {
    // White balance starts at 100, a factor of 1: the picture as it is.
    if (p)
      setUp(s, -255, 255, 25, 25, 1);
    else
      setUp(s, 0, 200, 10, 10, 100);
  }
  // setUp keeps the sliders silent, so their handler is called by hand to bring fields and labels
  // into step. A cast starts with 1 and "Red: 1", a balance with the factor 1.0 and "Red: 100".
  for (int i = 0; i < 3; ++i) TrackBarChange(i, sliders_[i].bar->value());
  const QColor colours[3] = {RangeBeginColor, RangeEndColor, ReplaceColor};
  for (int i = 0; i < 3; ++i) {
    QLineEdit* e = i == 0 ? Edit1 : i == 1 ? Edit2 : Edit3;
    e->setStyleSheet(QStringLiteral("background: %1").arg(colours[i].name()));
  }
}

// Only stores the value and relabels, without a preview. A balance position is a percentage: 150
// becomes the factor 1.5.
void TAddPostrz1::TrackBarChange(int slider, int v) {
  if (cast())
    (slider == 0 ? CastRed : slider == 1 ? CastGreen : CastBlue) = v;
  else
    (slider == 0 ? BalanceRed : slider == 1 ? BalanceGreen : BalanceBlue) = v / 100.0;
  const char* const captions[3] = {"Red", "Green", "Blue"};
  sliders_[slider].value->setText(QString::fromLatin1(captions[slider]) + QStringLiteral(": ") + QString::number(v));
}

// Takes the colour the sliders stand for into one of the three swatches. The mask brings the range
// of -255 to 255 into the 0 to 255 that QColor accepts; -255, for instance, becomes 1. The picture
// does not change until the next preview.
void TAddPostrz1::EditClick(int box) {
  if (!cast()) return;
  // Each value's low eight bits: -1 is 255.
  const QColor c(CastRed & 0xFF, CastGreen & 0xFF, CastBlue & 0xFF);
  (box == 0 ? RangeBeginColor : box == 1 ? RangeEndColor : ReplaceColor) = c;
  QLineEdit* e = box == 0 ? Edit1 : box == 1 ? Edit2 : Edit3;
  e->setStyleSheet(QStringLiteral("background: %1").arg(c.name()));
}

// QLineEdit has no clicked signal, so the mouse press is caught here. It is passed on afterwards
// and not swallowed, so the box still handles it as usual.
bool TAddPostrz1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    if (watched == Edit1) EditClick(0);
    if (watched == Edit2) EditClick(1);
    if (watched == Edit3) EditClick(2);
  }
  return EffectDialog::eventFilter(watched, e);
}

Operation TAddPostrz1::ChosenOperation() const {
  // A cast uses the three swatch colours and not the sliders: moving a slider has no effect on the
  // result until a box is clicked.
  if (cast()) return imageops::CastColorRange{RangeBeginColor, RangeEndColor, ReplaceColor};
  return imageops::WhiteBalance{BalanceRed, BalanceGreen, BalanceBlue};
}

// Starts from the picture shown, so each press adds to the last: a red factor of 1.5 pressed twice
// acts roughly like 2.25. In this way several colour ranges can be replaced one after another.
void TAddPostrz1::PreViewBtnClick() { showPreview(ChosenOperation(), true); }

// Drops all the previews made so far. The sliders are moved with their signals on, so
// TrackBarChange updates fields and labels. A cast goes to 0 here, not to the 1 it opens with;
// balance sliders and swatch colours stay as they are.
void TAddPostrz1::ResetBtnClick() {
  restartPreview();
  if (cast())
    for (const Slider& s : sliders_) s.bar->setValue(0);
}

// ---------------------------------------------------------------- lens, wave

TAddLens1::TAddLens1(QWidget* parent)
    : EffectDialog(parent, "AddLens1", QStringLiteral("Add Lens or Wave Effect"),
                   QStringLiteral("Viewing Pictures and Images.htm")) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  for (int i = 0; i < 5; ++i) {
    Label[i] = plainLabel(Frame1, QStringLiteral("Label%1").arg(i + 2).toLatin1().constData());
    SpinEdit[i] = new QSpinBox(Frame1);
    SpinEdit[i]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
    SpinEdit[i]->setRange(0, 3267);
    SpinEdit[i]->setMinimumWidth(80);
    labels_ << Label[i];
    // Three label and box pairs to a row: i = 4 goes to row 1, columns 2 and 3. That leaves the
    // end of the second row free for the preview button, and the empty column 6 takes up the spare
    // width.
    grid->addWidget(Label[i], i / 3, (i % 3) * 2);
    grid->addWidget(SpinEdit[i], i / 3, (i % 3) * 2 + 1);
  }
  PreViewBtn = makeButton("PreViewBtn", QStringLiteral("Preview"));
  grid->addWidget(PreViewBtn, 1, 5);
  grid->setColumnStretch(6, 1);
  body()->addLayout(grid);
  connect(PreViewBtn, &QPushButton::clicked, this, &TAddLens1::PreViewBtnClick);
}

bool TAddLens1::lens() const { return modeLetter(AppGlobals.EffectMode) != QLatin1Char('W'); }

// A wave needs only the first three boxes. The other two are hidden but still set to 0, so nothing
// from an earlier lens is left in them. No preview is made until the button is pressed.
void TAddLens1::FormShow() {
  AppGlobals.Cancelled = false;
  const bool l = lens();
  Heading->setText(l ? QStringLiteral("Lens Effect") : QStringLiteral("Wave Effect"));
  const char* const lensLabels[5] = {"Top:", "Left:", "Height:", "Width:", "Refraction:"};
  const char* const waveLabels[3] = {"Amplitude::", "Wavelenght:", "Phase:"};
  for (int i = 0; i < 5; ++i) {
    Label[i]->setText(QString::fromLatin1(l ? lensLabels[i] : i < 3 ? waveLabels[i] : ""));
    Label[i]->setVisible(l || i < 3);
    SpinEdit[i]->setVisible(l || i < 3);
    SpinEdit[i]->setValue(0);
  }
  PaintEntryFields({SpinEdit[0], SpinEdit[1], SpinEdit[2], SpinEdit[3], SpinEdit[4]});
}

Operation TAddLens1::ChosenOperation() const {
  const auto v = [this](int i) { return SpinEdit[i]->value(); };
  // The order is that of the lens labels: top, left, height, width, refraction. A wave reads the
  // same first boxes as amplitude, wavelength and phase.
  if (lens()) return imageops::Lens{v(0), v(1), v(2), v(3), double(v(4))};
  return imageops::Wave{v(0), v(1), v(2)};
}

// Always begins with the source picture, so pressing it again replaces the last effect and does
// not add to it.
void TAddLens1::PreViewBtnClick() { showPreview(ChosenOperation()); }

void TAddLens1::OKBtn1Click() {
  // All five are written in both modes; after a wave the last two are 0, as FormShow left the
  // hidden boxes.
  int* const fields[5] = {&AppGlobals.AddLensValue1, &AppGlobals.AddLensValue2, &AppGlobals.AddLensValue3,
                          &AppGlobals.AddLensValue4, &AppGlobals.AddLensValue5};
  for (int i = 0; i < 5; ++i) {
    // Takes in text that was typed but not yet accepted as the box's value, so OK does not store
    // an older number.
    SpinEdit[i]->interpretText();
    *fields[i] = SpinEdit[i]->value();
  }
  accept();
}

// ---------------------------------------------------------------- start-up

void RegisterEffectDialogs() {
  // Nothing is built here: each lambda creates its dialog when it is called and asks for
  // mainForm() only then, so the parent is the main window of that moment.
  windows::registerForm<TAddEffect1>(windows::Form::AddEffect1, AddEffect1,
                                     [] { return new TAddEffect1(windows::mainForm()); });
  windows::registerForm<TADDBlur1>(windows::Form::ADDBlur1, ADDBlur1, [] { return new TADDBlur1(windows::mainForm()); });
  windows::registerForm<TAddUnShrp1>(windows::Form::AddUnShrp1, AddUnShrp1,
                                     [] { return new TAddUnShrp1(windows::mainForm()); });
  windows::registerForm<TImagPrmpt1>(windows::Form::ImagPrmpt1, ImagPrmpt1,
                                     [] { return new TImagPrmpt1(windows::mainForm()); });
  windows::registerForm<TAddPostrz1>(windows::Form::AddPostrz1, AddPostrz1,
                                     [] { return new TAddPostrz1(windows::mainForm()); });
  windows::registerForm<TAddLens1>(windows::Form::AddLens1, AddLens1, [] { return new TAddLens1(windows::mainForm()); });
}
