#pragma once
// What the viewer windows (document viewer, media player) share as MDI
// children of the main window: activation through their frame, their menu
// commands and their common Help menu. Their menus join the main window's
// menu bar (windows::ChildMenus).

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Call at the child's first showing: activate runs now and whenever its
// frame is activated, and the frame is maximised when the option asks.
void HookChildWindow(QWidget* child, const std::function<void()>& activate);

// A menu command of a child window; its keys work while the window is the
// active child, wherever the focus is in the main window.
QAction* AddChildCommand(QWidget* window, QMenu* menu, const char* name, const QString& caption,
                         const QKeySequence& keys = {});

// The Help menu: the window's own help page (caption, page), the contents
// (F1), "Search for Help Topic" (offered, does nothing), "Getting Started"
// on the window's tips topic, "Quick Tips" and "About Pelmora".
struct ChildHelp {
  const char* name;     // object name of the window's own help command
  QString caption;
  QString page;
  QChar tipsTopic;
  QKeySequence quickTipsKeys;
};
QMenu* AddChildHelpMenu(QWidget* window, const ChildHelp& help);
