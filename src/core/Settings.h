#pragma once
// Start values of AppGlobals and the two settings files of the program
// folder, one value a line without keys: "Options.INI" (44 lines) and
// "Colors.Ini" (33 colour values). A bad line of "Options.INI" keeps its
// start value while the rest is read; reading "Colors.Ini" stops at its first
// bad line. Files are rewritten whole and atomically.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// File names relative to the program folder.
inline const QString OptionsFile = QStringLiteral("\\Options.INI");
inline const QString ColorsFile = QStringLiteral("\\Colors.Ini");

// The main window's own values kept in "Options.INI".
struct TMainWindowSettings {
  QString LastViewedItem;  // line 2: a file path or a picture's node text
  int SavedWindowLeft = 8;
  int SavedWindowTop = 10;
  int SavedWindowHeight = 550;
  int SavedWindowWidth = 800;
};

// The three default routines, called in this order (later ones win where
// they overlap). InitDefaults also resets the main window's settings and
// gives mainWindow (when given) the program title as its caption.
void InitDefaults(TMainWindowSettings& window, QWidget* mainWindow = nullptr);
void DefaultColors();
void DefaultOptions();

// Reads "Options.INI" at path into AppGlobals and window. Returns path when
// the file was read to its end, empty when it is missing, short or a line is
// bad (that line's field keeps its value; every other line is read).
QString LoadOptions(const QString& path, TMainWindowSettings& window);
// Writes the 44 lines; false on any error.
bool SaveOptions(const QString& path, const TMainWindowSettings& window);
// Reads ProgramFolder + "\Colors.Ini"; true when all 33 values were read.
bool LoadColors();
// Writes ProgramFolder + "\Colors.Ini" and sets AppGlobals.ColorsChanged;
// false (flag untouched) on any error.
bool SaveColors();

// The quality (1..100, higher is better) the JPEG encoder is given for every
// picture the program writes. The option runs the other way, as its control
// says ("0 High Quality / Large Size"): option 1 writes at 99, the default 9
// at 91, 99 at 1. A value out of 1..99 in a hand-edited file counts as the
// nearer end.
int JpegWriteQuality();

// Removes what writes of the two files cut short by a crash or a kill left
// in the program folder. Only for the one running copy of the program.
void RemoveSettingsLeftovers();

// The two files' lines as they are written (for the writers and tests).
QStringList OptionsLines(const TMainWindowSettings& window);
QStringList ColorsLines();

// Value forms of the settings files.
namespace settingstext {
// " 2.20000000000000E+0000": sign or blank, one digit, point, 14 digits,
// "E", exponent sign, four exponent digits.
QString realText(double v);
// Leading blanks skipped; the number ends at the next blank, the rest of the
// line is ignored. Nothing when the number is malformed or missing.
std::optional<int> readInteger(const QString& line);
std::optional<double> readReal(const QString& line);
QString booleanText(bool v);            // "TRUE" / "FALSE"
bool readBoolean(const QString& line);  // true only for "TRUE" in any case
}  // namespace settingstext
