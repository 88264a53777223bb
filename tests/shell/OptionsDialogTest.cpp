// The colours and options dialog on a main window with real trees.

#include "MainWindowFixture.h"

#include "platform/StyledWidgets.h"
#include "platform/TextFiles.h"
#include "shell/OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest/QTest>

using namespace mainwindow_test;
using namespace setconf;

// --- values (pure) ---

TEST(SetConfValues, ResolutionEntriesBothWays) {
  const std::pair<int, const char*> shown[] = {
      {32, "32 Bits"}, {24, "24 Bits"}, {16, "16 Bits"}, {8, "8 Bits"}, {7, "7 Bits"},
      {4, "4 Bits"},   {2, "2 Bits"},   {1, "1 Bit"},    {0, "16 Bits"}};
  for (const auto& [value, entry] : shown) {
    const auto index = ResolutionEntryIndex(value);
    ASSERT_TRUE(index.has_value()) << value;
    EXPECT_EQ(ResolutionEntries().value(*index), QString::fromLatin1(entry)) << value;
  }
  for (const int unknown : {12, 9, 33, -1}) EXPECT_FALSE(ResolutionEntryIndex(unknown).has_value()) << unknown;
  EXPECT_EQ(ResolutionOf(QStringLiteral("32 Bits")), 32);
  EXPECT_EQ(ResolutionOf(QStringLiteral("8 Bits")), 8);
  EXPECT_EQ(ResolutionOf(QStringLiteral("1 Bit")), 1);
  EXPECT_EQ(ResolutionOf(QString()), 0);
}

TEST(SetConfValues, NumbersReadFromTheStartOfTheText) {
  const std::pair<const char*, double> reals[] = {
      {" 2.20000000000000E+0000", 2.2}, {"0.5", 0.5}, {"5", 5.0}, {"2.5 cm", 2.5}, {".75", 0.75},
      {"1,5", 1.0},  // the decimal point is always "."
      {"", 0.0},     {"abc", 0.0},    {"cm 2", 0.0}, {"-1", -1.0}};
  for (const auto& [text, value] : reals) EXPECT_DOUBLE_EQ(LeadingReal(QString::fromLatin1(text)), value) << text;
  const std::pair<const char*, std::optional<int>> sizes[] = {
      {"10", 10}, {" 20 ", 20}, {"6", 6}, {"72", 72}, {"5", std::nullopt}, {"73", std::nullopt},
      {"big", std::nullopt}, {"", std::nullopt}, {"12pt", std::nullopt}};
  for (const auto& [text, size] : sizes) EXPECT_EQ(FontSizeOf(QString::fromLatin1(text)), size) << text;
}

// --- the dialog ---

namespace {

void doubleClick(ColourBox* box) { QTest::mouseDClick(box, Qt::LeftButton); }

class SetConfDialog : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    AppGlobals.ProgramFolder = folder.path();
    AppGlobals.ThumbResolution = 8;
    AppGlobals.TreeFontName = QStringLiteral("Arial");
    AppGlobals.TreeFontSize = 10;
    AppGlobals.JpegQuality = 75;
  }
  // A showing on the page of the mode letter, as the commands open it.
  void showAs(const char* mode) {
    AppGlobals.SetConfMode = QString::fromLatin1(mode);
    dialog.hide();
    dialog.show();
  }
  QString colorsFile() const { return folder.file(QStringLiteral("Colors.Ini")); }

  TSetConf1 dialog;
};

}  // namespace

TEST_F(SetConfDialog, ModeLetterChoosesThePage) {
  showAs("O");
  EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet2);
  showAs("C");
  EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Pelmora Program Colors and Options"));
  const QStringList tabs{QStringLiteral("Set Window Colors"), QStringLiteral("Set Program Options"),
                         QStringLiteral("Set Email Options")};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.PageControl1->tabText(i), tabs[i]);
  // The e-mail page is reached by its tab only; another letter keeps the page.
  dialog.PageControl1->setCurrentWidget(dialog.TabSheet3);
  showAs("X");
  EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet3);
  // 13 B, 8 E and 12 T boxes, each showing its field's colour.
  ASSERT_EQ(dialog.ColourBoxes.size(), 33);
  EXPECT_EQ(dialog.findChildren<ColourBox*>().size(), 33);
  EXPECT_EQ(dialog.findChild<ColourBox*>(QStringLiteral("EText8")), dialog.EText[7]);
  EXPECT_EQ(dialog.findChild<ColourBox*>(QStringLiteral("TText12")), dialog.TText[11]);
  EXPECT_EQ(dialog.BText[0]->colour(), AppGlobals.MainWindowColor);
  EXPECT_EQ(dialog.EText[2]->colour(), AppGlobals.SelectionWindowColorTo);  // the selection window row
  EXPECT_EQ(dialog.TText[11]->colour(), AppGlobals.TableGridTextColor);
}

TEST_F(SetConfDialog, ShowingFillsTheOptionsFromAppGlobals) {
  AppGlobals.ThumbHeight = 2.2;
  AppGlobals.FromAddress = QStringLiteral("me@example.org");
  AppGlobals.ToAddress10 = QStringLiteral("ten@example.org");
  AppGlobals.ShowSource = true;
  showAs("O");
  EXPECT_EQ(dialog.THeight1->text(), QStringLiteral(" 2.20000000000000E+0000"));
  EXPECT_EQ(dialog.CMBTRESL->currentText(), QStringLiteral("8 Bits"));
  EXPECT_EQ(dialog.SCJPGQLTY->value(), 75);
  EXPECT_EQ(dialog.Label21->text(), QStringLiteral("75"));
  dialog.SCJPGQLTY->setValue(40);
  EXPECT_EQ(dialog.Label21->text(), QStringLiteral("40"));
  EXPECT_EQ(dialog.FREMail1->text(), QStringLiteral("me@example.org"));
  EXPECT_EQ(dialog.TOEMail[9]->text(), QStringLiteral("ten@example.org"));
  EXPECT_TRUE(dialog.CHKHTML->isChecked());
  EXPECT_EQ(dialog.CMBFONT->currentText(), QStringLiteral("Arial"));
  EXPECT_EQ(dialog.CMBFONTSIZE->currentText(), QStringLiteral("10"));

  // A stored resolution the box does not know leaves its selection, and OK
  // stores what that selection says.
  AppGlobals.ThumbResolution = 12;
  showAs("O");
  EXPECT_EQ(dialog.CMBTRESL->currentText(), QStringLiteral("8 Bits"));
  dialog.OKBtn1Click();
  EXPECT_EQ(AppGlobals.ThumbResolution, 8);
  EXPECT_EQ(AppGlobals.JpegQuality, 75);  // the earlier move was not confirmed
}

// Every check runs before anything is stored: a refused OK leaves
// AppGlobals as it was, says why in the dialog's caption and puts the
// focus on the field.
TEST_F(SetConfDialog, OkChecksEveryFieldBeforeStoring) {
  const QString height = QStringLiteral("Height must be between 0.5 and 5.0 Centimeters.");
  const QString width = QStringLiteral("Width must be between 0.5 and 5.0 Centimeters.");
  const QString resolution = QStringLiteral("You must Select a Resolution for Displaying ThumbNails.");
  const QString fontSize = QStringLiteral("Font Size");
  struct Case {
    const char* height;
    const char* width;
    int storedResolution;
    const char* fontSize;
    QString refusal;  // empty: accepted
    QLineEdit* TSetConf1::*edit;
    double storedHeight = 0;
  } cases[] = {
      {"0.5", "5", 8, "10", {}, nullptr, 0.5},
      {"5", "0.5", 8, "72", {}, nullptr, 5.0},
      {"0.49", "2", 8, "10", height, &TSetConf1::THeight1},
      {"5.01", "2", 8, "10", height, &TSetConf1::THeight1},
      {"", "2", 8, "10", height, &TSetConf1::THeight1},
      {"tall", "2", 8, "10", height, &TSetConf1::THeight1},
      {"2", "0.49", 8, "10", width, &TSetConf1::TWidth1},
      {"2", "", 8, "10", width, &TSetConf1::TWidth1},
      {"2", "2", 12, "10", resolution, nullptr},  // a fresh box has no selection for 12
      {"2", "2", 8, "big", fontSize, nullptr},
      {"2", "2", 8, "5", fontSize, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.height) + " / " + c.width + " / " + std::to_string(c.storedResolution) + " / " + c.fontSize);
    DefaultColors();
    DefaultOptions();
    AppGlobals.ThumbResolution = c.storedResolution;
    AppGlobals.ThumbHeight = AppGlobals.ThumbWidth = 1.0;
    const TColor before = AppGlobals.ButtonColor;
    notices->messages.clear();
    notices->colours = {QColor(1, 2, 3)};
    TSetConf1 d;
    AppGlobals.SetConfMode = QStringLiteral("O");
    d.show();
    doubleClick(d.BText[10]);  // the button colour
    d.THeight1->setText(QString::fromLatin1(c.height));
    d.TWidth1->setText(QString::fromLatin1(c.width));
    d.CMBFONTSIZE->setCurrentText(QString::fromLatin1(c.fontSize));
    d.OKBtn1Click();
    if (c.refusal.isEmpty()) {
      EXPECT_TRUE(notices->messages.empty());
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(AppGlobals.ThumbHeight, c.storedHeight);
      EXPECT_EQ(AppGlobals.ButtonColor, RGBColor(1, 2, 3));
      continue;
    }
    ASSERT_EQ(notices->messages.size(), 1u);
    EXPECT_TRUE(notices->messages[0].text.contains(c.refusal)) << notices->messages[0].text.toStdString();
    EXPECT_EQ(notices->messages[0].caption, QStringLiteral(" Pelmora 7.6 "));
    EXPECT_TRUE(d.isVisible());
    QWidget* field = c.edit ? static_cast<QWidget*>(d.*c.edit)
                     : c.refusal == resolution ? static_cast<QWidget*>(d.CMBTRESL)
                                                : static_cast<QWidget*>(d.CMBFONTSIZE);
    EXPECT_EQ(d.focusWidget(), field);
    EXPECT_EQ(AppGlobals.ThumbHeight, 1.0);
    EXPECT_EQ(AppGlobals.ButtonColor, before);
  }
}

// A refused OK and then Cancel keeps nothing: no colour reaches AppGlobals
// or "Colors.Ini", and the next showing starts from what is stored. A
// cancelled colour chooser leaves its box as it was.
TEST_F(SetConfDialog, RefusedOkThenCancelKeepsNothing) {
  const TColor before = AppGlobals.MainWindowColor;
  showAs("C");
  notices->colours = {std::nullopt};
  doubleClick(dialog.BText[0]);
  EXPECT_EQ(dialog.BText[0]->colour(), before);
  notices->colours = {QColor(0x12, 0x34, 0x56)};
  doubleClick(dialog.BText[0]);
  EXPECT_EQ(dialog.BText[0]->colour(), RGBColor(0x12, 0x34, 0x56));
  dialog.THeight1->setText(QStringLiteral("9"));
  dialog.OKBtn1Click();
  ASSERT_EQ(notices->messages.size(), 1u);
  dialog.CancelBtn->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(AppGlobals.MainWindowColor, before);
  EXPECT_FALSE(AppGlobals.ColorsChanged);
  EXPECT_FALSE(QFile::exists(colorsFile()));
  showAs("C");
  EXPECT_EQ(dialog.BText[0]->colour(), before);
}

// OK stores the options, repaints the main window at once and writes
// "Colors.Ini"; a system colour left alone goes back as the same system
// colour; a typed font name and size are kept as typed.
TEST_F(SetConfDialog, OkAppliesSavesAndRepaints) {
  DefaultColors();
  showAs("C");
  notices->colours = {QColor(0x12, 0x34, 0x56)};
  doubleClick(dialog.BText[0]);  // main window background
  dialog.CHKBOLD->setChecked(true);
  dialog.CMBFONT->setCurrentText(QStringLiteral("DejaVu Serif Condensed"));
  dialog.CMBFONTSIZE->setCurrentText(QStringLiteral(" 15"));
  dialog.TOEMail[2]->setText(QStringLiteral("three@example.org"));
  dialog.OKBtn1->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(notices->messages.empty());

  EXPECT_EQ(AppGlobals.MainWindowColor, RGBColor(0x12, 0x34, 0x56));
  EXPECT_TRUE(AppGlobals.BoldText);
  EXPECT_EQ(AppGlobals.TreeFontName, QStringLiteral("DejaVu Serif Condensed"));
  EXPECT_EQ(AppGlobals.TreeFontSize, 15);
  EXPECT_EQ(AppGlobals.ToAddress3, QStringLiteral("three@example.org"));
  EXPECT_TRUE(AppGlobals.ColorsChanged);
  // Repainted: the window's colour, and the trees' font.
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(window->TreeView1->font().pointSize(), 15);

  const QStringList lines = textfiles::readLines(colorsFile()).value_or(QStringList{});
  ASSERT_EQ(lines.size(), 33);
  EXPECT_EQ(lines[0], QStringLiteral("5649426"));  // $563412: red in the lowest byte
  EXPECT_EQ(lines[16], QStringLiteral("-16777211"));  // the selection window's colour: the system window colour
  EXPECT_EQ(AppGlobals.SelectionWindowColor, clWindow);
}

// The current-list boxes offer the list nodes of the trees: the current
// list when it is there (without regard to case), else the first; OK makes
// that list current and names it on the page.
TEST_F(SetConfDialog, CurrentListsComeFromTheTrees) {
  for (const char* name : {"Beach", "Alps"}) addList(Kind::Picture, QString::fromLatin1(name));
  addList(Kind::Video, QStringLiteral("Holidays - 2024"));
  load(Kind::Picture);
  load(Kind::Video);
  AppGlobals.CurrentAlbum = QStringLiteral("Gone");
  AppGlobals.CurrentVideoList = QStringLiteral("holidays - 2024");
  AppGlobals.CurrentMusicList = QStringLiteral("Kept");  // its tree is empty: not loaded
  showAs("O");
  EXPECT_EQ(dialog.CMBALBUM->count(), 2);
  EXPECT_EQ(dialog.CMBALBUM->currentText(), QStringLiteral("Alps"));
  EXPECT_EQ(dialog.CMBVIDEO->currentText(), QStringLiteral("Holidays - 2024"));
  EXPECT_EQ(dialog.CMBMUSIC->count(), 0);
  dialog.OKBtn1Click();
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Alps"));
  EXPECT_EQ(window->Label1->text(), QStringLiteral("Alps"));
  EXPECT_EQ(AppGlobals.CurrentVideoList, QStringLiteral("Holidays - 2024"));
  EXPECT_EQ(AppGlobals.CurrentMusicList, QStringLiteral("Kept"));
}
