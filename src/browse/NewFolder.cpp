/*
 * Turns text typed in a dialog into one folder path, with free functions that prepare, check and
 * create such a path. Each showing reloads the edit from AppGlobals.NewFolderPath. OK resolves the
 * text and writes the path back only when the check passes; Cancel goes through reject(), which
 * sets AppGlobals.Cancelled and leaves the path alone. The dialog makes no folder itself:
 * CreateNewFolder is a separate step.
 */
#include "browse/NewFolder.h"

#include "browse/ExplorerImages.h"
#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TNewFolder1* NewFolder1 = nullptr;

// Trimming serves only the blank test. A start text left unchanged, such as /pics/, names the
// folder already there and gives Exists.
NewFolderProblem CheckNewFolder(const QString& path) {
  if (path.trimmed().isEmpty()) return NewFolderProblem::Empty;
  if (QFileInfo(path).isDir()) return NewFolderProblem::Exists;
  return NewFolderProblem::None;
}

QString NewFolderStartText(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool CreateNewFolder(const QString& path) {
  // cleanPath drops a trailing separator, so /pics/trip/ splits into parent /pics and name trip;
  // uncleaned, fileName() would be empty. mkdir also returns false when the folder already exists.
  const QFileInfo fi(QDir::cleanPath(path));
  const QDir parent = fi.dir();
  return parent.exists() && parent.mkdir(fi.fileName());
}


TNewFolder1::TNewFolder1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NewFolder1"));
  setWindowTitle(QStringLiteral("Create a New Folder"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  Panel1 = DialogFrame(this);
  auto* lay = new QVBoxLayout(Panel1);
  lay->setContentsMargins(12, 10, 12, 10);
  Label1 = new QLabel(QStringLiteral("Enter Name of New Folder"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  lay->addWidget(Label1);
  auto* row = new QHBoxLayout;
  Text1 = new QLineEdit(Panel1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMinimumWidth(380);
  FolderBtn = DialogButton(Panel1, "FolderBtn", QString(), QStringLiteral("Browse for Folder"));
  FolderBtn->setIcon(ExplorerGlyph(QStringLiteral("folderlist")));
  FolderBtn->setMinimumSize(32, 28);
  row->addWidget(Text1, 1);
  row->addWidget(FolderBtn);
  lay->addLayout(row);
  lay->addSpacing(8);
  // Fills in the three button members, which are null until now, so the connections below must
  // come after it.
  lay->addLayout(OkCancelHelpRow(Panel1, OKBtn1, CancelBtn, HelpBtn,
      {}, QStringLiteral("Close Create New Folder Window")));
  connect(FolderBtn, &QPushButton::clicked, this, &TNewFolder1::FolderBtnClick);
  connect(OKBtn1, &QPushButton::clicked, this, &TNewFolder1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TNewFolder1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TNewFolder1::HelpBtnClick);
}

TNewFolder1::~TNewFolder1() = default;

void TNewFolder1::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void TNewFolder1::FormShow() {
  // Clears what an earlier cancel may have left behind.
  AppGlobals.Cancelled = false;
  ApplyColors();
  // Kept as a copy because OK overwrites the global path.
  startFolder_ = AppGlobals.NewFolderPath;
  Text1->setText(NewFolderStartText(AppGlobals.NewFolderPath));
  Text1->setFocus();
  // The name is typed behind the folder, not over it (focus selects all).
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Queued so that it runs after the show event, when focus has made its selection;
        // end(false) moves the cursor without marking text.
        Text1->deselect();
        Text1->end(false);
      },
      Qt::QueuedConnection);
}

void TNewFolder1::ApplyColors() {
  PaintForm(this, Panel1);
  PaintLabels({Label1});
  PaintEntryFields({Text1});
  PaintGlowButtons({FolderBtn, OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, Text1});
}

void TNewFolder1::FolderBtnClick() {
  const QString folder = notices::service().folder(this, QStringLiteral("Browse for Folder"), Text1->text());
  if (!folder.isEmpty()) Text1->setText(folder);
}

void TNewFolder1::OKBtn1Click() {
  // A bare name is made in the folder the dialog was opened on.
  const QString typed = Text1->text();
  // With /pics as the start folder, "trip" becomes /pics/trip. Blank text skips this step, since
  // resolving it would yield the start folder and report Exists instead of Empty.
  const QString path = typed.trimmed().isEmpty() || QDir::isAbsolutePath(typed)
                           ? typed
                           : QDir(startFolder_).absoluteFilePath(typed);
  switch (CheckNewFolder(path)) {
    case NewFolderProblem::Empty:
      notices::notice(QStringLiteral("You must Enter a Folder Name to Create the New Folder."), this);
      Text1->setFocus();
      return;
    case NewFolderProblem::Exists:
      notices::notice(QStringLiteral("Folder Already Exists at this Location - Please Enter a new Name."), this);
      Text1->setFocus();
      return;
    case NewFolderProblem::None:
      break;
  }
  AppGlobals.NewFolderPath = path;
  accept();
}

void TNewFolder1::CancelBtnClick() { reject(); }

void TNewFolder1::reject() {
  // Set before the base call, which ends the dialog, so the caller finds the flag in place.
  AppGlobals.Cancelled = true;
  QDialog::reject();
}

void TNewFolder1::HelpBtnClick() { ShowHelpPage(QStringLiteral("creating a new folder.htm")); }
