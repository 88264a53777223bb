// Backup and restore of the catalogue and the package template on real
// files: what is saved, what a restore checks before it replaces anything,
// and the dialog's refusals and tree reloads.

#include <gtest/gtest.h>

#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CatalogueFixture.h"
#include "FileBytes.h"
#include "StoppedMidWay.h"
#include "TestSupport.h"
#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "output/Backup.h"
#include "output/BackupRestoreDialog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/StyledWidgets.h"

using testing_support::CatalogueFixture;
using testing_support::fileBytes;
using testing_support::folderNames;
using testing_support::InstalledNotices;
using testing_support::putFileBytes;
using testing_support::RecordingHost;
using testing_support::rowCount;

namespace {

// Shared setup for the file-level tests and, through BackupDialogTest, the dialog tests. A test
// usually builds a backup with makeBackup, names sources and targets with restoreJobs, runs
// restore, then compares bytes, folder contents or album names. Album names tell which file is in
// place: the program's own catalogue starts with "Current", the one from makeBackup holds "Backed
// up".
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
    // f.catalogue without checking it again.
    ASSERT_TRUE(f.catalogue);
    f.addList(Kind::Picture, "Current");
  }

  QString catalog() const { return f.program.catalog(); }
  QString packTemplate() const { return f.program.file("PackFile.MDB"); }

  // A backup folder holding a catalogue with an album "Backed up" (and
  // many rows, so that a damaged page is found by the check only).
  QString makeBackup(const QString& key = {}) {
    const QString folder = saved.path();
    const QString copy = folder + "/Kesmere.MDB";
    // EXPECT, not ASSERT: the ASSERT macros leave with a plain return, which does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(testing_support::makeDatabase("Kesmere", copy));
    {
      // The inner block lets go of the connection before the file is encrypted below or its bytes
      // are read by a test.
      db::Error e;
      auto d = db::Database::openPrivate(copy, {}, &e);
      f.addList(Kind::Picture, "Backed up", {}, d.get());
      // One transaction for all the rows; otherwise each of the 400 inserts would be committed on
      // its own.
      d->exec("BEGIN");
      // 400 texts of 120 characters make 48,000 characters, which carries the file well past the
      // 21 KB mark up to which the damaged page case overwrites it.
      for (int i = 0; i < 400; ++i) f.addList(Kind::Video, QString("List %1").arg(i), QString(120, 'd'), d.get());
      d->exec("COMMIT");
    }
    if (!key.isEmpty()) {
      EXPECT_TRUE(testing_support::encryptFile(copy, key));
    }
    // The template is copied as it stands at this moment, so a test that wants a good template in
    // the backup must spoil the program's own one after this call, not before.
    EXPECT_TRUE(QFile::copy(packTemplate(), folder + "/PackFile.MDB"));
    return folder;
  }

  // Sources are looked up by findInFolder on each call, so files a test renamed or removed in the
  // meantime are seen. Both jobs get the same keys; makeBackup encrypts the catalogue only, so the
  // list must suit the plain template too.
  std::vector<backup::FileJob> restoreJobs(const QString& folder, const QStringList& keys = {QString()}) const {
    return {{backup::findInFolder(folder, "Kesmere.MDB"), catalog(), keys},
            {backup::findInFolder(folder, "PackFile.MDB"), packTemplate(), keys}};
  }

  // Runs both halves of a restore in one go: prepareRestore makes the checked copies,
  // finishRestore puts them in place and updates p.outcome. Tests that look at the state between
  // the halves call prepareRestore themselves.
  backup::Outcome restore(const std::vector<backup::FileJob>& jobs) {
    backup::PreparedRestore p = backup::prepareRestore(jobs, control);
    backup::finishRestore(p);
    return p.outcome;
  }

  // The result points into o, so it is valid only until that Outcome is assigned again or
  // destroyed. Null means that no file of that name was reported, which differs from a file
  // reported with done false.
  static const backup::FileOutcome* outcomeFor(const backup::Outcome& o, const QString& name) {
    for (const auto& f : o.files)
      if (f.name == name) return &f;
    return nullptr;
  }

  // Albums of the catalogue now in place, read with a fresh connection.
  QStringList albums(const QString& key = {}) {
    db::Error e;
    auto d = db::Database::openPrivate(catalog(), key, &e);
    // A failed open is reported here and gives an empty list, so the caller's comparison with the
    // expected albums fails as well instead of crashing.
    EXPECT_TRUE(d) << db::errorText(e).toStdString();
    QStringList out;
    if (!d) return out;
    // Declared after d, so the statement is destroyed before its connection; both are gone on
    // return and do not hold the catalogue during a later restore.
    db::Statement st = d->prepare("SELECT \"PhotoAlbum\" FROM \"PhotoAlbum\" ORDER BY 1");
    while (st.step()) out << st.text(0);
    return out;
  }

  // Its catalogue member is an open connection to the program's catalogue. Tests that expect a
  // restore to succeed reset it first.
  CatalogueFixture f;
  QTemporaryDir saved;
  // Stays uncancelled for the whole test; the cancelling test uses a control of its own because it
  // needs this one afterwards.
  work::SimpleControl control;
};

TEST_F(BackupTest, BackupSavesBothFilesAndKeepsAnOlderCopyOfAFileItCannotRead) {
  const std::vector<backup::FileJob> jobs = {{catalog(), saved.filePath("Kesmere.MDB"), {QString()}},
                                             {packTemplate(), saved.filePath("PackFile.MDB"), {QString()}}};
  backup::Outcome o = backup::backupFiles(jobs, control);
  EXPECT_TRUE(o.allDone()) << o.failures().join("\n").toStdString();
  EXPECT_EQ(fileBytes(saved.filePath("Kesmere.MDB")), fileBytes(catalog()));
  EXPECT_EQ(fileBytes(saved.filePath("PackFile.MDB")), fileBytes(packTemplate()));
  EXPECT_EQ(backup::fileNames(), (QStringList{"Kesmere.MDB", "PackFile.MDB"}));

  // A damaged template is not saved over the good copy; the catalogue is.
  const QByteArray goodTemplate = fileBytes(saved.filePath("PackFile.MDB"));
  ASSERT_TRUE(putFileBytes(packTemplate(), "no database at all, just text"));
  // Makes the catalogue differ from the copy saved above, so the byte comparison below proves that
  // this second run really wrote it although the template failed.
  f.addList(Kind::Picture, "Later");
  o = backup::backupFiles(jobs, control);
  ASSERT_EQ(o.failures().size(), 1);
  EXPECT_TRUE(o.failures()[0].startsWith("PackFile.MDB: it is not a database")) << o.failures()[0].toStdString();
  EXPECT_EQ(fileBytes(saved.filePath("PackFile.MDB")), goodTemplate);
  EXPECT_EQ(fileBytes(saved.filePath("Kesmere.MDB")), fileBytes(catalog()));

  // Missing, or the file itself: reported per file, nothing replaced.
  QFile::remove(packTemplate());
  // The first job has no source any more, the second has the same path as source and target.
  // Failures are expected in the order of the jobs.
  o = backup::backupFiles({{packTemplate(), saved.filePath("PackFile.MDB"), {}}, {catalog(), catalog(), {}}}, control);
  EXPECT_EQ(o.failures().size(), 2);
  EXPECT_TRUE(o.failures()[0].contains("missing"));
  EXPECT_TRUE(o.failures()[1].contains("the file itself"));
  // folderNames lists dot files too, so this also shows that no partial copy stayed behind.
  EXPECT_EQ(folderNames(saved.path()), (QStringList{"Kesmere.MDB", "PackFile.MDB"}));
}

TEST_F(BackupTest, RestoreWaitsForEveryConnectionThenReplacesBothFiles) {
  const QString folder = makeBackup();
  // Saved on a system that ignores letter case.
  ASSERT_TRUE(QFile::rename(folder + "/PackFile.MDB", folder + "/PackFile.Mdb"));
  // Emptied only after makeBackup has copied it. The comparison further down can then succeed only
  // if the restore filled it again.
  ASSERT_TRUE(putFileBytes(packTemplate(), QByteArray()));
  // A data set open on the catalogue. The restore is expected to close it by itself, whereas the
  // connection held by the fixture stays open and blocks the catalogue.
  db::DataSet open;
  open.setConnection(catalog(), {});
  open.setTableName("PhotoAlbum");
  ASSERT_TRUE(open.open());

  // The fixture's own connection stands for work still running.
  backup::Outcome o = restore(restoreJobs(folder));
  EXPECT_FALSE(open.active());
  const auto* c = outcomeFor(o, "Kesmere.MDB");
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->done);
  EXPECT_TRUE(c->message.contains("in use")) << c->message.toStdString();
  EXPECT_EQ(albums(), QStringList{"Current"});
  // The jobs stand alone: the template is replaced even though the catalogue was refused as in
  // use.
  EXPECT_TRUE(outcomeFor(o, "PackFile.MDB")->done);
  EXPECT_EQ(fileBytes(packTemplate()), fileBytes(folder + "/PackFile.Mdb"));

  // With the last connection gone, the same jobs now go through.
  f.catalogue.reset();
  o = restore(restoreJobs(folder));
  EXPECT_TRUE(o.allDone()) << o.failures().join("\n").toStdString();
  EXPECT_EQ(albums(), QStringList{"Backed up"});
  EXPECT_EQ(fileBytes(catalog()), fileBytes(folder + "/Kesmere.MDB"));
  EXPECT_EQ(folderNames(f.program.path()), (QStringList{"FileCnfg.MDB", "Kesmere.MDB", "PackFile.MDB"}));
}

TEST_F(BackupTest, BadBackupsLeaveTheCatalogueWholeAndUsable) {
  // Released first, so that a refusal below comes from the check of the copy and not from a
  // catalogue in use.
  f.catalogue.reset();
  const QString folder = makeBackup();
  const QByteArray good = fileBytes(folder + "/Kesmere.MDB");
  QByteArray damagedPage = good;
  // Overwrites bytes 20480 to 21503, 1024 in all. The start of the file stays intact, so it still
  // looks like a database when only its beginning is read.
  for (int i = 20 * 1024; i < 21 * 1024; ++i) damagedPage[i] = char(0x5a);
  const QByteArray before = fileBytes(catalog());
  const struct {
    const char* name;
    QByteArray bytes;
    const char* why;
  } cases[] = {
      {"text", QByteArray("not a catalogue at all, only text in a file of that name"), "not a database"},
      {"truncated", good.left(good.size() / 3), ""},
      {"damaged page", damagedPage, ""},
      {"empty", QByteArray(), ""},
  };
  // Each case overwrites the same backup file. The catalogue must come out unchanged every time,
  // which is why one snapshot taken before the loop serves all cases.
  for (const auto& c : cases) {
    ASSERT_TRUE(putFileBytes(folder + "/Kesmere.MDB", c.bytes));
    const backup::Outcome o = restore(restoreJobs(folder));
    const auto* r = outcomeFor(o, "Kesmere.MDB");
    ASSERT_TRUE(r) << c.name;
    EXPECT_FALSE(r->done) << c.name;
    EXPECT_TRUE(r->message.contains(c.why)) << c.name << ": " << r->message.toStdString();
    EXPECT_TRUE(r->message.endsWith("the file was left as it was")) << c.name << ": " << r->message.toStdString();
    EXPECT_EQ(fileBytes(catalog()), before) << c.name;
    EXPECT_EQ(albums(), QStringList{"Current"}) << c.name;
    EXPECT_EQ(folderNames(f.program.path()), (QStringList{"FileCnfg.MDB", "Kesmere.MDB", "PackFile.MDB"})) << c.name;
  }
}

// The copy is checked with the keys it is given, its own among them once
// the dialog has asked for it; one that opens with none is left out.
TEST_F(BackupTest, ARestoredCatalogueIsCheckedWithTheKeysGiven) {
  f.catalogue.reset();
  ASSERT_TRUE(testing_support::encryptFile(catalog(), "pw"));
  // Now the catalogue in place opens with "pw" and the backup with "other", so the key that worked
  // shows which file is there.
  const QString folder = makeBackup("other");
  backup::Outcome o = restore(restoreJobs(folder, {QString(), "pw"}));
  const auto* r = outcomeFor(o, "Kesmere.MDB");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->done);
  EXPECT_TRUE(r->message.contains("password")) << r->message.toStdString();
  EXPECT_EQ(albums("pw"), QStringList{"Current"});
  // A copy that no given key opens has an answer of its own, distinct from a file that is no
  // database; the dialog tests below ask for a password in the one case and refuse in the other.
  EXPECT_EQ(backup::checkKeys(folder + "/Kesmere.MDB", {QString(), "pw"}), backup::KeyCheck::WantsPassword);

  o = restore(restoreJobs(folder, {QString(), "pw", "other"}));
  EXPECT_TRUE(o.allDone()) << o.failures().join("\n").toStdString();
  // The copy arrives with the password it was saved under; it is not changed over to "pw".
  EXPECT_EQ(albums("other"), QStringList{"Backed up"});
}

TEST_F(BackupTest, RestoreFromAFolderWithOnlyTheCatalogueKeepsTheTemplate) {
  f.catalogue.reset();
  const QString folder = makeBackup();
  QFile::remove(folder + "/PackFile.MDB");
  const QByteArray templateBefore = fileBytes(packTemplate());
  const backup::Outcome o = restore(restoreJobs(folder));
  EXPECT_TRUE(outcomeFor(o, "Kesmere.MDB")->done);
  // A file absent from the backup still gets an entry in the outcome, marked as not done, and does
  // not hold back the catalogue.
  EXPECT_FALSE(outcomeFor(o, "PackFile.MDB")->done);
  EXPECT_EQ(fileBytes(packTemplate()), templateBefore);
  EXPECT_EQ(albums(), QStringList{"Backed up"});
}

TEST_F(BackupTest, CancelledRestoreLeavesNoCopyBehind) {
  f.catalogue.reset();
  const QString folder = makeBackup();
  const QByteArray before = fileBytes(catalog());
  work::SimpleControl cancelled;
  // Cancelled before the work starts, so no copy may be ready and the program folder must list
  // only its own three files.
  cancelled.cancel();
  backup::PreparedRestore p = backup::prepareRestore(restoreJobs(folder), cancelled);
  EXPECT_TRUE(p.outcome.cancelled);
  EXPECT_TRUE(p.ready.empty());
  EXPECT_EQ(fileBytes(catalog()), before);
  EXPECT_EQ(folderNames(f.program.path()), (QStringList{"FileCnfg.MDB", "Kesmere.MDB", "PackFile.MDB"}));
  // Prepared but never finished: discarded.
  p = backup::prepareRestore(restoreJobs(folder), control);
  ASSERT_EQ(p.ready.size(), 2u);
  // Prepared copies lie beside the files they are to replace until finishRestore or discard deals
  // with them; the folder listing after this shows them gone.
  backup::discard(p);
  EXPECT_EQ(folderNames(f.program.path()), (QStringList{"FileCnfg.MDB", "Kesmere.MDB", "PackFile.MDB"}));
}

// A restore cut short by a crash leaves its full-size copies beside the
// files; the next start removes those and nothing else.
TEST_F(BackupTest, CopiesLeftByARestoreCutShortAreRemovedAndNothingElse) {
  f.catalogue.reset();
  const QString folder = makeBackup();
  const QByteArray before = fileBytes(catalog());
  // p lives to the end of the test, so its two copies are still on disk when
  // removeRestoreLeftovers runs, as after a crash.
  backup::PreparedRestore p = backup::prepareRestore(restoreJobs(folder), control);
  ASSERT_EQ(p.ready.size(), 2u);  // never finished, never discarded
  const QString program = f.program.path();
  // Near misses: the first has the right file name but another kind of ending, the second a
  // fitting ending but a file name that is not restored. The count of 2 below is therefore the two
  // copies of p alone.
  for (const QString& keep : {QString(".Kesmere.MDB.part-notours"), QString(".Other.MDB.part-0123abcd")})
    ASSERT_TRUE(QFile(program + "/" + keep).open(QIODevice::WriteOnly));
  EXPECT_EQ(backup::removeRestoreLeftovers(program), 2);
  EXPECT_EQ(folderNames(program), (QStringList{".Kesmere.MDB.part-notours", ".Other.MDB.part-0123abcd",
                                               "FileCnfg.MDB", "Kesmere.MDB", "PackFile.MDB"}));
  EXPECT_EQ(fileBytes(catalog()), before);
}

// ---------------------------------------------------------------- the dialog

class BackupDialogTest : public BackupTest {
 protected:
  void run(bool restore) {
    (restore ? dialog.RDOPTION2 : dialog.RDOPTION1)->setChecked(true);
    dialog.show();
    // The spy is set up before the click, since the run may end while the click is still handled.
    // A refused or cancelled run never becomes busy, and then there is nothing to wait for.
    QSignalSpy ended(&dialog, &TBkUpRest1::runFinished);
    dialog.OKBtn1Click();
    if (dialog.Busy()) {
      ASSERT_TRUE(ended.wait(20000));
    }
  }
  InstalledNotices notices;
  RecordingHost host;
  // Declared last, so the dialog is built after the notices and the host are installed and
  // destroyed before they go.
  TBkUpRest1 dialog;
};

TEST_F(BackupDialogTest, RefusesTheProgramFolderAndStopsOnACancelledChooser) {
  notices->fileNames = {f.program.path()};
  run(false);
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->messages[0].text.contains("own folder"));
  EXPECT_FALSE(dialog.isVisible());

  notices->messages.clear();
  // No file name stands for a chooser the user cancelled: the run ends without a message, a reload
  // or a change.
  notices->fileNames = {};
  run(true);
  EXPECT_TRUE(notices->messages.empty());
  EXPECT_TRUE(host.reloaded.empty());
  EXPECT_EQ(albums(), QStringList{"Current"});
}

TEST_F(BackupDialogTest, BackupThenRestoreAsksFirstAndReloadsTheTrees) {
  notices->fileNames = {saved.path()};
  run(false);
  // The streamed text is evaluated only when the check fails, so messages[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(notices->messages.empty()) << notices->messages[0].text.toStdString();
  EXPECT_EQ(fileBytes(saved.filePath("Kesmere.MDB")), fileBytes(catalog()));

  // Present in the catalogue but not in the backup: it must survive the answer No and vanish after
  // Yes.
  f.addList(Kind::Picture, "Added after the backup");
  f.catalogue.reset();
  notices->fileNames = {saved.path()};
  notices->answers = {notices::Answer::No};
  run(true);
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].icon, notices::Icon::Question);
  EXPECT_EQ(albums(), (QStringList{"Added after the backup", "Current"}));
  EXPECT_TRUE(host.reloaded.empty());

  notices->messages.clear();
  notices->fileNames = {saved.path()};
  notices->answers = {notices::Answer::Yes};
  run(true);
  ASSERT_EQ(notices->messages.size(), 1u) << notices->messages.back().text.toStdString();
  EXPECT_EQ(albums(), QStringList{"Current"});
  EXPECT_EQ(host.reloaded.size(), 5u);
  EXPECT_FALSE(dialog.isVisible());
}

// A backup killed while it copies the catalogue (in a process of its own)
// leaves its unfinished copy in the backup folder. The next backup into
// that folder removes it; the copy a backup still running is writing stays,
// and so do files of other names.
TEST_F(BackupDialogTest, TheNextBackupRemovesWhatAKilledBackupLeft) {
  // More than one step of the copy, so that the kill comes half-way through.
  ASSERT_TRUE(f.catalogue->exec("INSERT INTO \"Pictures\" (\"PhotoAlbum\", \"PictureName\", \"Picture\") "
                                "VALUES ('Current', 'Big', zeroblob(48 * 1024 * 1024))"));
  const QString folder = saved.path();
  const auto unfinished = [&] { return hiddenFiles(folder, ".Kesmere.MDB.part-*"); };
  // The helper program runs the same backup in its own process and stops in its first progress
  // report with bytes written, so the kill gives it no chance to clean up.
  StoppedMidWay killed({"backup", catalog(), packTemplate(), folder});
  ASSERT_TRUE(killed.writing());
  const QString left = writtenFile(folder, ".Kesmere.MDB.part-*");
  ASSERT_FALSE(left.isEmpty());
  killed.kill();
  ASSERT_EQ(unfinished(), QStringList{left});
  // Smaller than the catalogue: proof that the kill came before the copy was complete.
  EXPECT_LT(QFileInfo(folder + "/" + left).size(), QFileInfo(catalog()).size());
  // This second helper stays paused, alive, during the dialog's backup, so its partial file
  // belongs to a backup still running. Passing left to writtenFile keeps the dead file from being
  // taken for it.
  StoppedMidWay running({"backup", catalog(), packTemplate(), folder});
  ASSERT_TRUE(running.writing());
  const QString live = writtenFile(folder, ".Kesmere.MDB.part-*", {left});
  ASSERT_FALSE(live.isEmpty());
  // Each name misses the pattern in its own way: another ending, another file, no leading dot,
  // something after the ending, or a different naming altogether.
  const QStringList others = {".Kesmere.MDB.part-notours", ".Other.MDB.part-0123abcd", "Kesmere.MDB.part-0123abcd",
                              ".Kesmere.MDB.part-0123abcd.txt", ".unzip-3k9.part"};
  for (const QString& name : others) putFileBytes(folder + "/" + name, "not the backup's");

  notices->fileNames = {folder};
  dialog.show();
  QTest::mouseClick(dialog.RDOPTION1, Qt::LeftButton);
  QSignalSpy ended(&dialog, &TBkUpRest1::runFinished);
  QTest::mouseClick(dialog.OKBtn1, Qt::LeftButton);
  if (dialog.Busy()) {
    ASSERT_TRUE(ended.wait(20000));
  }
  EXPECT_TRUE(notices->messages.empty()) << notices->messages[0].text.toStdString();
  // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both files, each over 48
  // MB.
  EXPECT_TRUE(fileBytes(folder + "/Kesmere.MDB") == fileBytes(catalog()));
  EXPECT_FALSE(QFileInfo::exists(folder + "/" + left));
  EXPECT_TRUE(QFileInfo::exists(folder + "/" + live));
  for (const QString& name : others) EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << name.toStdString();
  // Killed only after the checks, since a live writer is what distinguishes its file from the
  // abandoned one.
  running.kill();
}

// A backup saved before the catalogue's password was changed is put back:
// its own password is asked for (again when wrong) and checked with the
// copy; the next open of the catalogue asks for it. A copy that is no
// catalogue is refused without a question, and a cancelled login restores
// nothing.
TEST_F(BackupDialogTest, ABackupWithAnotherPasswordIsPutBackWithItsOwn) {
  f.catalogue.reset();
  // Closes the shared connections, so that none opened before the encryption is used again
  // afterwards.
  db::Database::closeAll();
  ASSERT_TRUE(testing_support::encryptFile(catalog(), "pw"));
  AppGlobals.DBPassword = "pw";  // given at this run's first open
  const QString folder = makeBackup("old");
  QStringList typed{"wrong", "old"};
  int asked = 0;
  // Plays the user at the login: each call hands over the next typed password, and an empty list
  // means that the user cancels.
  SetLoginPrompt([&] {
    ++asked;
    if (typed.isEmpty()) {
      AppGlobals.Cancelled = true;
      return;
    }
    AppGlobals.DBUserID = "Admin";
    AppGlobals.DBPassword = typed.takeFirst();
  });
  // Goes through the real button, with Yes ready for the question. The ASSERT inside leaves only
  // this lambda, not the test.
  const auto restoreByOk = [&] {
    notices->fileNames = {folder};
    notices->answers = {notices::Answer::Yes};
    dialog.RDOPTION2->setChecked(true);
    dialog.show();
    QSignalSpy ended(&dialog, &TBkUpRest1::runFinished);
    QTest::mouseClick(dialog.OKBtn1, Qt::LeftButton);
    if (dialog.Busy()) {
      ASSERT_TRUE(ended.wait(20000));
    }
  };

  restoreByOk();
  // The remembered "pw" does not open the copy, so "wrong" and then "old" are typed: two prompts.
  // The three messages are the question before the restore, the notice about the password, and the
  // complaint about "wrong".
  EXPECT_EQ(asked, 2);
  QStringList texts;
  for (const auto& m : notices->messages) texts << m.text;
  ASSERT_EQ(texts.size(), 3) << texts.join("\n").toStdString();
  EXPECT_TRUE(texts[1].contains("protected by a password")) << texts[1].toStdString();
  EXPECT_EQ(texts[2], "The password is not correct. Please enter it again.");
  EXPECT_EQ(albums("old"), QStringList{"Backed up"});
  EXPECT_EQ(host.reloaded.size(), 5u);
  // The restore forgets the remembered password, because the catalogue now in place has another;
  // the open below therefore prompts a third time.
  EXPECT_TRUE(AppGlobals.DBPassword.isEmpty());
  typed = {"old"};
  EXPECT_TRUE(CatalogDatabase(true));
  EXPECT_EQ(asked, 3);

  // Cancelled: nothing is put back. (No password remembered now, so the
  // backup's is asked for again.)
  AppGlobals.DBPassword.clear();
  db::Database::closeAll();
  // The temporary connection lives until the end of this statement: long enough for addList, and
  // gone before the restore starts.
  f.addList(Kind::Picture, "Added after the restore", {}, db::Database::openPrivate(catalog(), "old", nullptr).get());
  notices->messages.clear();
  host.reloaded.clear();
  // The open above used up the last typed password, so this time the prompt cancels. The album
  // just added must still be there afterwards.
  restoreByOk();
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(notices->messages.size(), 2u);
  EXPECT_EQ(albums("old"), (QStringList{"Added after the restore", "Backed up"}));
  EXPECT_TRUE(host.reloaded.empty());

  // No catalogue at all: refused, nothing asked.
  ASSERT_TRUE(testing_support::putFileBytes(folder + "/Kesmere.MDB", "not a catalogue at all, only text"));
  notices->messages.clear();
  restoreByOk();
  // Still 4: the copy was found to be no database before any password was asked for. The two
  // messages are the question and the refusal.
  EXPECT_EQ(asked, 4);
  ASSERT_EQ(notices->messages.size(), 2u);
  EXPECT_TRUE(notices->messages[1].text.contains("Kesmere.MDB: it is not a database; the file was left as it was"))
      << notices->messages[1].text.toStdString();
  EXPECT_EQ(albums("old"), (QStringList{"Added after the restore", "Backed up"}));
}

}  // namespace
