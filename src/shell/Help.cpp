/*
 * Stores the page's path in AppGlobals before opening the help window, which reads it there.
 */
#include "shell/Help.h"

#include "platform/Paths.h"
#include "shell/Globals.h"
#include "shell/WindowFactory.h"

void ShowHelpPage(const QString& pageName) {
  AppGlobals.HelpPage = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\") + pageName);
  windows::open(windows::Window::Help);
}
