#pragma once
// What the explorer's dialogs are built of: a gradient frame filling the
// dialog, and glow buttons of one size.

#include <QString>

class GlowButton;
class GradientPanel;
class QWidget;

// The frame the dialog's controls sit on, filling it edge to edge.
GradientPanel* DialogFrame(QWidget* dialog);
// A caption button with its object name and hint.
GlowButton* DialogButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
