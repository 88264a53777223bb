#pragma once
// The six effect dialogs: the user picks an operation's values while a
// preview shows the result. Each is made once at start-up and hidden
// between uses. The picture window sets the mode (AppGlobals.EffectMode,
// one letter, or AppGlobals.ImagPrmptMode, a word, for the prompt), hands
// the picture over in memory (the selected area, else the whole picture),
// shows the dialog with exec() and, unless AppGlobals.Cancelled is set
// afterwards, applies the operation at full size with the values the
// dialog left (AppGlobals fields, or the dialog's own fields where the
// dialog keeps them):
//
//   AppGlobals.EffectMode = QStringLiteral("A");
//   AddEffect1->HandOver(window.PictureForDialog());
//   AddEffect1->exec();
//   if (!AppGlobals.Cancelled) doc.apply(imageops::Tint{AppGlobals.AddEffectTint});
//
// Every preview starts again from the picture as handed over, so moving a
// slider three times shows one application of the last value; only the
// cast colour and white balance dialog adds its previews up until ReSet.
// The preview is shown from the start, with the values OK would hand over.
// Any close but OK counts as Cancel.

#include "picture/EffectPreview.h"
#include "picture/PictureDialog.h"

#include <QColor>
#include <QImage>

class PictureView;
class QButtonGroup;
class QComboBox;
class QDial;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class SmoothLabel;

class EffectDialog : public PictureDialog {
  Q_OBJECT
 public:
  // Image1 shows the picture as handed over (null in the prompt, which has
  // only its preview), Image2 the preview.
  PictureView* Image1 = nullptr;
  PictureView* Image2 = nullptr;

  // The picture the previews start from (kept until the dialog closes).
  void HandOver(const QImage& picture);
  const PreviewSource& source() const { return source_; }

 protected:
  EffectDialog(QWidget* parent, const char* name, const QString& caption, const QString& helpPage,
               bool originalView = true);
  // Image2 := op applied to the picture as handed over (or, from the
  // preview shown, for steps that add up).
  void showPreview(const imageops::Operation& op, bool fromShown = false);
  void restartPreview();
  void ApplyColors() override;
  void hideEvent(QHideEvent* e) override;
  // A labelled slider: the value label above, the end labels beside.
  struct Slider {
    SmoothLabel* value = nullptr;
    QSlider* bar = nullptr;
    QLabel* low = nullptr;
    QLabel* high = nullptr;
  };
  Slider addSlider(const char* valueName, const char* barName, const char* lowName, const char* highName);
  // Range, ticks, page step (0 leaves it) and position, without a preview;
  // the end labels show the range.
  static void setUp(const Slider& s, int min, int max, int ticks, int step, int position);
  QList<QWidget*> labels_;  // painted as labels

 private:
  PreviewSource source_;
  QImage shown_;
};

// ---- one slider: remove noise, median, tint, sharpen ("N", "M", "A", "S")
class TAddEffect1 : public EffectDialog {
  Q_OBJECT
 public:
  explicit TAddEffect1(QWidget* parent = nullptr);
  QSlider* TrackBar1 = nullptr;
  SmoothLabel* Label2 = nullptr;  // the position
  QLabel* Label3 = nullptr;       // the minimum
  QLabel* Label4 = nullptr;       // the maximum
  void TrackBar1Change(int v);
  void OKBtn1Click() override;

 protected:
  void FormShow() override;

 private:
  int mode_ = 0;
};

// ---- motion blur: radius slider and angle gauge
class TADDBlur1 : public EffectDialog {
  Q_OBJECT
 public:
  explicit TADDBlur1(QWidget* parent = nullptr);
  QSlider* TrackBar1 = nullptr;
  QDial* Gauge1 = nullptr;  // -360..360 degrees
  SmoothLabel* Label2 = nullptr;  // the radius
  SmoothLabel* Label5 = nullptr;  // the angle
  int BlurRadius = 3;
  int BlurAngle = 0;  // kept from one showing to the next
  void TrackBar1Change(int v);
  void Gauge1Change(int v);
  void OKBtn1Click() override;

 protected:
  void FormShow() override;

 private:
  void preview();
  Slider radius_;
};

// ---- three sliders: reflection ("R"), colorize ("C"), unsharp mask (other)
class TAddUnShrp1 : public EffectDialog {
  Q_OBJECT
 public:
  explicit TAddUnShrp1(QWidget* parent = nullptr);
  QSlider* TrackBar1 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QSlider* TrackBar3 = nullptr;
  SmoothLabel* Label2 = nullptr;
  SmoothLabel* Label9 = nullptr;
  SmoothLabel* Label10 = nullptr;
  QComboBox* CMBBOX1 = nullptr;  // colour space, unsharp mode only (no effect)
  int UnShrpAmount = 0, UnShrpRadius = 1, UnShrpThreshold = 0;
  int EffectValue1 = 125, EffectValue2 = 125;  // hue and saturation, or minimum and maximum alpha
  int EffectPercent = 50;
  double ColorizeLuminosity = 0.5;
  void TrackBarChange(int slider, int v);
  void OKBtn1Click() override;
  // The operation of the mode with the form's values.
  imageops::Operation ChosenOperation() const;

 protected:
  void FormShow() override;

 private:
  Slider sliders_[3];
  char mode_ = 'U';
};

// ---- one slider for eight adjustments, by word
class TImagPrmpt1 : public EffectDialog {
  Q_OBJECT
 public:
  explicit TImagPrmpt1(QWidget* parent = nullptr);
  SmoothLabel* Label1 = nullptr;  // the picture window's caption
  QSlider* TrackBar1 = nullptr;
  SmoothLabel* ValueLabel = nullptr;  // the position, beside the slider
  QGroupBox* RDCOLOR = nullptr;   // " Color ": "Red", "Green", "Blue", "RBG"
  QButtonGroup* Colors = nullptr; // ids 0..3 in that order
  void TrackBar1Change(int v);
  void OKBtn1Click() override;
  // The mode's operation with value v (the channel as RDCOLOR says).
  imageops::Operation OperationFor(int v) const;

 protected:
  void FormShow() override;

 private:
  int mode_ = -1;
  bool suspended_ = false;
};

// ---- cast colour range ("P") or white balance ("W")
class TAddPostrz1 : public EffectDialog {
  Q_OBJECT
 public:
  explicit TAddPostrz1(QWidget* parent = nullptr);
  QSlider* TrackBar1 = nullptr;  // "Red"
  QSlider* TrackBar2 = nullptr;  // "Green"
  QSlider* TrackBar3 = nullptr;  // "Blue"
  QLineEdit* Edit1 = nullptr;    // "Start"
  QLineEdit* Edit2 = nullptr;    // "End"
  QLineEdit* Edit3 = nullptr;    // "Replace"
  GlowButton* PreViewBtn = nullptr;
  GlowButton* ResetBtn = nullptr;
  int CastRed = 0, CastGreen = 0, CastBlue = 0;
  QColor RangeBeginColor = Qt::black, RangeEndColor = Qt::black, ReplaceColor = Qt::black;
  double BalanceRed = 1, BalanceGreen = 1, BalanceBlue = 1;
  void TrackBarChange(int slider, int v);
  void EditClick(int box);  // 0 Start, 1 End, 2 Replace
  void PreViewBtnClick();
  void ResetBtnClick();
  imageops::Operation ChosenOperation() const;

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool cast() const;
  Slider sliders_[3];
  QLabel* names_[3] = {};
  QLabel* editLabels_[3] = {};
};

// ---- five numbers: lens ("L") or wave ("W")
class TAddLens1 : public EffectDialog {
  Q_OBJECT
 public:
  explicit TAddLens1(QWidget* parent = nullptr);
  QSpinBox* SpinEdit[5] = {};
  QLabel* Label[5] = {};  // Label2 .. Label6
  GlowButton* PreViewBtn = nullptr;
  void PreViewBtnClick();
  void OKBtn1Click() override;
  imageops::Operation ChosenOperation() const;

 protected:
  void FormShow() override;

 private:
  bool lens() const;
};

extern TAddEffect1* AddEffect1;
extern TADDBlur1* ADDBlur1;
extern TAddUnShrp1* AddUnShrp1;
extern TImagPrmpt1* ImagPrmpt1;
extern TAddPostrz1* AddPostrz1;
extern TAddLens1* AddLens1;

// Makes the six dialogs at start-up (their form slots).
void RegisterEffectDialogs();
