#pragma once
// The picture window's three tool dialogs, made once at start-up and hidden
// between uses; they hand their values over through AppGlobals.
//
// TNewValue1, pen thickness or brush size (1..15):
//   AppGlobals.NewValueMode = "P";  AppGlobals.DrawThickness = PenThickness;
//   NewValue1->exec();              PenThickness = AppGlobals.DrawThickness;
//   ("B" with AppGlobals.DrawBrushSize the same way.) Cancel stores nothing,
//   so the caller reads back what it handed in.
//
// TReSize1, the new picture size: starts from AppGlobals.PictureHeight and
//   PictureWidth (the picture, or the selected area, as it is now) and keeps
//   their aspect while its box is ticked; OK hands back PictureHeight,
//   PictureWidth and ResizeResample and clears Cancelled; any other close
//   sets Cancelled. Sizes run from 1 to 9999.
//
// TAddText1, the text tool's text, font and colours: OK hands back
//   AppGlobals.AddTextString (lines separated by "\n"), AddTextRectangle,
//   and clears Cancelled; the font and colour choices are stored as they
//   are made (AddTextSize, AddTextColor, AddTextShadowColor,
//   AddTextHiliteColor, AddTextRectColor, and TextToolFontName /
//   TextToolFontStyle below); any close but OK sets Cancelled. The text box
//   keeps its text between uses.

#include "picture/PictureDialog.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <optional>

class GlowButton;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSlider;
class QSpinBox;

class TNewValue1 : public PictureDialog {
  Q_OBJECT
 public:
  explicit TNewValue1(QWidget* parent = nullptr);
  QSlider* TrackBar1 = nullptr;
  QLabel* ValueLabel = nullptr;  // the position, beside the slider
  void OKBtn1Click() override;

 protected:
  void FormShow() override;
};

// The other side of a size that keeps the aspect of typedSide x otherSide:
// typed x otherSide / typedSide, rounded to the nearest integer; nothing
// when typedSide is 0 (no picture).
std::optional<int> KeepAspect(int typed, int typedSide, int otherSide);

class TReSize1 : public PictureDialog {
  Q_OBJECT
 public:
  explicit TReSize1(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;  // "Picture Height:"
  QSpinBox* SpinHeight1 = nullptr;
  QLabel* Label2 = nullptr;  // "Picture Width:"
  QSpinBox* SpinWidth1 = nullptr;
  QCheckBox* CHKASPECT = nullptr;
  QCheckBox* CHKRESAMPLE = nullptr;
  void SpinHeight1Change(int height);
  void SpinWidth1Change(int width);
  void OKBtn1Click() override;

 protected:
  void FormShow() override;
  void ApplyColors() override;

 private:
  bool adjusting_ = false;  // one box is setting the other
  QSize aspect_;            // the size handed in, whose shape the lock keeps
};

class TAddText1 : public PictureDialog {
  Q_OBJECT
 public:
  explicit TAddText1(QWidget* parent = nullptr);
  QPlainTextEdit* Text1 = nullptr;
  QCheckBox* CHKRECTANGLE = nullptr;
  GlowButton* FontBtn = nullptr;
  GlowButton* TextClrBtn = nullptr;
  GlowButton* TexShwClrBtn = nullptr;
  GlowButton* TextHLghtClrBtn = nullptr;
  GlowButton* TextRectClrBtn = nullptr;
  QLabel* Label1 = nullptr;  // "Set Text Font"
  QLabel* Label2 = nullptr;  // "Set Text Color"
  QLabel* Label3 = nullptr;  // "Set Shadow Color"
  QLabel* Label4 = nullptr;  // "Set HiLite Color"
  QLabel* Label5 = nullptr;  // "Set Rectangle and Color"
  QLabel* Label6 = nullptr;  // "Select Text Style"
  QListWidget* ListBox1 = nullptr;

  void FontBtnClick();
  void TextClrBtnClick();
  void TexShwClrBtnClick();
  void TextHLghtClrBtnClick();
  void TextRectClrBtnClick();
  void OKBtn1Click() override;

 protected:
  void FormShow() override;
  void ApplyColors() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void showSamples();
};

extern TNewValue1* NewValue1;
extern TReSize1* ReSize1;
extern TAddText1* AddText1;

// The text tool's font as the Add Text dialog last chose it, kept by the
// main window (here when there is none, as in tests): the name (empty:
// none chosen yet) and the style bits (1 bold, 2 italic, 4 underline,
// 8 strike-out).
QString TextToolFontName();
int TextToolFontStyle();
void SetTextToolFont(const QString& name, int style);
int FontStyleBits(const QFont& font);
void ApplyFontStyle(QFont& font, int bits);
// The font the text is drawn in: TextToolFontName (else base's family) in
// its style, at pointSize points (none given or below 1: base's size).
QFont TextToolFont(const QFont& base, int pointSize);

// Makes the three dialogs at start-up (their form slots).
void RegisterToolDialogs();
