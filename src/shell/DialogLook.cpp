/*
 * Holds the painting steps that dialogs share. Each colour or font step changes a copy of a
 * widget's own palette or font and sets it back, so that the roles and attributes it does not name
 * stay as they were.
 */
#include "shell/DialogLook.h"

#include "platform/Colour.h"
#include "shell/Globals.h"

#include <QFrame>
#include <QVBoxLayout>

// The dialog must have no layout yet, since a widget takes only one. It owns the returned frame.
QFrame* AddFramePanel(QWidget* dialog) {
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new QFrame(dialog);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setAutoFillBackground(true);
  outer->addWidget(frame);
  return frame;
}

void PaintButtons(std::initializer_list<QWidget*> buttons) {
  for (QWidget* b : buttons) {
    QPalette p = b->palette();
    p.setColor(QPalette::Button, toQColor(AppGlobals.ButtonColor, p));
    p.setColor(QPalette::ButtonText, toQColor(AppGlobals.ButtonTextColor, p));
    b->setPalette(p);
  }
}

void PaintListColours(std::initializer_list<QWidget*> lists) {
  for (QWidget* w : lists) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, toQColor(AppGlobals.ListBoxColor, p));
    p.setColor(QPalette::Text, toQColor(AppGlobals.ListBoxTextColor, p));
    w->setPalette(p);
  }
}

void SetBold(std::initializer_list<QWidget*> widgets, bool bold) {
  for (QWidget* w : widgets) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
  }
}
