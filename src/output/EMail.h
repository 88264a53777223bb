#pragma once
// The e-mail window: every account's mailbox in a tree, a message shown with
// its text, page view and files, and a message composed and sent to each
// address of the To box with the attachment list zipped or not. All network
// work runs off the GUI thread; the window answers input meanwhile.

#include "output/MailAccounts.h"
#include "output/AddressBook.h"
#include "output/MailWork.h"
#include "platform/mail/OutgoingMessage.h"
#include "platform/mail/Pop3Session.h"

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class GlowButton;
class GradientPanel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SmoothLabel;
namespace work {
class Job;
}

// The page view of a message: shows HTML but never runs script and never
// loads anything but the message's own "cid:" parts, so a message cannot
// reach the network or read local files.
class MessageBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit MessageBrowser(QWidget* parent = nullptr);
  void showMessage(const mail::ParsedMessage* message, const QString& text, bool html);
  // Every resource the last page asked for, for the curious (and tests).
  const QStringList& requested() const { return requested_; }
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  const mail::ParsedMessage* message_ = nullptr;
  QStringList requested_;
};

class TEMail2 : public QWidget, public AddressTarget {
  Q_OBJECT
 public:
  // What a tree node is; kept in its item data with the account's ID and
  // the message's unique ID, so nothing is parsed back out of node texts.
  enum class Node { Account, InBox, UnRead, Sent, Message, SentMessage };
  enum Role { NodeRole = Qt::UserRole, AccountRole, UidRole, NumberRole, SubjectRole, FromRole };

  explicit TEMail2(QWidget* parent = nullptr);
  ~TEMail2() override;

  GradientPanel* Frame1 = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  QComboBox* CMBTOADR = nullptr;
  QLineEdit* Text2 = nullptr;  // From
  QLineEdit* Text3 = nullptr;  // Subject
  QStackedWidget* MessageStack = nullptr;
  QPlainTextEdit* Text4 = nullptr;  // message memo
  QWidget* Panel1 = nullptr;
  MessageBrowser* WebBrowser1 = nullptr;
  GlowButton* TogMsgBtn = nullptr;
  QStackedWidget* ListStack = nullptr;
  QListWidget* ListBox1 = nullptr;  // attachments
  QListWidget* ListBox2 = nullptr;  // e-mail log
  QLineEdit* Text5 = nullptr;       // zip path
  SmoothLabel* Label7 = nullptr;
  QCheckBox* CHKOMITZIP = nullptr;
  GlowButton* OpnMsgBtn = nullptr;
  GlowButton* OpenAttBtn = nullptr;
  GlowButton* EMLogBtn = nullptr;
  GlowButton* RecvBtn = nullptr;
  GlowButton* SendBtn = nullptr;
  GlowButton* ForwardBtn = nullptr;
  GlowButton* ReplyBtn = nullptr;
  GlowButton* AddrBtn = nullptr;
  GlowButton* AddrAddBtn = nullptr;
  GlowButton* GoBtn = nullptr;
  GlowButton* AllToBtn = nullptr;
  GlowButton* SRModeBtn = nullptr;
  GlowButton* HelpBtn = nullptr;
  GlowButton* ConFigureBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Cut1 = nullptr;
  QAction* Paste1 = nullptr;
  db::DataSet* ADOTable1 = nullptr;

  bool LoadingMail = false;
  int MessageCount = 0;
  int CurrentMessageNo = 0;
  bool HtmlView = true;
  bool AttachmentsShowing = true;
  QString ZipFileName;
  mailaccounts::Account CurrentAccount;

  // --- receiving
  bool OpenAccounts();
  void LoadMail();
  void ShowMessage();
  void GetMessage(const mailwork::OpenedMessage& opened);
  void NewSession();
  void DeleteMessage(QTreeWidgetItem* node);
  void RecvBtnClick();
  void ReplyBtnClick();
  void ForwardBtnClick();
  void GoBtnClick();
  void ConFigureBtnClick();
  void AddrBtnClick();
  void AddrAddBtnClick();
  void TogMsgBtnClick();
  void HelpBtnClick();
  void SRModeBtnClick();
  void InitColors();

  // --- sending
  void PreparetoSend();
  bool ChkListEMailAddr(const QString& text) const;
  int ParseToAddresses(const QString& text) const;
  void SendBtnClick();
  void AllToBtnClick();
  void CMBTOADREnter();
  void OpenAttBtnClick();
  void OpnMsgBtnClick();
  void Text5DblClick();
  void EMLogBtnClick();
  void AddSentEntry(const QString& recipient, const QString& subject);
  void SetUpLog(const QStringList& attachments, const QStringList& addresses);
  void GetEMailLog();
  void BuildEMailLog();
  static QString logFileName();

  // True while a network or file task of the window runs.
  bool busy() const;

  // AddressTarget
  QString toText() const override;
  void setToText(const QString& text) override;
  QStringList toItems() const override;
  void addToItem(const QString& text) override;
  void setClipboardCommandsEnabled(bool enabled) override;

 signals:
  // LoadMail has listed every account (and shown the last message).
  void mailLoaded();
  // A message was fetched and shown, or could not be (Label7 says why).
  void messageShown();
  void messageDeleted();
  // A Send ended: every address done, or stopped at a failure.
  void sendFinished();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct LoadBatch;
  void FormShow();
  void buildTree(const std::vector<mailaccounts::Account>& accounts);
  void startListing();
  void addSummaries(qint64 accountId, const std::vector<mail::MessageSummary>& summaries);
  void accountFailed(qint64 accountId, const mail::Error& error);
  void listingDone();
  void setSendMode(bool send);
  void answerMode(const QString& to);
  // Label7 tells how far the task got.
  void followProgress(work::Job* task, const QString& what);
  void showPlain();
  void setHtmlView(bool html);
  void treeClicked(QTreeWidgetItem* item);
  void fetch(QTreeWidgetItem* node);
  void runNext();
  QTreeWidgetItem* folderNode(qint64 accountId, Node kind) const;
  const mailaccounts::Account* account(qint64 id) const;
  std::shared_ptr<mail::Pop3Session> session(qint64 accountId);
  void sendTo(int index);
  void endSend();
  enum class EditCommand { Copy, Cut, Paste };
  void editCommand(EditCommand command);

  std::vector<mailaccounts::Account> accounts_;
  bool pageViewChosen_ = true;  // the view last chosen with TogMsgBtn
  std::map<qint64, std::shared_ptr<mail::Pop3Session>> sessions_;
  QPointer<work::Job> task_;
  // What waits for the running task: one network conversation at a time.
  enum class Waiting { Fetch, Load, Other };
  struct Queued {
    std::function<void()> run;
    Waiting kind = Waiting::Other;
  };
  // Queues run after the running task; a newer Fetch or Load replaces a waiting one.
  void whenIdle(Waiting kind, std::function<void()> run);
  std::deque<Queued> queued_;
  QString shownUid_;
  int resolving_ = 0;
  int generation_ = 0;
  bool sendMode_ = false;
  bool formShown_ = false;
  bool logWritten_ = false;
  bool logUnreadable_ = false;
  std::shared_ptr<mailwork::OpenedMessage> shown_;
  // The zip path box's text as the program last put it there (a received
  // attachment, or the zip made for the last message): not the user's
  // choice of a zip name.
  QString zipTextPutByProgram_;
  // The zip a Send builds: the box's path when the user gave it, else a
  // name from the message's first attachment that takes no file's place.
  QString OutgoingZipName(const QStringList& attachmentLines, bool* userChosen) const;
  // The Send under way.
  struct Sending {
    QStringList addresses;
    QStringList attachmentLines;  // the list's lines, for the log
    QStringList files;            // what each message carries
    QStringList sent;
    mail::Server server;
    mail::Draft draft;
    QString toText;
  };
  std::unique_ptr<Sending> sending_;
};

extern TEMail2* EMail2;

// The caption of the e-mail window's notices.
inline const QString MailCaption = QStringLiteral("Pelmora Information");

// The e-mail window, the accounts dialog and the address book, with the
// requests that show them.
void RegisterMailWindows();
