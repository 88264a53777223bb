/*
 * Paints the start-up window entirely in code, with no image file. The constructor fixes the size
 * and centres the window, and each paint draws the background, the picture mark and the text from
 * back to front. It keeps no state between paints, so it can be redrawn at any time.
 */
#include "shell/SplashWindow.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TLoadForm1* LoadForm1 = nullptr;

TLoadForm1::TLoadForm1(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("LoadForm1"));
  setFixedSize(298, 84);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    // Half the size is taken off the centre, since move() places the top left corner. Without a
    // primary screen the window keeps its default place.
    move(r.center() - QPoint(width() / 2, height() / 2));
  }
}

void TLoadForm1::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0xFF, 0xFB, 0xF0));  // cream
  g.setColorAt(1, QColor(0xA0, 0xA0, 0xA4));  // medium grey
  p.fillRect(rect(), g);
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.drawRect(rect().adjusted(0, 0, -1, -1));

  // The program's mark: a stack of three photo frames.
  const QRectF frame(16, 18, 44, 34);
  // Counts down so that the white frame, shifted by 0, is painted last and lies over the ones
  // shifted by 10 and 5; the hills use its unshifted position.
  for (int i = 2; i >= 0; --i) {
    const QRectF f = frame.translated(i * 5, i * 5);
    p.setPen(QPen(QColor(0x20, 0x20, 0x60), 1.2));
    p.setBrush(i == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE8, 0xE4, 0xD8));
    p.drawRoundedRect(f, 3, 3);
  }
  QPainterPath hills;
  hills.moveTo(frame.left() + 4, frame.bottom() - 4);
  hills.lineTo(frame.left() + 16, frame.top() + 14);
  hills.lineTo(frame.left() + 26, frame.bottom() - 12);
  hills.lineTo(frame.left() + 32, frame.top() + 18);
  hills.lineTo(frame.right() - 4, frame.bottom() - 4);
  hills.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x70, 0x40));
  p.drawPath(hills);
  p.setBrush(QColor(0xF0, 0xB0, 0x20));
  p.drawEllipse(QPointF(frame.right() - 10, frame.top() + 9), 4, 4);

  QFont f = font();
  f.setBold(true);
  f.setPointSize(14);
  p.setFont(f);
  p.setPen(QColor(0x00, 0x00, 0x80));  // dark blue
  // Starts at 84, clear of the rearmost frame, which ends at 16 + 44 + 10 = 70.
  p.drawText(QRect(84, 0, width() - 90, height()), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("Loading Pelmora"));
}
