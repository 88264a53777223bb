#pragma once
// What the program's dialogs are built of: a gradient frame filling the
// dialog, glow buttons of one size, and the OK, Cancel and Help row.

#include <QKeySequence>
#include <QList>
#include <QString>

class GlowButton;
class GradientPanel;
class QHBoxLayout;
class QMenu;
class QWidget;

// The frame the dialog's controls sit on, filling it edge to edge.
GradientPanel* DialogFrame(QWidget* dialog, const char* name = "Panel1");
// A caption button with its object name and hint.
GlowButton* DialogButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

// The OK, Cancel and Help buttons at a dialog's foot, right-aligned, named
// OKBtn1, CancelBtn and HelpBtn; OK is the default button. Returns the row.
QHBoxLayout* OkCancelHelpRow(QWidget* parent, GlowButton*& ok, GlowButton*& cancel, GlowButton*& help,
                             const QString& okHint = {}, const QString& cancelHint = {}, const QString& helpHint = {});

// The clipboard commands of a dialog's own pop-up menu on its edits.
// CutAll copies the whole text and empties the edit.
enum class EditCommand { Copy, Cut, CutAll, Paste };
struct EditMenuItem {
  QString caption;
  QKeySequence keys;  // shown in the menu
  EditCommand command;
};
// A pop-up menu, in place of the edits' standard one, opened with the right
// button on any of edits (line edits and plain text edits); each item acts
// on whichever of them has the focus, the one it was opened on. Owned by
// owner, the edits' window.
QMenu* EditPopupMenu(QWidget* owner, const QList<QWidget*>& edits, const QList<EditMenuItem>& items);
// One command on edit; other widgets are left alone.
void RunEditCommand(QWidget* edit, EditCommand command);
