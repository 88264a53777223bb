/*
 * Covers the two plain-text settings files, where a value is known by its line number alone: 44
 * lines of options and 33 of colours. Values live partly in AppGlobals and partly in a
 * TMainWindowSettings, so a test that starts afresh has to reset both. The default routines run
 * first and a load then overwrites what it can read. The files differ in how they treat a bad
 * line: options skip that line and go on, colours stop there.
 */
#include "TestSupport.h"

#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "core/Globals.h"
#include "core/Settings.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace testing_support;
using namespace settingstext;

namespace {

// A fresh program folder for the settings files alone (no databases needed).
class SettingsFolder {
 public:
  SettingsFolder() {
    // The globals are cleared before the folder is set, or the reset would wipe it again.
    // Colors.Ini is looked for in ProgramFolder.
    AppGlobals = TGlobals{};
    AppGlobals.ProgramFolder = dir_.path();
  }
  ~SettingsFolder() { AppGlobals = TGlobals{}; }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// A helper using ASSERT must return void. A failure here ends the helper only, and the calling
// test runs on.
void putLines(const QString& path, const QStringList& lines) { ASSERT_TRUE(textfiles::writeLines(path, lines)); }

// The start-up order of the three default routines.
TMainWindowSettings defaults() {
  TMainWindowSettings w;
  // ProgramFolder must already be set, because LastOpenedFile starts out as that folder. The order
  // matters too: a routine that runs later replaces values set by an earlier one.
  InitDefaults(w);
  DefaultColors();
  DefaultOptions();
  return w;
}

// A value for every line of "Options.INI" that differs from its start value
// (line 20 repeats line 8, as the writer does).
QStringList customOptions() {
  QStringList l = {"/last/opened", "Album 1 - holiday - /pics/a.jpg - 17", "/home/me/Pictures",
                   "-20", "30", "612", "901", "5", " 1.50000000000000E+0000", " 3.25000000000000E+0000",
                   "24", "3", "11", "12", "13", "14", "75", "14", "-1200", "5",
                   QStringLiteral("Caf\u00E9 album"), "Videos 2", "Music 3", "me@example.com"};
  for (int i = 1; i <= 10; ++i) l << QStringLiteral("to%1@example.com").arg(i);
  l << "Liberation Serif"
    << "TRUE" << "TRUE" << "TRUE" << "FALSE" << "FALSE" << "TRUE" << "TRUE" << "FALSE" << "TRUE";
  return l;
}

}  // namespace

TEST(Settings, FirstRunWritesTheGoldenOptionsFile) {
  SettingsFolder folder;
  TMainWindowSettings w = defaults();
  const QString path = paths::join(AppGlobals.ProgramFolder, OptionsFile);
  // LoadOptions returns the path when every line was read and an empty string otherwise. A missing
  // file is no error here and leaves the defaults in place.
  EXPECT_EQ(LoadOptions(path, w), QString());  // no file yet
  ASSERT_TRUE(SaveOptions(path, w));

  QStringList golden = {folder.path(), "", "\\", "8", "10", "550", "800", "0",
                        " 2.20000000000000E+0000", " 2.20000000000000E+0000",
                        "8", "0", "500", "100", "400", "600", "9", "9", "-600", "0"};
  for (int line = 21; line <= 34; ++line) golden << "";
  golden << "Arial"
         << "FALSE" << "FALSE" << "FALSE" << "TRUE" << "TRUE" << "FALSE" << "FALSE" << "TRUE" << "FALSE";
  ASSERT_EQ(golden.size(), 44);
  EXPECT_EQ(QString::fromUtf8(fileBytes(path)), golden.join('\n') + '\n');

  // Read back into a fresh state, it gives the same values.
  const QStringList written = OptionsLines(w);
  AppGlobals = TGlobals{};
  AppGlobals.ProgramFolder = folder.path();
  TMainWindowSettings again = defaults();
  // One field in each of the two places is spoiled on purpose. A load that did nothing would
  // otherwise pass, as the file holds the defaults.
  again.SavedWindowLeft = 0;
  AppGlobals.TreeFontName = "x";
  EXPECT_EQ(LoadOptions(path, again), path);
  EXPECT_EQ(OptionsLines(again), written);
}

TEST(Settings, DefaultRoutinesLaterOnesWin) {
  SettingsFolder folder;
  defaults();
  EXPECT_EQ(AppGlobals.TreeFontName, "Arial");  // InitDefaults said "Courier New" 10
  EXPECT_EQ(AppGlobals.TreeFontSize, 9);
  EXPECT_EQ(AppGlobals.ThumbHeight, 2.2);  // DefaultColors said 2.0
  EXPECT_TRUE(AppGlobals.MaximizeWindows);
  EXPECT_EQ(AppGlobals.CurrentGroup, "Family Pictures");
  EXPECT_EQ(AppGlobals.OpenPictureID, -1);
  // The last index of the 38 file filters, counted from 0.
  EXPECT_EQ(AppGlobals.FilterMaxIndex, 37);
  EXPECT_EQ(AppGlobals.LastOpenedFile, folder.path());
  EXPECT_EQ(AppGlobals.MainWindowColor, clWindow);
  EXPECT_EQ(AppGlobals.PictureBackColorTo, TColor(0x0000FF));
}

TEST(Settings, OptionsRoundTripEveryLine) {
  SettingsFolder folder;
  const QString path = folder.file("Options.INI");
  putLines(path, customOptions());
  TMainWindowSettings w = defaults();
  ASSERT_EQ(LoadOptions(path, w), path);
  EXPECT_EQ(OptionsLines(w), customOptions());
  // A pair of lines swapped alike in reading and writing would survive the round trip, so some
  // fields are also checked by name.
  EXPECT_EQ(w.LastViewedItem, "Album 1 - holiday - /pics/a.jpg - 17");
  EXPECT_EQ(w.SavedWindowLeft, -20);
  EXPECT_EQ(AppGlobals.ThumbWidth, 3.25);
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Caf\u00E9 album"));
  EXPECT_EQ(AppGlobals.ToAddress10, "to10@example.com");
  EXPECT_TRUE(AppGlobals.ExplorerAtStart);

  // Written again, the file is the same, byte for byte.
  ASSERT_TRUE(SaveOptions(path, w));
  EXPECT_EQ(textfiles::readLines(path).value(), customOptions());
}

// A malformed line keeps its start value and the reading goes on: after a
// start (which rewrites a file it could not read whole) and a close, only
// that one line differs from the file as it was.
TEST(Settings, BadOptionsLineFallsBackAlone) {
  struct Case {
    int line;         // 1-based
    QString content;  // what the bad line holds; QString() cuts the file there
  };
  const Case cases[] = {{4, "8px"}, {5, "12abc"}, {9, "2,2"},     {10, "inf"},         {18, "x"},
                        {19, "-"},  {20, "x20"},  {30, QString()}, {44, QString()}};
  SettingsFolder folder;
  const QString path = folder.file("Options.INI");
  TMainWindowSettings base = defaults();
  const QStringList startLines = OptionsLines(base);
  // A copy of the globals after the defaults, ProgramFolder included, so that each case starts
  // from the same state without running the routines again.
  const TGlobals start = AppGlobals;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    QStringList file = customOptions();
    QStringList expected = customOptions();
    if (c.content.isNull()) {
      file = file.mid(0, c.line - 1);
      expected = expected.mid(0, c.line - 1) + startLines.mid(c.line - 1);
    } else {
      file[c.line - 1] = c.content;
      // Line 20 repeats line 8's field, which keeps line 8's value.
      if (c.line != 20) expected[c.line - 1] = startLines[c.line - 1];
    }
    putLines(path, file);

    AppGlobals = start;
    TMainWindowSettings w = base;
    // The empty result means that some line was bad, not that nothing was loaded: the good lines
    // before and after it have been taken.
    EXPECT_EQ(LoadOptions(path, w), QString());  // start-up: not read whole, so written again
    ASSERT_TRUE(SaveOptions(path, w));
    // The second write must give the same file as the first, so a repaired line stays repaired.
    ASSERT_TRUE(SaveOptions(path, w));  // closing
    EXPECT_EQ(textfiles::readLines(path).value(), expected);
  }
}

TEST(Settings, OptionsValueForms) {
  SettingsFolder folder;
  const QString path = folder.file("Options.INI");
  QStringList file = customOptions();
  file[7] = "3";          // line 8
  file[19] = "  7 x";     // line 20 wins; blanks before, rest of line ignored
  file[35] = "true";      // bold
  file[36] = "yes";       // grid lines
  file[37] = "1";         // show source
  file[38] = " TRUE";     // maximise: only "TRUE" itself counts
  file[8] = "2.2";        // any decimal form reads
  file[9] = "1e0";
  putLines(path, file);
  TMainWindowSettings w = defaults();
  // The load still counts as whole: "yes", "1" and " TRUE" are read as false, not refused as
  // malformed lines.
  ASSERT_EQ(LoadOptions(path, w), path);
  EXPECT_EQ(AppGlobals.FilterIndex, 7);
  EXPECT_TRUE(AppGlobals.BoldText);
  EXPECT_FALSE(AppGlobals.GridLines);
  EXPECT_FALSE(AppGlobals.ShowSource);
  EXPECT_FALSE(AppGlobals.MaximizeWindows);
  EXPECT_EQ(AppGlobals.ThumbHeight, 2.2);
  EXPECT_EQ(AppGlobals.ThumbWidth, 1.0);
}

TEST(Settings, OptionsReadOlderFiles) {
  // CR LF line ends and Windows-1252 text, as older copies wrote them.
  SettingsFolder folder;
  const QString path = folder.file("Options.INI");
  QStringList file = customOptions();
  file[20] = QStringLiteral("Caf\u00E9");
  QByteArray bytes;
  // The accented letter becomes the single byte E9, the same in Latin-1 and Windows-1252. With a
  // CR after it that is not valid UTF-8, so the reader has to use the older encoding.
  for (const QString& l : file) bytes += l.toLatin1() + "\r\n";
  ASSERT_TRUE(putFileBytes(path, bytes));
  TMainWindowSettings w = defaults();
  ASSERT_EQ(LoadOptions(path, w), path);
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Caf\u00E9"));
  // A CR left on the line would end up in this path, and would turn the switch below from TRUE
  // into false.
  EXPECT_EQ(AppGlobals.ExplorerFolder, "/home/me/Pictures");
  EXPECT_TRUE(AppGlobals.ExplorerAtStart);
}

TEST(Settings, ValueForms) {
  const std::pair<double, const char*> reals[] = {
      {2.2, " 2.20000000000000E+0000"},  {2.0, " 2.00000000000000E+0000"},
      {0.0, " 0.00000000000000E+0000"},  {0.5, " 5.00000000000000E-0001"},
      {-600.5, "-6.00500000000000E+0002"}, {1e-5, " 1.00000000000000E-0005"},
      {1.5e100, " 1.50000000000000E+0100"}, {5.0, " 5.00000000000000E+0000"}};
  for (const auto& [v, text] : reals) {
    EXPECT_EQ(realText(v), text);
    // A minus or a blank, one digit, the point, 14 decimals, E, the sign and four exponent digits:
    // 1+1+1+14+1+1+4 = 23.
    EXPECT_EQ(realText(v).size(), 23);
    EXPECT_EQ(readReal(realText(v)), v);
  }

  // An empty optional means the line is refused and the start value stays. 2147483647 is the
  // largest int; one more is refused and not wrapped round. A fraction or a hexadecimal form is no
  // integer.
  const std::pair<const char*, std::optional<int>> integers[] = {
      {"-600", -600}, {"  -600 x", -600}, {"\t42", 42}, {"+7", 7}, {"0", 0},
      {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"12abc", std::nullopt},
      {"1.5", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt},
      {"$FF", std::nullopt}};
  for (const auto& [text, v] : integers) EXPECT_EQ(readInteger(text), v) << text;

  const std::pair<const char*, std::optional<double>> realsRead[] = {
      {" 2.20000000000000E+0000", 2.2}, {"2.2 cm", 2.2}, {"1e3", 1000.0}, {"-0.5", -0.5},
      {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"2,2", std::nullopt},
      {"", std::nullopt}};
  for (const auto& [text, v] : realsRead) EXPECT_EQ(readReal(text), v) << text;

  // No text is refused here: whatever is not exactly "true" in some letter case is false, and a
  // trailing blank is enough for that.
  const std::pair<const char*, bool> booleans[] = {{"TRUE", true}, {"true", true}, {"True", true},
                                                   {"yes", false}, {"1", false},   {"TRUE ", false},
                                                   {"", false},    {"FALSE", false}};
  for (const auto& [text, v] : booleans) EXPECT_EQ(readBoolean(text), v) << text;
  EXPECT_EQ(booleanText(true), "TRUE");
  EXPECT_EQ(booleanText(false), "FALSE");
}

TEST(Settings, ColorsRoundTripWithSystemColours) {
  SettingsFolder folder;
  defaults();
  ASSERT_TRUE(SaveColors());
  EXPECT_TRUE(AppGlobals.ColorsChanged);
  const QStringList lines = textfiles::readLines(folder.file("Colors.Ini")).value();
  ASSERT_EQ(lines.size(), 33);
  // Row by row: colour, colour-to, text colour.
  EXPECT_EQ(lines[0], "-16777211");  // MainWindowColor clWindow
  // 0x808080 in decimal. Colours are written as signed decimal numbers.
  EXPECT_EQ(lines[1], "8421504");    // MainWindowColorTo $808080
  // System colours have their top byte set, so as signed 32-bit numbers they are negative:
  // 0xFF000008 is -16777208.
  EXPECT_EQ(lines[2], "-16777208");  // MainWindowTextColor clWindowText
  EXPECT_EQ(lines[3], "-16777194");  // ToolbarColor cl3DLight
  EXPECT_EQ(lines[6], "12632256");   // ListBoxColor $C0C0C0 before the entry field row
  EXPECT_EQ(lines[22], "8421504");   // PictureBackColor
  EXPECT_EQ(lines[23], "255");       // PictureBackColorTo $0000FF
  EXPECT_EQ(lines[32], "8388608");   // TableGridTextColor $800000

  // Distinct values everywhere come back to their own fields.
  QStringList distinct;
  // A different value for each line, so two fields that traded places cannot go unseen as they
  // could with defaults that repeat. Line index 2 gets 2 * 66051 + 1 = 132103.
  for (int i = 0; i < 33; ++i) distinct << QString::number(i * 0x010203 + 1);
  putLines(folder.file("Colors.Ini"), distinct);
  AppGlobals = TGlobals{};
  AppGlobals.ProgramFolder = folder.path();
  ASSERT_TRUE(LoadColors());
  EXPECT_EQ(ColorsLines(), distinct);
  EXPECT_EQ(AppGlobals.MainWindowTextColor, TColor(2 * 0x010203 + 1));
  EXPECT_EQ(AppGlobals.TableGridTextColor, TColor(32 * 0x010203 + 1));
}

TEST(Settings, ShortOrBadColorsFileIsReadPartlyAndNotRewritten) {
  SettingsFolder folder;
  const QString path = folder.file("Colors.Ini");
  struct Case {
    QStringList file;
    int good;  // values read before the bad or missing line
  };
  QStringList full;
  for (int i = 0; i < 33; ++i) full << QString::number(1000 + i);
  QStringList bad = full;
  bad[4] = "grey";
  // good counts the lines taken before reading stops. With "grey" at index 4 the four lines before
  // it are used, while the 28 sound ones after it are not.
  const Case cases[] = {{full.mid(0, 10), 10}, {bad, 4}, {{}, 0}, {full.mid(0, 32), 32}};
  for (const Case& c : cases) {
    putLines(path, c.file);
    const QByteArray before = fileBytes(path);
    defaults();
    // Taken after the defaults and before the load, this gives the values expected for every line
    // from the stopping point on.
    const QStringList startLines = ColorsLines();
    EXPECT_FALSE(LoadColors());
    EXPECT_EQ(ColorsLines(), full.mid(0, c.good) + startLines.mid(c.good));
    // A colours file that fails to load is left as it is, byte for byte.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(AppGlobals.ColorsChanged);
  }
  QFile::remove(path);
  EXPECT_FALSE(LoadColors());
}

TEST(Settings, WriteFailuresAreReportedQuietly) {
  SettingsFolder folder;
  TMainWindowSettings w = defaults();
  InstalledNotices shown;
  // The subfolder does not exist and is not created, so the write fails.
  EXPECT_FALSE(SaveOptions(folder.file("missing/Options.INI"), w));
  AppGlobals.ProgramFolder = folder.file("missing");
  EXPECT_FALSE(SaveColors());
  EXPECT_FALSE(AppGlobals.ColorsChanged);
  // Failure is told by the return value alone; no message is put before the user.
  EXPECT_TRUE(shown->messages.empty());
}

TEST(Settings, PasswordIsWrittenNowhere) {
  SettingsFolder folder;
  TMainWindowSettings w = defaults();
  // The password is set both on its own and inside the connection string, because either field
  // could carry it into a file.
  AppGlobals.DBPassword = "s3cret-pass";
  AppGlobals.DBConnectionString = "Password=s3cret-pass";
  ASSERT_TRUE(SaveOptions(folder.file("Options.INI"), w));
  ASSERT_TRUE(SaveColors());
  EXPECT_FALSE(fileBytes(folder.file("Options.INI")).contains("s3cret"));
  EXPECT_FALSE(fileBytes(folder.file("Colors.Ini")).contains("s3cret"));
}

TEST(Settings, LineBreakInAValueCannotShiftLaterLines) {
  SettingsFolder folder;
  TMainWindowSettings w = defaults();
  w.LastViewedItem = "/music/odd\nname.mp3";
  ASSERT_TRUE(SaveOptions(folder.file("Options.INI"), w));
  TMainWindowSettings back = defaults();
  ASSERT_EQ(LoadOptions(folder.file("Options.INI"), back), folder.file("Options.INI"));
  // The line break is written as a blank, so the value still takes up one line.
  EXPECT_EQ(back.LastViewedItem, "/music/odd name.mp3");
  EXPECT_EQ(back.SavedWindowWidth, 800);
}
