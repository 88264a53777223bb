#pragma once

#include <QString>

// Shows a page of the program's help in the help window.
void ShowHelpPage(const QString& pageName);
