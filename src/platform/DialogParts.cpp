/*
 * Builds the parts that dialogs share: a panel filling the dialog, uniform buttons, a row of three
 * standard buttons, and a popup menu for edit fields. The menu's actions end in RunEditCommand,
 * which acts on whichever listed edit has the focus when the action is triggered.
 */
#include "platform/DialogParts.h"

#include "platform/StyledWidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The dialog must not have a layout yet, since a widget accepts only one. Zero margins let the
// panel reach the dialog's edges.
GradientPanel* DialogFrame(QWidget* dialog, const char* name) {
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new GradientPanel(dialog);
  panel->setObjectName(QString::fromLatin1(name));
  outer->addWidget(panel);
  return panel;
}

GlowButton* DialogButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setMinimumSize(88, 28);
  return b;
}

// Overwrites the three pointers with new buttons owned by parent. The row itself has no owner
// until the caller adds it to a layout or widget.
QHBoxLayout* OkCancelHelpRow(QWidget* parent, GlowButton*& ok, GlowButton*& cancel, GlowButton*& help,
                             const QString& okHint, const QString& cancelHint, const QString& helpHint) {
  ok = DialogButton(parent, "OKBtn1", QStringLiteral("OK"), okHint);
  // Makes Enter press OK in a dialog, unless another auto-default button has the focus.
  ok->setDefault(true);
  cancel = DialogButton(parent, "CancelBtn", QStringLiteral("Cancel"), cancelHint);
  help = DialogButton(parent, "HelpBtn", QStringLiteral("Help"), helpHint);
  auto* row = new QHBoxLayout;
  // The stretch takes the spare width, pushing the buttons to the right.
  row->addStretch(1);
  for (GlowButton* b : {ok, cancel, help}) row->addWidget(b);
  return row;
}

void RunEditCommand(QWidget* edit, EditCommand command) {
  // Generic because the two edit classes share these method names but no base class declaring
  // them. CutAll selects everything first, then falls through to the cut below.
  const auto run = [command](auto* e) {
    if (command == EditCommand::CutAll) e->selectAll();
    if (command == EditCommand::Copy)
      e->copy();
    else if (command == EditCommand::Paste)
      e->paste();
    else
      e->cut();  // a masked password is emptied without reaching the clipboard
  };
  if (auto* line = qobject_cast<QLineEdit*>(edit))
    run(line);
  else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
    run(text);
}

QMenu* EditPopupMenu(QWidget* owner, const QList<QWidget*>& edits, const QList<EditMenuItem>& items) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  for (const EditMenuItem& item : items) {
    QAction* a = menu->addAction(item.caption);
    a->setShortcut(item.keys);
    // The edit the menu was opened on has the focus.
    QObject::connect(a, &QAction::triggered, owner, [owner, edits, command = item.command] {
      // Looked up at trigger time, so one menu serves all the edits; with the focus on a widget
      // outside the list, nothing happens.
      if (QWidget* focused = owner->focusWidget(); edits.contains(focused)) RunEditCommand(focused, command);
    });
  }
  for (QWidget* edit : edits) {
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, menu, [menu, edit](const QPoint& at) {
      // Needed before the popup because the command goes to the focused edit, and a right click
      // alone need not move the focus.
      edit->setFocus(Qt::PopupFocusReason);
      menu->popup(edit->mapToGlobal(at));
    });
  }
  return menu;
}
