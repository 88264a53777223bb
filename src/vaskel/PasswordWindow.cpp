/*
 * Shows the password form, checks what was typed and runs the password change on a background job.
 * FormLoad puts the path in; OK goes through ValidateInput, copies the fields and hands them to
 * the database layer. The outcome comes back to the window, which shows a notice, with
 * ErrorDescription wording the known failures, and then emits changeEnded. The flag busy_ ties
 * this together: while it is set, a second OK, Escape and closing are turned away, and setBusy is
 * the one place that changes it.
 */
#include "vaskel/PasswordWindow.h"

#include "platform/PasswordField.h"
#include "platform/db/Database.h"
#include "platform/work/Background.h"
#include "vaskel/CommandLine.h"
#include "vaskel/UsageHelp.h"
#include "vaskel/VaskelDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

namespace {

// Adds one row to the grid, caption in column 0 and edit in column 1. The label goes back through
// the reference argument and the edit as the result, so one call sets both members of a row. Both
// widgets get the given parent, which frees them.
QLineEdit* addField(QGridLayout* grid, int row, QLabel*& label, const QString& caption, const QString& name,
                    const QString& tip, bool masked, QWidget* parent) {
  label = new QLabel(caption, parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setToolTip(tip);
  if (masked) passwordfield::MaskWithStars(edit);
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

QPushButton* addButton(QHBoxLayout* row, const QString& caption, const QString& name, const QString& tip,
                       QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  // With autoDefault off, Enter on a focused Cancel or Help does not press that button but goes to
  // the dialog's default button, which the constructor makes OK.
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

TVaskel1::TVaskel1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Vaskel1"));
  setWindowTitle(QStringLiteral("Add, Change or Delete Password Security"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  Frame1->setFrameShadow(QFrame::Raised);

  // Made without a parent: the grid belongs to nobody until inner->addLayout takes it over further
  // down. The same goes for the button row.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  Text1 = addField(grid, 0, Label1, QStringLiteral("Select Access File:"), QStringLiteral("Text1"),
                   QStringLiteral("Enter Access File Location or Double Click to Locate"), false, Frame1);
  Text2 = addField(grid, 1, Label2, QStringLiteral("Enter User ID:"), QStringLiteral("Text2"),
                   QStringLiteral("Enter Access File Database User ID as Administrator or leave Blank"), false, Frame1);
  Text3 = addField(grid, 2, Label3, QStringLiteral("Enter Old Password:"), QStringLiteral("Text3"),
                   QStringLiteral("Enter Access File Old Password or leave blank if no Old Password"), true, Frame1);
  Text4 = addField(grid, 3, Label4, QStringLiteral("Enter New Password:"), QStringLiteral("Text4"),
                   QStringLiteral("Enter Access File New Password or leave Blank to Delete Password Security on "
                                  "Access File"),
                   true, Frame1);
  Text5 = addField(grid, 4, Label5, QStringLiteral("Confirm New Password:"), QStringLiteral("Text5"),
                   QStringLiteral("Enter Password Again to Confirm or Leave Blank to Delete Password"), true, Frame1);
  Text1->setMinimumWidth(420);
  // Sends the line edit's events through eventFilter first, which is how a double click on the
  // path opens the file chooser without a subclass of QLineEdit.
  Text1->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = addButton(buttons, QStringLiteral("OK"), QStringLiteral("OKBtn"),
                    QStringLiteral("Perform Password Change"), Frame1);
  OKBtn->setDefault(true);
  CancelBtn = addButton(buttons, QStringLiteral("Cancel"), QStringLiteral("CancelBtn"),
                        QStringLiteral("Close Window with no Changes"), Frame1);
  HelpBtn = addButton(buttons, QStringLiteral("Help"), QStringLiteral("HelpBtn"),
                      QStringLiteral("Help with Change Password Window"), Frame1);

  auto* inner = new QVBoxLayout(Frame1);
  inner->setContentsMargins(16, 16, 16, 12);
  inner->setSpacing(16);
  inner->addLayout(grid);
  inner->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Frame1);
  // Holds the dialog at the size its layout asks for, so the user cannot resize it.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  connect(OKBtn, &QPushButton::clicked, this, &TVaskel1::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TVaskel1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TVaskel1::HelpBtnClick);
}

TVaskel1::~TVaskel1() = default;

// Meant to run before the window is shown, as main does. The arguments may yield no path; the
// field then stays empty and no leftovers are looked for.
void TVaskel1::FormLoad(const QStringList& arguments) {
  Text1->setText(vaskel::PathFromArguments(arguments));
  // A change cut short by a crash or a kill left its copy beside the file.
  if (!Text1->text().trimmed().isEmpty()) db::Database::removeLeftovers(Text1->text().trimmed());
  Text2->setText(QStringLiteral("Administrator"));
}

bool TVaskel1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && event->type() == QEvent::MouseButtonDblClick) {
    Text1DblClick();
    // The event stops here, so the line edit does not also select the word under the mouse. Other
    // events go on to QDialog.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TVaskel1::Text1DblClick() {
  const QFileInfo current(Text1->text().trimmed());
  const QString folder = current.absolutePath();
  const QString chosen =
      vaskel::dialogs().openFileName(this, QStringLiteral("Select Location of Access Database File: "), folder,
                                     QStringLiteral("Access Database File (*.MDB *.mdb)"));
  // A cancelled chooser gives an empty string, and the path already typed is then kept.
  if (!chosen.trimmed().isEmpty()) Text1->setText(chosen);
}

// The checks run in order and the first that fails shows its notice, puts the focus in the field
// to correct and ends the validation. An old password with both new fields blank passes, which
// means removal; a blank old one with a new one given twice passes too, which means adding.
bool TVaskel1::ValidateInput() {
  // Returns false itself, so that a check can show its notice and leave the function in one
  // statement.
  auto refuse = [this](const QString& text, QLineEdit* field) {
    vaskel::notice(this, text, vaskel::NoticeKind::Warning);
    field->setFocus();
    return false;
  };
  const QString path = Text1->text().trimmed();
  if (path.isEmpty())
    return refuse(QStringLiteral("You must Select a Valid Access File to Add, Change or Delete Password Security"),
                  Text1);
  if (!QFileInfo(path).isFile()) return refuse(QStringLiteral("Access Database File Does not Exist."), Text1);
  // Passwords count exactly as typed, blanks included: Pelmora's login takes them so.
  if (Text3->text().isEmpty() && Text4->text().isEmpty())
    return refuse(QStringLiteral("You must Enter New Password to Add Security when there is No Old Password Or "
                                 "Blank the New Password to Remove Password Security. "),
                  Text4);
  // Also catches a new password left blank while the confirmation is filled: old "a", new "" and
  // confirmation "b" stops here instead of removing the password. Since blanks count, "x" and "x "
  // differ.
  if (Text5->text() != Text4->text())
    return refuse(QStringLiteral("Both the New Password and Confirm New Password must be the same."), Text5);
  return true;
}

// Returns a phrase without a closing stop, because OKBtnClick puts "Error - " before it and " ."
// after it. Kinds without a case of their own fall back on the message the database layer gave.
QString TVaskel1::ErrorDescription(const db::Error& e, const QString& path) {
  switch (e.kind) {
    case db::ErrorKind::Missing:
      return QStringLiteral("The database file could not be found");
    case db::ErrorKind::InUse:
    case db::ErrorKind::Busy:
      return QStringLiteral("The database file is open in Pelmora or another program. Close it and try again");
    case db::ErrorKind::NeedsPassword:
      return QStringLiteral("The database file has a password: enter it as the Old Password");
    case db::ErrorKind::WrongPassword:
      // The same error kind covers two situations, so the file itself is looked at: a password
      // given for a plain file calls for a blank field, not for another try at the password.
      if (db::isPlainDatabaseFile(path))
        return QStringLiteral("The database file has no password: leave the Old Password blank");
      return QStringLiteral("The Old Password is not correct for this database file");
    case db::ErrorKind::NotADatabase:
      return QStringLiteral("The file is not a Pelmora database file");
    case db::ErrorKind::Damaged:
      return QStringLiteral("The database file is damaged");
    case db::ErrorKind::ReadOnly:
      return QStringLiteral("The database file or its folder cannot be written");
    default:
      return e.message;
  }
}

namespace {
struct ChangeOutcome {
  bool changed = false;
  db::Error error;
};
}  // namespace

// Starts the change and returns at once; the end is reported by one of the two handlers below. The
// fields are read here, on the window's thread, and the job works on its own copies, so it never
// touches a widget.
void TVaskel1::OKBtnClick() {
  if (busy_ || !ValidateInput()) return;
  const QString path = Text1->text().trimmed();
  const QString oldPassword = Text3->text();
  // ValidateInput has just made sure that the confirmation equals the new password, so either
  // field would do.
  const QString newPassword = Text5->text();
  // The copy under the new key takes a while on a large catalogue: it runs
  // off the window's thread, the window repaints meanwhile and refuses to
  // close.
  setBusy(true);
  auto* task = work::run(this, [path, oldPassword, newPassword](work::Control&) {
    ChangeOutcome o;
    o.changed = db::Database::changePassword(path, oldPassword, newPassword, &o.error);
    return o;
  });
  // The busy state ends before the notice opens, so the wait cursor is gone while the message box
  // is up. The signal comes last, once the notice has been dealt with.
  task->onResult(this, [this, path](const ChangeOutcome& o) {
    setBusy(false);
    if (!o.changed)
      vaskel::notice(this, QStringLiteral("Error      -      ") + ErrorDescription(o.error, path) + QStringLiteral(" ."),
                     vaskel::NoticeKind::Warning);
    else
      vaskel::notice(this, QStringLiteral("Password Security Changed for - ") + path + QStringLiteral(" ."));
    emit changeEnded();
  });
  // This way out brings a plain text and no db::Error, so there is nothing for ErrorDescription to
  // translate. It has to clear the busy state as well, or the window could not be closed again.
  connect(task, &work::Job::failed, this, [this](const QString& message) {
    setBusy(false);
    vaskel::notice(this, QStringLiteral("Error      -      ") + message + QStringLiteral(" ."), vaskel::NoticeKind::Warning);
    emit changeEnded();
  });
}

// Qt keeps override cursors on a stack, so a set and a restore must pair up. The early return on
// an unchanged state keeps them paired even when it is called twice with the same value.
void TVaskel1::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  // Disabling the frame disables the fields and the three buttons inside it in one step.
  Frame1->setEnabled(!busy);
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TVaskel1::CancelBtnClick() { close(); }

// The help window is made once and is a child of this one, which frees it. Closing it merely hides
// it, so the pointer stays good and a later click shows the same window again.
void TVaskel1::HelpBtnClick() {
  if (!HelpFrm1) HelpFrm1 = new THelpFrm1(this);
  HelpFrm1->show();
  HelpFrm1->raise();
  HelpFrm1->activateWindow();
}

// Escape arrives here without passing closeEvent, so the busy check is needed in both places.
void TVaskel1::reject() {
  if (!busy_) QDialog::reject();
}

// The title bar's close button and Cancel's close() arrive here. Ignoring the event keeps the
// window open until the running change has reported back.
void TVaskel1::closeEvent(QCloseEvent* event) {
  if (busy_)
    event->ignore();
  else
    QDialog::closeEvent(event);
}
