#pragma once
// The e-mail accounts dialog: one row of EMailCfg at a time on a POP3 and
// an SMTP page, with Add, Edit, Save, Previous, Next and Delete. The
// password boxes are not bound to the table: they show what the password
// store holds for the row and a save writes them there (see MailAccounts).

#include "output/MailAccounts.h"

#include <QDialog>

class FieldBinder;
class GlowButton;
class GradientPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

class TEMailCfg1 : public QDialog {
  Q_OBJECT
 public:
  explicit TEMailCfg1(QWidget* parent = nullptr);
  ~TEMailCfg1() override;

  GradientPanel* Frame1 = nullptr;
  QTabWidget* TabControl1 = nullptr;
  QWidget* TabItem1 = nullptr;  // "POP3"
  QWidget* TabItem2 = nullptr;  // "SMTP"
  QLineEdit* Edit1 = nullptr;   // AccountName
  QLineEdit* Edit2 = nullptr;   // POPServerName
  QLineEdit* Edit3 = nullptr;   // POPServerPort
  QLineEdit* Edit4 = nullptr;   // POPServerUser
  QLineEdit* Edit5 = nullptr;   // POP3 password
  QLineEdit* Edit6 = nullptr;   // SMTPUserEMail
  QLineEdit* Edit7 = nullptr;   // SMTPServerName
  QLineEdit* Edit8 = nullptr;   // SMTPPort
  QComboBox* CMBTYPE = nullptr; // SMTPAuth
  QLineEdit* Edit9 = nullptr;   // SMTPServerUser
  QLineEdit* Edit10 = nullptr;  // SMTP password
  GlowButton* POPPassBtn1 = nullptr;
  GlowButton* SMTPPassBtn = nullptr;
  GlowButton* CpyUsrBtn = nullptr;
  GlowButton* TAddBtn = nullptr;
  GlowButton* TEditBtn = nullptr;
  GlowButton* TSaveBtn = nullptr;
  GlowButton* TPriorBtn = nullptr;
  GlowButton* TNextBtn = nullptr;
  GlowButton* TDeleteBtn = nullptr;
  GlowButton* TCancelBtn = nullptr;
  GlowButton* THelpBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;  // Cut, Copy and Paste on the ten boxes
  db::DataSet* ADOTable1 = nullptr;
  FieldBinder* Binder = nullptr;

  void FormShow();
  bool OpenAccounts();
  bool ValidateAccount();
  void ApplyColors();

  void TAddBtnClick();
  void TEditBtnClick();
  void TSaveBtnClick();
  void TPriorBtnClick();
  void TNextBtnClick();
  void TDeleteBtnClick();
  void TCancelBtnClick();
  void THelpBtnClick();
  void CpyUsrBtnClick();
  void Edit2Exit();
  void Edit5Exit();

  // True while password store calls of this dialog are under way.
  bool busy() const { return pendingStoreCalls_ > 0; }

 signals:
  // A row was saved or deleted (and the store calls for it answered).
  void accountsChanged();
  // The password boxes show the current row's passwords.
  void passwordsShown();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void rowChanged();
  void showAuth();
  bool refuseClosed();
  // Posts a pending edit (with the passwords typed) or drops an untouched
  // one before moving; false when the post failed.
  bool leaveRow();
  bool postRow();
  void passwordEdited(QLineEdit* box);
  void setPassword(QLineEdit* box, const QString& text);
  void setField(QLineEdit* box, const QString& text);
  void storeDone(const QStringList& problems);
  QList<QLabel*> labels_;
  qint64 shownId_ = -1;
  int generation_ = 0;
  bool popDirty_ = false;
  bool smtpDirty_ = false;
  bool posting_ = false;
  int pendingStoreCalls_ = 0;
};

extern TEMailCfg1* EMailCfg1;

// Shows the accounts dialog (made at start-up) without blocking.
void ShowAccountsDialog();
