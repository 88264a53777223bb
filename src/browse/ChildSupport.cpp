/*
 * Gives catalogue child windows their shared plumbing: a callback run at each activation, menu
 * commands whose shortcuts belong to the window, and a Help menu built from those commands.
 */
#include "browse/ChildSupport.h"

#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

// The callback also runs once before this returns, so it must be ready to run by then; a child not
// held directly by an MDI subwindow gets only that one call.
void HookChildWindow(QWidget* child, const std::function<void()>& activate) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
    // With the child as context, the connection ends when the child is destroyed, even if the
    // subwindow outlives it.
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, child, activate);
    if (AppGlobals.MaximizeWindows && !sub->isMaximized()) sub->showMaximized();
  }
  activate();
}

QAction* AddChildCommand(QWidget* window, QMenu* menu, const char* name, const QString& caption,
                         const QKeySequence& keys) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  a->setShortcut(keys);
  // The main window lends these keys to the window while it is active.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The menu owns the action, but the shortcut's context is judged by the widgets the action is
  // added to, so the window needs it too.
  window->addAction(a);
  return a;
}

QMenu* AddChildHelpMenu(QWidget* window, const ChildHelp& h) {
  QMenu* menu = windows::childMenu(window, QStringLiteral("&Help"), windows::HelpMenuGroup);
  // Copied because the handler runs long after the caller's h may be gone; the topic below is
  // copied likewise.
  const QString page = h.page;
  QObject::connect(AddChildCommand(window, menu, h.name, h.caption), &QAction::triggered, window,
                   [page] { ShowHelpPage(page); });
  QObject::connect(AddChildCommand(window, menu, "HelpTableofContents1", QStringLiteral("Help Table of Contents"),
                                   QKeySequence(Qt::Key_F1)),
                   &QAction::triggered, window, [] { ShowHelpPage(QStringLiteral("Index.htm")); });
  AddChildCommand(window, menu, "SearchforHelpTopic1", QStringLiteral("Search for Help Topic"))->setEnabled(false);
  menu->addSeparator();
  const QChar topic = h.tipsTopic;
  QObject::connect(AddChildCommand(window, menu, "GettingStarted1", QStringLiteral("Getting Started")),
                   &QAction::triggered, window, [topic, window] { windows::open(windows::QuikTipsRequest{topic, window}); });
  QObject::connect(AddChildCommand(window, menu, "QuickTips1", QStringLiteral("Quick Tips"), h.quickTipsKeys),
                   &QAction::triggered, window,
                   [window] { windows::open(windows::QuikTipsRequest{QLatin1Char('X'), window}); });
  QObject::connect(AddChildCommand(window, menu, "AboutPelmora1", QStringLiteral("About Pelmora")),
                   &QAction::triggered, window, [] { windows::open(windows::AboutRequest{}); });
  return menu;
}
