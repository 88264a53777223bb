#pragma once
// Our own small styled widgets, painted by hand so that the colour scheme
// reads the same on every desktop theme: a gradient panel with a mirror
// gradient, a glow button with a hot (hover) state, and a smooth label.
// They know nothing of the settings; the colour routines feed them colours.

#include <QColor>
#include <QPushButton>
#include <QLabel>
#include <QWidget>

// Four colours of a "mirror" gradient: the upper half runs from -> to, the
// lower half mirrorFrom -> mirrorTo. With mirrorFrom = to and mirrorTo = from
// the band is darkest (or lightest) in the middle.
struct MirrorGradient {
  QColor from;
  QColor to;
  QColor mirrorFrom;
  QColor mirrorTo;
  friend bool operator==(const MirrorGradient&, const MirrorGradient&) = default;
};

// A style sheet "qlineargradient(...)" of the four stops, top to bottom.
QString mirrorGradientCss(const MirrorGradient& g);
// The same as a brush over rect (vertical).
QBrush mirrorGradientBrush(const MirrorGradient& g, const QRectF& rect);

class GradientPanel : public QWidget {
  Q_OBJECT
 public:
  explicit GradientPanel(QWidget* parent = nullptr);

  void setGradient(const MirrorGradient& g);
  const MirrorGradient& gradient() const { return gradient_; }

  // Text colour of the panel and of the labels on it that take the panel's
  // palette.
  void setFontColor(const QColor& c);
  QColor fontColor() const;

  // An optional caption bar along the top edge, its text painted in a
  // gradient from start to end colour.
  void setCaption(const QString& text);
  QString caption() const { return caption_; }
  void setCaptionColors(const QColor& start, const QColor& end);
  QColor captionColorStart() const { return captionStart_; }
  QColor captionColorEnd() const { return captionEnd_; }

 signals:
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  MirrorGradient gradient_;
  QString caption_;
  QColor captionStart_;
  QColor captionEnd_;
};

// Colours of a glow button: the normal face, the hot face (under the mouse
// or pressed), border and caption.
struct GlowColors {
  QColor color;
  QColor colorTo;
  QColor mirrorColor;
  QColor mirrorColorTo;
  QColor borderColor;
  QColor captionColor;
  QColor hotColor;
  QColor hotColorTo;
  QColor mirrorHotColor;
  QColor mirrorHotColorTo;
  QColor hotBorderColor;
  friend bool operator==(const GlowColors&, const GlowColors&) = default;
};

class GlowButton : public QPushButton {
  Q_OBJECT
 public:
  explicit GlowButton(QWidget* parent = nullptr);
  explicit GlowButton(const QString& text, QWidget* parent = nullptr);

  void setGlowColors(const GlowColors& c);
  const GlowColors& glowColors() const { return colors_; }

  // True while the mouse is over the button or it is held down.
  bool isHot() const;

  // A drop-down arrow in the button's rightmost DropDownWidth pixels, beside
  // the caption (the owner decides what a press there does).
  static constexpr int DropDownWidth = 16;
  void setDropDownArrow(bool shown);
  bool hasDropDownArrow() const { return dropDown_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  GlowColors colors_;
  bool hover_ = false;
  bool dropDown_ = false;
};

// A transparent label whose text is drawn antialiased, with an optional soft
// shadow behind it.
class SmoothLabel : public QLabel {
  Q_OBJECT
 public:
  explicit SmoothLabel(QWidget* parent = nullptr);
  explicit SmoothLabel(const QString& text, QWidget* parent = nullptr);

  void setTextColor(const QColor& c);
  QColor textColor() const;
  // An invalid colour (the default) draws no shadow.
  void setShadowColor(const QColor& c);
  QColor shadowColor() const { return shadow_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor shadow_;
};

// The hourglass over the whole program for the life of the object.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
