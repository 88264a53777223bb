/*
 * Asks for the help window on a page in the program's Help folder.
 */
#include "core/Help.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/Paths.h"

void ShowHelpPage(const QString& pageName) {
  windows::open(windows::HelpRequest{paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\") + pageName)});
}
