#include "output/BackupRestoreDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/DialogParts.h"
#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/FileNames.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "output/Backup.h"
#include "platform/FileCopy.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "platform/work/Background.h"

TBkUpRest1* BkUpRest1 = nullptr;

namespace {

QString programFile(const QString& windowsStyleName) { return paths::join(AppGlobals.ProgramFolder, windowsStyleName); }

QString catalogFileName() { return AppGlobals.CatalogFile.isEmpty() ? files::Catalog : AppGlobals.CatalogFile; }

QString catalogPath() { return programFile(catalogFileName()); }

// The passwords the program's databases may open with: none, or the one
// remembered for this run.
QStringList knownKeys() {
  QStringList keys{QString()};
  if (!AppGlobals.DBPassword.isEmpty()) keys << AppGlobals.DBPassword;
  return keys;
}

// Asks for a password through the catalogue's login, whatever password this
// run remembers (which stays remembered). Empty when the user cancelled.
std::optional<QString> askPassword() {
  const QString remembered = AppGlobals.DBPassword, connection = AppGlobals.DBConnectionString;
  AppGlobals.DBPassword.clear();
  const bool given = ConnectWithLogin(catalogFileName());
  const QString typed = AppGlobals.DBPassword;
  AppGlobals.DBPassword = remembered;
  AppGlobals.DBConnectionString = connection;
  if (!given) return std::nullopt;
  return typed;
}

void reportFailures(QWidget* parent, const QString& heading, const QStringList& failures) {
  if (failures.isEmpty()) return;
  notices::show(notices::ApplicationTitle, heading + QStringLiteral("\n\n") + failures.join(QLatin1Char('\n')),
                notices::Icon::Warning, parent);
}

}  // namespace

TBkUpRest1::TBkUpRest1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BkUpRest1"));
  setWindowTitle(QStringLiteral("BackUp and Restore Pelmora"));
  setModal(false);
  Panel1 = DialogFrame(this);
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(10);
  RDOPTION1 = new QRadioButton(QStringLiteral("Backup Database Information"), Panel1);
  RDOPTION1->setObjectName(QStringLiteral("RDOPTION1"));
  RDOPTION2 = new QRadioButton(QStringLiteral("Restore Database Information"), Panel1);
  RDOPTION2->setObjectName(QStringLiteral("RDOPTION2"));
  RDOPTION2->setChecked(true);
  layout->addWidget(RDOPTION1);
  layout->addWidget(RDOPTION2);
  Label1 = new QLabel(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->hide();
  ProgressBar1 = new QProgressBar(Panel1);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 1000);
  ProgressBar1->hide();
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  OKBtn1 = new GlowButton(QStringLiteral("OK"), Panel1);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  OKBtn1->setDefault(true);
  CancelBtn = new GlowButton(QStringLiteral("Cancel"), Panel1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  HelpBtn = new GlowButton(QStringLiteral("Help"), Panel1);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  for (GlowButton* b : {OKBtn1, CancelBtn, HelpBtn}) {
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  resize(380, 190);

  connect(OKBtn1, &QPushButton::clicked, this, [this] { OKBtn1Click(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtn_Click(); });
}

TBkUpRest1::~TBkUpRest1() {
  // The work ends first; then the copies it made for a restore go.
  delete task_.data();
  if (pending_) backup::discard(*pending_);
  if (BkUpRest1 == this) BkUpRest1 = nullptr;
}

void TBkUpRest1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TBkUpRest1::closeEvent(QCloseEvent* e) {
  // A run goes to its end (or its cancel) before the dialog closes.
  if (task_) {
    task_->cancel();
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TBkUpRest1::FormShow() { InitColors(); }

void TBkUpRest1::InitColors() {
  PaintForm(this, Panel1);
  PaintLabels({RDOPTION1, RDOPTION2, Label1});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({RDOPTION1, RDOPTION2, Label1, OKBtn1, CancelBtn, HelpBtn});
}

void TBkUpRest1::OKBtn1Click() {
  if (task_) return;
  const bool began = RDOPTION1->isChecked() ? BackupPelmora() : RestorePelmora();
  if (!began) close();
}

void TBkUpRest1::CancelBtnClick() {
  if (task_) {
    task_->cancel();
    return;
  }
  close();
}

void TBkUpRest1::HelpBtn_Click() { ShowHelpPage(QStringLiteral("backup and restore pelmora.htm")); }

void TBkUpRest1::StartRun(work::Job* task, const QString& what, std::function<void(bool cancelled)> ended) {
  task_ = task;
  Label1->setText(what);
  Label1->show();
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  OKBtn1->setEnabled(false);
  RDOPTION1->setEnabled(false);
  RDOPTION2->setEnabled(false);
  connect(task, &work::Job::progress, this, [this](qint64 done, qint64 total, const QString&) {
    ProgressBar1->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
  });
  // After a cancel too: the work may have ended before it saw the cancel.
  connect(task, &work::Job::finished, this, [ended] { ended(false); });
  connect(task, &work::Job::cancelled, this, [ended] { ended(true); });
  connect(task, &work::Job::failed, this, [this](const QString& message) {
    EndRun();
    notices::error(message, this);
  });
}

void TBkUpRest1::EndRun() {
  task_ = nullptr;
  Label1->hide();
  ProgressBar1->hide();
  OKBtn1->setEnabled(true);
  RDOPTION1->setEnabled(true);
  RDOPTION2->setEnabled(true);
  close();
  emit runFinished();
}

bool TBkUpRest1::BackupPelmora() {
  const QString folder =
      notices::service().folder(this, QStringLiteral("Save Database File - Select Location To Save."), lastFolder_);
  if (folder.isEmpty()) return false;
  lastFolder_ = folder;
  if (filecopy::sameFolder(folder, AppGlobals.ProgramFolder)) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("A backup cannot be saved in Pelmora's own folder, over the files it saves. Choose "
                                 "another folder."),
                  notices::Icon::Warning, this);
    return false;
  }
  // The catalogue is read with its own password, asked for when needed.
  if (!CatalogDatabase()) return false;
  std::vector<backup::FileJob> jobs;
  const QStringList names = backup::fileNames();
  jobs.push_back({catalogPath(), QDir(folder).filePath(names[0]), knownKeys()});
  jobs.push_back({programFile(files::PackageTemplate), QDir(folder).filePath(names[1]), knownKeys()});
  auto outcome = std::make_shared<backup::Outcome>();
  auto* task = work::run(this, [jobs, outcome](work::Control& c) { *outcome = backup::backupFiles(jobs, c); });
  StartRun(task, QStringLiteral("Saving the catalogue and the package template ..."), [this, outcome](bool) {
    EndRun();
    // Each file is saved whole or not at all; a cancel keeps what was saved.
    if (!outcome->cancelled) reportFailures(this, QStringLiteral("These files were not saved:"), outcome->failures());
  });
  return true;
}

bool TBkUpRest1::RestorePelmora() {
  const QString folder =
      notices::service().folder(this, QStringLiteral("Select Location to Restore Database."), lastFolder_);
  if (folder.isEmpty()) return false;
  lastFolder_ = folder;
  if (filecopy::sameFolder(folder, AppGlobals.ProgramFolder)) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("This is Pelmora's own folder: choose the folder the backup was saved in."),
                  notices::Icon::Warning, this);
    return false;
  }
  const QStringList names = backup::fileNames();
  const QString catalogCopy = backup::findInFolder(folder, names[0]);
  const QString templateCopy = backup::findInFolder(folder, names[1]);
  if (catalogCopy.isEmpty() && templateCopy.isEmpty()) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("There is no backup of \"%1\" or \"%2\" in %3.")
                      .arg(names[0], names[1], QDir::toNativeSeparators(folder)),
                  notices::Icon::Information, this);
    return false;
  }
  if (!notices::question(QStringLiteral("Restoring replaces Pelmora's catalogue and package template with the "
                                        "copies in %1. What was added or changed since that backup is lost.\n\n"
                                        "Do you want to restore them?")
                             .arg(QDir::toNativeSeparators(folder)),
                         this))
    return false;
  QStringList keys = knownKeys();
  std::optional<QString> backupKey;
  if (!catalogCopy.isEmpty() && backup::checkKeys(catalogCopy, keys) == backup::KeyCheck::WantsPassword) {
    backupKey = AskBackupPassword(catalogCopy);
    if (!backupKey) return false;
    keys << *backupKey;
  }
  std::vector<backup::FileJob> jobs;
  jobs.push_back({catalogCopy, catalogPath(), keys});
  jobs.push_back({templateCopy, programFile(files::PackageTemplate), keys});
  pending_ = std::make_shared<backup::PreparedRestore>();
  auto prepared = pending_;
  auto* task = work::run(this, [jobs, prepared](work::Control& c) { *prepared = backup::prepareRestore(jobs, c); });
  StartRun(task, QStringLiteral("Checking and copying the backup ..."), [this, prepared, backupKey](bool cancelled) {
    pending_.reset();
    if (cancelled || prepared->outcome.cancelled) {
      backup::discard(*prepared);
      EndRun();
      return;
    }
    // The copies are checked: now they go into place, here on the GUI
    // thread, after every dataset on the files has been closed.
    backup::finishRestore(*prepared);
    const QString catalogueName = QFileInfo(catalogPath()).fileName();
    bool catalogueRestored = false;
    for (const backup::FileOutcome& f : prepared->outcome.files)
      if (f.done && f.name == catalogueName) catalogueRestored = true;
    const QStringList failures = prepared->outcome.failures();
    // The catalogue now has the backup's password, not the one this run
    // remembers: the next open asks for it.
    if (catalogueRestored && backupKey) {
      AppGlobals.DBPassword.clear();
      AppGlobals.DBConnectionString.clear();
    }
    EndRun();
    if (catalogueRestored)
      if (windows::Host* h = windows::host())
        for (const ItemKind& k : ItemKinds()) h->reloadTree(k.kind);
    reportFailures(this, QStringLiteral("These files were not restored:"), failures);
  });
  return true;
}

std::optional<QString> TBkUpRest1::AskBackupPassword(const QString& copy) {
  // A catalogue saved before its password was changed (or set) opens only
  // with the password it had then.
  notices::show(notices::ApplicationTitle,
                QStringLiteral("The catalogue saved in %1 is protected by a password. Enter that password to check "
                               "the catalogue and put it back.")
                    .arg(QDir::toNativeSeparators(QFileInfo(copy).absolutePath())),
                notices::Icon::Information, this);
  for (;;) {
    const std::optional<QString> typed = askPassword();
    if (!typed) return std::nullopt;
    if (!typed->isEmpty() && backup::checkKeys(copy, {*typed}) == backup::KeyCheck::Opens) return typed;
    notices::error(QStringLiteral("The password is not correct. Please enter it again."), this);
  }
}
