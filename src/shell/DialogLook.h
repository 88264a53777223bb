#pragma once
// Small painting steps the colour routines of the dialogs share: the frame
// panel that fills a dialog, the button colours, the list colours and the
// bold-text option, all from AppGlobals.

#include <initializer_list>

class QFrame;
class QWidget;

// A frame panel filling `dialog` (the gradient panel of the dialogs).
QFrame* AddFramePanel(QWidget* dialog);
void PaintButtons(std::initializer_list<QWidget*> buttons);
// List boxes, memos and their edit: ListBoxColor with ListBoxTextColor.
void PaintListColours(std::initializer_list<QWidget*> lists);
void SetBold(std::initializer_list<QWidget*> widgets, bool bold);
