#include "platform/GradientFill.h"

#include <QWidget>

void SetMirrorGradient(QWidget* panel, const QColor& from, const QColor& to, const QColor& text) {
  // A style sheet, so that the fill also shows under styles that ignore
  // gradient palette brushes; the selector keeps it off the children.
  if (panel->objectName().isEmpty()) panel->setObjectName(QStringLiteral("GradientPanel"));
  panel->setAttribute(Qt::WA_StyledBackground, true);
  panel->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, "
                                      "stop:0.5 %3, stop:1 %2); }")
                           .arg(panel->objectName(), from.name(), to.name()));
  QPalette p = panel->palette();
  p.setColor(QPalette::WindowText, text);
  panel->setPalette(p);
}
