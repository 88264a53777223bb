#pragma once
// What the program's dialogs are built of: a gradient frame filling the
// dialog, glow buttons of one size, and the OK, Cancel and Help row.

#include <QString>

class GlowButton;
class GradientPanel;
class QHBoxLayout;
class QWidget;

// The frame the dialog's controls sit on, filling it edge to edge.
GradientPanel* DialogFrame(QWidget* dialog, const char* name = "Panel1");
// A caption button with its object name and hint.
GlowButton* DialogButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

// The OK, Cancel and Help buttons at a dialog's foot, right-aligned, named
// OKBtn1, CancelBtn and HelpBtn; OK is the default button. Returns the row.
QHBoxLayout* OkCancelHelpRow(QWidget* parent, GlowButton*& ok, GlowButton*& cancel, GlowButton*& help,
                             const QString& okHint = {}, const QString& cancelHint = {}, const QString& helpHint = {});
