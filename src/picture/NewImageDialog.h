#pragma once
// The Create New Image dialog: a picture made of a colour gradient (start
// colour at the top and bottom, end colour in the middle) with an optional
// bevelled border, saved under the name given in the format its extension
// names and opened in a picture window for editing. Modeless, made once at
// start-up.
//
// The first OK checks the input and shows the panel filling the screen;
// the second OK renders the panel at the size asked for straight into the
// picture file (nothing is taken from the screen, so no window lying on
// top can end up in the picture).

#include <QColor>
#include <QDateTime>
#include <QMargins>
#include "picture/PictureDialog.h"

#include <QSize>
#include <QString>

#include <functional>

class GlowButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPainter;

namespace newimage {

enum class BevelKind { Flat, None, Soft, Tile };
enum class Bevel { Lowered, None, Raised, Space };

// How the panel is painted.
struct Style {
  QColor from = QColor(0xC0, 0xC0, 0xC0);  // top and bottom
  QColor to = QColor(0x80, 0x80, 0x80);    // middle
  BevelKind kind = BevelKind::Tile;
  Bevel inner = Bevel::Lowered;
  Bevel outer = Bevel::Raised;
  int bevelWidth = 2;
};

void Paint(QPainter& p, const QRect& rect, const Style& style);
// The picture: the panel at size, opaque. Null when it is too large.
QImage Render(const QSize& size, const Style& style);

// "Picture" + the date + "-" + the time + ".JPG", each "/", ":" and every
// character a file name should not hold (blanks included) made ".".
QString DefaultName(const QDateTime& when, const QString& dateFormat, const QString& timeFormat);
// The file a typed name stands for: a name that is no full path goes into
// the pictures folder; a name without a dot gets ".JPG".
QString PathFor(const QString& typed, const QString& picturesFolder);
// The leading digits of a text as a number ("12ab" 12, "x" 0).
int LeadingNumber(const QString& text);

}  // namespace newimage

class TNewImage1 : public PictureDialog {
  Q_OBJECT
 public:
  explicit TNewImage1(QWidget* parent = nullptr);

  // ---- controls (Frame1, OKBtn1, CancelBtn, HelpBtn: PictureDialog's;
  // Heading is Label10)
  QLineEdit* Text3 = nullptr;  // name
  QLineEdit* Text1 = nullptr;  // height
  QLineEdit* Text2 = nullptr;  // width
  QComboBox* CMBSTYLE = nullptr;
  QComboBox* CMBINNER = nullptr;
  QComboBox* CMBOUTER = nullptr;
  QCheckBox* CHKBORDER = nullptr;
  GlowButton* StartBtn = nullptr;
  GlowButton* EndBtn = nullptr;
  QSpinBox* Text4 = nullptr;  // trim, top and bottom
  QSpinBox* Text5 = nullptr;  // trim, sides
  QWidget* Frame2 = nullptr;  // the picture to be
  GlowButton* OKBtn2 = nullptr;

  // ---- state
  QColor StartColor = Qt::black;
  QColor EndColor = Qt::black;
  int NewImageHeight = 0;
  int NewImageWidth = 0;
  const newimage::Style& style() const { return style_; }
  bool captureLayout() const { return capture_; }

  // The clock and the formats the default name is made from; empty
  // formats: the locale's short date and long time (tests fix all three).
  std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
  QString DateFormat;
  QString TimeFormat;

  void FormShow() override;
  void ApplyColors() override;
  void OKBtn1Click() override;
  // True when the picture was written and handed to a picture window.
  bool OKBtn2Click();
  void StartBtnClick();
  void EndBtnClick();
  void CMBSTYLEChange();
  void CMBINNERChange();
  void CMBOUTERChange();
  void CHKBORDERClick();
  void Text3DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void inputLayout();
  void placeOk2();
  void setGradient();
  QString picturesFolder() const;

  newimage::Style style_;
  bool capture_ = false;
  QList<QWidget*> inputs_;  // hidden in the capture layout
  QRect inputGeometry_;
  QMargins inputMargins_;
};

extern TNewImage1* NewImage1;

// Registers the dialog with the start-up forms.
void RegisterNewImage();
