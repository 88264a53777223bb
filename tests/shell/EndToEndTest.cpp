// The program as a user meets it: every form made by the registry, the main
// window shown on a real program folder, and the record forms, list editors,
// trees, settings and help working together through it.

#include "MainWindowFixture.h"

#include "catalogue/ListEditor.h"
#include "catalogue/RecordForm.h"
#include "platform/TextFiles.h"
#include "shell/HelpWindow.h"
#include "core/LoginDialog.h"
#include "core/WindowRegistry.h"
#include "shell/HelpTopics.h"
#include "shell/Startup.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutex>
#include <QPushButton>
#include <QTimer>

#include "platform/StyledWidgets.h"
#include <QtTest/QTest>

#include "FileBytes.h"
#include "MediaFixtures.h"
#include "PdfProbe.h"
#include "output/AlbumReportChooser.h"
#include "output/PrintJobs.h"
#include "platform/print/Printers.h"

#include <QBuffer>
#include <QComboBox>
#include <QPrinter>
#include <QTemporaryDir>

#include <optional>

using namespace mainwindow_test;
using testing_support::InstalledNotices;
using testing_support::TempProgramFolder;

namespace {

struct ShowCounter : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) ++count;
    return false;
  }
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { RegisterWindows(); }
  void TearDown() override {
    windows::destroyForms();
    SetLoginPrompt({});
    StartingUp = false;
    AppGlobals = TGlobals{};
  }

  // What main does: every form, then the main window's first showing.
  void start() {
    windows::createForms();
    ASSERT_NE(Tessary1, nullptr);
    Tessary1->show();
    ASSERT_TRUE(waitFor(loadersIdle));
  }
  // Closing the main window, freeing the forms, and a fresh program run.
  void restart() {
    Tessary1->close();
    windows::destroyForms();
    AppGlobals = TGlobals{};
    start();
  }

  void command(const char* name) {
    QAction* a = Tessary1->Action(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
  static void type(QLineEdit* edit, const QString& text) { testing_support::typeInto(edit, text); }
  static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // The list names of a tree, each followed by its items' names.
  static QStringList shape(Kind k) {
    QStringList out;
    QTreeWidget* t = Tessary1->TreeOf(k);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      QTreeWidgetItem* root = t->topLevelItem(i);
      FillListNode(root);
      out << root->data(0, NodeListRole).toString();
      for (int c = 0; c < root->childCount(); ++c)
        out << QStringLiteral("  ") + NodeTextListName(root->child(c)->text(0));
    }
    return out;
  }
  qint64 count(const QString& table) {
    auto d = CatalogDatabase(true);
    return d ? d->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong() : -1;
  }
  QString picturePath() {
    const QString p = folder.file(QStringLiteral("Pictures/beach.jpg"));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not really a jpeg");
    return p;
  }

  // The user at the real login dialog: each time it shows, answer() acts
  // on it. Returns how often it showed.
  int answerLogins(const std::function<void(TDBLogin1*)>& answer) {
    ShowCounter shows;
    int answered = 0;
    windows::createForms();
    DBLogin1->installEventFilter(&shows);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (DBLogin1->isVisible() && answered < shows.count) {
        ++answered;
        answer(DBLogin1);
      }
    });
    timer.start(5);
    Tessary1->show();
    EXPECT_TRUE(waitFor(loadersIdle));
    return shows.count;
  }

  static bool loadersIdle() { return Tessary1 && !Tessary1->Trees->anyLoaderRunning(); }

  TempProgramFolder folder;
  InstalledNotices notices;
  // Window requests are recorded; only the catalogue's forms open.
  RecordedRequests requests{testing_support::catalogueForm};
};

}  // namespace

// First start on a folder holding only the databases; then the settings
// written at closing come back at the next start.
TEST_F(EndToEnd, FirstStartThenSettingsSurviveARestart) {
  const QString options = folder.file(QStringLiteral("Options.INI"));
  ASSERT_FALSE(QFile::exists(options));
  start();
  for (const char* sub : {"Temp", "Pictures", "Help", "BackUpPelmora"})
    EXPECT_TRUE(QFileInfo(folder.file(QString::fromLatin1(sub))).isDir()) << sub;
  EXPECT_TRUE(QFile::exists(options));
  EXPECT_EQ(shape(Kind::Picture), QStringList{QStringLiteral("Photo Album 1")});
  for (const ItemKind& k : ItemKinds()) EXPECT_EQ(Tessary1->TreeOf(k.kind)->topLevelItemCount(), 1);
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Photo Album 1"));
  EXPECT_TRUE(notices->messages.empty());

  AppGlobals.TreeFontName = QStringLiteral("Courier New");
  AppGlobals.TreeFontSize = 13;
  Tessary1->Action(QStringLiteral("mnumnuCreateandMaintainPhotoAlbums1"))->trigger();
  AddAlbum1->TAddBtnClick();
  type(AddAlbum1->DBEdit1, QStringLiteral("Zoo"));
  type(AddAlbum1->DBEdit2, QStringLiteral("Animals"));
  AddAlbum1->TSaveBtnClick();
  AddAlbum1->close();
  ASSERT_TRUE(waitFor(loadersIdle));
  QTreeWidget* albums = Tessary1->TreeView1;
  QTreeWidgetItem* zoo = albums->topLevelItem(shape(Kind::Picture).indexOf(QStringLiteral("Zoo")));
  ASSERT_NE(zoo, nullptr);
  QTest::mouseClick(albums->viewport(), Qt::LeftButton, {}, albums->visualItemRect(zoo).center());
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Zoo"));

  restart();
  EXPECT_EQ(AppGlobals.TreeFontName, QStringLiteral("Courier New"));
  EXPECT_EQ(AppGlobals.TreeFontSize, 13);
  EXPECT_EQ(Tessary1->TreeView1->font().pointSize(), 13);
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Zoo"));
  EXPECT_EQ(Tessary1->Label1->text(), QStringLiteral("Zoo"));
  EXPECT_TRUE(notices->messages.empty());
}

// A picture added in the record form shows under its album once the form
// closes, and its node opens the picture window; an album with pictures
// cannot be deleted, an empty one can be made.
TEST_F(EndToEnd, PictureRecordReachesTheTreeAndItsAlbumIsKept) {
  start();
  command("mnuAddandMaintainPhotoInformation1");
  ASSERT_TRUE(PictInfo1->isVisible());
  // An empty table: the form starts a new record in the current album.
  EXPECT_EQ(PictInfo1->DBEdit1->text(), QStringLiteral("Photo Album 1"));
  type(PictInfo1->DBEdit2, QStringLiteral("Beach"));
  type(PictInfo1->DBEdit4, QStringLiteral("Sand and sea"));
  type(PictInfo1->DBEdit3, picturePath());
  click(PictInfo1->TSaveBtn);
  EXPECT_TRUE(notices->messages.empty()) << notices->messages.front().text.toStdString();
  EXPECT_EQ(count(QStringLiteral("Pictures")), 1);
  PictInfo1->close();
  ASSERT_TRUE(waitFor(loadersIdle));
  ASSERT_EQ(shape(Kind::Picture), (QStringList{QStringLiteral("Photo Album 1"), QStringLiteral("  Beach")}));

  QTreeWidget* tree = Tessary1->TreeView1;
  QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
  tree->expandAll();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
  ASSERT_EQ(tree->currentItem(), node);
  emit tree->itemDoubleClicked(node, 0);
  const auto pictures = requests.of<windows::PictureRequest>();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].pictureId, node->data(0, NodeIdRole).toInt());
  EXPECT_EQ(pictures[0].caption, node->text(0));
  // The page's information button shows the form on the selected picture.
  click(Tessary1->Button(QStringLiteral("APictInfoBtn")));
  EXPECT_EQ(PictInfo1->DBEdit2->text(), QStringLiteral("Beach"));
  EXPECT_EQ(PictInfo1->ADODataSet1->state(), db::DataSetState::Edit);
  PictInfo1->close();
  ASSERT_TRUE(waitFor(loadersIdle));
  EXPECT_EQ(count(QStringLiteral("Pictures")), 1);

  // A new album shows in the tree once its editor closes.
  command("mnumnuCreateandMaintainPhotoAlbums1");
  ASSERT_TRUE(AddAlbum1->isVisible());
  click(AddAlbum1->TAddBtn);
  type(AddAlbum1->DBEdit1, QStringLiteral("Attic"));
  type(AddAlbum1->DBEdit2, QStringLiteral("Old things"));
  click(AddAlbum1->TSaveBtn);
  EXPECT_TRUE(notices->messages.empty());
  AddAlbum1->close();
  ASSERT_TRUE(waitFor(loadersIdle));
  EXPECT_EQ(shape(Kind::Picture),
            (QStringList{QStringLiteral("Attic"), QStringLiteral("Photo Album 1"), QStringLiteral("  Beach")}));

  // The album holding the picture is refused.
  command("mnumnuCreateandMaintainPhotoAlbums1");
  AddAlbum1->LocateList(QStringLiteral("Photo Album 1"));
  ASSERT_EQ(AddAlbum1->DBEdit1->text(), QStringLiteral("Photo Album 1"));
  click(AddAlbum1->TDeleteBtn);
  ASSERT_EQ(notices->messages.size(), 1u);  // the notice only, no question
  EXPECT_TRUE(notices->messages[0].text.contains(QStringLiteral("Photo Album 1")));
  EXPECT_EQ(count(QStringLiteral("PhotoAlbum")), 2);
  EXPECT_EQ(count(QStringLiteral("Pictures")), 1);
  // The empty one goes, after the question, and leaves the tree too.
  AddAlbum1->LocateList(QStringLiteral("Attic"));
  ASSERT_EQ(AddAlbum1->DBEdit1->text(), QStringLiteral("Attic"));
  click(AddAlbum1->TDeleteBtn);
  EXPECT_EQ(count(QStringLiteral("PhotoAlbum")), 1);
  AddAlbum1->close();
  ASSERT_TRUE(waitFor(loadersIdle));
  EXPECT_EQ(shape(Kind::Picture), (QStringList{QStringLiteral("Photo Album 1"), QStringLiteral("  Beach")}));
}

// The record form's Help button shows its page in the real help window.
TEST_F(EndToEnd, RecordFormHelpOpensAnExistingPage) {
  start();
  // The shipped pages, as the build puts them into the program folder.
  const QDir shipped(QStringLiteral(PELMORA_SOURCE_DIR "/data/Help"));
  for (const QString& name : shipped.entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(shipped.filePath(name), folder.file(QStringLiteral("Help/") + name)));
  const windows::Recorder recorder = windows::setRecorder({});
  RegisterHelpWindow();
  command("mnuAddandMaintainPhotoInformation1");
  click(PictInfo1->THelpBtn);
  windows::setRecorder(recorder);
  ASSERT_NE(MDIChild9, nullptr);
  EXPECT_TRUE(MDIChild9->isVisible());
  const QString shown = MDIChild9->WebBrowser1->source().toLocalFile();
  EXPECT_TRUE(QFileInfo(shown).isFile()) << shown.toStdString();
  EXPECT_EQ(QFileInfo(shown).fileName(), QStringLiteral("adding_and_maintaining_picture_info.htm"));
  EXPECT_TRUE(notices->messages.empty());
  delete MDIChild9;
  LastHelpAddress.clear();
}

// A keyed catalogue, through the real login dialog (whose modal loop lets
// other work run while it waits): one question serves the five trees and
// the forms opened later.
TEST_F(EndToEnd, LoginDialogAtStartUpServesEveryTree) {
  ASSERT_TRUE(testing_support::encryptFile(folder.catalog(), QStringLiteral("s3cret")));
  const int shown = answerLogins([](TDBLogin1* d) {
    QTest::keyClicks(d->Password, QStringLiteral("s3cret"));
    QTest::mouseClick(d->OKBtn1, Qt::LeftButton);
  });
  EXPECT_EQ(shown, 1);
  for (const ItemKind& k : ItemKinds()) EXPECT_EQ(Tessary1->TreeOf(k.kind)->topLevelItemCount(), 1);
  for (const ItemKind& k : ItemKinds()) EXPECT_FALSE(AppGlobals.*(k.loaderBusy));
  int askedLater = 0;
  SetLoginPrompt([&askedLater] {
    ++askedLater;
    AppGlobals.Cancelled = true;
  });
  command("mnuAddandMaintainPhotoInformation1");
  EXPECT_EQ(PictInfo1->DBEdit1->text(), QStringLiteral("Photo Album 1"));
  command("mnumnuCreateandMaintainPhotoAlbums1");
  EXPECT_EQ(AddAlbum1->DBEdit1->text(), QStringLiteral("Photo Album 1"));
  EXPECT_EQ(askedLater, 0);
  EXPECT_TRUE(notices->messages.empty());
}

// Wrong answers first: each is told and asked again, and the round still
// ends with every tree loaded, the albums too. The key of a later answer
// is made while the window goes on, like the first's.
TEST_F(EndToEnd, WrongPasswordsThenTheRightOneLoadEveryTree) {
  ASSERT_TRUE(testing_support::encryptFile(folder.catalog(), QStringLiteral("s3cret")));
  int answers = 0;
  std::optional<bool> derivingAtNextTurn;
  const int shown = answerLogins([&](TDBLogin1* d) {
    const bool right = ++answers == 3;
    QTest::keyClicks(d->Password, right ? QStringLiteral("s3cret") : QStringLiteral("wrong"));
    QTest::mouseClick(d->OKBtn1, Qt::LeftButton);
    if (right)
      QTimer::singleShot(0, [&] { derivingAtNextTurn = db::keyNeedsDeriving(folder.catalog(), QStringLiteral("s3cret")); });
  });
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(derivingAtNextTurn, std::optional<bool>(true));
  for (const ItemKind& k : ItemKinds()) {
    EXPECT_EQ(Tessary1->TreeOf(k.kind)->topLevelItemCount(), 1) << k.listTable.toStdString();
    EXPECT_FALSE(AppGlobals.*(k.loaderBusy));
  }
  EXPECT_EQ(shape(Kind::Picture), QStringList{QStringLiteral("Photo Album 1")});
  ASSERT_EQ(notices->messages.size(), 2u);
  for (const auto& m : notices->messages) EXPECT_TRUE(m.text.contains(QStringLiteral("password is not correct")));
}

// Cancel at start-up: empty trees, no message, nothing left busy and no
// wait cursor, and the user is asked once, not once per tree.
TEST_F(EndToEnd, LoginDialogCancelledAtStartUpLeavesNothingBusy) {
  ASSERT_TRUE(testing_support::encryptFile(folder.catalog(), QStringLiteral("s3cret")));
  const int shown = answerLogins([](TDBLogin1* d) { QTest::mouseClick(d->CancelBtn, Qt::LeftButton); });
  EXPECT_EQ(shown, 1);  // one Cancel answers for every tree of the start-up
  for (const ItemKind& k : ItemKinds()) {
    EXPECT_EQ(Tessary1->TreeOf(k.kind)->topLevelItemCount(), 0);
    EXPECT_FALSE(AppGlobals.*(k.loaderBusy));
    EXPECT_NE(Tessary1->TreeOf(k.kind)->cursor().shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(notices->messages.empty());
}

namespace {

// A catalogue that cannot be opened at all is reported once at start-up,
// not once per tree, and no tree is left busy.
TEST_F(EndToEnd, UnreadableCatalogueAtStartUpIsReportedOnce) {
  {
    QFile f(folder.catalog());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("this is not a catalogue\n");
  }
  start();
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->saw("not a Pelmora catalogue"));
  for (const ItemKind& k : ItemKinds()) EXPECT_FALSE(AppGlobals.*(k.loaderBusy));
}

// The print commands on the trees the loaders built: item columns come
// from the nodes' stored texts, so hyphens print where they belong.
TEST_F(EndToEnd, PrintCommandsPrintTheLoadedTrees) {
  auto d = db::Database::open(folder.catalog(), {}, nullptr);
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO \"MusicLists\" (\"MusicListName\", \"MusicListDesc\") VALUES (?, ?)"),
                      {QStringLiteral("Jazz-Rock"), QStringLiteral("Fusion")}));
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO \"Music\" (\"MusicList\", \"MusicName\", \"MusicDesc\", "
                                     "\"MusicPathName\") VALUES (?, ?, ?, ?)"),
                      {QStringLiteral("Jazz-Rock"), QStringLiteral("Jean-Luc"), QStringLiteral("Live - 1976"),
                       QStringLiteral("/music/jean-luc - live.mp3")}));
  QImage red(60, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO \"PhotoAlbum\" (\"PhotoAlbum\") VALUES ('Family')")));
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO \"Pictures\" (\"PhotoAlbum\", \"PictureName\", \"PictDesc\", "
                                     "\"PictPathName\", \"PictComments\", \"Picture\") VALUES (?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("Family"), QStringLiteral("Anne-Marie"), QStringLiteral("At home"),
                       QStringLiteral("/p/anne.png"), QStringLiteral("Her birthday"), png}));
  QTemporaryDir out;
  QStringList files;
  printing::PrinterSource old = printing::SetPrinterSource([&](QWidget*, const QString&) {
    files << out.filePath(QStringLiteral("%1.pdf").arg(files.size() + 1));
    return print::makePdfPrinter(files.last());
  });
  RecordedRequests opens([](const windows::Request& r) {
    return testing_support::catalogueForm(r) || std::holds_alternative<windows::ListReportRequest>(r) ||
           std::holds_alternative<windows::PrintListsRequest>(r);
  });
  start();
  const auto printed = [] { return printing::ReportsPending() == 0; };

  command("mnuPrintMusicPlayLists1");
  ASSERT_TRUE(waitFor(printed));
  ASSERT_EQ(files.size(), 1);
  const auto music = testing_support::pdfWords(files[0]);
  ASSERT_EQ(music.size(), 1u);
  const auto name = music[0].find(QStringLiteral("Jean-Luc"));
  const auto desc = music[0].find(QStringLiteral("Live - 1976"));
  const auto path = music[0].find(QStringLiteral("/music/jean-luc - live.mp3"));
  ASSERT_TRUE(name && desc && path);
  EXPECT_NEAR(name->x, 0.1 + 0.7, 0.03);
  EXPECT_NEAR(desc->x, 0.1 + 2.4, 0.03);
  EXPECT_NEAR(path->x, 0.1 + 5.0, 0.03);
  EXPECT_TRUE(music[0].has(QStringLiteral("Music Play List Report")));

  command("mnuPrintPhotoAlbums1");
  ASSERT_NE(ORPrint1, nullptr);
  ASSERT_TRUE(ORPrint1->isVisible());
  ASSERT_EQ(ORPrint1->CMBALBUMS->currentText(), QStringLiteral("Family"));
  click(ORPrint1->OKBtn1);
  ASSERT_TRUE(waitFor(printed));
  ASSERT_EQ(files.size(), 2);
  const auto album = testing_support::pdfWords(files[1]);
  ASSERT_EQ(album.size(), 1u);
  EXPECT_TRUE(album[0].has(QStringLiteral("Pictures in Photo Album - Family")));
  EXPECT_TRUE(album[0].has(QStringLiteral("Anne-Marie")));
  EXPECT_TRUE(album[0].has(QStringLiteral("Her birthday")));
  EXPECT_EQ(testing_support::pdfImages(files[1]).size(), 1u);
  EXPECT_TRUE(notices->messages.empty());
  ORPrint1->close();
  printing::SetPrinterSource(std::move(old));
}

}  // namespace

namespace {

// The toolkit's warnings while it lives (the loaders warn from their threads).
class ToolkitWarnings {
 public:
  ToolkitWarnings() {
    current_ = this;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (type == QtWarningMsg) {
        QMutexLocker lock(&current_->mutex_);
        current_->seen_ << text;
      }
      if (current_->previous_) current_->previous_(type, context, text);
    });
  }
  ~ToolkitWarnings() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  QStringList containing(const QString& part) {
    QMutexLocker lock(&mutex_);
    return seen_.filter(part);
  }

 private:
  static inline ToolkitWarnings* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  QMutex mutex_;
  QStringList seen_;
};

}  // namespace

// A document or a sound opened through the File menu, then the tool bar's
// Save: the copy is made of the file the window shows, without a word.
TEST_F(EndToEnd, SaveCopiesTheFileTheOpenedWindowShows) {
  ToolkitWarnings warnings;
  RecordedRequests viewers([](const windows::Request& r) {
    return std::holds_alternative<windows::DocumentRequest>(r) || std::holds_alternative<windows::PlayerRequest>(r);
  });
  start();
  const QString text = folder.file(QStringLiteral("notes.txt"));
  ASSERT_TRUE(testing_support::putFileBytes(text, "first line\nsecond line\n"));
  QTemporaryDir out;
  for (const QString& source : {text, testing_support::mediaFile(QStringLiteral("tone.wav"))}) {
    SCOPED_TRACE(source.toStdString());
    notices->fileNames = {source};
    command("mnuOpenFile1");
    ASSERT_TRUE(waitFor([&] {
      QMdiSubWindow* active = Tessary1->MdiArea()->activeSubWindow();
      return active && active->windowTitle() == source;
    }));
    const QString copy = out.filePath(QFileInfo(source).fileName());
    notices->fileNames = {copy};
    click(Tessary1->Button(QStringLiteral("TSaveBtn")));
    EXPECT_EQ(testing_support::fileBytes(copy), testing_support::fileBytes(source));
  }
  EXPECT_TRUE(notices->messages.empty()) << notices->messages.front().text.toStdString();
  EXPECT_TRUE(warnings.containing(QStringLiteral("QFile")).isEmpty());
}
