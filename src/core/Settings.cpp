/*
 * Sets the start values of the program's settings and keeps them in two text files, one for
 * options and one for colours. A value is known only by its line number: one layout function per
 * file binds the lines to fields, and reading and writing both go through it, so they cannot
 * disagree on the order. The settingstext functions turn numbers and booleans into text and back,
 * independent of the user's locale. Loading replaces only the values it can read, so the defaults
 * have to be set before it.
 */
#include "core/Settings.h"

#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "core/FileNames.h"
#include "core/Globals.h"

#include <QFileInfo>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace settingstext {

// Gives 15 significant digits and a signed exponent of four digits: 2.2 becomes "
// 2.20000000000000E+0000" and 0.05 becomes " 5.00000000000000E-0002". The texts for values that
// are not finite are not accepted by readReal, so such a value does not come back from a file.
QString realText(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? QStringLiteral(" Nan") : (v > 0 ? QStringLiteral(" +Inf") : QStringLiteral("-Inf"));
  // Qt's number text ignores the user's locale (printf would not) and gives
  // at least two exponent digits; the files carry four.
  const QString s = QString::number(v, 'E', 14);
  const qsizetype e = s.indexOf(QLatin1Char('E'));
  QString mantissa = s.left(e);
  const int exponent = s.mid(e + 1).toInt();
  // A blank takes the place of the minus sign, so positive and negative numbers have the same
  // width. numberToken skips it on reading.
  if (!mantissa.startsWith(QLatin1Char('-'))) mantissa.prepend(QLatin1Char(' '));
  return mantissa + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QStringLiteral("%1").arg(std::abs(exponent), 4, 10, QLatin1Char('0'));
}

namespace {

// Leading blanks skipped; the token ends at the next blank.
QString numberToken(const QString& line) {
  // For example "  12 abc" gives "12". A line that is empty or all blanks gives an empty token,
  // which both number readers refuse.
  qsizetype i = 0;
  while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'))) ++i;
  qsizetype j = i;
  while (j < line.size() && line.at(j) != QLatin1Char(' ') && line.at(j) != QLatin1Char('\t')) ++j;
  return line.mid(i, j - i);
}

}  // namespace

// Accepts " -600" and "+7", and ignores text after a blank. An empty line, "1,000", "0x10" and
// "2.5" give no value.
std::optional<int> readInteger(const QString& line) {
  const QString token = numberToken(line);
  // Digits with an optional sign only: no hex, no grouping, no locale.
  qsizetype i = 0;
  if (i < token.size() && (token.at(i) == QLatin1Char('-') || token.at(i) == QLatin1Char('+'))) ++i;
  // Catches both an empty token and a sign with no digits after it.
  if (i == token.size()) return std::nullopt;
  // Compares with '0' to '9' because QChar::isDigit() would also accept the digits of other
  // scripts.
  for (qsizetype k = i; k < token.size(); ++k)
    if (token.at(k) < QLatin1Char('0') || token.at(k) > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const int v = token.toInt(&ok, 10);
  // The characters are known to be good by now, so this refuses numbers outside the range of int,
  // such as 2147483648.
  if (!ok) return std::nullopt;
  return v;
}

std::optional<double> readReal(const QString& line) {
  const QString token = numberToken(line);
  if (token.isEmpty()) return std::nullopt;
  for (const QChar c : token)
    if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
          c == QLatin1Char('e') || c == QLatin1Char('E')))
      return std::nullopt;  // no "inf", "nan" or locale separators
  bool ok = false;
  const double v = QLocale::c().toDouble(token, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString booleanText(bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Case does not matter, but the whole line must match: blanks are not trimmed, and anything other
// than TRUE counts as false, so a boolean line is never malformed.
bool readBoolean(const QString& line) { return line.toUpper() == QLatin1String("TRUE"); }

}  // namespace settingstext

using namespace settingstext;

// Resets the state of a run: busy flags, open-window flags, record numbers and the window's own
// settings. ProgramFolder and ProgramTitle are read here but not set, so they must be filled in
// before the call. Some fields are also set by DefaultOptions with other values, such as the tree
// font (Courier New 10 here, Arial 9 there), so the later call decides.
void InitDefaults(TMainWindowSettings& window, QWidget* mainWindow) {
  TGlobals& g = AppGlobals;
  g.FilterIndex = 0;
  g.FilterMaxIndex = 37;
  g.ThumbFromFolder = true;
  g.LastOpenedFile = g.ProgramFolder;
  g.OpenFromURL = false;
  g.MaximizeWindows = false;
  g.TwainNewWindow = false;
  g.ShowToolbar = false;
  g.SlideDesignerOpen = false;
  g.FindThreadMask.clear();
  g.QuikTipsMode = QLatin1Char('P');
  g.ExplorerViewStyle = 0;
  g.AddTextStyle = 6;
  g.HelpWindowOpen = false;
  g.MCIPlayback = false;
  g.ThumbFilling = false;
  g.FindWindowOpen = false;
  g.OpenPictureID = -1;
  g.DBPassword.clear();
  g.CurrentGroup = QStringLiteral("Family Pictures");
  g.ListIconNext = 1;
  g.AlbumLoaderBusy = g.AlbumBuilderBusy = g.AlbumSorterBusy = false;
  g.VideoLoaderBusy = g.VideoBuilderBusy = g.VideoSorterBusy = false;
  g.MusicLoaderBusy = g.MusicBuilderBusy = g.MusicSorterBusy = false;
  g.SoundLoaderBusy = g.SoundBuilderBusy = g.SoundSorterBusy = false;
  g.DocLoaderBusy = g.DocBuilderBusy = g.DocSorterBusy = false;
  g.ListIconBase = 12;
  g.SlideShowName.clear();
  g.AlbumPicturesPrinterBusy = g.AlbumPrinterBusy = g.VideoPrinterBusy = false;
  g.MusicPrinterBusy = g.SoundPrinterBusy = g.DocPrinterBusy = false;
  // One spelling of the catalogue's name: on Linux another would be another file.
  g.CatalogFile = files::Catalog;
  g.TreeFontName = QStringLiteral("Courier New");
  g.TreeFontSize = 10;
  g.AddEffectNoise = 0;
  g.AddEffectSharpen = 0;
  g.AddUnShrpAmount = 0;
  g.AddUnShrpRadius = 1;
  g.AddUnShrpThreshold = 0;
  g.FindTextString.clear();
  g.AddFromPlayer = false;
  g.PlayerFilePath.clear();
  g.PlayerFileName.clear();
  g.PlayerRecordID = -1;
  g.FindBusy = false;
  g.ResizeResample = true;
  g.OpenFromFile = false;
  g.DrawBrushSize = 10;
  g.ColorsChanged = false;
  g.NewImagePending = false;
  g.NewImageTrimX = 70;
  g.NewImageTrimY = 45;
  g.QuikShowInterval = 5000;
  g.PlayListRunning = false;
  g.QuikShowActive = false;
  g.EMailWindowOpen = false;
  g.NewValueMode = QStringLiteral("B");

  // Replaces the whole struct, so no field keeps a value from before the call.
  window = TMainWindowSettings{};
  // The widget may be null; then only the values are set.
  if (mainWindow) mainWindow->setWindowTitle(g.ProgramTitle);
}

// Sets the colour scheme, and with it the thumbnail size and SaveToFolder. The hexadecimal values
// in the remarks read blue, green, red from the left: red is $0000FF and blue $FF0000.
void DefaultColors() {
  TGlobals& g = AppGlobals;
  const TColor gray = clGray;  // $808080, the "to" end of most rows
  g.MainWindowColor = clWindow;
  g.MainWindowColorTo = gray;
  g.MainWindowTextColor = clWindowText;
  g.ToolbarColor = cl3DLight;
  g.ToolbarColorTo = gray;
  g.ToolbarTextColor = clWindowText;
  g.EntryFieldColor = clWhite;
  g.EntryFieldTextColor = clBlack;
  g.DisplayFieldColor = clWhite;
  g.DisplayFieldTextColor = clBlack;
  g.ThumbColor = clAqua;  // $FFFF00
  g.ThumbTextColor = clBlack;
  g.ThumbSelectedColor = clBlue;  // $FF0000
  g.ThumbSelectedTextColor = clWhite;
  g.ListBoxColor = clSilver;
  g.ListBoxTextColor = clBlack;
  g.TableGridColor = clRed;  // $0000FF
  g.TableGridColorTo = gray;
  g.TableGridTextColor = clNavy;  // $800000
  g.SelectionWindowColor = clWindow;
  g.SelectionWindowColorTo = gray;
  g.SelectionWindowTextColor = clWindowText;
  g.QuickTipsColor = clOlive;  // $008080
  g.QuickTipsColorTo = gray;
  g.QuickTipsTextColor = clNavy;
  g.ButtonColor = clYellow;  // $00FFFF
  g.ButtonColorTo = gray;
  g.ButtonTextColor = clNavy;
  // This pair runs the other way from most rows: gray is the start and the colour is the end.
  g.PictureBackColor = gray;
  g.PictureBackColorTo = clRed;
  g.ButtonHotColor = clYellow;
  g.ButtonHotColorTo = gray;
  g.ButtonHotTextColor = clNavy;
  // DefaultOptions sets both sizes to 2.2, so when both functions run, the later one decides.
  g.ThumbHeight = 2.0;
  g.ThumbWidth = 2.0;
  g.SaveToFolder = false;
}

// The stored setting runs opposite to the quality returned: 9 gives 91. Clamping first keeps the
// result between 1 and 99, so a stored 0 gives 99 and a stored 150 gives 1.
int JpegWriteQuality() { return 100 - std::clamp(AppGlobals.JpegQuality, 1, 99); }

// Besides resetting the display options, this forgets the current list of each kind and all the
// mail addresses.
void DefaultOptions() {
  TGlobals& g = AppGlobals;
  g.BoldText = false;
  g.GridLines = false;
  g.ThumbWidth = 2.2;
  g.ThumbHeight = 2.2;
  g.ThumbResolution = 8;
  g.HelpLeft = 500;
  g.HelpTop = 100;
  g.HelpHeight = 400;
  g.HelpWidth = 600;
  g.JpegQuality = 9;
  g.CurrentAlbum.clear();
  g.CurrentVideoList.clear();
  g.CurrentMusicList.clear();
  g.CurrentSoundList.clear();
  g.CurrentDocList.clear();
  g.FromAddress.clear();
  for (QString* to : {&g.ToAddress1, &g.ToAddress2, &g.ToAddress3, &g.ToAddress4, &g.ToAddress5, &g.ToAddress6,
                      &g.ToAddress7, &g.ToAddress8, &g.ToAddress9, &g.ToAddress10})
    to->clear();
  g.ShowSource = false;
  // The value is a single backslash; the second one is the C++ escape.
  g.ExplorerFolder = QStringLiteral("\\");
  g.MaximizeWindows = true;
  g.TwainNewWindow = true;
  g.ShowStartTips = true;
  g.TreeFontName = QStringLiteral("Arial");
  g.TreeFontSize = 9;
  g.PlayerVolume = -600;
  g.ExplorerAtStart = false;
}

namespace {

// One line of a settings file: where its value lives and in which form.
struct Line {
  // The form decides which pointer is followed, and only that one is set. A Line points into the
  // bound object and must not outlive it.
  enum Form { Text, Integer, Real, Boolean } form;
  QString* text = nullptr;
  int* integer = nullptr;
  double* real = nullptr;
  bool* boolean = nullptr;
};

// The four makers fill the members by position, so the pointer has to stand in the slot that
// belongs to its form. Reordering the members of Line means changing these too.
Line text(QString& v) { return {Line::Text, &v}; }
Line integer(int& v) { return {Line::Integer, nullptr, &v}; }
Line real(double& v) { return {Line::Real, nullptr, nullptr, &v}; }
Line boolean(bool& v) { return {Line::Boolean, nullptr, nullptr, nullptr, &v}; }

// The 44 lines of "Options.INI" in file order. Line 8 and line 20 both hold
// the filter index: reading keeps the later one.
std::vector<Line> optionsLayout(TMainWindowSettings& w) {
  TGlobals& g = AppGlobals;
  return {text(g.LastOpenedFile),    text(w.LastViewedItem),   text(g.ExplorerFolder),
          integer(w.SavedWindowLeft), integer(w.SavedWindowTop), integer(w.SavedWindowHeight),
          integer(w.SavedWindowWidth), integer(g.FilterIndex),  real(g.ThumbHeight),
          real(g.ThumbWidth),         integer(g.ThumbResolution), integer(g.ExplorerViewStyle),
          integer(g.HelpLeft),        integer(g.HelpTop),       integer(g.HelpHeight),
          integer(g.HelpWidth),       integer(g.JpegQuality),   integer(g.TreeFontSize),
          integer(g.PlayerVolume),    integer(g.FilterIndex),   text(g.CurrentAlbum),
          text(g.CurrentVideoList),   text(g.CurrentMusicList), text(g.FromAddress),
          text(g.ToAddress1),         text(g.ToAddress2),       text(g.ToAddress3),
          text(g.ToAddress4),         text(g.ToAddress5),       text(g.ToAddress6),
          text(g.ToAddress7),         text(g.ToAddress8),       text(g.ToAddress9),
          text(g.ToAddress10),        text(g.TreeFontName),     boolean(g.BoldText),
          boolean(g.GridLines),       boolean(g.ShowSource),    boolean(g.MaximizeWindows),
          boolean(g.TwainNewWindow),  boolean(g.ShowToolbar),   boolean(g.SaveToFolder),
          boolean(g.ShowStartTips),   boolean(g.ExplorerAtStart)};
}

// The 33 colours of "Colors.Ini" in file order: each row colour, colour-to,
// text colour.
std::vector<TColor*> colorsLayout() {
  // Not every row has three parts: list box, entry field, display field and the two thumbnail rows
  // have no colour-to, and the picture background has no text colour. The order differs from that
  // in DefaultColors; only the order here matters to the file.
  TGlobals& g = AppGlobals;
  return {&g.MainWindowColor,      &g.MainWindowColorTo,      &g.MainWindowTextColor,
          &g.ToolbarColor,         &g.ToolbarColorTo,         &g.ToolbarTextColor,
          &g.ListBoxColor,         &g.ListBoxTextColor,       &g.EntryFieldColor,
          &g.EntryFieldTextColor,  &g.DisplayFieldColor,      &g.DisplayFieldTextColor,
          &g.ThumbColor,           &g.ThumbTextColor,         &g.ThumbSelectedColor,
          &g.ThumbSelectedTextColor, &g.SelectionWindowColor, &g.SelectionWindowColorTo,
          &g.SelectionWindowTextColor, &g.QuickTipsColor,     &g.QuickTipsColorTo,
          &g.QuickTipsTextColor,   &g.PictureBackColor,       &g.PictureBackColorTo,
          &g.ButtonColor,          &g.ButtonColorTo,          &g.ButtonTextColor,
          &g.ButtonHotColor,       &g.ButtonHotColorTo,       &g.ButtonHotTextColor,
          &g.TableGridColor,       &g.TableGridColorTo,       &g.TableGridTextColor};
}

// A line break inside a value would shift every later line of the file.
QString oneLine(const QString& v) {
  // Each break character becomes one blank, so the length stays the same and a carriage return
  // with a line feed leaves two blanks.
  QString s = v;
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

// Reads one line into its field; false when the value is malformed.
bool readLine(const Line& l, const QString& s) {
  // A number that cannot be read leaves its field untouched. Text is taken as it stands, and text
  // and boolean lines always succeed.
  switch (l.form) {
    case Line::Text:
      *l.text = s;
      return true;
    case Line::Integer:
      if (auto v = readInteger(s)) {
        *l.integer = *v;
        return true;
      }
      return false;
    case Line::Real:
      if (auto v = readReal(s)) {
        *l.real = *v;
        return true;
      }
      return false;
    case Line::Boolean:
      *l.boolean = readBoolean(s);
      return true;
  }
  return false;
}

// The counterpart of readLine. Only text needs oneLine, since the other forms cannot contain a
// line break.
QString writeLine(const Line& l) {
  switch (l.form) {
    case Line::Text:
      return oneLine(*l.text);
    case Line::Integer:
      return QString::number(*l.integer);
    case Line::Real:
      return realText(*l.real);
    case Line::Boolean:
      return booleanText(*l.boolean);
  }
  return {};
}

// Built anew on each call, so it follows the present value of ProgramFolder.
QString colorsPath() { return paths::join(AppGlobals.ProgramFolder, ColorsFile); }

}  // namespace

QStringList OptionsLines(const TMainWindowSettings& window) {
  TMainWindowSettings w = window;  // the layout binds fields; writing only reads them
  QStringList lines;
  for (const Line& l : optionsLayout(w)) lines.append(writeLine(l));
  return lines;
}

QStringList ColorsLines() {
  QStringList lines;
  // Colours are stored as decimal numbers, which LoadColors reads with readInteger: $0000FF is
  // written as 255.
  for (const TColor* c : colorsLayout()) lines.append(QString::number(c->Value));
  return lines;
}

// Returns the path only if every line was present and well formed, otherwise an empty string.
// Values read from an imperfect file still take effect: one with 40 good lines sets the first 40
// entries and returns an empty string. Lines beyond the layout are ignored.
QString LoadOptions(const QString& path, TMainWindowSettings& window) {
  // Cleared before the early returns, so a missing or unreadable file does not leave an old item
  // behind.
  window.LastViewedItem.clear();
  if (!QFileInfo(path).isFile()) return {};
  const auto lines = textfiles::readLines(path);
  if (!lines) return {};
  // The layout points into the caller's window and AppGlobals, so each readLine below changes the
  // settings at once.
  const std::vector<Line> layout = optionsLayout(window);
  // A bad line keeps its start value and the reading goes on: the file is
  // rewritten at start-up when it was not read whole, and stopping would
  // then lose every later setting. A file that ends early is not read whole.
  bool whole = lines->size() >= qsizetype(layout.size());
  for (size_t i = 0; i < layout.size() && qsizetype(i) < lines->size(); ++i)
    if (!readLine(layout[i], lines->at(qsizetype(i)))) whole = false;
  return whole ? path : QString();
}

bool SaveOptions(const QString& path, const TMainWindowSettings& window) {
  return textfiles::writeLines(path, OptionsLines(window));
}

bool LoadColors() {
  const auto lines = textfiles::readLines(colorsPath());
  if (!lines) return false;
  const std::vector<TColor*> layout = colorsLayout();
  for (size_t i = 0; i < layout.size(); ++i) {
    if (qsizetype(i) >= lines->size()) return false;
    const auto v = readInteger(lines->at(qsizetype(i)));
    if (!v) return false;
    *layout[i] = TColor(*v);
  }
  return true;
}

void RemoveSettingsLeftovers() {
  textfiles::removeLeftovers(paths::join(AppGlobals.ProgramFolder, OptionsFile));
  textfiles::removeLeftovers(colorsPath());
}

bool SaveColors() {
  if (!textfiles::writeLines(colorsPath(), ColorsLines())) return false;
  // Set only after the file was written; a failed write returns earlier and leaves the flag as it
  // was.
  AppGlobals.ColorsChanged = true;
  return true;
}
