// The whole program as a person uses it: started the way main starts it, on
// a catalogue holding every kind of record and a folder of real files, each
// window reached through its menu item, tool button or tree, every enabled
// command and button of each window used once, then the program ended with
// its exit key. Any crash, stuck event loop, internal error shown to the
// user or broken connection fails the run, and so does a catalogue that
// lost a record or fails its integrity check.
//
// Each test takes one group of windows, so ctest runs the groups side by
// side.

#include "EveryCommandEffects.h"
#include "SweepSupport.h"
#include "TestSupport.h"
#include "MediaFixtures.h"
#include "HttpTestServer.h"
#include "MailServers.h"
#include "PrivateSecretService.h"

#include "browse/SlideShowStore.h"
#include "browse/ThumbnailWindow.h"
#include "core/CatalogDb.h"
#include "core/FileStamps.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "output/MailAccounts.h"
#include "output/Packages.h"
#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "shell/Startup.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <deque>

using windows::Form;

namespace {

// Faults being mended on another branch right now. The sweep uses their
// commands all the same and expects their symptom among its findings; once
// the fault is mended the symptom goes and the run fails, asking for the
// entry to go too. Window label part, command key part, symptom part, why.
struct KnownFault {
  const char* window;
  const char* command;
  const char* symptom;
  const char* why;
};
constexpr std::array<KnownFault, 0> kKnownFaults{};

// Takes the known faults' findings out of problems; a known fault whose
// window was swept but whose symptom did not come is a finding of its own.
void settleKnownFaults(QStringList& problems, const std::deque<sweep::Exercised>& used) {
  for (const KnownFault& f : kKnownFaults) {
    const auto isIt = [&f](const QString& line) {
      return line.contains(QLatin1String(f.window)) && line.contains(QLatin1String(f.command)) &&
             line.contains(QLatin1String(f.symptom));
    };
    const qsizetype before = problems.size();
    problems.removeIf(isIt);
    const bool swept = std::any_of(used.begin(), used.end(), [&f](const sweep::Exercised& e) {
      return e.window.contains(QLatin1String(f.window));
    });
    if (swept && problems.size() == before)
      problems << QStringLiteral("the known fault of %1: %2 (%3) no longer shows: take its entry out of kKnownFaults")
                      .arg(QLatin1String(f.window), QLatin1String(f.command), QLatin1String(f.why));
  }
}

QByteArray encoded(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, format, quality);
  return bytes;
}

QImage gradientPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(30, 90, 200));
  g.setColorAt(1, QColor(240, 200, 40));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
  return img;
}

// A JPEG whose EXIF block says "turn a quarter clockwise to show".
QByteArray exifTurnedJpeg(const QImage& img) {
  QByteArray jpeg = encoded(img, "JPEG", 90);
  QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
  tiff += QByteArray("\x00\x01", 2);                                                  // one entry
  tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12);         // Orientation = 6
  tiff += QByteArray(4, '\0');                                                        // no next entry list
  const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  const int length = int(app1.size()) + 2;
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  segment += app1;
  // After the JFIF segment that the writer puts first.
  const int jfifLength = (uchar(jpeg[4]) << 8) | uchar(jpeg[5]);
  jpeg.insert(4 + jfifLength, segment);
  return jpeg;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct FixtureRecord {
  QString table;
  qint64 id;
  QString name;
};

class EveryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.isValid() && out.isValid());
    // The program's own files and anything a chooser or the toolkit writes
    // stay in the temporary folders.
    // The libraries' caches (GStreamer's plugin registry, fontconfig) stay
    // where they are: rebuilding them would stall the first video.
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
      qputenv("XDG_CACHE_HOME", QDir::home().filePath(QStringLiteral(".cache")).toLocal8Bit());
    qputenv("HOME", fixture.path().toLocal8Bit());
    // The program folder as the build lays it out: help pages, button
    // pictures and tips beside the databases.
    testing_support::copyProgramData(folder.path());
    makeFiles();
    fillCatalogue();
    makePackage();
    makeBackup();
    QFile photo(fx("photo.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    server.route(QStringLiteral("/photo.jpg"), {200, photo.readAll(), "image/jpeg"});
  }

  // A backup of the catalogue as it starts, with one group more: a restore
  // shows it came back.
  void makeBackup() {
    db::Database::closeAll();
    backupFolder = QDir(out.path()).filePath(QStringLiteral("Backup"));
    ASSERT_TRUE(QDir().mkpath(backupFolder));
    for (const char* name : {"Kesmere.MDB", "PackFile.MDB"})
      ASSERT_TRUE(QFile::copy(folder.file(QString::fromLatin1(name)), backupFolder + "/" + name));
    auto d = db::Database::open(backupFolder + QStringLiteral("/Kesmere.MDB"), {}, nullptr);
    ASSERT_TRUE(d);
    insert(*d, "Groups", {"GroupName", "GroupDesc"}, {"Restored group", "From the backup"});
    d.reset();
    db::Database::closeAll();
  }
  void TearDown() override { AppGlobals = TGlobals{}; }

  QString fx(const QString& name) const { return QDir(fixture.path()).filePath(name); }

  void makeFiles() {
    const QImage photo = gradientPicture(640, 480);
    ASSERT_TRUE(writeFile(fx("photo.jpg"), encoded(photo, "JPEG", 95)));
    ASSERT_TRUE(writeFile(fx("image.png"), encoded(gradientPicture(200, 120), "PNG")));
    ASSERT_TRUE(writeFile(fx("turned.jpg"), exifTurnedJpeg(gradientPicture(300, 200))));
    const std::pair<const char*, const char*> media[] = {
        {"keys.mp4", "sound.mp4"}, {"onekey.mp4", "silent.mp4"}, {"song.mp3", "tone.mp3"}, {"tone.wav", "tone.wav"}};
    for (const auto& [from, to] : media) {
      const QString made = testing_support::mediaFile(QString::fromLatin1(from));
      ASSERT_TRUE(QFile::copy(made, fx(QString::fromLatin1(to)))) << from;
    }
    ASSERT_TRUE(writeFile(fx("notes.txt"), "Notes for the trip.\nSecond line.\n"));
    ASSERT_TRUE(writeFile(fx("page.html"),
                          "<html><head><title>Trip</title></head><body><h1>Trip</h1><p>A page.</p></body></html>"));
    QPdfWriter pdf(fx("twopages.pdf"));
    QPainter p(&pdf);
    p.drawText(QPointF(200, 400), QStringLiteral("Page one"));
    pdf.newPage();
    p.drawText(QPointF(200, 400), QStringLiteral("Page two"));
    p.end();
    ASSERT_GT(QFileInfo(fx("twopages.pdf")).size(), 0);
  }

  qint64 insert(db::Database& d, const QString& table, const QStringList& columns, const QVariantList& values) {
    QStringList quoted, marks;
    for (const QString& c : columns) {
      quoted << '"' + c + '"';
      marks << QStringLiteral("?");
    }
    db::Error e;
    EXPECT_TRUE(d.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(',')),
                       values, &e))
        << e.message.toStdString();
    return d.lastInsertId();
  }

  void fillCatalogue() {
    auto d = db::Database::open(folder.catalog(), {}, nullptr);
    ASSERT_TRUE(d);
    const QString group = QStringLiteral("Family");
    const QString stamp = QStringLiteral("2026-03-04 05:06:07");
    const auto groupRow = [&](const QString& name, bool spare) {
      const qint64 id = insert(*d, "Groups", {"GroupName", "GroupDesc", "GroupComments", "DateCreated", "DateLastUpdated"},
                               {name, name + " pictures", name + " comments", stamp, stamp});
      if (!spare) records.push_back({"Groups", id, name});
    };
    groupRow(group, false);
    groupRow(QStringLiteral("Travel"), false);
    // Spare rows are for the commands that delete: they may go.
    groupRow(QStringLiteral("Spare group"), true);
    const struct {
      Kind kind;
      const char* list;
      std::vector<std::pair<const char*, const char*>> items;  // name, file
    } lists[] = {
        {Kind::Picture, "Holiday", {{"Beach", "photo.jpg"}, {"Logo", "image.png"}, {"Turned", "turned.jpg"}}},
        {Kind::Video, "Films", {{"With sound", "sound.mp4"}, {"Silent", "silent.mp4"}}},
        {Kind::Music, "Songs", {{"Tone", "tone.mp3"}, {"Tone again", "tone.mp3"}}},
        {Kind::Sound, "Effects", {{"Beep", "tone.wav"}, {"Beep again", "tone.wav"}}},
        {Kind::Document, "Papers", {{"Notes", "notes.txt"}, {"Page", "page.html"}, {"Paper", "twopages.pdf"}}},
    };
    for (const auto& l : lists) {
      const ItemKind& k = KindOf(l.kind);
      const QString list = QString::fromLatin1(l.list);
      const auto listRow = [&](const QString& name, bool spare) {
        QStringList columns{k.listNameField, k.listDescField, k.listCommentsField, "DateCreated", k.listLastUpdatedField};
        QVariantList values{name, name + " description", name + " comments", stamp, stamp};
        if (!k.listIconField.isEmpty()) {
          columns << k.listIconField;
          values << fx("image.png");
        }
        const qint64 id = insert(*d, k.listTable, columns, values);
        if (!spare) records.push_back({k.listTable, id, name});
      };
      listRow(list, false);
      listRow(QStringLiteral("Spare list"), true);
      // The spare item has a file of its own: deleting it from the disk
      // leaves the others theirs.
      auto items = l.items;
      const QString spareFile = QStringLiteral("spare-") + QString::fromLatin1(l.items.front().second);
      QFile::copy(fx(QString::fromLatin1(l.items.front().second)), fx(spareFile));
      spareFiles.push_back(spareFile.toStdString());
      items.push_back({"Spare item", spareFiles.back().c_str()});
      // Two commands of the main window take a picture out of the catalogue.
      if (l.kind == Kind::Picture) items.push_back({"Spare item two", spareFiles.back().c_str()});
      for (const auto& [name, file] : items) {
        const QString path = fx(QString::fromLatin1(file));
        // Every field filled, as a record a user kept for a while.
        QStringList columns{k.itemListField, k.itemNameField,  k.itemDescField,        k.itemPathField,
                            k.itemGroupField, k.itemFileNameField, k.itemSearchField,  "FileType",
                            k.itemCommentsField, "DateCreated", k.itemLastUpdatedField, "SDateCreated",
                            k.itemSizeField};
        QVariantList values{list, QString::fromLatin1(name), QString::fromLatin1(name) + " description", path, group,
                            QString::fromLatin1(file), QString::fromLatin1(name) + " words", "  8 - Considerable Value",
                            QString::fromLatin1(name) + " comments", stamp, stamp, SortableDateTime(QDateTime::fromString(stamp, Qt::ISODate)),
                            QFileInfo(path).size()};
        if (!k.itemPictureField.isEmpty()) {
          // A stored picture: the record holds the file's own bytes.
          QFile f(path);
          EXPECT_TRUE(f.open(QIODevice::ReadOnly));
          columns << k.itemPictureField;
          values << f.readAll();
        }
        const qint64 id = insert(*d, k.itemTable, columns, values);
        if (QString::fromLatin1(name).startsWith(QLatin1String("Spare"))) continue;
        records.push_back({k.itemTable, id, QString::fromLatin1(name)});
        if (l.kind == Kind::Picture && showPictures.size() < 2) showPictures.push_back({path, id});
      }
    }
    SlideShow show;
    show.name = QStringLiteral("Trip");
    show.description = QStringLiteral("Summer trip");
    show.pictures = showPictures;
    show.music = {{fx("tone.mp3"), 1}};
    // A short show: a picture every second and a half.
    show.settings.pictureSeconds = 1;
    show.hasSettings = true;
    QString why;
    ASSERT_TRUE(SlideShowStore(d).save(show, &why)) << why.toStdString();
    records.push_back({"SlideShowEffects", d->scalar("SELECT ID FROM SlideShowEffects").toLongLong(), "Trip"});
  }

  // A package the program's own export made, holding the album.
  void makePackage() {
    packages::ExportJob job;
    job.catalogPath = folder.catalog();
    job.templatePath = folder.file(QStringLiteral("PackFile.MDB"));
    job.target = packages::namesFor(fx("Trip"));
    job.entries.push_back({Kind::Picture, true, QStringLiteral("Holiday"), -1});
    job.entries.push_back({Kind::Picture, false, QStringLiteral("Holiday"), showPictures.front().recordId});
    work::SimpleControl control;
    const packages::RunResult r = packages::exportPackage(job, control);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(QFile::exists(job.target.zip));
    // Only the zip is the package a user receives.
    QFile::remove(job.target.database);
    db::Database::closeAll();
  }

  // ---- the user's ways in

  static void command(const char* name) {
    QAction* a = Tessary1->Action(QString::fromLatin1(name));
    if (!a) {
      ADD_FAILURE() << "no command " << name;
      return;
    }
    a->trigger();
  }
  static void press(const char* name) {
    GlowButton* b = Tessary1->Button(QString::fromLatin1(name));
    if (!b) {
      ADD_FAILURE() << "no button " << name;
      return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static void showPage(Kind k) {
    QTabBar* bar = Tessary1->PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(k)).center());
  }
  // The first item of the kind's first list, opened so a click can reach it.
  static QTreeWidgetItem* firstItem(Kind k) {
    QTreeWidget* t = Tessary1->TreeOf(k);
    QTreeWidgetItem* root = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr;
    if (!root) return nullptr;
    FillListNode(root);
    t->expandItem(root);
    return root->childCount() ? root->child(0) : nullptr;
  }
  static void clickItem(Kind k, bool twice) {
    showPage(k);
    QTreeWidget* t = Tessary1->TreeOf(k);
    QTreeWidgetItem* item = firstItem(k);
    if (!item) {
      ADD_FAILURE() << "no item in tree " << int(k);
      return;
    }
    t->scrollToItem(item);
    const QPoint at = t->visualItemRect(item).center();
    // A double-click as the window system delivers it: a click, then the
    // second press. The view takes a lone double-click event on an item it
    // did not see pressed (the tree reloaded since) as a mere press.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
  }
  // The newest window the registry opened for R.
  template <class R>
  static QWidget* opened() {
    if (QMdiSubWindow* a = Tessary1->MdiArea()->activeSubWindow(); a && windows::isWindowFor<R>(a->widget()))
      return a->widget();
    const auto subs = Tessary1->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
      if (windows::isWindowFor<R>((*it)->widget())) return (*it)->widget();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && windows::isWindowFor<R>(w)) return w;
    return nullptr;
  }
  static QWidget* shownForm(Form f) {
    QWidget* w = windows::form(f);
    return w && w->isVisible() ? w : nullptr;
  }
  // Opens a file through File > Open File, the chooser taking it.
  template <class R>
  QWidget* openFile(sweep::Sweeper& s, const QString& name) {
    s.notices->nextOpen = {fx(name)};
    command("mnuOpenFile1");
    testing_support::waitUntil([] { return opened<R>() != nullptr; }, 10000);
    return opened<R>();
  }

  // ---- the run

  // Starts the program as main does, runs the script once the trees are
  // loaded, then exits with F12: after closing every window (closeFirst), or
  // with what the script left open. Returns what was used in each window.
  // atStart: set up the sweeper before the program starts (how the start's
  // own dialogs are answered).
  std::deque<sweep::Exercised> runProgram(const std::function<void(sweep::Sweeper&)>& script, bool closeFirst = true,
                                          const std::function<void(sweep::Sweeper&)>& atStart = {}) {
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    QApplication::setOrganizationName(QStringLiteral("Pelmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    sweep::Sweeper s(fixture.path(), out.path());
    s.watchedFolders = {fixture.path(), out.path(), folder.path()};
    const sweep::TableContext context{fixture.path(), out.path(),
                                      folder.catalog(), password,
                                      s.notices,     server.url(QStringLiteral("/photo.jpg")),
                                      backupFolder};
    s.effects = sweep::effectTable(context);
    s.dialogs = sweep::dialogInputs(context);
    if (atStart) atStart(s);
    bool exited = false;
    // The script starts once main's event loop runs with the main window shown.
    QTimer starter;
    bool started = false;
    QObject::connect(&starter, &QTimer::timeout, [&] {
      // From main's own loop: a dialog of the start (the login) runs a
      // loop of its own, and a script started in it would keep it open.
      if (started || !Tessary1 || !Tessary1->isVisible() || QThread::currentThread()->loopLevel() > 1 ||
          QApplication::activeModalWidget())
        return;
      started = true;
      starter.stop();
      s.step(QStringLiteral("start"), [&] {
        EXPECT_TRUE(testing_support::waitUntil([] { return Tessary1 && !Tessary1->Trees->anyLoaderRunning(); }));
      });
      s.answering = s.notices->answering = sweep::Answering::Plain;
      s.expectedError.clear();
      s.closeAllButMain();
      // A record current in every tree, chosen with the mouse.
      for (const ItemKind& k : ItemKinds())
        s.step(QStringLiteral("select the first %1 item").arg(k.pageCaption), [&] { clickItem(k.kind, false); });
      showPage(Kind::Picture);
      script(s);
      if (closeFirst) s.closeAllButMain();
      EXPECT_TRUE(s.waitForBackgroundWork());
      // Ending the program may lose picture edits: the user agrees.
      s.notices->yesToQuestions = true;
      s.step(QStringLiteral("exit with F12"), [&] {
        Tessary1->activateWindow();
        testing_support::waitUntil([] { return QApplication::activeWindow() == Tessary1; }, 5000);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Tessary1, Qt::Key_F12);
      });
      exited = Tessary1 && !Tessary1->isVisible();
      if (!exited) {
        QWidget* active = QApplication::activeWindow();
        ADD_FAILURE() << "F12 did not end the program; active window: "
                      << (active ? active->metaObject()->className() : "none") << ", Exit's key: "
                      << Tessary1->Action(QStringLiteral("Exit1"))->shortcut().toString().toStdString();
        Tessary1->Action(QStringLiteral("Exit1"))->trigger();
        if (Tessary1->isVisible()) QApplication::quit();
      }
    });
    starter.start(10);
    const int rc = RunPelmora();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(exited);

    std::fprintf(stderr, "\nWindows and the commands and buttons used in each:\n");
    for (const sweep::Exercised& e : s.exercised)
      std::fprintf(stderr, "  %-70s %3d commands %3d buttons\n", qPrintable(e.window), e.commands, e.buttons);
    for (const sweep::Exercised& e : s.exercised)
      if (!e.window.startsWith(QLatin1String("dialog"))) {
        EXPECT_GT(e.total(), 0) << e.window.toStdString();
      }
    if (qEnvironmentVariableIsSet("PELMORA_SWEEP_LOG"))
      for (const QString& l : s.log) std::fprintf(stderr, "  log: %s\n", qPrintable(l));
    settleKnownFaults(s.problems, s.exercised);
    EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join('\n').toStdString();
    checkCatalogue();
    return s.exercised;
  }

  void checkCatalogue() {
    db::Database::closeAll();
    db::Error e;
    auto d = db::Database::open(folder.catalog(), password, &e);
    ASSERT_TRUE(d) << e.message.toStdString();
    EXPECT_EQ(d->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // Nothing answered No to may have gone from the fixture folder either.
    for (const char* f : {"photo.jpg", "image.png", "turned.jpg", "sound.mp4", "silent.mp4", "tone.mp3", "tone.wav",
                          "notes.txt", "page.html", "twopages.pdf", "Trip.ZIP"})
      EXPECT_TRUE(QFile::exists(fx(QString::fromLatin1(f)))) << f << " is gone";
    for (const FixtureRecord& r : records) {
      const QVariant there = d->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ID = ?").arg(r.table), {r.id});
      EXPECT_EQ(there.toInt(), 1) << r.table.toStdString() << " lost " << r.name.toStdString();
    }
  }

  testing_support::TempProgramFolder folder;
  QTemporaryDir fixture, out;
  std::vector<FixtureRecord> records;
  std::deque<std::string> spareFiles;  // the spare items' files, free to go
  std::vector<SlideShowItem> showPictures;
  QString password;  // the catalogue's, for the keyed run
  QString backupFolder;
  testing_support::HttpTestServer server;  // hands out a picture
};

// Page buttons and the trees' sort menu of the pages after the first.
QStringList pageOnly(QChar letter) {
  return {QStringLiteral("button ") + letter, QStringLiteral("SortbyPhotoAlbum1"), QStringLiteral("SortByName1"),
          QStringLiteral("SortbyGroup1"), QStringLiteral("SortView1"), QStringLiteral("SortbyDateCreated1"),
          QStringLiteral("SortbySize1"), QStringLiteral("SortbyPriority1"), QStringLiteral("SortbyLocation1"),
          QStringLiteral("Expand1"), QStringLiteral("Collapse1")};
}

}  // namespace

TEST_F(EveryCommand, MainWindow) {
  runProgram([&](sweep::Sweeper& s) {
    // A picture and a document open, so Close, Back, Forward and Save have
    // windows to act on.
    s.step("open a picture and a document", [&] {
      openFile<windows::PictureRequest>(s, "photo.jpg");
      openFile<windows::DocumentRequest>(s, "notes.txt");
    });
    // Exit ends the run (last step); the password tool starts another
    // program and ends this one.
    const QStringList leave{QStringLiteral("Exit1"), QStringLiteral("mnuSetPasswordSecurityonPelmoraDatabase1")};
    s.sweepWindow(QStringLiteral("main window, page Photo Albums"), [] { return Tessary1; }, leave);
    const std::pair<Kind, char> pages[] = {{Kind::Video, 'V'}, {Kind::Music, 'M'}, {Kind::Sound, 'S'}, {Kind::Document, 'D'}};
    for (const auto& [kind, letter] : pages) {
      QStringList skip = leave;
      // Everything but the page's own buttons and the trees' menu was used above.
      for (const QString& key : sweep::commandKeys(Tessary1)) {
        bool keep = false;
        for (const QString& part : pageOnly(QLatin1Char(letter))) keep = keep || key.contains(part);
        if (!keep) skip << key;
      }
      s.sweepWindow(QStringLiteral("main window, page ") + KindOf(kind).pageCaption,
                    [kind = kind] {
                      showPage(kind);
                      return Tessary1;
                    },
                    skip);
    }
  });
}

namespace {
// Modal dialogs are used by the guard; each named one must have come up.
void expectDialogs(const std::deque<sweep::Exercised>& used, const QStringList& classes) {
  for (const QString& c : classes) {
    bool seen = false;
    for (const sweep::Exercised& e : used) seen = seen || e.window.contains(QStringLiteral("(%1)").arg(c));
    EXPECT_TRUE(seen) << c.toStdString() << " never came up";
  }
}
}  // namespace

TEST_F(EveryCommand, CatalogueForms) {
  const auto used = runProgram([&](sweep::Sweeper& s) {
    const struct {
      Kind kind;
      const char* infoButton;
      Form info;
      const char* listButton;
      Form list;
    } kinds[] = {
        {Kind::Picture, "APictInfoBtn", Form::PictInfo1, "ANewBtn", Form::AddAlbum1},
        {Kind::Video, "VHomeBtn", Form::VidInfo1, "VNewBtn", Form::AddVidLst1},
        {Kind::Music, "MHomeBtn", Form::MusInfo1, "MNewBtn", Form::AddMusLst1},
        {Kind::Sound, "SHomeBtn", Form::SndInfo1, "SNewBtn", Form::AddSndLst1},
        {Kind::Document, "DHomeBtn", Form::DocInfo1, "DNewBtn", Form::AddDocLst1},
    };
    for (const auto& k : kinds) {
      const QString page = KindOf(k.kind).pageCaption;
      s.sweepWindow(QStringLiteral("record form, ") + page, [&] {
        showPage(k.kind);
        press(k.infoButton);
        return shownForm(k.info);
      });
      s.sweepWindow(QStringLiteral("list editor, ") + page, [&] {
        showPage(k.kind);
        press(k.listButton);
        return shownForm(k.list);
      });
    }
    s.sweepWindow(QStringLiteral("groups editor"), [] {
      command("mnuAddandMaintainGroups1");
      return shownForm(Form::Groups1);
    });
    s.use(QStringLiteral("group chooser"), QStringLiteral("menu Utilities > SelectGroup1"), [] { command("SelectGroup1"); });
  });
  expectDialogs(used, {"TSelGroup1"});
}

TEST_F(EveryCommand, PictureFromFileAndRecord) {
  runProgram([&](sweep::Sweeper& s) {
    s.sweepWindow(QStringLiteral("picture window, photo.jpg"),
                  [&] { return openFile<windows::PictureRequest>(s, QStringLiteral("photo.jpg")); });
    s.sweepWindow(QStringLiteral("picture window, stored picture"), [&] {
      clickItem(Kind::Picture, true);
      // The record's own window, not one left showing photo.jpg.
      const auto stored = []() -> QWidget* {
        QWidget* w = opened<windows::PictureRequest>();
        const auto* shown = dynamic_cast<const windows::ShownPicture*>(w);
        return shown && shown->shownPictureId() >= 0 ? w : nullptr;
      };
      testing_support::waitUntil([&] { return stored() != nullptr; }, 10000);
      return stored();
    });
  });
}

TEST_F(EveryCommand, PictureTurnedAndPng) {
  runProgram([&](sweep::Sweeper& s) {
    for (const char* file : {"turned.jpg", "image.png"})
      s.sweepWindow(QStringLiteral("picture window, ") + file,
                    [&] { return openFile<windows::PictureRequest>(s, QString::fromLatin1(file)); });
  });
}

TEST_F(EveryCommand, Players) {
  runProgram([&](sweep::Sweeper& s) {
    for (const char* file : {"sound.mp4", "silent.mp4", "tone.mp3", "tone.wav"})
      s.sweepWindow(QStringLiteral("player, ") + file,
                    [&] { return openFile<windows::PlayerRequest>(s, QString::fromLatin1(file)); });
  });
}

TEST_F(EveryCommand, Documents) {
  runProgram([&](sweep::Sweeper& s) {
    for (const char* file : {"notes.txt", "page.html", "twopages.pdf"}) {
      const QString label = QStringLiteral("document viewer, ") + file;
      s.sweepWindow(label, [&] { return openFile<windows::DocumentRequest>(s, QString::fromLatin1(file)); });
    }
  });
}

// The thumbnail window's only command: a double click on a thumbnail, once
// the pictures are in.
const std::vector<sweep::Sweeper::Gesture> kThumbnailGestures{
    {QStringLiteral("double-click the first thumbnail"), [](QWidget* w) {
       auto* view = w->findChild<QListView*>();
       if (!view || !testing_support::waitUntil([view] { return view->model() && view->model()->rowCount() > 0; }, 10000)) {
         ADD_FAILURE() << "no thumbnail to double-click";
         return;
       }
       // The thumbnails all in (the list is rebuilt while they come).
       if (auto* thumbs = qobject_cast<TMDIChild5*>(w))
         testing_support::waitUntil([thumbs] { return !thumbs->Filling(); }, 15000);
       // The list lays its items out in batches: the first one placed.
       const QModelIndex first = view->model()->index(0, 0);
       testing_support::waitUntil([&] { return !view->visualRect(first).isEmpty(); }, 10000);
       view->scrollTo(first);
       // A double click as the mouse gives it: press, release, then the
       // second press (the test library's double click alone skips the
       // first release, and an item view then sees no double click).
       const QPoint at = view->visualRect(first).center();
       QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
       QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
     }}};

TEST_F(EveryCommand, ThumbnailsAndScanner) {
  runProgram([&](sweep::Sweeper& s) {
    s.sweepWindow(QStringLiteral("thumbnails, photo album"), [] {
      showPage(Kind::Picture);
      press("AThumbBtn");
      return opened<windows::ThumbnailRequest>();
    }, {}, kThumbnailGestures);
    s.sweepWindow(QStringLiteral("thumbnails, scanner"), [] {
      command("mnuTwainAcquirePicture1");
      return opened<windows::ThumbnailRequest>();
    }, {}, kThumbnailGestures);
  });
}

TEST_F(EveryCommand, ExplorerAndFolderList) {
  runProgram([&](sweep::Sweeper& s) {
    s.sweepWindow(QStringLiteral("explorer"), [] {
      press("TSearchBtn");
      return opened<windows::ExplorerRequest>();
    });
    s.sweepWindow(QStringLiteral("quick folder list"), [] {
      command("mnuSetFolderList1");
      return shownForm(Form::SetFolder1);
    });
  });
}

TEST_F(EveryCommand, SlideShows) {
  const auto used = runProgram([&](sweep::Sweeper& s) {
    s.sweepWindow(QStringLiteral("slide show editor"), [] {
      press("TSlideShowBtn");
      return opened<windows::SlideShowEditorRequest>();
    });
    // A stored show run to its end; the album's show, once ended with Esc.
    const QString shows = QStringLiteral("slide shows");
    s.use(shows, QStringLiteral("menu Slide Show > RunSlideShow1"), [] { command("RunSlideShow1"); });
    s.use(shows, QStringLiteral("menu Slide Show > RunSlideShowonCurrentPhotoAlbum1"),
          [] { command("RunSlideShowonCurrentPhotoAlbum1"); });
    s.use(shows, QStringLiteral("button MShowBtn"), [] {
      showPage(Kind::Music);
      press("MShowBtn");
    });
  });
  expectDialogs(used, {"TSelSShow1", "TSLSRun1", "TQuikShow1"});
}

TEST_F(EveryCommand, Distribution) {
  runProgram([&](sweep::Sweeper& s) {
    const std::pair<const char*, const char*> modes[] = {{"mnuImportPackages1", "import"},
                                                         {"mnuExportPackages1", "export"},
                                                         {"mnuRemoveFilesfromDisk1", "delete files"},
                                                         {"CopyFiles1", "copy files"}};
    for (const auto& [name, mode] : modes)
      s.sweepWindow(QStringLiteral("distribution, ") + mode, [name = name] {
        command(name);
        return opened<windows::DistributionRequest>();
      });
  });
}

TEST_F(EveryCommand, MailAndPrinting) {
  // Account passwords go to a keyring of the test's own.
  QString why;
  ASSERT_TRUE(testing_support::usePrivateSecretService(&why)) << why.toStdString();
  runProgram([&](sweep::Sweeper& s) {
    s.sweepWindow(QStringLiteral("e-mail, receive"), [] {
      command("ReceiveEMail1");
      return opened<windows::EMailRequest>();
    });
    s.sweepWindow(QStringLiteral("e-mail, send"), [] {
      command("SendEMail1");
      return opened<windows::EMailRequest>();
    });
    s.sweepWindow(QStringLiteral("e-mail accounts"), [] {
      command("ReceiveEMail1");
      QWidget* mail = opened<windows::EMailRequest>();
      if (auto* b = mail ? mail->findChild<QAbstractButton*>(QStringLiteral("ConFigureBtn")) : nullptr)
        QTest::mouseClick(b, Qt::LeftButton);
      return shownForm(Form::EMailCfg1);
    });
    s.sweepWindow(QStringLiteral("address book"), [] {
      command("mnuAddressBook1");
      return shownForm(Form::MailAddr1);
    });
    s.sweepWindow(QStringLiteral("print pictures"), [] {
      command("mnuPrintPictures1");
      return shownForm(Form::PrintImg1);
    });
    s.sweepWindow(QStringLiteral("print photo albums and play lists"), [] {
      command("mnuPrintPhotoAlbums1");
      return shownForm(Form::ORPrint1);
    });
  });
}

// One run with a mail account on the local test servers: a message
// received, then one sent with an attachment; and the address book with the
// e-mail window open.
TEST_F(EveryCommand, MailWithAccount) {
  QString why;
  ASSERT_TRUE(testing_support::usePrivateSecretService(&why)) << why.toStdString();
  testing_support::Pop3TestServer pop;
  pop.addUser(QStringLiteral("ann@example.test"), QStringLiteral("annPw"));
  pop.deliver(QStringLiteral("ann@example.test"),
              "From: Bob <bob@example.test>\r\nTo: Ann <ann@example.test>\r\nSubject: Holiday\r\n"
              "Date: Mon, 13 Nov 2023 09:30:00 +0100\r\nMessage-ID: <holiday@example.test>\r\nMIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n\r\nThe pictures are coming.\r\n");
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  testing_support::SmtpTestServer smtp;
  ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
  {
    auto accounts = db::Database::open(folder.file(QStringLiteral("FileCnfg.MDB")), {}, nullptr);
    ASSERT_TRUE(accounts);
    const qint64 id = insert(*accounts, "EMailCfg",
                             {"AccountName", "POPServerName", "POPServerUser", "POPServerPort", "SMTPServerName",
                              "SMTPServerUser", "SMTPUserEMail", "SMTPPort", "SMTPAuth"},
                             {"Ann", "127.0.0.1", "ann@example.test", pop.port(), "127.0.0.1", "ann@example.test",
                              "ann@example.test", smtp.port(), 0});
    QObject context;
    bool stored = false;
    mailaccounts::storePassword(id, mailaccounts::Secret::Pop3, QStringLiteral("annPw"), &context,
                                [&](const QStringList& problems) {
                                  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
                                  stored = true;
                                });
    ASSERT_TRUE(testing_support::waitUntil([&] { return stored; }));
    db::Database::closeAll();
  }
  runProgram([&](sweep::Sweeper& s) {
    s.outside = [&] {
      return QByteArray::number(smtp.received().size()) + ' ' +
             QByteArray::number(pop.storedCount(QStringLiteral("ann@example.test")));
    };
    s.sweepWindow(QStringLiteral("e-mail with account"), [] {
      command("ReceiveEMail1");
      return opened<windows::EMailRequest>();
    });
    // The address book while the e-mail window has two addresses in To.
    s.step(QStringLiteral("e-mail window to send from"), [] {
      command("SendEMail1");
      testing_support::waitUntil([] { return opened<windows::EMailRequest>() != nullptr; }, 10000);
    });
    s.sweepWindow(QStringLiteral("address book beside the e-mail window"), [] {
      command("mnuAddressBook1");
      return shownForm(Form::MailAddr1);
    });
  });
  // What was sent carries the file the chooser gave as an attachment.
  const QList<QByteArray> sent = smtp.received();
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QByteArray& m) { return m.contains("filename="); }))
      << sent.first().left(2000).toStdString();
}

TEST_F(EveryCommand, UtilitiesAndHelp) {
  const auto used = runProgram([&](sweep::Sweeper& s) {
    s.use(QStringLiteral("utilities"), QStringLiteral("menu Utilities > SetApplicationColors1"),
          [] { command("SetApplicationColors1"); });
    s.use(QStringLiteral("utilities"), QStringLiteral("menu Utilities > mnuSetApplicationOptions1"),
          [] { command("mnuSetApplicationOptions1"); });
    const std::pair<const char*, Form> forms[] = {
        {"mnuBackupDatabase1", Form::BkUpRest1}, {"mnuRestoreDatabase1", Form::BkUpRest1},
        {"QuickTips1", Form::QuikTips1},         {"GettingStarted1", Form::QuikTips1},
        {"AboutPelmora1", Form::About1},         {"mnuOpenPictureorMultimediaFileontheInternet1", Form::GetURL1},
    };
    for (const auto& [name, form] : forms)
      s.sweepWindow(QString::fromLatin1(name), [name = name, form = form] {
        command(name);
        return shownForm(form);
      });
    s.sweepWindow(QStringLiteral("help"), [] {
      command("HelpContents1");
      return opened<windows::HelpRequest>();
    });
  });
  expectDialogs(used, {"TSetConf1"});
}

// A catalogue with a password: the login comes up at start; a wrong
// password is told and asked again, the right one opens the catalogue, and
// the forms then work on it without asking.
TEST_F(EveryCommand, KeyedCatalogue) {
  password = QStringLiteral("Sweep key 7");
  db::Database::closeAll();
  ASSERT_TRUE(testing_support::encryptFile(folder.catalog(), password));
  const auto used = runProgram(
      [&](sweep::Sweeper& s) {
        EXPECT_EQ(AppGlobals.DBPassword, password);
        s.sweepWindow(QStringLiteral("record form, Photo Albums"), [] {
          showPage(Kind::Picture);
          press("APictInfoBtn");
          return shownForm(Form::PictInfo1);
        });
        s.sweepWindow(QStringLiteral("groups editor"), [] {
          command("mnuAddandMaintainGroups1");
          return shownForm(Form::Groups1);
        });
      },
      true,
      [](sweep::Sweeper& s) {
        s.answering = s.notices->answering = sweep::Answering::Complete;
        s.expectedError = QStringLiteral("The password is not correct");
      });
  expectDialogs(used, {"TDBLogin1"});
}

TEST_F(EveryCommand, InternetPicture) {
  ASSERT_TRUE(server.listening());
  const QString url = server.url(QStringLiteral("/photo.jpg"));
  runProgram([&](sweep::Sweeper& s) {
    const auto reach = [&]() -> QWidget* {
      command("mnuOpenPictureorMultimediaFileontheInternet1");
      QWidget* dialog = shownForm(Form::GetURL1);
      auto* address = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("Text1")) : nullptr;
      auto* ok = dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn1")) : nullptr;
      if (!address || !ok) return nullptr;
      testing_support::typeInto(address, url);
      QTest::mouseClick(ok, Qt::LeftButton);
      testing_support::waitUntil([] { return opened<windows::PictureRequest>() != nullptr; }, 10000);
      return opened<windows::PictureRequest>();
    };
    s.sweepWindow(QStringLiteral("internet picture"), reach);
    // Then the program ends with one still shown.
    s.step(QStringLiteral("internet picture, open again"), [&] { EXPECT_NE(reach(), nullptr); });
  }, false);
}
