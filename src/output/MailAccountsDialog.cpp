/*
 * Lets the user page through the mail accounts and edit one row at a time, with two sources behind
 * the boxes. Bound columns travel through the binder, while the two passwords are read from and
 * written to the store under the row's ID. Showing the dialog opens the table; hiding it closes
 * the table and drops unsaved input. A change of row ends in rowChanged, which requests the
 * passwords and lets a generation number weed out late answers. Saving posts the row before it
 * stores typed passwords, and accountsChanged is held back while store calls are outstanding.
 */
#include "output/MailAccountsDialog.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "platform/FieldBinding.h"
#include "platform/Notices.h"
#include "platform/PasswordField.h"
#include "platform/StyledWidgets.h"

#include <QHideEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Starts out null; ShowAccountsDialog shows whatever it points to, and RegisterMailWindows hands
// it to the window registry together with the factory.
TEMailCfg1* EMailCfg1 = nullptr;

using mailaccounts::Secret;

namespace {

const QString kBlanks = QStringLiteral("        ");  // the checks' messages start with eight blanks

// With TabFocus a mouse click does not take the focus from the box being typed in, so the click
// alone does not fire that box's editingFinished, which Edit2Exit and Edit5Exit hang on. The
// keyboard still reaches the button.
GlowButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(hint);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

}  // namespace

// Only builds and wires the widgets; the table is opened later, by FormShow. The binder has to
// exist before the bind calls, and the boxes before the popup menu and the layouts that take them.
TEMailCfg1::TEMailCfg1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("EMailCfg1"));
  setWindowTitle(QStringLiteral("EMail Configuration"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  resize(600, 360);

  ADOTable1 = new db::DataSet(this);
  // A new row starts with the standard POP3 and SMTP ports and with SMTPAuth 1, which is the
  // combo's "Simple Login" entry. These match the defaults of mailaccounts::Account.
  ADOTable1->onNewRecord = [](db::DataSet& ds) {
    ds.setValue(QStringLiteral("POPServerPort"), 110);
    ds.setValue(QStringLiteral("SMTPPort"), 25);
    ds.setValue(QStringLiteral("SMTPAuth"), 1);
  };
  // The password columns are left alone: reading a row moves what they
  // hold into the store, and without a store they are all there is.
  ADOTable1->beforePost = [](db::DataSet& ds) {
    ds.setValue(QStringLiteral("LastUpdated"), QDateTime::currentDateTime());
    return true;
  };
  // After a cancel the current row may be the very one already shown, and rowChanged would then
  // keep the typed passwords. Resetting shownId_ to -1 makes it fetch the stored ones again.
  ADOTable1->afterCancel = [this](db::DataSet&) {
    shownId_ = -1;
    rowChanged();
  };
  Binder = new FieldBinder(ADOTable1, this);

  Frame1 = DialogFrame(this, "Frame1");
  auto* v = new QVBoxLayout(Frame1);

  auto* bar = new QHBoxLayout;
  TAddBtn = toolButton(Frame1, "TAddBtn", QStringLiteral("Add"),
                       QStringLiteral("Add New EMail Account Configuration Record for EMail Address"));
  TEditBtn = toolButton(Frame1, "TEditBtn", QStringLiteral("Edit"), QStringLiteral("Edit EMail Account Configuration Record"));
  TSaveBtn = toolButton(Frame1, "TSaveBtn", QStringLiteral("Save"), QStringLiteral("Save EMail Account Configuration Record"));
  TPriorBtn = toolButton(Frame1, "TPriorBtn", QStringLiteral("Previous"), QStringLiteral("Previous Record"));
  TNextBtn = toolButton(Frame1, "TNextBtn", QStringLiteral("Next"), QStringLiteral("Next Record"));
  TDeleteBtn = toolButton(Frame1, "TDeleteBtn", QStringLiteral("Delete"),
                          QStringLiteral("Delete EMail Account Configuration Record"));
  TCancelBtn = toolButton(Frame1, "TCancelBtn", QStringLiteral("Close"), QStringLiteral("Close Window"));
  THelpBtn = toolButton(Frame1, "THelpBtn", QStringLiteral("Help"), QStringLiteral("Display Help Text"));
  for (GlowButton* b : {TAddBtn, TEditBtn, TSaveBtn, TPriorBtn, TNextBtn, TDeleteBtn, TCancelBtn, THelpBtn})
    bar->addWidget(b);
  bar->addStretch(1);
  v->addLayout(bar);

  TabControl1 = new QTabWidget(Frame1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabItem1 = new QWidget;
  TabItem1->setObjectName(QStringLiteral("TabItem1"));
  TabItem2 = new QWidget;
  TabItem2->setObjectName(QStringLiteral("TabItem2"));
  TabControl1->addTab(TabItem1, QStringLiteral("POP3"));
  TabControl1->addTab(TabItem2, QStringLiteral("SMTP"));
  v->addWidget(TabControl1, 1);

  auto edit = [](QWidget* page, const char* name, const QString& hint) {
    auto* e = new QLineEdit(page);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    return e;
  };
  // Collects each label in labels_, the list ApplyColors paints from; a label made without this
  // helper would miss the colours and the bold text.
  auto label = [this](QWidget* page, const QString& text) {
    auto* l = new QLabel(text, page);
    labels_ << l;
    return l;
  };
  Edit1 = edit(TabItem1, "Edit1", QStringLiteral("Enter Name or Title used for this EMail Address"));
  Edit2 = edit(TabItem1, "Edit2", QStringLiteral("Enter Incoming Mail Server Address - for example pop.example.com"));
  Edit3 = edit(TabItem1, "Edit3", QString());
  Edit4 = edit(TabItem1, "Edit4", QStringLiteral("Enter User Account Name - usually EMail Address"));
  Edit5 = edit(TabItem1, "Edit5", QStringLiteral("Enter User Account Password"));
  Edit6 = edit(TabItem1, "Edit6", QStringLiteral("Enter your EMail Address"));
  Edit7 = edit(TabItem2, "Edit7", QStringLiteral("Enter Outgoing Mail Server Address - for example smtp.example.com"));
  Edit8 = edit(TabItem2, "Edit8", QString());
  Edit9 = edit(TabItem2, "Edit9", QStringLiteral("Enter User Account - usually email address"));
  Edit10 = edit(TabItem2, "Edit10", QStringLiteral("Enter Password for User Account"));
  CMBTYPE = new QComboBox(TabItem2);
  CMBTYPE->setObjectName(QStringLiteral("CMBTYPE"));
  CMBTYPE->setToolTip(QStringLiteral("Select Type - Select Login"));
  // Ports are 16-bit numbers, hence the upper limit of 65535. Each validator is owned by its box.
  for (QLineEdit* port : {Edit3, Edit8}) {
    port->setValidator(new QIntValidator(0, 65535, port));
    port->setMaximumWidth(90);
  }
  for (QLineEdit* pw : {Edit5, Edit10}) passwordfield::MaskWithStars(pw);
  // Its Cut takes the box's whole text.
  PopupMenu1 = EditPopupMenu(this, {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10},
                             {{QStringLiteral("C&ut"), QKeySequence(QStringLiteral("Ctrl+X")), EditCommand::CutAll},
                              {QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")), EditCommand::Copy},
                              {QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), EditCommand::Paste}});
  POPPassBtn1 = toolButton(TabItem1, "POPPassBtn1", QStringLiteral("Show"),
                           QStringLiteral("Toggle between Display and no Display of Password"));
  SMTPPassBtn = toolButton(TabItem2, "SMTPPassBtn", QStringLiteral("Show"),
                           QStringLiteral("Toggle between Display and no Display of Password"));
  CpyUsrBtn = toolButton(TabItem1, "CpyUsrBtn", QStringLiteral("Copy"), QStringLiteral("Copy EMail Address to User IDs."));

  auto* pop = new QGridLayout(TabItem1);
  pop->addWidget(label(TabItem1, QStringLiteral("EMail Account Name:")), 0, 0);
  pop->addWidget(Edit1, 0, 1, 1, 2);
  pop->addWidget(label(TabItem1, QStringLiteral("Incoming Mail Server (POP):")), 1, 0);
  pop->addWidget(Edit2, 1, 1, 1, 2);
  pop->addWidget(label(TabItem1, QStringLiteral("Port:")), 2, 0);
  pop->addWidget(Edit3, 2, 1);
  pop->addWidget(label(TabItem1, QStringLiteral("User Account:")), 3, 0);
  pop->addWidget(Edit4, 3, 1, 1, 2);
  pop->addWidget(label(TabItem1, QStringLiteral("Password:")), 4, 0);
  pop->addWidget(Edit5, 4, 1);
  pop->addWidget(POPPassBtn1, 4, 2);
  pop->addWidget(label(TabItem1, QStringLiteral("Account Email Address:")), 5, 0);
  pop->addWidget(Edit6, 5, 1);
  pop->addWidget(CpyUsrBtn, 5, 2);
  pop->setRowStretch(6, 1);
  pop->setColumnStretch(1, 1);

  auto* smtp = new QGridLayout(TabItem2);
  smtp->addWidget(label(TabItem2, QStringLiteral("Outgoing Mail Server (SMTP):")), 0, 0);
  smtp->addWidget(Edit7, 0, 1, 1, 2);
  smtp->addWidget(label(TabItem2, QStringLiteral("Port:")), 1, 0);
  smtp->addWidget(Edit8, 1, 1);
  smtp->addWidget(label(TabItem2, QStringLiteral("Type:")), 2, 0);
  smtp->addWidget(CMBTYPE, 2, 1);
  smtp->addWidget(label(TabItem2, QStringLiteral("User Account:")), 3, 0);
  smtp->addWidget(Edit9, 3, 1, 1, 2);
  smtp->addWidget(label(TabItem2, QStringLiteral("Password:")), 4, 0);
  smtp->addWidget(Edit10, 4, 1);
  smtp->addWidget(SMTPPassBtn, 4, 2);
  smtp->setRowStretch(5, 1);
  smtp->setColumnStretch(1, 1);

  // Edit5, Edit10 and CMBTYPE are left out on purpose: the passwords go through passwordEdited and
  // postRow, the combo through its activated handler and showAuth.
  Binder->bind(Edit1, QStringLiteral("AccountName"));
  Binder->bind(Edit2, QStringLiteral("POPServerName"));
  Binder->bind(Edit3, QStringLiteral("POPServerPort"));
  Binder->bind(Edit4, QStringLiteral("POPServerUser"));
  Binder->bind(Edit6, QStringLiteral("SMTPUserEMail"));
  Binder->bind(Edit7, QStringLiteral("SMTPServerName"));
  Binder->bind(Edit8, QStringLiteral("SMTPPort"));
  Binder->bind(Edit9, QStringLiteral("SMTPServerUser"));
  connect(ADOTable1, &db::DataSet::currentChanged, this, &TEMailCfg1::rowChanged);
  connect(ADOTable1, &db::DataSet::rowsReset, this, &TEMailCfg1::rowChanged);

  // activated fires for a choice by the user but not for setCurrentIndex, so showAuth can set the
  // combo without writing back to the row. The index is stored as it is, which ties the order of
  // the entries to the SMTPAuth values. If the row cannot be edited, showAuth puts its old value
  // back.
  connect(CMBTYPE, &QComboBox::activated, this, [this](int index) {
    if (!ADOTable1->active() || !ADOTable1->edit()) {
      showAuth();
      return;
    }
    ADOTable1->setValue(QStringLiteral("SMTPAuth"), index);
  });
  // textEdited is sent for the user's input but not for setText, so passwords filled in from the
  // store do not count as changes.
  connect(Edit5, &QLineEdit::textEdited, this, [this] { passwordEdited(Edit5); });
  connect(Edit10, &QLineEdit::textEdited, this, [this] { passwordEdited(Edit10); });
  connect(Edit2, &QLineEdit::editingFinished, this, &TEMailCfg1::Edit2Exit);
  connect(Edit5, &QLineEdit::editingFinished, this, &TEMailCfg1::Edit5Exit);
  // The caption names what the next click does: a masked box becomes readable and its button then
  // says "Hide". The handlers below copy this lambda, since it is a local that ends with the
  // constructor.
  auto toggle = [](QLineEdit* box, GlowButton* button) {
    const bool masked = box->echoMode() == QLineEdit::Password;
    box->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
    button->setText(masked ? QStringLiteral("Hide") : QStringLiteral("Show"));
  };
  connect(POPPassBtn1, &QPushButton::clicked, this, [=, this] { toggle(Edit5, POPPassBtn1); });
  connect(SMTPPassBtn, &QPushButton::clicked, this, [=, this] { toggle(Edit10, SMTPPassBtn); });
  connect(CpyUsrBtn, &QPushButton::clicked, this, &TEMailCfg1::CpyUsrBtnClick);
  connect(TAddBtn, &QPushButton::clicked, this, &TEMailCfg1::TAddBtnClick);
  connect(TEditBtn, &QPushButton::clicked, this, &TEMailCfg1::TEditBtnClick);
  connect(TSaveBtn, &QPushButton::clicked, this, &TEMailCfg1::TSaveBtnClick);
  connect(TPriorBtn, &QPushButton::clicked, this, &TEMailCfg1::TPriorBtnClick);
  connect(TNextBtn, &QPushButton::clicked, this, &TEMailCfg1::TNextBtnClick);
  connect(TDeleteBtn, &QPushButton::clicked, this, &TEMailCfg1::TDeleteBtnClick);
  connect(TCancelBtn, &QPushButton::clicked, this, &TEMailCfg1::TCancelBtnClick);
  connect(THelpBtn, &QPushButton::clicked, this, &TEMailCfg1::THelpBtnClick);
}

TEMailCfg1::~TEMailCfg1() = default;

// A spontaneous show comes from the window system, for example on restoring a minimised window.
// Reopening the table then would lose an edit in progress.
void TEMailCfg1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

// Runs at every show, so the combo is cleared before it is filled or its entries would double. It
// must be filled before OpenAccounts, because showAuth selects an entry by index: 0 is "None", 1
// is "Simple Login".
void TEMailCfg1::FormShow() {
  ApplyColors();
  CMBTYPE->clear();
  CMBTYPE->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
  CMBTYPE->setCurrentIndex(1);
  OpenAccounts();
}

// An empty table goes straight into a new row, so the user can type at once. shownId_ is reset
// because the first row may have the ID shown before the dialog was last hidden, and its passwords
// must be fetched again. If opening fails, the boxes are just cleared and refuseClosed gives the
// reason at the next button.
bool TEMailCfg1::OpenAccounts() {
  if (mailaccounts::openAccountTable(*ADOTable1) && ADOTable1->isEmpty()) ADOTable1->append();
  shownId_ = -1;
  rowChanged();
  Binder->refresh();
  Edit6->setFocus();
  return true;
}

// Brings the combo and the password boxes in line with the current row. ID 0 stands for a closed
// or empty table or a row still being inserted; none of these has store entries, so the boxes are
// only emptied. Repeated signals for a row already shown stop at the shownId_ test, which keeps
// them from wiping a password being typed.
void TEMailCfg1::rowChanged() {
  showAuth();
  if (posting_) return;
  const qint64 id = ADOTable1->active() && !ADOTable1->isEmpty() && ADOTable1->state() != db::DataSetState::Insert
                        ? ADOTable1->id()
                        : 0;
  if (id != 0 && id == shownId_) return;
  shownId_ = id;
  ++generation_;
  popDirty_ = smtpDirty_ = false;
  Edit5->clear();
  Edit10->clear();
  if (id == 0) {
    emit passwordsShown();
    return;
  }
  // The callback holds the number of its own request. If the user moves on while request 5 is
  // open, generation_ becomes 6 and the answer to 5 is dropped instead of landing in another
  // account's boxes.
  const int generation = generation_;
  mailaccounts::resolvePasswords(
      mailaccounts::accountAt(*ADOTable1), ADOTable1->database(), this,
      [this, generation](const mailaccounts::Account& a, const QStringList& problems) {
        if (generation != generation_) return;
        // Text typed while the store was still answering wins over the stored password, separately
        // for each box.
        if (!popDirty_) Edit5->setText(a.popPassword);
        if (!smtpDirty_) Edit10->setText(a.smtpPassword);
        if (!problems.isEmpty())
          notices::show(notices::ApplicationTitle, problems.join(QLatin1Char('\n')), notices::Icon::Warning, this);
        emit passwordsShown();
      });
}

// Values other than 0 and 1 have no entry in the combo, so the selection then stays as it was. An
// empty table still counts when its first row is being entered.
void TEMailCfg1::showAuth() {
  if (!ADOTable1->active() || (ADOTable1->isEmpty() && !ADOTable1->editing())) return;
  const qint64 auth = ADOTable1->asInteger(QStringLiteral("SMTPAuth"));
  if (auth == 0 || auth == 1) CMBTYPE->setCurrentIndex(int(auth));
}

// The password boxes are unbound, so typing in them has to put the row into edit mode here;
// without that postRow would return early and the password would not be stored.
void TEMailCfg1::passwordEdited(QLineEdit* box) {
  if (!ADOTable1->active()) return;
  if (!ADOTable1->editing()) ADOTable1->edit();
  (box == Edit5 ? popDirty_ : smtpDirty_) = true;
}

// setText does not send textEdited, so the change is reported by hand.
void TEMailCfg1::setPassword(QLineEdit* box, const QString& text) {
  box->setText(text);
  passwordEdited(box);
}

// Checks only the page in front and stops at the first blank box, which gets the focus. Text made
// up of blanks counts as empty, and the ports are not checked.
bool TEMailCfg1::ValidateAccount() {
  struct Check {
    QLineEdit* field;
    const char* text;
  };
  const std::vector<Check> pop = {
      {Edit1, "You must Enter a Name for the EMail Account."},
      {Edit2, "You must Enter Enter POP3 Server Address for the EMail Account."},
      {Edit4, "You must Enter User Account Name - usually EMail Address for the EMail Account."},
      {Edit5, "You must Enter a Password for the POP User Account."},
      {Edit6, "You must Enter a EMail Address for the EMail Account."},
  };
  const std::vector<Check> smtp = {
      {Edit7, "You must Enter SMTP Server Address for the EMail Account."},
      {Edit9, "You must Enter User Account for the EMail Account."},
      {Edit10, "You must Enter a Password for the EMail Account."},
  };
  for (const Check& c : TabControl1->currentWidget() == TabItem1 ? pop : smtp) {
    if (!c.field->text().trimmed().isEmpty()) continue;
    notices::show(notices::ApplicationTitle, kBlanks + QLatin1String(c.text), notices::Icon::Information, this);
    c.field->setFocus();
    return false;
  }
  return true;
}

// True means the table is closed, the user has been told why, and the caller must stop.
bool TEMailCfg1::refuseClosed() {
  if (ADOTable1->active()) return false;
  QString text = QStringLiteral("Cannot perform this operation on a closed dataset.");
  if (ADOTable1->lastError()) text += QLatin1Char('\n') + ADOTable1->lastErrorText();
  notices::error(text, this);
  return true;
}

// Returns true when there was nothing to post. After a failed post the changed flags stay set, so
// the next try still includes the typed passwords.
bool TEMailCfg1::postRow() {
  if (!ADOTable1->editing()) return true;
  // Flags and texts are copied first because the flags are cleared before the store calls. An
  // emptied box is a change too: storing an empty password removes its entry.
  const bool storePop = popDirty_, storeSmtp = smtpDirty_;
  const QString pop = Edit5->text(), smtp = Edit10->text();
  // The new row's ID appears during the post: the boxes keep what was typed.
  posting_ = true;
  const bool posted = ADOTable1->post();
  posting_ = false;
  if (!posted) {
    notices::error(ADOTable1->lastErrorText(), this);
    return false;
  }
  // Marks the posted row as already shown, so later signals for it do not reload the boxes. A new
  // row that got ID 7 can now have its password stored under "EMailCfg/7/POP3".
  shownId_ = ADOTable1->id();
  popDirty_ = smtpDirty_ = false;
  const qint64 id = shownId_;
  for (auto [store, which, text] : {std::tuple{storePop, Secret::Pop3, pop}, std::tuple{storeSmtp, Secret::Smtp, smtp}}) {
    if (!store) continue;
    // Counted before the call, so that storeDone finds the count right however soon the answer
    // comes.
    ++pendingStoreCalls_;
    mailaccounts::storePassword(id, which, text, this, [this](const QStringList& problems) { storeDone(problems); });
  }
  // With no store call outstanding there is no answer to wait for; otherwise storeDone sends the
  // signal once the count is back at zero.
  if (pendingStoreCalls_ == 0) emit accountsChanged();
  return true;
}

// Shared by saving and deleting. A problem in the store is reported but does not undo the row
// change, so accountsChanged is sent all the same.
void TEMailCfg1::storeDone(const QStringList& problems) {
  --pendingStoreCalls_;
  if (!problems.isEmpty())
    notices::show(notices::ApplicationTitle, problems.join(QLatin1Char('\n')), notices::Icon::Warning, this);
  if (pendingStoreCalls_ == 0) emit accountsChanged();
}

bool TEMailCfg1::leaveRow() {
  if (!ADOTable1->editing()) return true;
  // The dataset does not know about typed passwords, so the two flags have to be asked as well;
  // otherwise a row with only a new password would be cancelled.
  if (ADOTable1->modified() || popDirty_ || smtpDirty_) return postRow();
  ADOTable1->cancel();
  return true;
}

// A failed post in leaveRow keeps the user on the row, so the input can be corrected. The same
// holds for Previous and Next.
void TEMailCfg1::TAddBtnClick() {
  if (refuseClosed() || !leaveRow()) return;
  ADOTable1->append();
  if (TabControl1->currentWidget() == TabItem1) Edit1->setFocus();
}

void TEMailCfg1::TEditBtnClick() {
  if (refuseClosed()) return;
  if (!ADOTable1->edit()) notices::error(ADOTable1->lastErrorText(), this);
}

void TEMailCfg1::TSaveBtnClick() {
  if (refuseClosed() || !ValidateAccount()) return;
  postRow();
}

void TEMailCfg1::TPriorBtnClick() {
  if (refuseClosed() || !leaveRow()) return;
  ADOTable1->prior();
}

void TEMailCfg1::TNextBtnClick() {
  if (refuseClosed() || !leaveRow()) return;
  ADOTable1->next();
}

// A row still being inserted is simply cancelled, as it has no ID and no store entries yet.
void TEMailCfg1::TDeleteBtnClick() {
  if (refuseClosed()) return;
  if (ADOTable1->state() == db::DataSetState::Insert) {
    ADOTable1->cancel();
    return;
  }
  // No account at all: nothing to delete, and nothing to say about it.
  if (ADOTable1->isEmpty()) return;
  // Read before the delete, after which this row is no longer the current one. The passwords are
  // removed only once the row is gone, so a failed delete leaves the account complete.
  const qint64 id = ADOTable1->id();
  if (!ADOTable1->deleteRecord()) {
    notices::error(ADOTable1->lastErrorText(), this);
    return;
  }
  ++pendingStoreCalls_;
  mailaccounts::removePasswords(id, this, [this](const QStringList& problems) { storeDone(problems); });
}

void TEMailCfg1::TCancelBtnClick() { close(); }

void ShowAccountsDialog() { windows::showModeless(EMailCfg1); }

void TEMailCfg1::THelpBtnClick() { ShowHelpPage(QStringLiteral("email_configuration.htm")); }

void TEMailCfg1::CpyUsrBtnClick() {
  const QString address = Edit6->text();
  if (address.trimmed().isEmpty()) return;
  setField(Edit4, address);
  setField(Edit9, address);
}

// Suggests an SMTP server while that box is still empty, by replacing the first lower-case "pop":
// "pop.example.com" has it at 0 and becomes "smtp.example.com". A name without it gives no
// suggestion.
void TEMailCfg1::Edit2Exit() {
  if (!Edit7->text().isEmpty()) return;
  const QString pop = Edit2->text();
  const qsizetype p = pop.indexOf(QLatin1String("pop"));
  if (p < 0) return;
  setField(Edit7, pop.left(p) + QStringLiteral("smtp") + pop.mid(p + 3));
}

// For bound boxes only; the password boxes need setPassword.
void TEMailCfg1::setField(QLineEdit* box, const QString& text) {
  // As if typed: the editor shows it and the row takes it.
  box->setText(text);
  Binder->write(box, text);
}

// Offers the POP3 password for SMTP as well while that box is empty. It counts as typed, so the
// next save stores it.
void TEMailCfg1::Edit5Exit() {
  if (!Edit10->text().isEmpty() || Edit5->text().isEmpty()) return;
  setPassword(Edit10, Edit5->text());
}

// A spontaneous hide, such as minimising, keeps the table open and the input in place. Otherwise
// generation_ moves on first, so that a late answer cannot fill the emptied boxes.
// pendingStoreCalls_ is left alone, because store calls already under way still report to
// storeDone.
void TEMailCfg1::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (e->spontaneous()) return;
  // Closing drops what was not saved, as closing the table does.
  ++generation_;
  ADOTable1->close();
  popDirty_ = smtpDirty_ = false;
  Edit5->clear();
  Edit10->clear();
}

// Runs at each show, so a changed colour scheme appears the next time the dialog opens. A new box
// or button has to be added to these lists to be painted.
void TEMailCfg1::ApplyColors() {
  PaintForm(this, Frame1);
  QList<QWidget*> labels;
  for (QLabel* l : labels_) labels << l;
  PaintLabels(labels);
  const QList<QWidget*> edits = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, CMBTYPE};
  PaintEntryFields(edits);
  const QList<GlowButton*> buttons = {TAddBtn,    TEditBtn,   TSaveBtn,    TPriorBtn,   TNextBtn, TDeleteBtn,
                                      TCancelBtn, THelpBtn,   POPPassBtn1, SMTPPassBtn, CpyUsrBtn};
  PaintGlowButtons(buttons);
  PaintMenus({PopupMenu1});
  QList<QWidget*> bold = labels + edits;
  for (GlowButton* b : buttons) bold << b;
  ApplyBoldText(bold);
}
