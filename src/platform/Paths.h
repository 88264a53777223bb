#pragma once
// Names written Windows-style ("\Temp\a.jpg") are relative to the program
// folder; this joins them as local paths.

#include <QString>

namespace paths {

// folder + "\Temp\a.jpg" -> folder/Temp/a.jpg
QString join(const QString& folder, const QString& windowsStyleName);
// The folder the program keeps its files in: $PELMORA_HOME when set,
// otherwise the folder of the executable. No trailing separator.
QString programFolder();

}  // namespace paths
