/*
 * Creates a picture from a two-colour gradient with optional bevels, writes it to a file and opens
 * it. The dialog works in two phases: OKBtn1Click checks the entries and turns the window into a
 * full-screen preview, then OKBtn2Click renders, saves and opens the picture. capture_ tells which
 * phase is on, and inputLayout leads back to the first. The controls edit style_, and the preview
 * and the final image are both drawn from it by the same Paint function.
 */
#include "picture/NewImageDialog.h"

#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/image/ImageRead.h"
#include "platform/image/ImageWrite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>

TNewImage1* NewImage1 = nullptr;

namespace newimage {

namespace {

// The light and dark sides of a bevel of this kind.
std::pair<QColor, QColor> bevelColours(BevelKind kind) {
  // These are partly transparent, so the gradient shows through; the other kinds use opaque white
  // and grey.
  if (kind == BevelKind::Soft) return {QColor(255, 255, 255, 140), QColor(0, 0, 0, 70)};
  return {QColor(255, 255, 255), QColor(96, 96, 96)};
}

// One bevel of width w along the inside of r; returns the rectangle inside it.
QRect paintBevel(QPainter& p, const QRect& r, Bevel bevel, int w, BevelKind kind) {
  // An absent bevel takes no room, so the next one starts at the same edge.
  if (bevel == Bevel::None || w <= 0) return r;
  // Space draws nothing but still takes its width off each side at the end.
  if (bevel != Bevel::Space) {
    const auto [light, dark] = bevelColours(kind);
    // Raised has its light sides at the top and left; Lowered swaps the two colours.
    const QColor topLeft = bevel == Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == Bevel::Raised ? dark : light;
    for (int i = 0; i < w; ++i) {
      const QRect e = r.adjusted(i, i, -i, -i);
      // Stops when the rings meet: a height of 5 shrinks to 3, 1 and then -1, where nothing is
      // left to fill.
      if (e.width() <= 0 || e.height() <= 0) break;
      p.fillRect(QRect(e.left(), e.top(), e.width(), 1), topLeft);
      p.fillRect(QRect(e.left(), e.top(), 1, e.height()), topLeft);
      // Drawn after the top and left sides, so the bottom and right colours lie on top at the
      // corners they share.
      p.fillRect(QRect(e.left(), e.bottom(), e.width(), 1), bottomRight);
      p.fillRect(QRect(e.right(), e.top(), 1, e.height()), bottomRight);
    }
  }
  // With w = 2, a 100 x 80 rectangle leaves 96 x 76. The result can be empty when r is small; a
  // further bevel then draws nothing.
  return r.adjusted(w, w, -w, -w);
}

}  // namespace

void Paint(QPainter& p, const QRect& rect, const Style& style) {
  // The colours run there and back, so the gradient ends in the colour it began with.
  p.fillRect(rect, mirrorGradientBrush({style.from, style.to, style.to, style.from}, rect));
  // This kind leaves the bare gradient, whatever inner and outer say.
  if (style.kind == BevelKind::None) return;
  QRect r = rect;
  if (style.kind == BevelKind::Tile) {
    // A tile sits in a dark frame of its own.
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::NoBrush);
    // The pen covers one pixel more than the given width, so one is taken off to keep the right
    // and bottom lines inside.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  // The inner bevel starts where the outer one ends.
  r = paintBevel(p, r, style.outer, style.bevelWidth, style.kind);
  paintBevel(p, r, style.inner, style.bevelWidth, style.kind);
}

QImage Render(const QSize& size, const Style& style) {
  // Gives a null image for an empty or too large size. The product is taken in 64 bits because two
  // sides that fit an int can overflow it when multiplied.
  if (size.isEmpty() || size.width() > imagefiles::kMaxSide || size.height() > imagefiles::kMaxSide ||
      qint64(size.width()) * size.height() > imagefiles::kMaxPixels)
    return {};
  QImage image(size, QImage::Format_ARGB32);
  // The image is also null when its memory could not be had, and painting on it would fail.
  if (image.isNull()) return {};
  QPainter p(&image);
  Paint(p, image.rect(), style);
  return image;
}

QString DefaultName(const QDateTime& when, const QString& dateFormat, const QString& timeFormat) {
  QString stamp = when.toString(dateFormat) + QLatin1Char('-') + when.toString(timeFormat);
  // Dates and times may hold separators, blanks or a time zone's name.
  static const QString unsafe = QStringLiteral("/:\\*?\"<>| \t");
  // The category test also catches no-break spaces, which the list of characters does not hold. A
  // time of 9:05:02 becomes 9.05.02.
  for (QChar& c : stamp)
    if (unsafe.contains(c) || c.category() == QChar::Separator_Space) c = QLatin1Char('.');
  return QStringLiteral("Picture") + stamp + QStringLiteral(".JPG");
}

// Turns what was typed into a full path: "a" becomes a.JPG in the pictures folder, while an
// absolute path with an extension stays as it is, so applying this twice does no harm.
QString PathFor(const QString& typed, const QString& picturesFolder) {
  QString path = typed.trimmed();
  if (!QFileInfo(path).isAbsolute()) path = QDir(picturesFolder).filePath(path);
  // Only the file name is tested, so a dot in a folder's name does not pass for an extension.
  if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QStringLiteral(".JPG");
  return path;
}

// Reads digits up to the first other character: "480px" gives 480, while "px", "-5" and an empty
// text give 0, which OKBtn1Click refuses.
int LeadingNumber(const QString& text) {
  const QString t = text.trimmed();
  qint64 n = 0;
  for (const QChar c : t) {
    if (!c.isDigit()) break;
    // Capping at each digit keeps the 64-bit sum from overflowing, however many digits are typed.
    n = std::min<qint64>(n * 10 + c.digitValue(), std::numeric_limits<int>::max());
  }
  return int(n);
}

}  // namespace newimage

namespace {

using newimage::Bevel;
using newimage::BevelKind;

// Frame2: the picture to be, painted as it will be rendered.
class PanelPreview : public QWidget {
 public:
  PanelPreview(const newimage::Style& style, QWidget* parent) : QWidget(parent), style_(style) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Painted at the panel's own size, so the bevels keep their pixel width and take up a
    // different share than in the finished picture.
    newimage::Paint(p, rect(), style_);
  }

 private:
  // A reference to the dialog's style_, so a change there needs only an update() to be seen.
  const newimage::Style& style_;
};

// Matches the exact item texts the constructor puts into both bevel boxes; the two must be changed
// together. "None" and unknown text give no bevel.
Bevel bevelOf(const QString& item) {
  if (item == QLatin1String("Lowered")) return Bevel::Lowered;
  if (item == QLatin1String("Raised")) return Bevel::Raised;
  if (item == QLatin1String("Space")) return Bevel::Space;
  return Bevel::None;
}

}  // namespace

TNewImage1::TNewImage1(QWidget* parent)
    : PictureDialog(parent, "NewImage1", QStringLiteral("Create New Image"),
                    QStringLiteral("Create a Blank Picture Frame.htm")) {
  setModal(false);
  // Closing is no answer anyone waits for.
  setCancelSetsFlag(false);
  Heading->setText(QStringLiteral("Enter the Height, Width, Image Format, and Image Name"));
  auto* lay = new QHBoxLayout;
  lay->setSpacing(12);
  body()->addLayout(lay, 1);

  auto* fields = new QWidget(Frame1);
  auto* form = new QGridLayout(fields);
  form->setContentsMargins(0, 0, 0, 0);
  const auto label = [&](const QString& text, int row, int col = 0) {
    auto* l = new QLabel(text, fields);
    form->addWidget(l, row, col);
    return l;
  };
  label(QStringLiteral("Enter Image Name:"), 0);
  Text3 = new QLineEdit(fields);
  Text3->setObjectName(QStringLiteral("Text3"));
  // The filter picks up double-clicks, for which a line edit has no signal.
  Text3->installEventFilter(this);
  form->addWidget(Text3, 1, 0, 1, 4);
  label(QStringLiteral("Enter Image Height:"), 2);
  Text1 = new QLineEdit(QStringLiteral("480"), fields);
  Text1->setObjectName(QStringLiteral("Text1"));
  form->addWidget(Text1, 2, 1);
  label(QStringLiteral("Enter Image Width:"), 2, 2);
  Text2 = new QLineEdit(QStringLiteral("640"), fields);
  Text2->setObjectName(QStringLiteral("Text2"));
  form->addWidget(Text2, 2, 3);

  const QStringList bevels{QStringLiteral("Lowered"), QStringLiteral("None"), QStringLiteral("Raised"),
                           QStringLiteral("Space")};
  label(QStringLiteral("Style:"), 3);
  CMBSTYLE = new QComboBox(fields);
  CMBSTYLE->setObjectName(QStringLiteral("CMBSTYLE"));
  CMBSTYLE->addItems({QStringLiteral("Flat"), QStringLiteral("None"), QStringLiteral("Soft"), QStringLiteral("Tile")});
  form->addWidget(CMBSTYLE, 3, 1);
  CHKBORDER = new QCheckBox(QStringLiteral("Omit Border"), fields);
  CHKBORDER->setObjectName(QStringLiteral("CHKBORDER"));
  CHKBORDER->setToolTip(QStringLiteral("Do Not Display Border"));
  form->addWidget(CHKBORDER, 3, 2, 1, 2);
  label(QStringLiteral("Inner:"), 4);
  CMBINNER = new QComboBox(fields);
  CMBINNER->setObjectName(QStringLiteral("CMBINNER"));
  CMBINNER->addItems(bevels);
  form->addWidget(CMBINNER, 4, 1);
  label(QStringLiteral("Outer:"), 4, 2);
  CMBOUTER = new QComboBox(fields);
  CMBOUTER->setObjectName(QStringLiteral("CMBOUTER"));
  CMBOUTER->addItems(bevels);
  CMBOUTER->setCurrentText(QStringLiteral("Raised"));
  form->addWidget(CMBOUTER, 4, 3);

  StartBtn = makeButton("StartBtn", QStringLiteral("Start"), QStringLiteral("Select the Gradient's Start Color"));
  EndBtn = makeButton("EndBtn", QStringLiteral("End"), QStringLiteral("Select the Gradient's End Color"));
  label(QStringLiteral("Gradient:"), 5);
  form->addWidget(StartBtn, 5, 1);
  form->addWidget(EndBtn, 5, 3);

  label(QStringLiteral("Crop Size:"), 6);
  Text4 = new QSpinBox(fields);
  Text4->setObjectName(QStringLiteral("Text4"));
  Text4->setRange(0, 200);
  Text4->setValue(70);
  Text4->setToolTip(QStringLiteral("Enter Number of Horizonal Pixels to Trim from Top and Bottom"));
  form->addWidget(Text4, 6, 1);
  Text5 = new QSpinBox(fields);
  Text5->setObjectName(QStringLiteral("Text5"));
  Text5->setRange(0, 200);
  Text5->setValue(45);
  Text5->setToolTip(QStringLiteral("Enter Number of Vertical Pixels to Trim from Right and Left Sides."));
  form->addWidget(Text5, 6, 3);
  form->setRowStretch(7, 1);
  lay->addWidget(fields);

  Frame2 = new PanelPreview(style_, Frame1);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setMinimumSize(320, 240);
  Frame2->installEventFilter(this);
  lay->addWidget(Frame2, 1);
  OKBtn2 = makeButton("OKBtn2", QStringLiteral("OK"));
  // As a child of the preview outside any layout, the button floats over the picture and has to be
  // placed by hand in placeOk2.
  OKBtn2->setParent(Frame2);
  // Hidden explicitly, it stays out of sight when the dialog is shown.
  OKBtn2->hide();

  OKBtn1->setToolTip(QStringLiteral("Create Image Shown Above. Adjust Position with Scrollbars."));
  CancelBtn->setToolTip(QStringLiteral("Close New Image Window"));
  // Hidden together for the full-screen phase; Frame2 is left out because it is what remains.
  inputs_ = {Heading, fields, OKBtn1, CancelBtn, HelpBtn};

  // Connected last, so the starting values set above do not run the slots; style_ begins with its
  // own defaults.
  connect(OKBtn2, &QPushButton::clicked, this, &TNewImage1::OKBtn2Click);
  connect(StartBtn, &QPushButton::clicked, this, &TNewImage1::StartBtnClick);
  connect(EndBtn, &QPushButton::clicked, this, &TNewImage1::EndBtnClick);
  connect(CMBSTYLE, &QComboBox::currentIndexChanged, this, &TNewImage1::CMBSTYLEChange);
  connect(CMBINNER, &QComboBox::currentIndexChanged, this, &TNewImage1::CMBINNERChange);
  connect(CMBOUTER, &QComboBox::currentIndexChanged, this, &TNewImage1::CMBOUTERChange);
  connect(CHKBORDER, &QCheckBox::clicked, this, &TNewImage1::CHKBORDERClick);
  resize(760, 380);
}

bool TNewImage1::eventFilter(QObject* watched, QEvent* e) {
  // The preview can be resized after OKBtn1Click has returned, so the button follows each resize.
  // The event itself is passed on.
  if (watched == Frame2 && e->type() == QEvent::Resize && capture_) placeOk2();
  if (watched == Text3 && e->type() == QEvent::MouseButtonDblClick) {
    Text3DblClick();
    return true;
  }
  return PictureDialog::eventFilter(watched, e);
}

QString TNewImage1::picturesFolder() const {
  return paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Pictures\\"));
}

// Returns to the entry phase. It can be called in either phase, as what was saved is put back only
// where there is something to restore.
void TNewImage1::inputLayout() {
  // inputMargins_ is filled on entering the full-screen phase, so it is used only when coming from
  // there.
  if (capture_) Frame1->layout()->setContentsMargins(inputMargins_);
  capture_ = false;
  OKBtn2->hide();
  for (QWidget* w : inputs_) w->show();
  setWindowTitle(QStringLiteral("Create New Image"));
  // A maximised window has to be made normal before the old geometry is set.
  if (isMaximized()) showNormal();
  if (inputGeometry_.isValid()) setGeometry(inputGeometry_);
}

void TNewImage1::FormShow() {
  // The dialog may have been closed during the full-screen phase, so each showing starts by
  // undoing it.
  inputLayout();
  const QLocale locale;
  // Empty format settings fall back to the locale's short date and long time. The name is made
  // anew at each showing, while the other entries stay.
  const QString name =
      newimage::DefaultName(Clock(), DateFormat.isEmpty() ? locale.dateFormat(QLocale::ShortFormat) : DateFormat,
                            TimeFormat.isEmpty() ? locale.timeFormat(QLocale::LongFormat) : TimeFormat);
  Text3->setText(QDir(picturesFolder()).filePath(name));
}

void TNewImage1::ApplyColors() {
  PictureDialog::ApplyColors();
  QList<QWidget*> labels;
  for (QLabel* l : Frame1->findChildren<QLabel*>())
    if (l != Heading) labels << l;
  labels << CHKBORDER;
  PaintLabels(labels);
  PaintEntryFields({Text3, Text1, Text2, Text4, Text5});
  PaintListBoxes({CMBSTYLE, CMBINNER, CMBOUTER});
  PaintGlowButtons({StartBtn, EndBtn, OKBtn2});
  // Has to come last: it appends the buttons to labels, and PaintLabels must not get those.
  ApplyBoldText(labels << StartBtn << EndBtn << OKBtn2);
}

// All checks come before any state is changed, so a refusal leaves the dialog in the entry phase
// with the entries as typed.
void TNewImage1::OKBtn1Click() {
  const auto stop = [this](const QString& text) { notices::notice(text, this); };
  if (Text3->text().trimmed().isEmpty()) {
    stop(QStringLiteral("You must Enter a File Name - Double Click to Find File Location and Type."));
    return;
  }
  // A size that is not a number of at least 1 makes no picture.
  const int height = newimage::LeadingNumber(Text1->text());
  const int width = newimage::LeadingNumber(Text2->text());
  if (height < 1) {
    stop(QStringLiteral("You must a Enter Number for the Image Height."));
    return;
  }
  if (width < 1) {
    stop(QStringLiteral("You must a Enter Number for the Image Width."));
    return;
  }
  // The same limits as in Render, so a size passed here is not turned down there after the
  // preview.
  if (width > imagefiles::kMaxSide || height > imagefiles::kMaxSide ||
      qint64(width) * height > imagefiles::kMaxPixels) {
    stop(QStringLiteral("A picture of %1 x %2 pixels is too large to create.").arg(width).arg(height));
    return;
  }
  const QString path = newimage::PathFor(Text3->text(), picturesFolder());
  const QString ext = QFileInfo(path).suffix();
  if (!imagefiles::CanWrite(ext)) {
    stop(QStringLiteral("Pictures cannot be written as \".%1\" files.").arg(ext));
    return;
  }
  // Shows the user where the picture will go, and OKBtn2Click derives the same file from this
  // text.
  Text3->setText(path);
  NewImageHeight = height;
  NewImageWidth = width;
  AppGlobals.NewImageTrimX = Text4->value();
  AppGlobals.NewImageTrimY = Text5->value();

  capture_ = true;
  // Taken before anything is hidden or maximised, as inputLayout returns to this geometry.
  inputGeometry_ = geometry();
  for (QWidget* w : inputs_) w->hide();
  // Saved before the margins are set to zero, so that the preview can fill the window and the old
  // ones still come back.
  inputMargins_ = Frame1->layout()->contentsMargins();
  Frame1->layout()->setContentsMargins(0, 0, 0, 0);
  setWindowTitle(QStringLiteral("Press OK Button to Continue"));
  // The whole screen, also where no window manager maximises.
  if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  showMaximized();
  OKBtn2->show();
  OKBtn2->raise();
  placeOk2();
}

void TNewImage1::placeOk2() {
  // 80 pixels in from the right edge, 60 up from the bottom.
  OKBtn2->adjustSize();
  // In a 1920 x 1080 panel a 90 x 30 button goes to x = 1920 - 80 - 90 = 1750 and y = 1080 - 60 -
  // 30 = 990. The max keeps it from leaving a small panel at the top or left.
  OKBtn2->move(std::max(0, Frame2->width() - 80 - OKBtn2->width()),
               std::max(0, Frame2->height() - 60 - OKBtn2->height()));
}

// Each failure, and a refusal to replace a file, returns to the entry phase and gives false; the
// dialog closes only after the picture was written.
bool TNewImage1::OKBtn2Click() {
  OKBtn2->hide();
  const QString typed = Text3->text().trimmed();
  QString file;
  if (typed.isEmpty())
    file = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Temp\\a.jpg"));
  else
    file = newimage::PathFor(typed, picturesFolder());

  if (QFileInfo::exists(file) &&
      !notices::question(QStringLiteral("The file \"%1\" already exists. Do you want to replace it?").arg(file), this)) {
    inputLayout();
    return false;
  }
  // Rendered anew at the size entered, not taken from the preview, whose size depends on the
  // screen.
  const QImage picture = newimage::Render(QSize(NewImageWidth, NewImageHeight), style_);
  QString error;
  // Folders missing from the path are made first, since the file cannot be written without them.
  QDir().mkpath(QFileInfo(file).absolutePath());
  // A null picture is not passed on for writing. The error text then stays empty, which selects
  // the general message below.
  if (picture.isNull() ||
      !imagefiles::WriteImage(picture, file, JpegWriteQuality(), &error)) {
    notices::error(error.isEmpty() ? QStringLiteral("The picture could not be made.") : error, this);
    inputLayout();
    return false;
  }
  // The picture is already the size asked for, with nothing around it to
  // trim. The finishing goes with this file's own window: whichever window
  // is activated first must not take it.
  AppGlobals.OpenPictureID = -1;
  AppGlobals.OpenFromFile = true;
  OpenNewPicture(file, windows::NewImageFinish{0, 0, QSize(NewImageWidth, NewImageHeight)});
  close();
  return true;
}

void TNewImage1::setGradient() {
  style_.from = StartColor;
  style_.to = EndColor;
  Frame2->update();
}

void TNewImage1::StartBtnClick() {
  // A cancelled choice gives no value and keeps the present colour.
  if (const std::optional<QColor> c = notices::service().colour(this, StartColor)) {
    StartColor = *c;
    setGradient();
  }
}

void TNewImage1::EndBtnClick() {
  if (const std::optional<QColor> c = notices::service().colour(this, EndColor)) {
    EndColor = *c;
    setGradient();
  }
}

void TNewImage1::CMBSTYLEChange() {
  const QString s = CMBSTYLE->currentText();
  style_.kind = s == QLatin1String("Flat")   ? BevelKind::Flat
                : s == QLatin1String("Soft") ? BevelKind::Soft
                : s == QLatin1String("Tile") ? BevelKind::Tile
                                             : BevelKind::None;
  Frame2->update();
}

void TNewImage1::CMBINNERChange() {
  style_.inner = bevelOf(CMBINNER->currentText());
  Frame2->update();
}

void TNewImage1::CMBOUTERChange() {
  style_.outer = bevelOf(CMBOUTER->currentText());
  Frame2->update();
}

// Overrides all three bevel settings at once. The combo boxes are not touched, and a later choice
// in one of them changes its own field of style_ alone.
void TNewImage1::CHKBORDERClick() {
  if (CHKBORDER->isChecked()) {
    style_.inner = style_.outer = Bevel::None;
    style_.kind = BevelKind::None;
  } else {
    style_.inner = Bevel::Raised;
    style_.outer = Bevel::Lowered;
    style_.kind = BevelKind::Tile;
  }
  Frame2->update();
}

void TNewImage1::Text3DblClick() { Text3->clear(); }

void RegisterNewImage() {
  windows::registerForm<TNewImage1>(windows::Form::NewImage1, NewImage1,
                                    [] { return new TNewImage1(windows::mainForm()); });
}
