/*
 * Draws a gradient panel with an optional caption bar, a glassy push button and a label with a
 * drop shadow, all in their own paint handlers. Setters keep their values in members or in the
 * palette, and painting reads them back, filling colours left unset from the palette. Panel and
 * button share one vertical gradient, whose upper and lower halves meet in a hard step; a text
 * form of it serves style sheets. The wait cursor at the end lasts as long as the object that sets
 * it.
 */
#include "platform/StyledWidgets.h"

#include <QApplication>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {

QColor orTransparent(const QColor& c) { return c.isValid() ? c : QColor(Qt::transparent); }

}  // namespace

QString mirrorGradientCss(const MirrorGradient& g) {
  // The stops 0.5 and 0.501 lie so close that the colour jumps instead of blending: on a height of
  // 200 pixels the change takes 0.2 pixel. The brush below uses the same stops, so change both
  // together.
  return QStringLiteral(
             "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.5 %2, stop:0.501 %3, stop:1 %4)")
      .arg(g.from.name(), g.to.name(), g.mirrorFrom.name(), g.mirrorTo.name());
}

QBrush mirrorGradientBrush(const MirrorGradient& g, const QRectF& rect) {
  // The gradient runs in the coordinates of rect, so the brush fits only that rectangle and has to
  // be made anew when the size changes.
  QLinearGradient lg(rect.topLeft(), rect.bottomLeft());
  lg.setColorAt(0.0, orTransparent(g.from));
  lg.setColorAt(0.5, orTransparent(g.to));
  lg.setColorAt(0.501, orTransparent(g.mirrorFrom));
  lg.setColorAt(1.0, orTransparent(g.mirrorTo));
  return QBrush(lg);
}

// --- GradientPanel

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {}

void GradientPanel::setGradient(const MirrorGradient& g) {
  gradient_ = g;
  update();
}

void GradientPanel::setFontColor(const QColor& c) {
  // Both roles change together: fontColor() and the caption read WindowText, while Text reaches
  // child widgets that inherit this palette.
  QPalette p = palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  setPalette(p);
}

QColor GradientPanel::fontColor() const { return palette().color(QPalette::WindowText); }

void GradientPanel::setCaption(const QString& text) {
  caption_ = text;
  // The top margin keeps a layout's children below the caption. paintEvent works out the bar with
  // the same sum, so the two must agree: a font 16 pixels high gives 22.
  setContentsMargins(0, caption_.isEmpty() ? 0 : fontMetrics().height() + 6, 0, 0);
  update();
}

void GradientPanel::setCaptionColors(const QColor& start, const QColor& end) {
  captionStart_ = start;
  captionEnd_ = end;
  update();
}

void GradientPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r = rect();
  // The first colour alone decides: without a valid one the panel is filled with the palette's
  // window brush, whatever the other three hold.
  if (gradient_.from.isValid())
    p.fillRect(r, mirrorGradientBrush(gradient_, r));
  else
    p.fillRect(r, palette().window());
  if (caption_.isEmpty()) return;
  const QRectF bar(r.left(), r.top(), r.width(), fontMetrics().height() + 6);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The text gradient spans the whole panel, not just the text, so a short caption shows little
  // more than the start colour.
  QLinearGradient textGrad(bar.topLeft(), bar.topRight());
  textGrad.setColorAt(0, captionStart_.isValid() ? captionStart_ : fontColor());
  textGrad.setColorAt(1, captionEnd_.isValid() ? captionEnd_ : fontColor());
  p.setPen(QPen(QBrush(textGrad), 1));
  p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
}

void GradientPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  QWidget::mouseDoubleClickEvent(e);
  emit doubleClicked();
}

// --- GlowButton

GlowButton::GlowButton(QWidget* parent) : QPushButton(parent) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

GlowButton::GlowButton(const QString& text, QWidget* parent) : GlowButton(parent) { setText(text); }

void GlowButton::setGlowColors(const GlowColors& c) {
  colors_ = c;
  update();
}

// A press from the keyboard counts as hot without the mouse, and a disabled button is not hot even
// while hover_ is still set.
bool GlowButton::isHot() const { return isEnabled() && (hover_ || isDown()); }

QSize GlowButton::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  // Text 50 pixels wide in a font 16 high asks for 74 by 28; a 16 by 16 icon beside it makes that
  // 96 by 28.
  int w = fm.horizontalAdvance(text()) + 24;
  int h = fm.height() + 12;
  if (!icon().isNull()) {
    w += iconSize().width() + (text().isEmpty() ? 0 : 6);
    h = std::max(h, iconSize().height() + 10);
  }
  if (dropDown_) w += DropDownWidth;
  return {std::max(w, 32), std::max(h, 26)};
}

// Keeps layouts from squeezing the button below the room its icon, caption and arrow need.
QSize GlowButton::minimumSizeHint() const { return sizeHint(); }

void GlowButton::setDropDownArrow(bool shown) {
  dropDown_ = shown;
  // The arrow changes sizeHint(), so the layout has to ask for it again; a repaint alone would
  // keep the old width.
  updateGeometry();
  update();
}

void GlowButton::enterEvent(QEnterEvent* e) {
  hover_ = true;
  update();
  QPushButton::enterEvent(e);
}

void GlowButton::leaveEvent(QEvent* e) {
  hover_ = false;
  update();
  QPushButton::leaveEvent(e);
}

void GlowButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const bool hot = isHot();
  const GlowColors& c = colors_;
  const QPalette& pal = palette();
  // Falls back colour by colour, so a partly filled colour set still gives a complete face.
  auto pick = [&](const QColor& a, const QColor& fallback) { return a.isValid() ? a : fallback; };

  MirrorGradient face;
  if (hot) {
    face = {pick(c.hotColor, pal.color(QPalette::Highlight)), pick(c.hotColorTo, pal.color(QPalette::Highlight)),
            pick(c.mirrorHotColor, pal.color(QPalette::Highlight)),
            pick(c.mirrorHotColorTo, pal.color(QPalette::Highlight))};
  } else {
    face = {pick(c.color, pal.color(QPalette::Button)), pick(c.colorTo, pal.color(QPalette::Button)),
            pick(c.mirrorColor, pal.color(QPalette::Button)), pick(c.mirrorColorTo, pal.color(QPalette::Button))};
  }
  // Upper half colour -> colour-to, lower half mirror -> mirror-to.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A quarter of the height, at most 6: a button 17 pixels high leaves r 16 high and gets a radius
  // of 4.
  const qreal radius = std::min<qreal>(6.0, r.height() / 4);
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, mirrorGradientBrush(face, r));

  // A soft highlight across the upper half: the glass look.
  QLinearGradient shine(r.topLeft(), QPointF(r.left(), r.center().y()));
  shine.setColorAt(0, QColor(255, 255, 255, isDown() ? 40 : 110));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  QPainterPath upper;
  upper.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -r.height() / 2), radius - 1, radius - 1);
  p.fillPath(upper, shine);

  const QColor border =
      hot && c.hotBorderColor.isValid() ? c.hotBorderColor : pick(c.borderColor, pal.color(QPalette::Mid));
  // r was inset by half a pixel, so an outline 1 wide covers whole pixels instead of blurring
  // across two.
  p.setPen(QPen(border, hasFocus() || hot ? 1.6 : 1.0));
  p.drawPath(path);

  // Icon and caption, centred together.
  const QColor caption = isEnabled() ? pick(c.captionColor, pal.color(QPalette::ButtonText))
                                     : pal.color(QPalette::Disabled, QPalette::ButtonText);
  QRect content = rect().adjusted(6, 2, -6, -2);
  if (dropDown_) {
    // A divider and a small triangle at the right edge.
    const qreal left = r.right() - DropDownWidth;
    p.setPen(QPen(border, 1.0));
    p.drawLine(QPointF(left, r.top() + 4), QPointF(left, r.bottom() - 4));
    const QPointF mid(left + DropDownWidth / 2.0, r.center().y() + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(caption);
    p.drawPolygon(QPolygonF({mid + QPointF(-3.5, -2), mid + QPointF(3.5, -2), mid + QPointF(0, 2.5)}));
    // Icon and caption are centred in what remains left of the divider; sizeHint() adds the same
    // DropDownWidth to make up for it.
    content.setRight(int(left) - 2);
  }
  // Comes after the arrow is drawn, so only icon and caption shift when pressed.
  if (isDown()) content.translate(1, 1);
  const QFontMetrics fm = fontMetrics();
  const int textW = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
  const bool hasIcon = !icon().isNull();
  const int iconW = hasIcon ? iconSize().width() : 0;
  const int gap = hasIcon && textW ? 6 : 0;
  // With 100 pixels of room, a 16 wide icon, the gap of 6 and 40 of text, the offset is 19.
  // Content too wide starts at the left edge, so its beginning stays readable.
  int x = content.left() + std::max(0, (content.width() - iconW - gap - textW) / 2);
  if (hasIcon) {
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : (hot ? QIcon::Active : QIcon::Normal);
    icon().paint(&p, QRect(x, content.top() + (content.height() - iconSize().height()) / 2, iconW,
                          iconSize().height()),
                 Qt::AlignCenter, mode);
    x += iconW + gap;
  }
  if (textW) {
    p.setPen(caption);
    p.setFont(font());
    p.drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
  }
}

// --- SmoothLabel

SmoothLabel::SmoothLabel(QWidget* parent) : QLabel(parent) { setAutoFillBackground(false); }

SmoothLabel::SmoothLabel(const QString& text, QWidget* parent) : SmoothLabel(parent) { setText(text); }

void SmoothLabel::setTextColor(const QColor& c) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, c);
  setPalette(p);
}

QColor SmoothLabel::textColor() const { return palette().color(QPalette::WindowText); }

void SmoothLabel::setShadowColor(const QColor& c) {
  shadow_ = c;
  update();
}

void SmoothLabel::paintEvent(QPaintEvent* e) {
  // Markup and pictures are left to QLabel and get no shadow. Only an explicit RichText format
  // counts here; text under the default AutoText is drawn as plain text.
  if (textFormat() == Qt::RichText || !pixmap().isNull()) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int flags = int(alignment());
  if (wordWrap()) flags |= Qt::TextWordWrap;
  // The shadow goes first, one pixel right and down, so that the text covers it; an invalid colour
  // means no shadow.
  if (shadow_.isValid()) {
    p.setPen(shadow_);
    p.drawText(r.translated(1, 1), flags, text());
  }
  p.setPen(isEnabled() ? textColor() : palette().color(QPalette::Disabled, QPalette::WindowText));
  p.drawText(r, flags, text());
}

// Override cursors form a stack, so nested objects work: each destructor takes off one entry, and
// the normal cursor returns with the last.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }
