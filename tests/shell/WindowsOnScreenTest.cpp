// Where the program's windows come up on a real screen with a window
// manager: inside the screen, and dialogs above the stay-on-top window they
// were opened from. Only a real X server shows the stacking.

#include "ProgramOnScreen.h"

#include "core/Globals.h"
#include "core/Settings.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

using testing_support::ProgramOnScreen;
using testing_support::waitUntil;

namespace {

// The helper's screen.
const QRect kScreen(0, 0, 1280, 800);

// Changes the options the program starts with.
void changeOptions(const QString& folder, const std::function<void()>& change) {
  const QString options = folder + QStringLiteral("/Options.INI");
  TMainWindowSettings window;
  LoadOptions(options, window);
  change();
  SaveOptions(options, window);
  AppGlobals = TGlobals{};
}

// A new user has the start tips on.
void turnStartTipsOn(const QString& folder) {
  changeOptions(folder, [] { AppGlobals.ShowStartTips = true; });
}

// Waits until what look() sees is the same several looks in a row; what it
// then sees.
template <class T>
T standsStill(const std::function<T()>& look, int looks, int ms) {
  T last{};
  int still = 0;
  waitUntil(
      [&] {
        const T now = look();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= looks;
      },
      ms);
  return last;
}

// Waits until the window stands still; where it then is.
QRect settled(const ProgramOnScreen& program, const QString& window) {
  return standsStill<QRect>([&] { return program.area(window); }, 3, 5000);
}

// Waits until what the screen shows of the window stands still (a list
// filling, icons coming).
void drawn(const ProgramOnScreen& program, const QString& window) {
  standsStill<QImage>([&] { return program.grab(window); }, 2, 15000);
}

// Opens the file with Open (Ctrl+O), its name typed into the chooser.
bool openWithChooser(const ProgramOnScreen& program, const QString& file) {
  program.key(QStringLiteral("ctrl+o"));
  const QString chooser = program.waitForWindow(QStringLiteral("^Open$"));
  if (chooser.isEmpty() || !program.activate(chooser)) return false;
  program.type(file);
  program.key(QStringLiteral("Return"));
  return true;
}

}  // namespace

// The e-mail window stays on top. Opened without an account it brings up
// the accounts dialog, and the start tips describe it: both used to open
// behind it, and its bottom buttons ran off a 1280 x 1024 screen.
TEST(WindowsOnScreen, EMailWindowFitsAndItsDialogsShowAboveIt) {
  ProgramOnScreen program;
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  turnStartTipsOn(program.home());
  ASSERT_TRUE(program.start()) << program.log().toStdString();

  program.key(QStringLiteral("ctrl+r"));
  const QString notice = program.waitForWindow(QStringLiteral("^Pelmora Information$"));
  ASSERT_FALSE(notice.isEmpty()) << "no notice that there is no account";
  ASSERT_TRUE(program.activate(notice));
  program.key(QStringLiteral("Return"));

  const QString mail = program.waitForWindow(QStringLiteral("^Send and Receive EMail with Pictures$"));
  const QString accounts = program.waitForWindow(QStringLiteral("^EMail Configuration$"));
  const QString tips = program.waitForWindow(QStringLiteral("^Getting Started with Pelmora$"));
  ASSERT_FALSE(mail.isEmpty() || accounts.isEmpty() || tips.isEmpty()) << program.log().toStdString();

  for (const QString& w : {mail, accounts, tips}) {
    const QRect area = settled(program, w);
    EXPECT_TRUE(kScreen.contains(area)) << "window " << w.toStdString() << " at " << area.x() << "," << area.y() << " "
                                        << area.width() << "x" << area.height();
  }
  EXPECT_TRUE(waitUntil([&] {
    const QStringList order = program.stackingOrder();
    return order.indexOf(accounts) > order.indexOf(mail) && order.indexOf(tips) > order.indexOf(mail) &&
           order.indexOf(mail) >= 0;
  }, 5000)) << "bottom to top: " << program.stackingOrder().join(QLatin1Char(' ')).toStdString()
            << "; mail " << mail.toStdString() << ", accounts " << accounts.toStdString() << ", tips " << tips.toStdString();
}

// The album editor and the start tips that describe it: the tips stand
// beside the editor's frame, neither over it nor behind it. They used to be
// placed before the window manager had framed the editor and covered its
// bottom edge.
TEST(WindowsOnScreen, StartTipsStandBesideTheAlbumEditor) {
  const QRect screen(0, 0, 1280, 1024);
  ProgramOnScreen program(screen.size());
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  turnStartTipsOn(program.home());
  ASSERT_TRUE(program.start()) << program.log().toStdString();

  program.key(QStringLiteral("ctrl+alt+a"));
  const QString editor = program.waitForWindow(QStringLiteral("^Create and Maintain Photo Albums$"));
  const QString tips = program.waitForWindow(QStringLiteral("^Getting Started with Pelmora$"));
  ASSERT_FALSE(editor.isEmpty() || tips.isEmpty()) << program.log().toStdString();
  settled(program, editor);
  settled(program, tips);
  const QRect e = program.frame(editor);
  const QRect t = program.frame(tips);
  EXPECT_FALSE(e.intersects(t)) << "editor " << e.x() << "," << e.y() << " " << e.width() << "x" << e.height()
                                << ", tips " << t.x() << "," << t.y() << " " << t.width() << "x" << t.height();
  EXPECT_TRUE(screen.contains(e) && screen.contains(t));
  const QStringList order = program.stackingOrder();
  EXPECT_GT(order.indexOf(tips), order.indexOf(editor)) << "the tips are not behind the editor";
}

// A picture opened with the start tips on: the tips come up beside the
// picture's window once it has its place, clear of the main window's menus
// and tool bar. They used to be placed while the window was still being
// made, beside nothing at the screen's top left corner: over the menus.
TEST(WindowsOnScreen, StartTipsOfANewPictureLeaveTheMenusClear) {
  const QRect screen(0, 0, 1280, 1024);
  ProgramOnScreen program(screen.size());
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  turnStartTipsOn(program.home());
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const QString file = program.home() + QStringLiteral("/shore.png");
  ASSERT_TRUE(picture.save(file));
  ASSERT_TRUE(program.start()) << program.log().toStdString();
  const QRect main = settled(program, program.mainWindow());

  ASSERT_TRUE(openWithChooser(program, file));
  const QString tips = program.waitForWindow(QStringLiteral("^Getting Started with Pelmora$"));
  ASSERT_FALSE(tips.isEmpty()) << program.log().toStdString();
  const QRect t = program.frame(tips);
  settled(program, tips);
  // The menu bar and the tool bar below it: the top 60 pixels of the main
  // window's inside.
  const QRect menus(main.topLeft(), QSize(main.width(), 60));
  EXPECT_FALSE(program.frame(tips).intersects(menus))
      << "tips at " << t.x() << "," << t.y() << "; main window at " << main.x() << "," << main.y();
  EXPECT_TRUE(screen.contains(program.frame(tips)));
}

// The files picked in the explorer and added with Add and Maintain Photo
// Information: the record form comes up, and stays on top, while the add
// runs; the add's report holds the program until its OK. The report shows
// above the form and every other window of the program, also after the
// form has taken the front and when the form is clicked. It used to belong
// to the main window only: the form came over it on the first add and the
// program looked frozen.
TEST(WindowsOnScreen, AddReportShowsAboveTheRecordFormTheAddOpened) {
  ProgramOnScreen program;
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  const QString pictures = program.home() + QStringLiteral("/Holiday");
  ASSERT_TRUE(QDir().mkpath(pictures));
  for (const auto& [name, colour] :
       {std::pair{"photo.jpg", QColor(Qt::darkCyan)}, std::pair{"photo2.jpg", QColor(Qt::darkRed)}}) {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(pictures + QLatin1Char('/') + QLatin1String(name), "JPG"));
  }
  changeOptions(program.home(), [&] { AppGlobals.ExplorerFolder = pictures; });
  ASSERT_TRUE(program.start()) << program.log().toStdString();
  const QString main = program.mainWindow();

  // Find Files opens the explorer on the folder, its file list taking the
  // keys; Ctrl+A picks both pictures.
  program.key(QStringLiteral("ctrl+f"));
  const QString explorerOpen = QStringLiteral("^Pelmora 7\\.6 - Folder - ") + ProgramOnScreen::literal(pictures) + '$';
  ASSERT_FALSE(program.waitForWindow(explorerOpen).isEmpty()) << program.log().toStdString();
  drawn(program, main);
  program.key(QStringLiteral("ctrl+a"));
  program.key(QStringLiteral("ctrl+alt+b"));
  const QString form = program.waitForWindow(QStringLiteral("^Add and Maintain Picture Information$"));
  const QString report = program.waitForWindow(QStringLiteral("^Process Finished! $"));
  ASSERT_FALSE(form.isEmpty() || report.isEmpty()) << program.log().toStdString();
  settled(program, form);
  settled(program, report);

  const auto onTop = [&] {
    const QStringList order = program.stackingOrder();
    return !order.isEmpty() && order.last() == report && order.contains(form);
  };
  const auto order = [&] {
    return "bottom to top: " + program.stackingOrder().join(QLatin1Char(' ')).toStdString() + "; main " +
           main.toStdString() + ", form " + form.toStdString() + ", report " + report.toStdString();
  };
  // Long enough for the form to take the front as the window manager
  // gives it the focus.
  for (int look = 0; look < 8; ++look) {
    ASSERT_TRUE(onTop()) << "look " << look << ": " << order();
    waitUntil([] { return false; }, 250);
  }
  // A click on the form's title bar, as a user looking for the box does.
  const QRect f = program.frame(form);
  const QPoint title(f.center().x(), (f.top() + program.area(form).top()) / 2);
  program.drag(title, title);
  settled(program, form);
  EXPECT_TRUE(onTop()) << "after a click on the form: " << order();
  if (const QString shots = qEnvironmentVariable("PELMORA_SCREENSHOTS"); !shots.isEmpty())
    program.screen().save(shots + QStringLiteral("/add-report-over-form.png"));
}

namespace {

// Where the screen shows the colour: the smallest rectangle around it.
QRect colourBounds(const QImage& image, const QColor& colour) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  QRect bounds;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb p = rgb.pixel(x, y);
      if (qAbs(qRed(p) - colour.red()) + qAbs(qGreen(p) - colour.green()) + qAbs(qBlue(p) - colour.blue()) < 24)
        bounds |= QRect(x, y, 1, 1);
    }
  return bounds;
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

}  // namespace

// The paste window stays on top of the picture it shows a part of. Dragged
// by its title bar it goes where it is put and stays there when the main
// window and then the paste window are clicked, and when the next Copy
// fills it again.
TEST(WindowsOnScreen, PasteWindowMovesWithADragAndStaysWhereItIsPut) {
  const QRect screen(0, 0, 1280, 1024);
  ProgramOnScreen program(screen.size());
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  const QColor colour(0xd0, 0x60, 0x20);
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(colour);
  const QString file = program.home() + QStringLiteral("/shore.png");
  ASSERT_TRUE(picture.save(file));
  ASSERT_TRUE(program.start()) << program.log().toStdString();
  const QString main = program.mainWindow();

  ASSERT_TRUE(openWithChooser(program, file));
  QRect shown;
  ASSERT_TRUE(waitUntil([&] {
    const QRect m = program.area(main);
    shown = colourBounds(program.grab(main), colour).translated(m.topLeft());
    return shown.width() > 100 && shown.height() > 100;
  })) << program.log().toStdString();

  // With no click into the picture first (the window the chooser opened
  // takes the keys at once): the rectangle tool by its key, a rectangle
  // drawn over the picture, Copy.
  ASSERT_TRUE(program.activate(main));
  program.key(QStringLiteral("ctrl+alt+r"));
  program.drag(shown.topLeft() + QPoint(shown.width() / 4, shown.height() / 4),
               shown.topLeft() + QPoint(shown.width() * 3 / 4, shown.height() * 3 / 4));
  program.key(QStringLiteral("ctrl+c"));
  const QString paste = program.waitForWindow(QStringLiteral("^Capture Image to Copy$"));
  ASSERT_FALSE(paste.isEmpty()) << program.log().toStdString();
  settled(program, paste);
  const QRect before = program.frame(paste);
  const QRect inside = program.area(paste);
  ASSERT_TRUE(screen.contains(before)) << text(before);

  // By the middle of its title bar, towards the middle of the screen.
  const QPoint by(before.center().x() < screen.center().x() ? 160 : -160,
                  before.center().y() < screen.center().y() ? 120 : -120);
  const QPoint grip(before.center().x(), (before.top() + inside.top()) / 2);
  program.drag(grip, grip + by);
  settled(program, paste);
  const QRect expected = before.translated(by);
  const auto near = [&](const QRect& r) { return (r.topLeft() - expected.topLeft()).manhattanLength() <= 6; };
  const QRect dragged = program.frame(paste);
  EXPECT_TRUE(near(dragged)) << "from " << text(before) << " by " << by.x() << "," << by.y() << " to "
                             << text(dragged);

  // The main window clicked on its title bar, then the paste window: the
  // paste window is where it was put.
  const QRect m = program.frame(main);
  const QPoint mainTitle(m.center().x(), (m.top() + program.area(main).top()) / 2);
  program.drag(mainTitle, mainTitle);
  const QPoint pasteTitle(expected.center().x(), grip.y() + by.y());
  program.drag(pasteTitle, pasteTitle);
  settled(program, paste);
  EXPECT_TRUE(near(program.frame(paste))) << "after the clicks: " << text(program.frame(paste));

  // Copy again with the paste window up fills it where it is.
  ASSERT_TRUE(program.activate(main));
  program.key(QStringLiteral("ctrl+c"));
  settled(program, paste);
  EXPECT_TRUE(near(program.frame(paste))) << "after the next Copy: " << text(program.frame(paste));
  // To look at, once the windows have drawn what the drag uncovered.
  if (const QString shots = qEnvironmentVariable("PELMORA_SCREENSHOTS"); !shots.isEmpty())
    program.screen().save(shots + QStringLiteral("/win2-paste-dragged.png"));
}
