// The e-mail window's sending side: the To box, the attachment list and its
// zip, one message per address, the sent entries and the e-mail log.

#include "output/EMail.h"

#include "core/FileNames.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "output/MailText.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/TextFiles.h"
#include "platform/mail/SmtpSender.h"
#include "platform/work/Background.h"
#include "platform/zip/ZipArchive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// "Name <address>" -> "Name"; a bare address stays itself.
QString displayName(const QString& recipient) {
  // A leading bracket (index 0) or none at all (-1) leaves no name to cut out, so the whole
  // recipient comes back. With the quoted name "Ann Lee" before the bracket, lt is 10, the trimmed
  // left part has 9 characters, and mid(1, 7) gives Ann Lee.
  const qsizetype lt = recipient.indexOf(QLatin1Char('<'));
  if (lt <= 0) return recipient.trimmed();
  QString name = recipient.left(lt).trimmed();
  if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
    name = name.mid(1, name.size() - 2);
  // A pair of quotes with nothing between them strips to an empty name; the full recipient is
  // shown then, so the caption is not blank.
  return name.isEmpty() ? recipient.trimmed() : name;
}

QStringList lines(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// A file that came in by mail: saved in the attachments folder, or unpacked
// into a folder of it.
bool isReceivedFile(const QString& path) {
  // canonicalFilePath resolves links and dots and is empty for a path that does not exist. A name
  // for a zip still to be made therefore never counts as received.
  const QString file = QFileInfo(path).canonicalFilePath();
  const QString folder = QFileInfo(paths::join(AppGlobals.ProgramFolder, files::MailAttachments)).canonicalFilePath();
  // The added slash keeps a sibling folder whose name merely starts with the same letters from
  // matching.
  return !file.isEmpty() && !folder.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

// exists() follows links and is false for a link whose target is gone, so isSymLink is asked as
// well: such a link still occupies the name.
bool pathTaken(const QString& path) {
  const QFileInfo fi(path);
  return fi.exists() || fi.isSymLink();
}

}  // namespace

QString TEMail2::logFileName() { return paths::join(AppGlobals.ProgramFolder, files::MailLog); }

// The attachment list and the addresses collected in the To box's drop-down stay. An empty
// FromAddress leaves the sender text as it was.
void TEMail2::PreparetoSend() {
  if (!AppGlobals.FromAddress.trimmed().isEmpty()) Text2->setText(AppGlobals.FromAddress);
  Text3->clear();
  Text4->clear();
  Text5->clear();
  zipTextPutByProgram_.clear();
  CMBTOADR->setEditText(QString());
  CMBTOADR->setFocus();
  showPlain();
}

// Just the list entries are turned to upper case here, so the caller must pass text that is upper
// case already, as CMBTOADREnter does.
bool TEMail2::ChkListEMailAddr(const QString& text) const {
  for (int i = 0; i < CMBTOADR->count(); ++i)
    if (CMBTOADR->itemText(i).toUpper() == text) return true;
  return false;
}

int TEMail2::ParseToAddresses(const QString& text) const {
  return mailtext::parseToAddresses(CMBTOADR->currentText(), text);
}

// Remembers a typed To text in the drop-down once, ignoring case; the edit line is set again after
// adding, so it keeps what was typed.
void TEMail2::CMBTOADREnter() {
  const QString text = CMBTOADR->currentText();
  if (text.isEmpty() || ChkListEMailAddr(text.toUpper())) return;
  CMBTOADR->addItem(text);
  CMBTOADR->setEditText(text);
}

// Each entry is tested against the growing local text, not the edit box, so an entry just appended
// is seen when its duplicate comes up. The box itself is set once, at the end.
void TEMail2::AllToBtnClick() {
  QString to = CMBTOADR->currentText();
  for (int i = 0; i < CMBTOADR->count(); ++i) {
    const QString item = CMBTOADR->itemText(i);
    if (mailtext::parseToAddresses(to, item) == -1) to = mailtext::appendAddress(to, item);
  }
  CMBTOADR->setEditText(to);
}

void TEMail2::OpenAttBtnClick() {
  std::vector<int> entries;
  for (int i = 0; i <= 7; ++i) entries.push_back(i);
  const QString chosen = notices::service().openFileName(this, QStringLiteral("Find Files and Add to Attachment List"),
                                                         QString(), FilterDialogText(entries), nullptr);
  if (chosen.isEmpty()) return;
  const QFileInfo picked(chosen);
  // entryList gives bare names; the absolute folder turns them into full paths that do not depend
  // on the working directory.
  const QDir folder = picked.absoluteDir();
  // Every file of the folder with the picked file's name, any extension.
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
    if (mailtext::belongsWith(picked.fileName(), name)) ListBox1->addItem(folder.filePath(name));
}

void TEMail2::OpnMsgBtnClick() {
  const QString chosen = notices::service().openFileName(this, QStringLiteral("Find Text File to Send as Message"),
                                                         QString(), FilterDialogText({34}), nullptr);
  // After a cancelled dialog or a file that cannot be read, the message text stays as it was.
  if (chosen.isEmpty()) return;
  if (const auto text = textfiles::readText(chosen)) Text4->setPlainText(*text);
}

void TEMail2::Text5DblClick() {
  QString chosen = notices::service().openFileName(this, QStringLiteral("Zip File"), QString(),
                                                   QStringLiteral("Zip Files (*.Zip *.zip);;All Files (*)"), nullptr);
  if (chosen.isEmpty()) return;
  // The ending is appended, not exchanged: trip.tar becomes trip.tar.Zip, while trip.zip stays as
  // it is.
  if (QFileInfo(chosen).suffix().toUpper() != QLatin1String("ZIP")) chosen += QStringLiteral(".Zip");
  Text5->setText(chosen);
  // Forgetting the program's own name makes the text count as the user's choice in
  // OutgoingZipName, even if both names are equal.
  zipTextPutByProgram_.clear();
}

// Picks the zip's path and reports whether the user named it, which decides if SendBtnClick may
// ask about replacing a file. Needs at least one attachment line, since the default name is made
// from the first. A name the program put in the box for an earlier message does not count as
// chosen, so a new one is worked out.
QString TEMail2::OutgoingZipName(const QStringList& attachmentLines, bool* userChosen) const {
  const QString typed = Text5->text().trimmed();
  // Never over a file that came in by mail, nor over a file being sent.
  *userChosen = !typed.isEmpty() && Text5->text() != zipTextPutByProgram_ && !isReceivedFile(typed) &&
                !attachmentLines.contains(typed);
  if (*userChosen) return typed;
  const QString name = mailtext::defaultZipName(attachmentLines.first());
  if (!pathTaken(name)) return name;
  // A taken default name is not offered for replacing; uniqueName is asked for another one in the
  // same folder.
  const QFileInfo fi(name);
  return QDir(fi.path()).filePath(ziparchive::uniqueName(fi.path(), fi.fileName()));
}

// One button flips the stack between the attachment list and the log; the flag must change first,
// as it selects the page.
void TEMail2::EMLogBtnClick() {
  AttachmentsShowing = !AttachmentsShowing;
  ListStack->setCurrentWidget(AttachmentsShowing ? ListBox1 : ListBox2);
}

// Checks the input, gathers everything the sending needs into a Sending, then makes the zip if
// wanted and starts the chain at sendTo(0). Every exit emits sendFinished, here or later through
// endSend, except the one for a click while a sending is under way, which will report its own end.
void TEMail2::SendBtnClick() {
  OpenAttBtn->setEnabled(true);
  if (sending_) return;
  const QStringList addresses = mailtext::sendAddresses(CMBTOADR->currentText());
  if (addresses.isEmpty()) {
    emit sendFinished();
    return;
  }
  if (CurrentAccount.id == 0) {
    notices::show(MailCaption, QStringLiteral("         You must Setup Incoming and Outgoing Mail Data."),
                  notices::Icon::Information, this);
    emit sendFinished();
    return;
  }
  // The sender shown must be the account's login name; the draft's from and replyTo are read from
  // this box further down.
  if (Text2->text() != CurrentAccount.smtpUser) Text2->setText(CurrentAccount.smtpUser);

  // A snapshot of the window: edits made while the messages go out do not change them. It becomes
  // sending_ only after the last question, so a refusal leaves no sending behind.
  auto s = std::make_unique<Sending>();
  s->addresses = addresses;
  s->toText = CMBTOADR->currentText();
  s->attachmentLines = lines(ListBox1);
  s->server = CurrentAccount.smtp();
  s->draft.from = Text2->text();
  s->draft.replyTo = Text2->text();
  s->draft.subject = Text3->text();
  s->draft.text = Text4->toPlainText();
  bool zip = false, replace = false;
  if (!s->attachmentLines.isEmpty()) {
    if (CHKOMITZIP->isChecked()) {
      s->files = s->attachmentLines;
    } else {
      bool userChosen = false;
      ZipFileName = OutgoingZipName(s->attachmentLines, &userChosen);
      Text5->setText(ZipFileName);
      // Remembers a name of the program's own, so that the next message does not take it for the
      // user's.
      zipTextPutByProgram_ = userChosen ? QString() : ZipFileName;
      // A file of the name the user gave is theirs: replaced only when they say so.
      if (userChosen && pathTaken(ZipFileName)) {
        if (!notices::question(QStringLiteral("Do You want to Replace the File - ") + ZipFileName + QStringLiteral("?"),
                               this)) {
          emit sendFinished();
          return;
        }
        // The zip job may write over an existing file only after this yes; for names made by the
        // program replace stays false.
        replace = true;
      }
      s->files = {ZipFileName};
      zip = true;
    }
  }
  // Either the single files or just the zip. attachmentLines keeps the original names in both
  // cases, for the log.
  s->draft.attachments = s->files;
  sending_ = std::move(s);
  SendBtn->setEnabled(false);
  setCursor(Qt::BusyCursor);
  // With no zip to make, sending starts at once or waits for the running job. sending_ is set
  // already, so a second click does nothing meanwhile.
  if (!zip) {
    if (busy())
      whenIdle(Waiting::Other, [this] { sendTo(0); });
    else
      sendTo(0);
    return;
  }
  auto build = [this, replace] {
    const QString zipPath = ZipFileName;
    const QStringList files = sending_->attachmentLines;
    // The job works on copies of the path and the names, so it reads none of the window's members
    // while it runs.
    auto* task = work::run(this, [zipPath, files, replace](work::Control& c) {
      return mailwork::makeZipFile(zipPath, files, replace, c);
    });
    task_ = task;
    followProgress(task, QStringLiteral("Making the Zip File"));
    task->onResult(this, [this](const mailwork::ZipResult& r) {
      // Without its zip the message would go out incomplete, so nothing is sent.
      if (!r.ok) {
        notices::show(MailCaption, QStringLiteral("         The Zip File was not made. ") + r.error,
                      notices::Icon::Warning, this);
        endSend();
        return;
      }
      // Files that were not found do not stop the sending: the user is told which are left out,
      // and the zip goes with the rest.
      if (!r.left.isEmpty())
        notices::show(MailCaption,
                      QStringLiteral("         These Files were not found and are not in the Zip File:\n") +
                          r.left.join(QLatin1Char('\n')),
                      notices::Icon::Warning, this);
      sendTo(0);
    });
    connect(task, &work::Job::failed, this, &TEMail2::endSend);
    connect(task, &work::Job::cancelled, this, &TEMail2::endSend);
  };
  if (busy())
    whenIdle(Waiting::Other, build);
  else
    build();
}

// Sends to one address and, on success, calls itself for the next, so the jobs run one after
// another. With two addresses it runs for 0 and 1, and the call with 2 reaches endSend.
void TEMail2::sendTo(int index) {
  // A start queued with whenIdle may come when the sending has already ended.
  if (!sending_) return;
  if (index >= sending_->addresses.size()) {
    endSend();
    return;
  }
  const QString address = sending_->addresses.at(index);
  // Copies again, because endSend may destroy sending_ while the job still holds its data.
  const mail::Server server = sending_->server;
  const mail::Draft draft = sending_->draft;
  auto* task = work::run(this, [server, draft, address](work::Control& c) {
    return mail::sendToEach(server, draft, {address}, c);
  });
  task_ = task;
  followProgress(task, QStringLiteral("Sending to ") + address);
  task->onResult(this, [this, index, address](const mail::SendReport& report) {
    if (!sending_) return;
    if (!report.ok()) {
      const QString text = QStringLiteral("Message not Sent to ") + address + QStringLiteral(". ") + report.error.message;
      Label7->setText(text);
      notices::show(MailCaption, QStringLiteral("         ") + text, notices::Icon::Warning, this);
      // The first failure stops the chain; the remaining addresses are not tried.
      endSend();
      return;
    }
    // endSend logs only the addresses in this list, so each is added as soon as its message is
    // out.
    sending_->sent << address;
    notices::show(MailCaption, QStringLiteral("         Message Successfully Sent"), notices::Icon::Information, this);
    Label7->setText(QStringLiteral(" EMail Sent To - ") + sending_->toText);
    Label7->show();
    AddSentEntry(address, sending_->draft.subject);
    sendTo(index + 1);
  });
  connect(task, &work::Job::failed, this, &TEMail2::endSend);
  connect(task, &work::Job::cancelled, this, &TEMail2::endSend);
}

// The common end for success, failure and cancelling. The check at the top makes a second call
// harmless, so sendFinished comes once for each sending.
void TEMail2::endSend() {
  if (!sending_) return;
  // What went out is logged, also when a later address failed.
  if (!sending_->attachmentLines.isEmpty() && !sending_->sent.isEmpty())
    SetUpLog(sending_->attachmentLines, sending_->sent);
  // The log needs the data, so it is released after that. It must be gone before sendFinished and
  // runNext, so that whoever reacts may start a new sending.
  sending_.reset();
  SendBtn->setEnabled(true);
  unsetCursor();
  emit sendFinished();
  runNext();
}

// Adds the entry to the first Sent Messages folder found on the tree's second level and stops
// there. Without such a folder nothing is added.
void TEMail2::AddSentEntry(const QString& recipient, const QString& subject) {
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* a = TreeView1->topLevelItem(i);
    for (int j = 0; j < a->childCount(); ++j) {
      QTreeWidgetItem* folder = a->child(j);
      if (folder->text(0) != QLatin1String("Sent Messages")) continue;
      auto* item = new QTreeWidgetItem(folder, {mailtext::sentNodeText(displayName(recipient), subject)});
      item->setData(0, NodeRole, int(Node::SentMessage));
      return;
    }
  }
}

// One line for each pair of file and address, all with the same time: two files to three addresses
// give six lines. They go to the list only; BuildEMailLog writes them to disk.
void TEMail2::SetUpLog(const QStringList& attachments, const QStringList& addresses) {
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& file : attachments)
    for (const QString& address : addresses) ListBox2->addItem(mailtext::logLine(file, address, now));
}

void TEMail2::GetEMailLog() {
  ListBox2->clear();
  const auto log = textfiles::readLines(logFileName());
  if (log) ListBox2->addItems(*log);
  // A log that is there but cannot be read is not written over at closing.
  logUnreadable_ = !log && QFileInfo::exists(logFileName());
}

// Writes the whole list, old lines included, so it relies on GetEMailLog having filled the list
// first.
void TEMail2::BuildEMailLog() {
  if (!logUnreadable_) textfiles::writeLines(logFileName(), lines(ListBox2));
}
