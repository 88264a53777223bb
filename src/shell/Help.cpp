#include "shell/Help.h"

#include "platform/Paths.h"
#include "shell/Globals.h"

#include <QDesktopServices>
#include <QUrl>

// Until the help window exists the page is only remembered.
void ShowHelpPage(const QString& pageName) {
  AppGlobals.HelpPage = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\") + pageName);
}
