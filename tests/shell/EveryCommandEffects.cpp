#include "EveryCommandEffects.h"

#include "TestSupport.h"

#include "catalogue/SortedViews.h"
#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "core/ItemKinds.h"
#include "core/TreeNodes.h"
#include "picture/PasteWindow.h"
#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "platform/TextView.h"
#include "browse/WebView.h"
#include "platform/media/Player.h"
#include "platform/work/Background.h"
#include "picture/PictureView.h"
#include "picture/PictureDocument.h"
#include "picture/PictureWindow.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <memory>

namespace sweep {
namespace {

template <class W>
W* child(QWidget* w, const char* name) {
  return w ? w->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

int rows(QAbstractItemView* view) { return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0; }

// A click on a row of a list, table or tree, as a user picks it.
void clickRow(QAbstractItemView* view, int row) {
  if (row < 0 || row >= rows(view)) return;
  const QModelIndex at = view->model()->index(row, 0, view->rootIndex());
  view->scrollTo(at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
  QCoreApplication::processEvents();
}

// The row whose text in the column starts with text; -1 when none.
int rowStarting(QAbstractItemView* view, int column, const QString& text) {
  for (int r = 0; r < rows(view); ++r)
    if (view->model()->index(r, column, view->rootIndex()).data().toString().trimmed().startsWith(text)) return r;
  return -1;
}

// Text typed into a field, as a user types it (the field's own checks and
// bindings see every key).
void type(QLineEdit* e, const QString& text) {
  if (!e) return;
  QTest::mouseClick(e, Qt::LeftButton);
  testing_support::typeInto(e, text);
}
void press(QWidget* w, const char* button) {
  if (auto* b = child<QAbstractButton>(w, button); b && b->isVisible() && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
}

// Each slider, dial and number of a dialog moved a little from where it
// stands, as a user tries a value.
void nudge(QWidget* d) {
  for (QAbstractSlider* s : d->findChildren<QAbstractSlider*>()) {
    if (!s->isVisible() || !s->isEnabled() || qobject_cast<QScrollBar*>(s)) continue;
    s->setFocus();
    const bool up = s->value() < s->maximum();
    QTest::keyClick(s, up ? Qt::Key_PageUp : Qt::Key_PageDown);
  }
  for (QAbstractSpinBox* s : d->findChildren<QAbstractSpinBox*>()) {
    if (!s->isVisible() || !s->isEnabled()) continue;
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Up);
    QTest::keyClick(s, Qt::Key_Up);
  }
}

// A lens over the middle, a wave of some height (the boxes are top, left,
// height, width, refraction; or amplitude, wavelength, phase).
void lensValues(QWidget* w) {
  const int values[] = {20, 20, 100, 100, 3};
  int i = 0;
  for (int n = 1; n <= 5; ++n) {
    auto* spin = w->findChild<QAbstractSpinBox*>(QStringLiteral("SpinEdit%1").arg(n));
    if (!spin || !spin->isVisible()) continue;
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(values[i++]));
  }
}

// Cast colour: the sliders set a colour and a click on a box takes it: the
// whole range from black to white, replaced by red. White balance: its
// sliders moved.
void castValues(QWidget* w) {
  auto* start = child<QLineEdit>(w, "Edit1");
  if (start && start->isVisible()) {
    const auto colour = [w](int r, int g, int b) {
      const int values[] = {r, g, b};
      for (int i = 0; i < 3; ++i)
        if (auto* s = w->findChild<QAbstractSlider*>(QStringLiteral("TrackBar%1").arg(i + 1))) s->setValue(values[i]);
    };
    colour(0, 0, 0);
    QTest::mouseClick(start, Qt::LeftButton);
    colour(255, 255, 255);
    QTest::mouseClick(child<QLineEdit>(w, "Edit2"), Qt::LeftButton);
    colour(220, 0, 0);
    QTest::mouseClick(child<QLineEdit>(w, "Edit3"), Qt::LeftButton);
    return;
  }
  nudge(w);
}

// The values a user tries in an effect dialog before its preview.
std::function<void(QWidget*)> tried() {
  return [](QWidget* w) {
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (cls == QLatin1String("TAddLens1"))
      lensValues(w);
    else if (cls == QLatin1String("TAddPostrz1"))
      castValues(w);
    else
      nudge(w);
  };
}

// ---- the catalogue's forms (record forms, list editors, groups editor)

QTableView* grid(QWidget* w) { return child<QTableView>(w, "DBGrid1"); }

int spareRow(QWidget* w) {
  for (int c = 0; c < 3; ++c)
    if (const int r = rowStarting(grid(w), c, QStringLiteral("Spare")); r >= 0) return r;
  return -1;
}

void toFirstRecord(QWidget* w) { clickRow(grid(w), 0); }
void toLastRecord(QWidget* w) { clickRow(grid(w), rows(grid(w)) - 1); }
void toSpare(QWidget* w) { clickRow(grid(w), spareRow(w)); }

// A field free to change on every form: a record's search words, a list's
// or group's description.
QLineEdit* freeField(QWidget* w) {
  if (QLineEdit* search = child<QLineEdit>(w, "DBEdit5")) return search;
  return child<QLineEdit>(w, "DBEdit2");
}

void selectInField(QLineEdit* e) {
  if (!e) return;
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
}

// Cut, Copy and Paste of a window: they act on the text field that has
// the focus (menu: the start of their keys, "menu Edit > ").
void addClipboardRows(std::vector<EffectRow>& t, const QString& window, const QString& menu,
                      const std::function<QLineEdit*(QWidget*)>& field) {
  const auto typed = [field](const QString& words) {
    return [field, words](QWidget* w) {
      QGuiApplication::clipboard()->clear();
      if (QLineEdit* e = field(w)) {
        type(e, words);
        e->selectAll();
      }
    };
  };
  t.push_back({window, menu + QStringLiteral("Copy1?"), Clipboard, {}, {}, typed(QStringLiteral("Words to copy"))});
  t.push_back({window, menu + QStringLiteral("Cut1?"), Clipboard | Controls, {}, {}, typed(QStringLiteral("Words to cut"))});
  t.push_back({window, menu + QStringLiteral("Paste1?"), Controls, {}, {}, [field](QWidget* w) {
                 QGuiApplication::clipboard()->setText(QStringLiteral("Pasted words"));
                 selectInField(field(w));
               }});
}

// Whether a row of the catalogue holds text in one of its fields.
bool catalogueHolds(const QString& text) {
  auto d = CatalogDatabase(true);
  if (!d) return false;
  QStringList tables;
  for (db::Statement s = d->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")); s.step();)
    tables << s.text(0);
  for (const QString& t : tables)
    for (db::Statement s = d->prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(t)); s.step();)
      for (int i = 0; i < s.columnCount(); ++i)
        if (s.type(i) != db::Statement::Type::Blob && s.text(i) == text) return true;
  return false;
}

int typedCount = 0;
QString lastTyped;

void addDataFormRows(std::vector<EffectRow>& t, const QString& window) {
  const std::vector<EffectRow> rows{
      {window, R"(menu File > Close)", Closes},
      {window, R"(button (TFirstBtn|TPreviousBtn))", Controls, {}, {}, toLastRecord},
      {window, R"(button (TNextBtn|TLastBtn))", Controls, {}, {}, toFirstRecord},
      // A new empty record in the fields.
      {window, R"(button TAddBtn)", Controls},
      // Answered No it leaves the record; Yes takes the spare one.
      {window, R"(button TDeleteBtn)", Records, {}, {}, toSpare},
      {window, R"(button TEditBtn)", Nothing,
       QStringLiteral("the form shows its record open for editing already; Edit keeps it so")},
      // What the user typed is stored.
      {window, R"(button TSaveBtn)", Records, {}, {},
       [](QWidget* w) {
         toFirstRecord(w);
         lastTyped = QStringLiteral("Saved words %1").arg(++typedCount);
         type(freeField(w), lastTyped);
       },
       [](QWidget* w) -> QString {
         if (!catalogueHolds(lastTyped)) return QStringLiteral("the catalogue does not hold what was typed");
         // The form shows the stored row again after the save.
         const QLineEdit* e = freeField(w);
         return e && e->text() == lastTyped ? QString() : QStringLiteral("the saved record does not show what was typed");
       }},
      // What the user typed goes back to what is stored.
      {window, R"(button TCancelBtn)", Controls, {}, {},
       [](QWidget* w) {
         toFirstRecord(w);
         type(freeField(w), QStringLiteral("Words to drop %1").arg(++typedCount));
       }},
      // The find line comes up; with a name in it the record is found.
      {window, R"(button TFindBtn)", Controls, {}, {},
       [](QWidget* w) {
         toFirstRecord(w);
         if (auto* find = child<QLineEdit>(w, "Edit2")) find->setText(QStringLiteral("Spare"));
       }},
      {window, R"(button THelpBtn)", Opens},
  };
  t.insert(t.end(), rows.begin(), rows.end());
  addClipboardRows(t, window, QStringLiteral("menu Edit > "), freeField);
}

// ---- the main window

void showPage(Kind k) {
  if (Tessary1) Tessary1->PageControl1->setCurrentIndex(int(k));
}

// The spare record of a kind, picked in its tree with the mouse.
void selectSpare(Kind k) {
  if (!Tessary1) return;
  showPage(k);
  QTreeWidget* tree = Tessary1->TreeOf(k);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* list = tree->topLevelItem(i);
    FillListNode(list);
    tree->expandItem(list);
    for (int c = 0; c < list->childCount(); ++c)
      if (list->child(c)->text(0).contains(QLatin1String("Spare item"))) {
        QTreeWidgetItem* item = list->child(c);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        return;
      }
  }
}

void openPager(QWidget*) {
  if (Tessary1 && Tessary1->Splitter1->sizes().value(0) == 0) Tessary1->Splitter1->setSizes({250, Tessary1->width() - 250});
}

// The texts the shown tree holds.
QStringList treeTexts() {
  QStringList out;
  QTreeWidget* tree = Tessary1->TreeOf(Kind(Tessary1->PageControl1->currentIndex()));
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
  return out;
}

// The shown tree sorted another way, as its right-click menu does, and
// filled (it fills in steps: done when it holds still a while).
void sortTree(const char* command) {
  if (QAction* a = Tessary1 ? Tessary1->Action(QString::fromLatin1(command)) : nullptr) a->trigger();
  QStringList last = treeTexts();
  QElapsedTimer still;
  still.start();
  testing_support::waitUntil([&] {
    const QStringList now = treeTexts();
    if (now != last) {
      last = now;
      still.restart();
    }
    return !Tessary1->Trees->anyLoaderRunning() && still.elapsed() > 400;
  }, 10000);
}

// A sorted view fills the tree after its command has returned, showing
// nothing meanwhile: the next command meets the tree whole.
QString treesFilled(QWidget*) {
  const bool filled = testing_support::waitUntil([] {
    if (!Tessary1) return true;
    for (int k = 0; k < 5; ++k)
      if (SortedViewRunning(Kind(k))) return false;
    return !Tessary1->Trees->anyLoaderRunning();
  }, 10000);
  return filled ? QString() : QStringLiteral("the tree was still being filled 10 s later");
}

// Two child windows open, so the window commands have something to move.
std::function<void(QWidget*)> twoChildWindows(const TableContext& c) {
  return [c](QWidget*) {
    if (!Tessary1 || Tessary1->MdiArea()->subWindowList().size() >= 2) return;
    for (const char* file : {"notes.txt", "photo.jpg"}) {
      if (Tessary1->MdiArea()->subWindowList().size() >= 2) break;
      c.notices->nextOpen = {c.fixtureDir + QLatin1Char('/') + QString::fromLatin1(file)};
      Tessary1->Action(QStringLiteral("mnuOpenFile1"))->trigger();
      testing_support::waitUntil([] { return Tessary1->MdiArea()->subWindowList().size() >= 2; }, 5000);
    }
  };
}

void closeTopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) w->close();
}


// ---- helpers of the other windows

// The first item of a kind's first list picked in its tree with the mouse
// (or the list itself).
void selectInTree(Kind k, bool list) {
  if (!Tessary1) return;
  showPage(k);
  QTreeWidget* tree = Tessary1->TreeOf(k);
  QTreeWidgetItem* top = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
  if (!top) return;
  FillListNode(top);
  tree->expandItem(top);
  QTreeWidgetItem* item = list || !top->childCount() ? top : top->child(0);
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The pager pushed almost shut, as a user drags its edge.
void narrowPager(QWidget*) {
  if (Tessary1) Tessary1->Splitter1->setSizes({0, Tessary1->width()});
}

media::Player* player(QWidget* w) { return w ? w->findChild<media::Player*>() : nullptr; }

// The player paused in the middle of its file.
void pausedInTheMiddle(QWidget* w) {
  media::Player* p = player(w);
  if (!p) return;
  testing_support::waitUntil([p] { return p->duration() > 0; }, 5000);
  p->pause();
  p->setPosition(p->duration() / 2);
  testing_support::waitUntil([p] {
    return p->state() == media::Player::State::Paused && p->position() >= p->duration() / 3;
  }, 3000);
}

void playing(QWidget* w) {
  if (media::Player* p = player(w)) {
    p->play();
    testing_support::waitUntil([p] { return p->state() == media::Player::State::Playing; }, 3000);
  }
}

// A stretch of the file marked, as a user marks it while it plays: its
// start at a fifth, its end at four fifths.
void marked(QWidget* w) {
  media::Player* p = player(w);
  if (!p) return;
  testing_support::waitUntil([p] { return p->duration() > 0; }, 5000);
  p->pause();
  p->setPosition(p->duration() / 5);
  testing_support::waitUntil([p] { return p->position() > 0; }, 3000);
  press(w, "PrevBtn");
  p->setPosition(p->duration() * 4 / 5);
  testing_support::waitUntil([p] { return p->position() >= p->duration() * 3 / 4; }, 3000);
  press(w, "NextBtn");
}

void focusTextView(QWidget* w, bool selectAll) {
  if (auto* text = w->findChild<TextView*>(QStringLiteral("RichEdit1")); text && text->isVisible()) {
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    text->setFocus();
    if (selectAll) text->selectAll();
    else text->clearSelection();
  }
}

// A page's loading done (or given up on).
void waitForPage(QWidget* w) {
  WebView* web = w->findChild<WebView*>();
  if (!web) return;
  QElapsedTimer t;
  t.start();
  QUrl last = web->url();
  // Settled: the same address for a while.
  testing_support::waitUntil([&] {
    if (web->url() != last) {
      last = web->url();
      t.restart();
    }
    return t.elapsed() > 300;
  }, 5000);
}

void goHome(QWidget* w) {
  press(w, "THomeBtn");
  waitForPage(w);
}

// The explorer's file list clicked, so the keys and Folder Up reach it.
void clickFileList(QWidget* w) {
  for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
    if (v->isVisible() && v->objectName().startsWith(QLatin1String("PTShellList1"))) {
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(v->viewport()->width() - 3, v->viewport()->height() - 3));
      v->setFocus();
      return;
    }
}

// The distribution window in one of its modes, its selection and place
// filled for the run.
void distributionReady(QWidget* w, const QString& label, const TableContext& c) {
  if (auto* log = child<QWidget>(w, "TreeView1"); log && log->isVisible()) press(w, "DSLogBtn");
  static int made = 0;
  if (label.contains(QLatin1String("import"))) {
    c.notices->nextOpen = {c.fixtureDir + QStringLiteral("/Trip.ZIP")};
    press(w, "DSImportBtn");
    // The package is read before it can be added.
    auto* ok = child<QWidget>(w, "OKBtn1");
    testing_support::waitUntil([ok] { return ok && ok->isEnabled(); }, 10000);
    return;
  }
  if (label.contains(QLatin1String("export"))) {
    press(w, "DSExportBtn");
    selectInTree(Kind::Picture, true);
    press(w, "ORAddAllBtn");
    type(child<QLineEdit>(w, "DSText1"), c.outDir + QStringLiteral("/Export%1").arg(++made));
  } else if (label.contains(QLatin1String("copy"))) {
    press(w, "DSCopyBtn");
    selectInTree(Kind::Picture, true);
    press(w, "ORAddAllBtn");
    const QString to = c.outDir + QStringLiteral("/Copies%1").arg(++made);
    QDir().mkpath(to);
    type(child<QLineEdit>(w, "DSText1"), to);
  } else if (label.contains(QLatin1String("delete"))) {
    press(w, "DSDeleteBtn");
    selectSpare(Kind::Picture);
    press(w, "DSAddBtn");
  }
}


// The first link of the help page followed, as a user clicks it.
void followFirstLink(QWidget* w) {
  auto* browser = w->findChild<QTextBrowser*>();
  if (!browser) return;
  for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor()) {
        emit browser->anchorClicked(QUrl(it.fragment().charFormat().anchorHref()));
        return;
      }
}

QWidget* mailWindow() {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QLatin1String("EMail2") && w->isVisible()) return w;
  return nullptr;
}

void typeTo(QWidget* w, const QString& address) {
  if (auto* to = child<QComboBox>(w, "CMBTOADR"); to && to->lineEdit()) type(to->lineEdit(), address);
}

// A new account with every field a user must give.
void fillAccount(QWidget* w) {
  static int made = 0;
  press(w, "TAddBtn");
  const QString n = QString::number(++made);
  const std::pair<const char*, QString> fields[] = {
      {"Edit1", QStringLiteral("Account ") + n},  {"Edit2", QStringLiteral("pop.example.org")},
      {"Edit3", QStringLiteral("110")},           {"Edit4", QStringLiteral("ann") + n},
      {"Edit5", QStringLiteral("secret") + n},    {"Edit6", QStringLiteral("ann%1@example.org").arg(n)},
      {"Edit7", QStringLiteral("smtp.example.org")}, {"Edit8", QStringLiteral("25")},
      {"Edit9", QStringLiteral("ann") + n},       {"Edit10", QStringLiteral("secret") + n},
  };
  for (const auto& [name, value] : fields)
    if (auto* e = child<QLineEdit>(w, name); e && e->isEnabled()) {
      e->setText(QString());
      type(e, value);
    }
}

// A name and an address typed into the address book.
void fillAddress(QWidget* w) {
  static int made = 0;
  ++made;
  type(child<QLineEdit>(w, "Text1"), QStringLiteral("Friend %1").arg(made));
  type(child<QLineEdit>(w, "Text2"), QStringLiteral("friend%1@example.org").arg(made));
}

// No item shown in two child windows at once (a reload reopening what is
// open already would).
QString noWindowTwice(QWidget*) {
  QStringList captions;
  for (QMdiSubWindow* sub : Tessary1->MdiArea()->subWindowList()) {
    const QString caption = sub->windowTitle();
    if (captions.contains(caption)) return QStringLiteral("\"%1\" is shown in two windows").arg(caption);
    captions << caption;
  }
  return {};
}

// Each record form shown lists every record its table holds, once the add
// is done.
QString formsShowTheCatalogue(QWidget*) {
  testing_support::waitUntil([] { return work::runningCount() == 0; }, 20000);
  QCoreApplication::processEvents();
  auto d = CatalogDatabase(true);
  if (!d) return {};
  const std::pair<Kind, windows::Form> forms[] = {{Kind::Picture, windows::Form::PictInfo1},
                                                  {Kind::Video, windows::Form::VidInfo1},
                                                  {Kind::Music, windows::Form::MusInfo1},
                                                  {Kind::Sound, windows::Form::SndInfo1},
                                                  {Kind::Document, windows::Form::DocInfo1}};
  for (const auto& [kind, f] : forms) {
    const ItemKind& k = KindOf(kind);
    QWidget* form = windows::form(f);
    if (!form || !form->isVisible()) continue;
    auto* view = child<QTableView>(form, "DBGrid1");
    const int stored = d->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(k.itemTable)).toInt();
    if (view && rows(view) != stored)
      return QStringLiteral("the %1 form lists %2 records of the %3 stored").arg(k.pageCaption).arg(rows(view)).arg(stored);
  }
  return {};
}

// ---- picture windows

TMDIChild1* pictureWindow(QWidget* w) { return qobject_cast<TMDIChild1*>(w); }

void trigger(QWidget* w, const char* action) {
  if (TMDIChild1* p = pictureWindow(w))
    if (QAction* a = p->Action(QString::fromLatin1(action))) a->trigger();
}

// The snapshot files written and read: what the window shows is final.
void settled(QWidget* w) {
  if (TMDIChild1* p = pictureWindow(w)) p->Document->settle();
}

// A rectangle chosen as a user draws it: the shape, then a drag over the
// picture's middle.
void selectArea(QWidget* w) {
  TMDIChild1* p = pictureWindow(w);
  if (!p) return;
  trigger(w, "SelectAreaRectangle1");
  QWidget* view = p->Image1->viewport();
  const QPoint from(view->width() / 4, view->height() / 4), to(view->width() / 2, view->height() / 2);
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(view, from + (to - from) * i / 4);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// A picture with something in it for every edit to change: a gradient, a
// ring, and grain (a filter that evens a plain area still finds it).
void freshPicture(QWidget* w) {
  TMDIChild1* p = pictureWindow(w);
  if (!p) return;
  QImage img(320, 240, QImage::Format_ARGB32);
  QPainter paint(&img);
  QLinearGradient g(0, 0, img.width(), img.height());
  g.setColorAt(0, QColor(30, 90, 200));
  g.setColorAt(1, QColor(240, 200, 40));
  paint.fillRect(img.rect(), g);
  paint.setPen(QPen(Qt::white, 5));
  paint.drawEllipse(QRect(80, 60, 160, 120));
  paint.end();
  for (int y = 0; y < img.height(); y += 3)
    for (int x = (y * 7) % 5; x < img.width(); x += 5) img.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
  p->Document->setPicture(img);
}

QImage solidPicture(const QColor& colour, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

}  // namespace

std::vector<EffectRow> effectTable(const TableContext& context) {
  std::vector<EffectRow> t;
  const auto add = [&t](const QString& window, const QString& command, unsigned effects, const QString& why = {}) {
    t.push_back({window, command, effects, why});
  };
  const auto prepared = [&t](const QString& window, const QString& command, unsigned effects,
                             std::function<void(QWidget*)> prepare, std::function<QString(QWidget*)> verify = {}) {
    t.push_back({window, command, effects, {}, {}, std::move(prepare), std::move(verify)});
  };
  const QString help = QStringLiteral("Help|HelpBtn|THelpBtn|SlideHelpBtn");

  // ---- the catalogue's forms
  addDataFormRows(t, QStringLiteral("^(record form|list editor|groups editor)"));

  // ---- the main window
  const QString main = QStringLiteral("^main window");
  add(main, R"(menu File > (mnuOpenFile1|mnuOpenPictureorMultimediaFileontheInternet1|mnuFindFile1))", Opens);
  add(main, R"(button TOpenBtn)", Opens);
  add(main, R"(menu File > mnuCloseFile1)", Closes);
  // Yes takes the spare picture out of the catalogue.
  prepared(main, R"(menu (File > mnuDeleteSelectedFileFromPhotoAlbum1|Distribute > mnuRemoveFilesfromtheDatabase1))",
           Records, [](QWidget*) { selectSpare(Kind::Picture); });
  add(main, R"(menu File > mnuTwainAcquirePicture1)", Opens);
  // The scanner sources are listed in a panel of the main window.
  add(main, R"(menu File > mnuTwainSelectSource1)", Controls);
  add(main, R"(menu Edit > (Copy1|Cut1|Paste1))", Nothing,
      QStringLiteral("they act on the text field of an active child window; the trees hold none"));
  add(main, R"(menu Organize > .*)", Opens);
  add(main, R"(menu Print > .*)", Opens | Dialog);
  add(main, R"(button (APrintBtn|VPrintBtn|DPrintBtn))", Opens | Dialog);
  add(main, R"(menu EMail > (ReceiveEMail1|SendEMail1))", Opens);
  add(main, R"(menu EMail > mnuAddressBook1)", Dialog);
  add(main, R"(menu Slide Show > (RunSlideShow1|RunSlideShowonCurrentPhotoAlbum1))", Dialog);
  add(main, R"(menu Slide Show > CreateSlideShows1)", Opens);
  add(main, R"(menu (Distribute > (mnuImportPackages1|mnuExportPackages1|mnuRemoveFilesfromDisk1|CopyFiles1)|PopupMenu2 > .*))",
      Opens);
  // Colours and options take effect at once and are kept.
  add(main, R"(menu Utilities > (SetApplicationColors1|mnuSetApplicationOptions1))", Files | Controls);
  add(main, R"(menu Utilities > mnuSetFolderList1)", Files);
  add(main, R"(menu Utilities > mnuBackupDatabase1)", Files);
  t.push_back({main, R"(menu Utilities > mnuRestoreDatabase1)", Trees | Records | Notice, {}, {}, {}, noWindowTwice});
  // The group chosen is what records added from other windows get; the
  // chooser shows nothing else of it.
  add(main, R"(menu Utilities > SelectGroup1)", Dialog);
  prepared(main, R"(menu Window > .*)", Controls, twoChildWindows(context));
  add(main, R"(menu Help > (HelpContents1|HelpIndex1))", Opens);
  // The tips window shows beside the window it describes; a showing for
  // the main window is a new one.
  prepared(main, R"(menu Help > (QuickTips1|GettingStarted1))", Opens, [](QWidget*) { closeTopLevel("QuikTips1"); });
  add(main, R"(menu Help > AboutPelmora1)", Opens | Dialog);
  // The album view is the trees' own: from another one.
  prepared(main, R"(menu PopupMenu1 > SortbyPhotoAlbum1)", Trees, [](QWidget*) { sortTree("SortByName1"); },
           treesFilled);
  t.push_back({main, R"(menu PopupMenu1 > .*)", Trees, {}, {}, {}, treesFilled});
  add(main, R"(button (TSearchBtn|TNewABtn|TVidBtn|TNewMusBtn|TAddAlbBtn|TAddVidBtn|TAddMusBtn|THelpBtn))", Opens);
  add(main, R"(button (ANewBtn|APictInfoBtn|VNewBtn|VHomeBtn|MNewBtn|MHomeBtn|SNewBtn|SHomeBtn|DNewBtn|DHomeBtn))", Opens);
  // The album's thumbnails come from its tree's album view.
  prepared(main, R"(button AThumbBtn)", Opens, [](QWidget*) {
    showPage(Kind::Picture);
    sortTree("SortbyPhotoAlbum1");
  });
  add(main, R"(button (MShowBtn|SShowBtn))", Dialog);
  add(main, R"(button (VSortBtn|MSortBtn|SSortBtn|DSortBtn))", Menu | Trees);
  add(main, R"(button (TPrintBtn|TEMailBtn|TSlideShowBtn|TDistBtn|TClrBtn|TOptnBtn))", Opens | Dialog | Menu);
  // The active child window is saved under a new name.
  add(main, R"(button TSaveBtn)", Files);
  prepared(main, R"(button (TBackBtn|TFrwdBtn))", Controls, twoChildWindows(context));
  // The pager pushed shut; and its page buttons, with the pager open.
  prepared(main, R"(button PagerCloseBtn\d)", Controls, openPager);
  for (int page = 1; page <= 5; ++page)
    prepared(main, QStringLiteral(R"(button PageButton%1)").arg(page), Controls, [page](QWidget* w) {
      openPager(w);
      showPage(Kind(page % 5));
    });

  // ---- picture windows (specific rows before the groups they stand out of)
  const QString picture = QStringLiteral("^(picture window|internet picture)");
  const auto edited = [](QWidget* w) {
    freshPicture(w);
    trigger(w, "InvertColor1");
    settled(w);
  };
  prepared(picture, R"(menu &Edit > Undo1|button TUndoBtn)", Picture, edited);
  // Two edits, the last undone: Redo brings it back (an edit the same as the
  // one before it would show no change).
  prepared(picture, R"(button TRedoBtn)", Picture, [edited](QWidget* w) {
    edited(w);
    trigger(w, "FlipImage1");
    settled(w);
    trigger(w, "Undo1");
    settled(w);
  });
  // Without a selection the whole picture goes to the clipboard.
  prepared(picture, R"(menu &Edit > CutItem1)", Clipboard, [](QWidget*) { QGuiApplication::clipboard()->clear(); });
  // With one, the paste window shows what was copied.
  prepared(picture, R"(menu &Edit > CopyItem1)", Opens | Clipboard,
           [](QWidget* w) {
             QGuiApplication::clipboard()->clear();
             if (CopyImg1) CopyImg1->close();
             selectArea(w);
           },
           [](QWidget*) -> QString {
             if (!CopyImg1 || !CopyImg1->isVisible()) return QStringLiteral("the paste window is not shown");
             const QImage shown = CopyImg1->Image1->picture();
             const QImage copied = QGuiApplication::clipboard()->image();
             if (shown.isNull() || shown.size() != copied.size())
               return QStringLiteral("the paste window shows %1x%2, the clipboard holds %3x%4")
                   .arg(shown.width())
                   .arg(shown.height())
                   .arg(copied.width())
                   .arg(copied.height());
             return {};
           });
  prepared(picture, R"(menu &Edit > PasteItem1)", Picture, [](QWidget*) {
    QGuiApplication::clipboard()->setImage(solidPicture(QColor(200, 30, 30), 80, 60));
  });
  prepared(picture, R"(menu &Edit > CropImage1)", Picture, [](QWidget* w) {
    freshPicture(w);
    selectArea(w);
  });
  // The chosen shape shows on its menu item.
  prepared(picture, R"(menu (Select Area of Picture|AdvPopupMenu1) > SelectNone\d)", Controls,
           [](QWidget* w) { trigger(w, "SelectAreaEllipse1"); });
  add(picture, R"(menu (Select Area of Picture|AdvPopupMenu1) > SelectArea\w+)", Controls);
  // The view's zoom and placing.
  const auto zoomedIn = [](QWidget* w) {
    if (TMDIChild1* p = pictureWindow(w)) p->Image1->setZoom(250);
  };
  prepared(picture, R"(menu &View > (Normal1|SnapImagetoWindow1)|button TNormalBtn)", Picture, zoomedIn);
  add(picture, R"(menu &View > ZoomImage1|button TZoomBtn)", Picture);
  add(picture, R"(menu &View > (FitImagetoWindow1|PanWindow1))", Picture | Controls);
  // The picture's place shows while it is smaller than its view.
  prepared(picture, R"(menu &View > CenterPicture1)", Picture, [](QWidget* w) {
    if (TMDIChild1* p = pictureWindow(w)) p->Image1->setZoom(20);
  });
  add(picture, R"(menu &View > Toolbar1Visible1)", Controls);
  // The main window's pager comes back to its width.
  prepared(picture, R"(menu &View > LeftTabControlVisible1)", MainWindow, [](QWidget*) {
    if (Tessary1) Tessary1->Splitter1->setSizes({40, Tessary1->width() - 40});
  });
  add(picture, R"(menu &View > ViewThumbNails1)", Opens);
  add(picture, R"(menu Image Processing > RemoveNoise1)", Nothing,
      QStringLiteral("this item has no action; Remove Noise runs from the processing drop-down"));
  // A new window of the size asked for (the input row asks 120 x 90); the
  // picture the command came from stays as it was.
  auto before = std::make_shared<QImage>();
  prepared(picture, R"(menu &Image > CreateImageColorGradient1)", Opens,
           [before](QWidget* w) {
             if (TMDIChild1* p = pictureWindow(w)) *before = p->Document->merged();
           },
           [before](QWidget* w) -> QString {
             TMDIChild1* from = pictureWindow(w);
             if (!from || from->Document->merged() != *before) return QStringLiteral("the picture it came from changed");
             for (QMdiSubWindow* sub : Tessary1->MdiArea()->subWindowList())
               if (auto* p = qobject_cast<TMDIChild1*>(sub->widget()); p && p != from) {
                 testing_support::waitUntil([p] { return !p->Document->isNull(); }, 5000);
                 if (p->Document->size() == QSize(120, 90)) return {};
               }
             return QStringLiteral("no new picture window of 120 x 90");
           });
  add(picture, R"(menu &Image > SetShadowColor1)", Drawing);
  add(picture, R"(menu &Image > CountNumberofUniqueColors1)", Notice);
  add(picture, R"(menu &Image > ImageEffects1)", Dialog);
  // Every edit of the picture, straight or through its dialog, on a picture
  // with detail for it to change.
  prepared(picture, R"(menu (&Image|Image Filters|Image Processing|&Color|PopupMenu3|PopupMenu4|PopupMenu5) > .*)",
           Picture, freshPicture);
  prepared(picture,
           R"(button (TFlipBtn|TRotateBtn|TResizeBtn|TBrightBtn|TContrastBtn|TGammaBtn|TBalnBtn|TResolBtn|TInvertBtn|TRedEyeBtn|TClrFillBtn))",
           Picture, freshPicture);
  // Drawing on and off, and what the next stroke is drawn with.
  add(picture, R"(menu &Draw > (EnableDraw1|DisableDraw1)|menu PopupMenu6 > (MenuItem9|MenuItem10)|button (TDrwOnOffBtn|TProcBtn))",
      Controls);
  add(picture, R"(menu (&Draw > AddTexttoPicture1|PopupMenu6 > MenuItem12)|button TTextBtn)", Drawing | Dialog);
  add(picture, R"(menu (&Draw|Set Object to Draw|PopupMenu6) > .*)", Drawing);
  add(picture, R"(menu &Help > (HelpTableofContents1|HelpwithPictureEditing1)|button THelpBtn)", Opens);
  prepared(picture, R"(menu &Help > (GettingStarted1|QuickTips1))", Opens, [](QWidget*) { closeTopLevel("QuikTips1"); });
  add(picture, R"(menu &Help > mnuHelpAboutViewer1)", Opens | Dialog);
  // The drop-down menus of the tool bar.
  add(picture, R"(button (TEditBtn1|TImageBtn|TImageFilterBtn|TColorBtn|TDrawBtn|TFilterBtn))", Menu);
  // Saved under the name the chooser gives; a stored picture into its record.
  add(picture, R"(button TSaveBtn)", Files | Records);
  // The record's description and comments beside a stored picture.
  add(QStringLiteral("stored picture"), R"(button TPictInfoBtn)", Controls);
  add(picture, R"(button TPictInfoBtn)", Nothing,
      QStringLiteral("a picture opened from a file has no record to describe"));
  // The picture's record form; a file picture is added as a new record.
  add(picture, R"(button TPictMainBtn)", Opens | Records);


  // ---- players
  const QString player = QStringLiteral("^player");
  prepared(player, R"(button PlayBtn)", Media, pausedInTheMiddle);
  prepared(player, R"(button (PauseBtn|StopBtn)|menu &View > (Pause1|Stop1))", Media, playing);
  prepared(player, R"(button (MedStrtBtn|MedLastBtn|PrevFrameBtn|NextFrameBtn))", Media, pausedInTheMiddle);
  add(player, R"(button (ReptBtn|MuteBtn)|menu &View > ContinousPlay1)", Media | Controls);
  add(player, R"(button (PrevBtn|NextBtn))", Nothing,
      QStringLiteral("they mark where the stretch to save starts and ends; Save Selection shows they did"));
  // The picture's way of showing (its button says which).
  add(player, R"(button MedMaxBtn|menu &View > (MaximizePlayerSize1|ReducePlayerSize1))", Controls);
  // A still of a video opens in a picture window; a sound has none.
  prepared(player, R"(button CaptureBtn|menu &View > CaptureStillPicture1)", Opens | Notice, pausedInTheMiddle);
  // The marked stretch saved to the file the chooser gives.
  prepared(player, R"(button MedBtnSave)", Files, marked);
  add(player, R"(button AddMedBtn)", Opens | Records);
  prepared(player, R"(menu &View > LeftTabControlVisible1)", MainWindow, narrowPager);

  // ---- document viewers
  const QString viewer = QStringLiteral("^document viewer");
  const QString text = QStringLiteral("^document viewer, notes");
  prepared(text, R"(menu &Edit > Copy1)", Clipboard, [](QWidget* w) {
    QGuiApplication::clipboard()->clear();
    focusTextView(w, true);
  });
  add(viewer, R"(menu &Edit > (Cut1|Paste1))", Nothing, QStringLiteral("the text view is read-only"));
  add(viewer, R"(menu &Edit > Copy1)", Nothing,
      QStringLiteral("a page or a PDF is shown without the text view the clipboard commands act on"));
  add(text, R"(menu &View > (TogglebetweenDocumentandSource1|EnterURL1|GoBack1|WebPageNext1|WebPageHome1|WebSearch1))",
      Nothing, QStringLiteral("a text file has no page to show, go back from or leave"));
  add(text, R"(button (TBackBtn|TNextBtn|THomeBtn|TSearchBtn|TRefreshBtn))", Nothing,
      QStringLiteral("a text file has no page to show, go back from or leave"));
  add(viewer, R"(menu &View > TogglebetweenDocumentandSource1)", Controls);
  add(viewer, R"(menu &View > EnterURL1)", Controls);
  // Back after going somewhere; Next after coming back.
  prepared(viewer, R"(menu &View > GoBack1|button TBackBtn)", Controls, [](QWidget* w) { goHome(w); });
  prepared(viewer, R"(menu &View > WebPageNext1|button TNextBtn)", Controls, [](QWidget* w) {
    goHome(w);
    press(w, "TBackBtn");
    waitForPage(w);
  });
  // The document itself again first, so Home is somewhere else.
  prepared(viewer, R"(menu &View > WebPageHome1|button THomeBtn)", Controls, [](QWidget* w) {
    goHome(w);
    press(w, "TBackBtn");
    waitForPage(w);
  });
  add(viewer, R"(menu &View > WebSearch1|button (TSearchBtn|TRefreshBtn))", Controls);
  add(text, R"(menu &View > FindTextinTextFile1)", Controls | Dialog);
  prepared(text, R"(menu &View > FindNextOccuranceofTextinTextFile1)", Controls, [](QWidget* w) {
    AppGlobals.FindTextString = QStringLiteral("e");
    focusTextView(w, false);
  });
  add(viewer, R"(menu &View > (FindTextinTextFile1|FindNextOccuranceofTextinTextFile1))", Nothing,
      QStringLiteral("the search looks in the text view, which a page or a PDF does not show"));
  add(text, R"(menu &View > mnuFontSize)", Controls);
  add(viewer, R"(menu &View > mnuFontSize)", Nothing, QStringLiteral("the font is the text view's, not shown here"));
  prepared(viewer, R"(menu &View > LeftTabControlVisible1)", MainWindow, narrowPager);
  add(viewer, R"(menu Add To List > AddDocumenttoCurrentList1)", Opens);
  add(viewer, R"(button TFavBtn)", Controls);
  add(viewer, R"(button TURLADDBTN)", Files);

  // ---- thumbnails
  add(QStringLiteral("^thumbnails, scanner"), R"(double-click the first thumbnail)", Nothing,
      QStringLiteral("scanned pages open in picture windows as they are saved; the thumbnail is only a reminder"));
  add(QStringLiteral("^thumbnails"), R"(double-click the first thumbnail)", Opens);

  // ---- explorer
  const QString explorer = QStringLiteral("^explorer");
  add(explorer, R"(button TFindBtn)", Controls | Caption);
  add(explorer, R"(button TFindNxtBtn)", Controls | Caption);
  add(explorer, R"(button TNewFldrBtn)", Files);
  prepared(explorer, R"(button (IconsLargBtn|IconsSmallBtn|IconListBtn))", Controls,
           [](QWidget* w) { press(w, "IconReportBtn"); });
  prepared(explorer, R"(button IconReportBtn)", Controls, [](QWidget* w) { press(w, "IconsLargBtn"); });
  prepared(explorer, R"(button FoldrUpBtn)", Caption | Controls, clickFileList);
  prepared(explorer, R"(button TBackBtn)", Caption | Controls, [](QWidget* w) {
    clickFileList(w);
    press(w, "FoldrUpBtn");
  });
  prepared(explorer, R"(button TFrwdBtn)", Caption | Controls, [](QWidget* w) {
    clickFileList(w);
    press(w, "FoldrUpBtn");
    press(w, "TBackBtn");
  });
  add(explorer, R"(button TThumbBtn)", Opens);
  // The filter of the file list.
  prepared(explorer, R"(button (FPictBtn|FVideoBtn|FMusicBtn|FWaveBtn|FTextBtn|FDataBtn))", Controls,
           [](QWidget* w) { press(w, "FAllBtn"); });
  prepared(explorer, R"(button FAllBtn)", Controls, [](QWidget* w) { press(w, "FPictBtn"); });
  // The quick folder list is empty until the user sets it.
  add(explorer, R"(button FolderBtn)", Notice | Caption);
  // The folder's files added; the record form, shown before, shows them.
  t.push_back({explorer, R"(button TAddFldrBtn)", Opens | Records, {}, {},
               [](QWidget* w) {
                 // Pictures are what the filter adds.
                 press(w, "FPictBtn");
                 if (QWidget* form = windows::open(windows::RecordFormRequest{Kind::Picture, std::nullopt})) form->close();
               },
               formsShowTheCatalogue});
  add(explorer, R"(button TSetFontBtn)", Controls);

  // ---- the quick folder list
  const QString folders = QStringLiteral("^quick folder list");
  add(folders, R"(button SSAddFileBtn)", Controls);
  const auto twoFolders = [](QWidget* w) {
    press(w, "SSAddFileBtn");
    press(w, "SSAddFileBtn");
    auto* list = child<QAbstractItemView>(w, "ListBox1");
    clickRow(list, rows(list) - 1);
  };
  prepared(folders, R"(button (SSDelFileBtn|SSDelAllBtn|SSUpBtn))", Controls, twoFolders);
  prepared(folders, R"(button SSDownBtn)", Controls, [twoFolders](QWidget* w) {
    twoFolders(w);
    auto* list = child<QAbstractItemView>(w, "ListBox1");
    clickRow(list, 0);
  });
  prepared(folders, R"(button OKBtn1)", Closes | Files, [](QWidget* w) { press(w, "SSAddFileBtn"); });
  add(folders, R"(button CancelBtn)", Closes);

  // ---- the slide show editor
  const QString editor = QStringLiteral("^slide show editor");
  const auto showLoaded = [](QWidget* w) {
    if (auto* names = child<QComboBox>(w, "CMBSSNAME")) {
      names->setCurrentIndex(names->findText(QStringLiteral("Trip")));
      emit names->activated(names->currentIndex());
    }
  };
  const auto pictureChosen = [showLoaded](QWidget* w) {
    showLoaded(w);
    auto* tree = child<QTreeWidget>(w, "TreeView1");
    if (!tree || !tree->topLevelItemCount()) return;
    QTreeWidgetItem* pictures = tree->topLevelItem(0);
    tree->expandItem(pictures);
    if (QTreeWidgetItem* last = pictures->childCount() ? pictures->child(pictures->childCount() - 1) : nullptr) {
      tree->scrollToItem(last);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(last).center());
    }
  };
  prepared(editor, R"(button SlideViewBtn)", Controls, showLoaded);
  add(editor, R"(button SlideVwOpenBtn)", Controls);
  prepared(editor, R"(button SlideSaveBtn)", Records, [showLoaded](QWidget* w) {
    showLoaded(w);
    type(child<QLineEdit>(w, "Edit1"), QStringLiteral("Trip saved %1").arg(++typedCount));
  });
  prepared(editor, R"(button SlideRunBtn)", Dialog, showLoaded);
  prepared(editor, R"(button (SlideNewBtn|SSDelAllBtn))", Controls, showLoaded);
  add(editor, R"(button SlideAutoBtn)", Controls);
  prepared(editor, R"(button SSAddFileBtn)", Controls, [](QWidget*) { selectInTree(Kind::Picture, false); });
  add(editor, R"(button SSAddAllBtn)", Controls);
  prepared(editor, R"(button (SSDelFileBtn|SSUpBtn))", Controls, pictureChosen);
  prepared(editor, R"(button SSDownBtn)", Controls, [showLoaded](QWidget* w) {
    showLoaded(w);
    auto* tree = child<QTreeWidget>(w, "TreeView1");
    if (!tree || !tree->topLevelItemCount() || !tree->topLevelItem(0)->childCount()) return;
    QTreeWidgetItem* first = tree->topLevelItem(0)->child(0);
    tree->expandItem(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(first).center());
  });

  // ---- distribution
  const QString distribution = QStringLiteral("^distribution");
  prepared(distribution, R"(button DSExportBtn)", Controls, [](QWidget* w) { press(w, "DSCopyBtn"); });
  prepared(distribution, R"(button (DSCopyBtn|DSDeleteBtn))", Controls, [](QWidget* w) { press(w, "DSExportBtn"); });
  add(distribution, R"(button DSImportBtn)", Controls);
  add(distribution, R"(button (DSLogBtn|DSAutoBtn))", Controls);
  add(distribution, R"(button CancelBtn)", Nothing, QStringLiteral("it stops a run under way; with none it has nothing to stop"));
  prepared(distribution, R"(button DSAddBtn)", Controls, [](QWidget* w) {
    press(w, "DSDelAllBtn");
    selectInTree(Kind::Picture, false);
  });
  prepared(distribution, R"(button ORAddAllBtn)", Controls, [](QWidget* w) {
    press(w, "DSDelAllBtn");
    selectInTree(Kind::Picture, true);
  });
  prepared(distribution, R"(button (DsDelFileBtn|DSDelAllBtn))", Controls, [](QWidget* w) {
    selectInTree(Kind::Picture, true);
    press(w, "ORAddAllBtn");
    if (auto* tree = child<QTreeWidget>(w, "TreeView3"); tree && tree->topLevelItemCount())
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
  });
  t.push_back({QStringLiteral("^distribution, import"), R"(button OKBtn1)", Records | Trees, {}, {},
               [c = context](QWidget* w) { distributionReady(w, QStringLiteral("import"), c); }});
  t.push_back({QStringLiteral("^distribution, export"), R"(button OKBtn1)", Files, {}, {},
               [c = context](QWidget* w) { distributionReady(w, QStringLiteral("export"), c); }});
  t.push_back({QStringLiteral("^distribution, copy"), R"(button OKBtn1)", Files, {}, {},
               [c = context](QWidget* w) { distributionReady(w, QStringLiteral("copy"), c); }});
  t.push_back({QStringLiteral("^distribution, delete"), R"(button OKBtn1)", Files, {}, {},
               [c = context](QWidget* w) { distributionReady(w, QStringLiteral("delete"), c); }});

  // ---- commands used on their own
  add(QStringLiteral("^group chooser"), R"(menu Utilities > SelectGroup1)", Dialog);
  add(QStringLiteral("^slide shows"), R"(menu Slide Show > (RunSlideShow1|RunSlideShowonCurrentPhotoAlbum1))", Dialog);
  add(QStringLiteral("^slide shows"), R"(button (MShowBtn|SShowBtn))", Dialog | Opens);
  // Colours and options take effect at once and are kept.
  add(QStringLiteral("^utilities"), R"(menu Utilities > (SetApplicationColors1|mnuSetApplicationOptions1))",
      Files | MainWindow);


  // ---- windows of their own (help, tips, About, backup, internet address)
  add(QStringLiteral("^(AboutPelmora1|QuickTips1|GettingStarted1|mnuBackupDatabase1|mnuRestoreDatabase1|mnuOpenPicture)"),
      R"(button CancelBtn)", Closes);
  add(QStringLiteral("^AboutPelmora1"), R"(button OKBtn1)", Closes);
  add(QStringLiteral("^AboutPelmora1"), R"(menu  > \w+)", Controls);
  // The next tip. A quick tip is drawn at random and may be the one shown:
  // the tip is taken off first, so any tip shown is a change.
  prepared(QStringLiteral("^(QuickTips1|GettingStarted1)"), R"(button OKBtn1)", Controls, [](QWidget* w) {
    if (auto* memo = child<QTextEdit>(w, "Memo1")) memo->clear();
  });
  // A backup in the folder the chooser gives.
  add(QStringLiteral("^mnuBackupDatabase1"), R"(button OKBtn1)", Files | Closes);
  // The backup made before the run, which holds one group more.
  t.push_back({QStringLiteral("^mnuRestoreDatabase1"), R"(button OKBtn1)", Records | Trees, {}, {},
               [c = context](QWidget*) { c.notices->nextFolder = {c.backupFolder}; }, noWindowTwice});
  t.push_back({QStringLiteral("^mnuOpenPicture"), R"(button OKBtn1)", Opens, {}, {},
               [c = context](QWidget* w) { type(child<QLineEdit>(w, "Text1"), c.pictureUrl); }});
  addClipboardRows(t, QStringLiteral("^mnuOpenPicture"), QStringLiteral("menu PopupMenu1 > "),
                   [](QWidget* w) { return child<QLineEdit>(w, "Text1"); });
  // The help window: its history, its contents page, its topics panel.
  const QString helpWindow = QStringLiteral("^help$");
  prepared(helpWindow, R"(button TBackBtn)", Controls, [](QWidget* w) { followFirstLink(w); });
  prepared(helpWindow, R"(button TFrwdBtn)", Controls, [](QWidget* w) {
    followFirstLink(w);
    press(w, "TBackBtn");
  });
  prepared(helpWindow, R"(button THomeBtn)", Controls, [](QWidget* w) { followFirstLink(w); });
  add(helpWindow, R"(button TFindBtn)", Controls);

  // ---- e-mail with an account on the local servers
  const QString account = QStringLiteral("^e-mail with account");
  // The message on the server is listed (and shown).
  add(account, R"(button RecvBtn)", Controls);
  // Sent with the file the chooser gives as its attachment.
  prepared(account, R"(button SendBtn)", Outside, [](QWidget* w) {
    // Send mode: the window as a user writes a message.
    if (auto* mode = child<QAbstractButton>(w, "SRModeBtn"); mode && !mode->isChecked()) press(w, "SRModeBtn");
    typeTo(w, QStringLiteral("cy@example.test"));
    type(child<QLineEdit>(w, "Text3"), QStringLiteral("Pictures"));
    press(w, "OpenAttBtn");
  });
  // ---- the address book beside an e-mail window: Select adds the address
  // to the To addresses already there.
  t.push_back({QStringLiteral("^address book beside"), R"(button SelectBtn)", OtherWindows, {}, {},
               [](QWidget* w) {
                 QWidget* mail = mailWindow();
                 if (!mail) return;
                 typeTo(mail, QStringLiteral("ann@example.org;bob@example.org"));
                 type(child<QLineEdit>(w, "Text2"), QStringLiteral("cy@example.org"));
               },
               [](QWidget*) -> QString {
                 QWidget* mail = mailWindow();
                 auto* to = mail ? child<QComboBox>(mail, "CMBTOADR") : nullptr;
                 const QString shown = to ? to->currentText() : QString();
                 return shown == QLatin1String("ann@example.org;bob@example.org;cy@example.org")
                            ? QString()
                            : QStringLiteral("the To box holds \"%1\"").arg(shown);
               }});
  add(QStringLiteral("^address book beside"), R"(button (CancelBtn|HelpBtn))", Closes | Opens);

  // ---- e-mail (the rows for a run without an account; the account's
  // run has its own, above these)
  const QString mail = QStringLiteral("^e-mail(, | with account)");
  addClipboardRows(t, mail, QStringLiteral("menu  > "), [](QWidget* w) { return child<QLineEdit>(w, "Text3"); });
  t.push_back({mail, R"(button RecvBtn)", Notice, {}, QStringLiteral("You must Setup Incoming and Outgoing Mail Data")});
  t.push_back({mail, R"(button SendBtn)", Notice, {}, QStringLiteral("You must Setup Incoming and Outgoing Mail Data"),
               [](QWidget* w) { typeTo(w, QStringLiteral("ann@example.org")); }});
  add(mail, R"(button (ForwardBtn|SRModeBtn|TogMsgBtn|EMLogBtn|OpenAttBtn))", Controls);
  // The text file loads into the message memo: shown, not the page view.
  prepared(mail, R"(button OpnMsgBtn)", Controls, [](QWidget* w) {
    if (auto* memo = child<QWidget>(w, "Text4"); memo && !memo->isVisible()) press(w, "TogMsgBtn");
  });
  prepared(mail, R"(button ReplyBtn)", Controls,
           [](QWidget* w) { type(child<QLineEdit>(w, "Text2"), QStringLiteral("bob@example.org")); });
  prepared(mail, R"(button AllToBtn)", Controls, [](QWidget* w) {
    // An address in the To box's drop-down, as the address book leaves one.
    if (auto* to = child<QComboBox>(w, "CMBTOADR")) to->addItem(QStringLiteral("cy@example.org"));
    typeTo(w, QStringLiteral("ann@example.org"));
  });
  add(mail, R"(button AddrBtn)", Dialog);
  prepared(mail, R"(button AddrAddBtn)", Dialog,
           [](QWidget* w) { type(child<QLineEdit>(w, "Text2"), QStringLiteral("bob@example.org")); });
  add(mail, R"(button GoBtn)", Opens);
  prepared(mail, R"(button ConFigureBtn)", Opens, [](QWidget*) { closeTopLevel("EMailCfg1"); });

  // ---- mail accounts
  const QString accounts = QStringLiteral("^e-mail accounts");
  addClipboardRows(t, accounts, QStringLiteral("menu PopupMenu1 > "), [](QWidget* w) { return child<QLineEdit>(w, "Edit1"); });
  add(accounts, R"(button TAddBtn)", Controls);
  // A whole account typed in and stored.
  prepared(accounts, R"(button TSaveBtn)", Records, fillAccount);
  // Two accounts to move between.
  const auto twoAccounts = [](QWidget* w) {
    fillAccount(w);
    press(w, "TSaveBtn");
    fillAccount(w);
    press(w, "TSaveBtn");
  };
  prepared(accounts, R"(button TPriorBtn)", Controls, twoAccounts);
  prepared(accounts, R"(button TNextBtn)", Controls, [twoAccounts](QWidget* w) {
    twoAccounts(w);
    press(w, "TPriorBtn");
  });
  prepared(accounts, R"(button TEditBtn)", Nothing, {},
           {});
  t.back().why = QStringLiteral("the dialog shows its account open for editing already");
  prepared(accounts, R"(button TDeleteBtn)", Records, [](QWidget* w) {
    fillAccount(w);
    press(w, "TSaveBtn");
  });
  add(accounts, R"(button TCancelBtn)", Closes);
  // The user name copied from the address.
  prepared(accounts, R"(button CpyUsrBtn)", Controls, [](QWidget* w) {
    press(w, "TAddBtn");
    type(child<QLineEdit>(w, "Edit6"), QStringLiteral("ann@example.org"));
  });
  add(accounts, R"(button (POPPassBtn1|SMTPPassBtn))", Controls);
  add(accounts, R"(button (ScrollLeftButton|ScrollRightButton))", Controls);

  // ---- the address book
  const QString book = QStringLiteral("^address book");
  addClipboardRows(t, book, QStringLiteral("menu PopupMenu1 > "), [](QWidget* w) { return child<QLineEdit>(w, "Text1"); });
  prepared(book, R"(button OKBtn1)", Files | Controls, fillAddress);
  add(book, R"(button SelectBtn)", Nothing,
      QStringLiteral("Select copies into the e-mail window's To box; none is open here"));
  add(book, R"(button CancelBtn)", Closes);

  // ---- printing
  const QString printPictures = QStringLiteral("^print pictures");
  addClipboardRows(t, printPictures, QStringLiteral("menu PopupMenu1 > "), [](QWidget* w) { return child<QLineEdit>(w, "Text1"); });
  // The caption's and the description's fonts and colours, in the preview.
  add(printPictures, R"(button (TFontBtn|TextClrBtn|DFontBtn|DClrBtn))", Controls);
  // Printed: with no printer here, to a PDF file.
  add(QStringLiteral("^print "), R"(button OKBtn1)", Files);
  add(QStringLiteral("^print "), R"(button CancelBtn)", Closes);

  // ---- every window's help (last: rows above may say otherwise)
  add({}, R"(menu &Help > (Help\w*|SearchforHelpTopic1|HelpIndex1))", Opens);
  add({}, QStringLiteral("button (%1)").arg(help), Opens);
  prepared({}, R"(menu &Help > (GettingStarted1|QuickTips1))", Opens, [](QWidget*) { closeTopLevel("QuikTips1"); });
  add({}, R"(menu &Help > (AboutPelmora1|mnuHelpAboutViewer1))", Opens | Dialog);

  // ---- dialogs' own buttons (pressed before the dialog is cancelled)
  const QString dialog = QStringLiteral("^dialog ");
  add(dialog, QStringLiteral("button (%1)").arg(help), Opens);
  // A value tried: the preview shows it; Reset goes back to the picture.
  prepared(dialog, R"(button PreViewBtn)", Controls, tried());
  prepared(dialog, R"(button ResetBtn)", Controls, [try_ = tried()](QWidget* w) {
    try_(w);
    press(w, "PreViewBtn");
  });
  // The text's font and colours show in the dialog's sample.
  add(dialog, R"(button (FontBtn|TextClrBtn|TexShwClrBtn|TextHLghtClrBtn|TextRectClrBtn))", Controls);
  add(dialog, R"(button StrtSrchBtn)", Nothing,
      QStringLiteral("the folder chosen is where OK's search will start; the dialog does not show it"));
  add(dialog, R"(button FolderBtn)", Controls);
  // Merge Photos: a photo added to the merge, and taken off again.
  add(dialog, R"(button Open1Btn)", Controls);
  prepared(dialog, R"(button DelImage1Btn)", Controls, [](QWidget* w) { press(w, "Open1Btn"); });

  return t;
}

std::vector<DialogInput> dialogInputs(const TableContext& context) {
  std::vector<DialogInput> d;
  const QStringList ok{QStringLiteral("OKBtn1")};
  const auto nudged = [](QWidget* w, int) { nudge(w); };
  // The login: a wrong password first (the catalogue's is told only after
  // the program says so), then the right one.
  d.push_back({QStringLiteral("DBLogin1"),
               [c = context](QWidget* w, int showing) {
                 type(child<QLineEdit>(w, "Password"), showing == 0 ? QStringLiteral("not the key") : c.password);
               },
               ok});
  // The group chooser: the last group picked with the mouse, then OK.
  d.push_back({QStringLiteral("SelGroup1"),
               [](QWidget* w, int) {
                 auto* list = w->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
                 clickRow(list, rows(list) - 1);
               },
               ok});
  // The stored show picked, then OK.
  d.push_back({QStringLiteral("SelSShow1"),
               [](QWidget* w, int) {
                 auto* list = w->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
                 clickRow(list, rowStarting(list, 0, QStringLiteral("Trip")));
               },
               ok});
  // A show runs to its end; Esc ends it before.
  d.push_back({QStringLiteral("TSLSRun1"), {}, {}, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, true});
  // A quick show of the first album, as the dialog offers it.
  d.push_back({QStringLiteral("TQuikShow1"), {}, ok});
  // The effect dialogs: each value moved a little from where it stands.
  for (const char* name : {"TAddEffect1", "TADDBlur1", "TAddUnShrp1", "TImagPrmpt1", "TNewValue1"})
    d.push_back({QString::fromLatin1(name), nudged, ok});
  d.push_back({QStringLiteral("TAddLens1"), [](QWidget* w, int) { lensValues(w); }, ok});
  d.push_back({QStringLiteral("TAddPostrz1"), [](QWidget* w, int) { castValues(w); }, ok});
  d.push_back({QStringLiteral("TFindText1"), [](QWidget* w, int) { type(child<QLineEdit>(w, "Text1"), QStringLiteral("line")); },
               ok});
  d.push_back({QStringLiteral("TFindFile1"), [](QWidget* w, int) { type(child<QLineEdit>(w, "Text1"), QStringLiteral("*.jpg")); },
               ok});
  d.push_back({QStringLiteral("TNewFolder1"),
               [](QWidget* w, int showing) {
                 auto* name = child<QLineEdit>(w, "Text1");
                 if (name) type(name, name->text() + QStringLiteral("Sweep folder %1").arg(showing + 1));
               },
               ok});
  // The address book: a name and address added (OK keeps it up).
  d.push_back({QStringLiteral("TMailAddr1"), [](QWidget* w, int) { fillAddress(w); }, ok, {}, false, true});
  // Printing: the dialog's OK, then the system's print dialog printing to
  // the PDF file it offers (there is no printer here); the dialog stays up.
  d.push_back({QStringLiteral("TPrintImg1"), {}, ok, {}, false, true});
  d.push_back({QStringLiteral("TORPrint1"), {}, ok, {}, false, true});
  // A PDF of a name of its own: the one offered may be there from an
  // earlier print.
  d.push_back({QStringLiteral("QPrintDialog"),
               [c = context](QWidget* w, int showing) {
                 for (QLineEdit* e : w->findChildren<QLineEdit*>())
                   if (e->isVisible() && e->text().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                     type(e, c.outDir + QStringLiteral("/Printed%1.pdf").arg(showing + 1));
               },
               {QStringLiteral("Print")}});
  // Colours and options: the bold option turned over.
  d.push_back({QStringLiteral("TSetConf1"),
               [](QWidget* w, int) {
                 if (auto* bold = child<QAbstractButton>(w, "CHKBOLD")) QTest::mouseClick(bold, Qt::LeftButton);
               },
               ok});
  // The quick folder list: one folder added.
  d.push_back({QStringLiteral("TSetFolder1"), [](QWidget* w, int) { press(w, "SSAddFileBtn"); }, ok});
  // Backup into the folder the chooser gives; restore from the backup made
  // before the run.
  d.push_back({QStringLiteral("TBkUpRest1"),
               [c = context](QWidget* w, int) {
                 auto* restore = child<QAbstractButton>(w, "RDOPTION2");
                 if (restore && restore->isChecked()) c.notices->nextFolder = {c.backupFolder};
               },
               ok});
  // Its OK opens the address and leaves the dialog up for the next.
  d.push_back({QStringLiteral("TGetURL1"), [c = context](QWidget* w, int) { type(child<QLineEdit>(w, "Text1"), c.pictureUrl); },
               ok, {}, false, true});
  // New Image: a name of its own each time, 90 high and 120 wide; the
  // second OK makes it.
  d.push_back({QStringLiteral("TNewImage1"),
               [](QWidget* w, int showing) {
                 type(child<QLineEdit>(w, "Text3"), QStringLiteral("Gradient%1").arg(showing + 1));
                 type(child<QLineEdit>(w, "Text1"), QStringLiteral("90"));
                 type(child<QLineEdit>(w, "Text2"), QStringLiteral("120"));
               },
               {QStringLiteral("OKBtn1"), QStringLiteral("OKBtn2")}});
  // A picture half as wide (the height follows it).
  d.push_back({QStringLiteral("TReSize1"),
               [](QWidget* w, int) {
                 if (auto* width = child<QAbstractSpinBox>(w, "SpinWidth1")) {
                   width->setFocus();
                   width->selectAll();
                   QTest::keyClicks(width, QStringLiteral("160"));
                 }
               },
               ok});
  d.push_back({QStringLiteral("TAddText1"),
               [](QWidget* w, int) {
                 if (auto* text = child<QPlainTextEdit>(w, "Text1")) {
                   text->setFocus();
                   text->selectAll();
                   QTest::keyClicks(text, QStringLiteral("Summer"));
                 }
               },
               ok});
  // The second effect page, its values moved; offered only to try effects
  // out, the dialog has Close alone.
  d.push_back({QStringLiteral("TPreviews"),
               [](QWidget* w, int) {
                 auto* pages = w->findChild<QAbstractItemView*>(QStringLiteral("Pages"));
                 clickRow(pages, 1);
                 nudge(w);
               },
               {QStringLiteral("OKBtn1|CancelBtn")}});
  // A second photo to merge, its share moved.
  d.push_back({QStringLiteral("TMergePic1"),
               [](QWidget* w, int) {
                 press(w, "Open1Btn");
                 nudge(w);
               },
               ok});
  Q_UNUSED(context);
  return d;
}

}  // namespace sweep
