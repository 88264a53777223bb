/*
 * Runs the mail window: lists the headers of the POP3 accounts in a tree, fetches a chosen message
 * into the fields and deletes messages on their server. Listing, fetching and deleting run as jobs
 * held in task_, one at a time; requests made meanwhile wait in queued_ until runNext starts them.
 * A load goes from LoadMail through the password answers to startListing, whose worker sends
 * summaries back to addSummaries by queued calls, and ends in listingDone. LoadMail raises
 * generation_, and results that carry an older number are dropped. The same fields serve reading
 * and writing, and sendMode_ keeps a late result from overwriting what the user has begun to
 * write.
 */
#include "output/EMail.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/FileNames.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "output/MailAccountsDialog.h"
#include "output/MailText.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/work/Background.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Set by the constructor. The destructor clears it only if it still points at the window being
// destroyed, so a newer window keeps its entry.
TEMail2* EMail2 = nullptr;

namespace {

// Posting one call per batch spares the event loop a call per header: 250 headers arrive as 100,
// 100 and 50.
constexpr int kBatch = 100;        // summaries handed to the tree at a time
constexpr int kShownChars = 300;   // of a hostile header in a node text

// The tree's images: 0 InBox, 1 UnRead, 2 a message, 3 Sent Messages.
QIcon mailIcon(int index) {
  // The picture is drawn, not loaded from a file. Index 0 has a shape of its own; the others share
  // an envelope, to which 1 adds a dot and 3 an arrow.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x33, 0x4d, 0x80);
  p.setPen(QPen(ink, 1.2));
  if (index == 0) {
    p.setBrush(QColor(0xdd, 0xe8, 0xf8));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 8), 1.5, 1.5);
    p.drawLine(QPointF(1.5, 10.5), QPointF(5.5, 10.5));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 10.5));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
    p.drawLine(QPointF(5.5, 5.5), QPointF(8, 8));
    p.drawLine(QPointF(10.5, 5.5), QPointF(8, 8));
  } else {
    p.setBrush(index == 1 ? QColor(0xff, 0xf2, 0xc8) : QColor(0xf4, 0xf6, 0xfa));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 8.5), QPointF(14.5, 3.5)}));
    if (index == 1) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xd0, 0x50, 0x30));
      p.drawEllipse(QPointF(13, 3.5), 2.5, 2.5);
    }
    if (index == 3) {
      p.setPen(QPen(QColor(0x20, 0x80, 0x40), 1.6));
      p.drawLine(QPointF(7, 14), QPointF(14.5, 14));
      p.drawLine(QPointF(12, 11.5), QPointF(14.5, 14));
    }
  }
  return QIcon(pm);
}

// A header from a stranger as one line of a sensible length.
QString oneLine(const QString& text, int max = kShownChars) {
  // The first cut bounds the work on a huge header before it is scanned. With max 300, a header of
  // 1000 letters is cut to 600, then to 300 plus three dots, so the result can be 303 characters
  // long.
  QString out = text.left(max * 2);
  for (QChar& c : out)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  // Runs after the control characters became blanks, so a line break of two characters shrinks to
  // a single space.
  out = out.simplified();
  if (out.size() > max) out = out.left(max) + QStringLiteral("...");
  return out;
}

GlowButton* glow(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(hint);
  return b;
}

// Field captions all get the object name "Label", by which InitColors finds them. A caption made
// without this helper would miss the colour scheme.
QLabel* fieldLabel(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QStringLiteral("Label"));
  return l;
}

// What a fetch brings back from the worker. A null opened means that retrieving failed and error
// says why. The message is shared, so the window can keep it after the job has gone.
struct FetchResult {
  mail::Error error;
  std::shared_ptr<mailwork::OpenedMessage> opened;
};

}  // namespace

// ------------------------------------------------------------------ MessageBrowser

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent) {
  // A click on a link neither replaces the shown message nor starts the desktop's browser.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
}

// Keeps the pointer, not a copy: the message must live until the next showMessage. It is set
// before setHtml because laying out the page calls loadResource, which looks up the pictures in
// it.
void MessageBrowser::showMessage(const mail::ParsedMessage* message, const QString& text, bool html) {
  message_ = message;
  // Starts the record of requested names afresh, so it holds those of the current message alone.
  requested_.clear();
  clear();
  if (html)
    setHtml(text);
  else
    setPlainText(text);
}

// Answers from the message's own parts and does not call the base class, which would read local
// files. "cid:pic1" looks up the part "pic1"; any other scheme gets an empty answer, and the page
// is shown without that resource. The name is recorded before this decision, so refused requests
// are listed too.
QVariant MessageBrowser::loadResource(int type, const QUrl& name) {
  requested_ << name.toString();
  if (!message_ || name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) != 0) return {};
  const mail::MessagePart* part = mail::inlinePart(*message_, name.path());
  if (!part) return {};
  if (type == QTextDocument::ImageResource) {
    QImage image;
    if (image.loadFromData(part->data)) return image;
    return {};
  }
  // Style sheets and the like: only as text, never fetched further.
  return type == QTextDocument::StyleSheetResource ? QVariant(QString::fromUtf8(part->data)) : QVariant();
}

// ------------------------------------------------------------------ the window

TEMail2::TEMail2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("EMail2"));
  setWindowTitle(QStringLiteral("Send and Receive EMail with Pictures"));
  // Closing also destroys the window, so closeEvent runs first and the destructor after it.
  // logWritten_ tells the destructor that the log is already written.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1000, 680);
  AppGlobals.EMailWindowOpen = true;
  EMail2 = this;
  setAddressTarget(this);

  ADOTable1 = new db::DataSet(this);

  Frame1 = DialogFrame(this, "Frame1");
  auto* v = new QVBoxLayout(Frame1);

  auto* bar = new QHBoxLayout;
  RecvBtn = glow(Frame1, "RecvBtn", QStringLiteral("Receive"), QStringLiteral("Receive EMail"));
  SendBtn = glow(Frame1, "SendBtn", QStringLiteral("Send"), QStringLiteral("Send EMail"));
  ForwardBtn = glow(Frame1, "ForwardBtn", QStringLiteral("Forward"), QStringLiteral("Forward EMail"));
  ReplyBtn = glow(Frame1, "ReplyBtn", QStringLiteral("Reply"), QStringLiteral("Reply to EMail"));
  AddrBtn = glow(Frame1, "AddrBtn", QStringLiteral("Contacts"), QStringLiteral("EMail Address Book"));
  AddrAddBtn = glow(Frame1, "AddrAddBtn", QStringLiteral("Add"), QStringLiteral("Add this Address to EMail Address Book"));
  GoBtn = glow(Frame1, "GoBtn", QStringLiteral("Go"), QStringLiteral("Go To Selected URL"));
  AllToBtn = glow(Frame1, "AllToBtn", QStringLiteral("Add All"),
                  QStringLiteral("Select All EMail Addresses on the To EMail List"));
  SRModeBtn = glow(Frame1, "SRModeBtn", QStringLiteral("Receive Mode"), QStringLiteral("Send or Receive EMail"));
  // A checkable button flips before it emits clicked, so SRModeBtnClick reads the new state, not
  // the old one.
  SRModeBtn->setCheckable(true);
  HelpBtn = glow(Frame1, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help with EMail Window"));
  ConFigureBtn = glow(Frame1, "ConFigureBtn", QStringLiteral("Accounts"), QStringLiteral("Configure EMail Accounts"));
  for (GlowButton* b : {RecvBtn, SendBtn, ForwardBtn, ReplyBtn, AddrBtn, AddrAddBtn, GoBtn, AllToBtn, SRModeBtn,
                        HelpBtn, ConFigureBtn})
    bar->addWidget(b);
  bar->addStretch(1);
  v->addLayout(bar);

  auto* body = new QHBoxLayout;
  v->addLayout(body, 1);
  auto* left = new QVBoxLayout;
  body->addLayout(left);
  TreeView1 = new QTreeWidget(Frame1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // Lets the view measure one row and reuse the height, which matters with thousands of messages.
  // It needs one-line node texts, which oneLine provides for sender and subject.
  TreeView1->setUniformRowHeights(true);
  TreeView1->setFixedWidth(320);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  Label7 = new SmoothLabel(Frame1);
  Label7->setObjectName(QStringLiteral("Label7"));
  Label7->setFixedWidth(320);
  Label7->setWordWrap(true);
  // Stays hidden until there is progress, a message date or a fetch error to show.
  Label7->hide();
  left->addWidget(TreeView1, 1);
  left->addWidget(Label7);

  auto* grid = new QGridLayout;
  body->addLayout(grid, 1);
  CMBTOADR = new QComboBox(Frame1);
  CMBTOADR->setObjectName(QStringLiteral("CMBTOADR"));
  CMBTOADR->setEditable(true);
  // Enter adds nothing to the list by itself; the returnPressed connection below leads to
  // CMBTOADREnter instead.
  CMBTOADR->setInsertPolicy(QComboBox::NoInsert);
  Text2 = new QLineEdit(Frame1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text3 = new QLineEdit(Frame1);
  Text3->setObjectName(QStringLiteral("Text3"));
  grid->addWidget(fieldLabel(Frame1, QStringLiteral("To Address:")), 0, 0);
  grid->addWidget(CMBTOADR, 0, 1, 1, 4);
  grid->addWidget(fieldLabel(Frame1, QStringLiteral("From Address:")), 1, 0);
  grid->addWidget(Text2, 1, 1, 1, 4);
  grid->addWidget(fieldLabel(Frame1, QStringLiteral("Subject:")), 2, 0);
  grid->addWidget(Text3, 2, 1, 1, 4);

  TogMsgBtn = glow(Frame1, "TogMsgBtn", QStringLiteral("Plain / HTML"), QStringLiteral("Toggle between Plain and HTML Text."));
  OpnMsgBtn = glow(Frame1, "OpnMsgBtn", QStringLiteral("Text File"), QStringLiteral("Find Text File to Send as Message"));
  grid->addWidget(fieldLabel(Frame1, QStringLiteral("Message:")), 3, 0);
  grid->addWidget(TogMsgBtn, 3, 3);
  grid->addWidget(OpnMsgBtn, 3, 4);
  // Two pages for the same message: Text4 holds the plain text, Panel1 the browser. GetMessage
  // fills both, so switching needs no new fetch.
  MessageStack = new QStackedWidget(Frame1);
  Text4 = new QPlainTextEdit(MessageStack);
  Text4->setObjectName(QStringLiteral("Text4"));
  Text4->setToolTip(QStringLiteral("Email Message"));
  Panel1 = new QWidget(MessageStack);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  WebBrowser1 = new MessageBrowser(Panel1);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  panelLayout->addWidget(WebBrowser1);
  MessageStack->addWidget(Text4);
  MessageStack->addWidget(Panel1);
  grid->addWidget(MessageStack, 4, 0, 1, 5);
  grid->setRowStretch(4, 1);

  OpenAttBtn = glow(Frame1, "OpenAttBtn", QStringLiteral("Attach"), QStringLiteral("Find Files and Add to Attachment List"));
  EMLogBtn = glow(Frame1, "EMLogBtn", QStringLiteral("Log"), QStringLiteral("Toggle between EMail Log and Message"));
  grid->addWidget(fieldLabel(Frame1, QStringLiteral("Attachments:")), 5, 0);
  grid->addWidget(OpenAttBtn, 5, 3);
  grid->addWidget(EMLogBtn, 5, 4);
  // Attachments and the mail log share one place on the form, as two pages of this stack.
  ListStack = new QStackedWidget(Frame1);
  ListStack->setFixedHeight(110);
  ListBox1 = new QListWidget(ListStack);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setToolTip(QStringLiteral("Send and Reveive these Files"));
  ListBox2 = new QListWidget(ListStack);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  ListStack->addWidget(ListBox1);
  ListStack->addWidget(ListBox2);
  grid->addWidget(ListStack, 6, 0, 1, 5);
  Text5 = new QLineEdit(Frame1);
  Text5->setObjectName(QStringLiteral("Text5"));
  Text5->setMaxLength(255);
  Text5->setToolTip(QStringLiteral("Attachment Path - Double Click to Locate Files"));
  CHKOMITZIP = new QCheckBox(QStringLiteral("Omit Zip File"), Frame1);
  CHKOMITZIP->setObjectName(QStringLiteral("CHKOMITZIP"));
  grid->addWidget(fieldLabel(Frame1, QStringLiteral("Zip File:")), 7, 0);
  grid->addWidget(Text5, 7, 1, 1, 3);
  grid->addWidget(CHKOMITZIP, 7, 4);
  grid->setColumnStretch(1, 1);

  PopupMenu1 = new QMenu(this);
  Copy1 = PopupMenu1->addAction(QStringLiteral("Copy"), this, [this] { editCommand(EditCommand::Copy); });
  Copy1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  Cut1 = PopupMenu1->addAction(QStringLiteral("Cut"), this, [this] { editCommand(EditCommand::Cut); });
  Cut1->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
  Paste1 = PopupMenu1->addAction(QStringLiteral("Paste"), this, [this] { editCommand(EditCommand::Paste); });
  Paste1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
  // These fields show the shared menu in place of Qt's own. Its commands find their target through
  // the focus, not through the field that was clicked.
  for (QWidget* w : std::initializer_list<QWidget*>{Text2, Text3, Text4, Text5}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& pos) { PopupMenu1->exec(w->mapToGlobal(pos)); });
  }

  // The filter handles the Delete key in the tree and both lists, and the double click in Text5. A
  // widget left out here would not reach those branches of eventFilter.
  for (QWidget* w : std::initializer_list<QWidget*>{TreeView1, ListBox1, ListBox2, Text5}) w->installEventFilter(this);
  // A mouse click raises both signals: currentItemChanged on the press, while the left button is
  // down, and itemClicked on the release. The button test below keeps one click from asking for
  // the message twice.
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeClicked(item); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Keys move the selection too; a click is handled above.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) treeClicked(item);
  });
  // lineEdit() is null for a combo box that is not editable, so setEditable(true) above has to
  // come first.
  connect(CMBTOADR->lineEdit(), &QLineEdit::returnPressed, this, &TEMail2::CMBTOADREnter);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    ListBox1->setToolTip(item->text());
    OpenFile(item->text());
  });
  connect(RecvBtn, &QPushButton::clicked, this, &TEMail2::RecvBtnClick);
  connect(SendBtn, &QPushButton::clicked, this, &TEMail2::SendBtnClick);
  connect(ForwardBtn, &QPushButton::clicked, this, &TEMail2::ForwardBtnClick);
  connect(ReplyBtn, &QPushButton::clicked, this, &TEMail2::ReplyBtnClick);
  connect(AddrBtn, &QPushButton::clicked, this, &TEMail2::AddrBtnClick);
  connect(AddrAddBtn, &QPushButton::clicked, this, &TEMail2::AddrAddBtnClick);
  connect(GoBtn, &QPushButton::clicked, this, &TEMail2::GoBtnClick);
  connect(AllToBtn, &QPushButton::clicked, this, &TEMail2::AllToBtnClick);
  connect(SRModeBtn, &QPushButton::clicked, this, &TEMail2::SRModeBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TEMail2::HelpBtnClick);
  connect(ConFigureBtn, &QPushButton::clicked, this, &TEMail2::ConFigureBtnClick);
  connect(TogMsgBtn, &QPushButton::clicked, this, &TEMail2::TogMsgBtnClick);
  connect(OpnMsgBtn, &QPushButton::clicked, this, &TEMail2::OpnMsgBtnClick);
  connect(OpenAttBtn, &QPushButton::clicked, this, &TEMail2::OpenAttBtnClick);
  connect(EMLogBtn, &QPushButton::clicked, this, &TEMail2::EMLogBtnClick);
  // Comes last because it needs MessageStack and both of its pages.
  setHtmlView(true);
}

TEMail2::~TEMail2() {
  // Work under way stops (and its thread is joined) before what it reports to goes.
  delete task_.data();
  // The sessions are closed by a job that belongs to the application, so the window can go without
  // waiting for the servers.
  NewSession();
  // A window destroyed without a close event still gets its log written, once.
  if (!logWritten_) BuildEMailLog();
  setAddressTarget(nullptr);
  AppGlobals.EMailWindowOpen = false;
  if (EMail2 == this) EMail2 = nullptr;
}

void TEMail2::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The first showing only: a second request just brings the window up.
  if (!e->spontaneous() && !formShown_) {
    // Set before the call, so a show event that arrives while FormShow has a notice open does not
    // start it a second time.
    formShown_ = true;
    FormShow();
  }
}

void TEMail2::FormShow() {
  HtmlView = true;
  pageViewChosen_ = true;
  AttachmentsShowing = true;
  InitColors();
  const bool send = AppGlobals.EMailMode == QLatin1String("S");
  // setChecked does not emit clicked, so the handler is called by hand below to bring the mode in
  // line with the button.
  SRModeBtn->setChecked(send);
  SRModeBtnClick();
  LoadingMail = false;
  // Comes after the mode is set, so the program's From address wins over the account user that
  // setSendMode may have put there.
  if (!AppGlobals.FromAddress.trimmed().isEmpty()) Text2->setText(AppGlobals.FromAddress);
  // Blank slots are skipped and do not end the list: with only the first and third address filled,
  // two entries are added.
  for (const QString* to : {&AppGlobals.ToAddress1, &AppGlobals.ToAddress2, &AppGlobals.ToAddress3,
                            &AppGlobals.ToAddress4, &AppGlobals.ToAddress5, &AppGlobals.ToAddress6,
                            &AppGlobals.ToAddress7, &AppGlobals.ToAddress8, &AppGlobals.ToAddress9,
                            &AppGlobals.ToAddress10})
    if (!to->trimmed().isEmpty()) CMBTOADR->addItem(*to);
  GetEMailLog();
  LoadMail();
  AppGlobals.QuikTipsMode = QLatin1Char('E');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('E'), this});
}

void TEMail2::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The mode is shared by the whole program and other code may change it, so it is set again
  // whenever this window becomes the active one.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) AppGlobals.QuikTipsMode = QLatin1Char('E');
}

void TEMail2::closeEvent(QCloseEvent* e) {
  BuildEMailLog();
  logWritten_ = true;
  AppGlobals.EMailWindowOpen = false;
  QWidget::closeEvent(e);
}

// Tells of the job in task_ alone. The closing job of NewSession is not kept there, so it holds
// nothing up.
bool TEMail2::busy() const { return task_ && task_->running(); }

// A total of 0 means the size is unknown, and the name is shown without a number. With 30 of 120
// done, 30 * 100 / 120 gives "25%".
void TEMail2::followProgress(work::Job* task, const QString& what) {
  connect(task, &work::Job::progress, this, [this, what](qint64 done, qint64 total, const QString&) {
    Label7->show();
    Label7->setText(total > 0 ? QStringLiteral("%1: %2%").arg(what).arg(done * 100 / total) : what);
  });
}

// ------------------------------------------------------------------ accounts

bool TEMail2::OpenAccounts() {
  // On true the table stays open on its first row, for LoadMail to read. On false the user has
  // already been told why.
  if (!mailaccounts::openAccountTable(*ADOTable1)) {
    notices::error(ADOTable1->lastErrorText(), this);
    return false;
  }
  if (!ADOTable1->isEmpty()) {
    ADOTable1->first();
    return true;
  }
  notices::show(MailCaption, QStringLiteral("         You must Setup Incoming and Outgoing Mail Data."),
                notices::Icon::Information, this);
  // The load that asked ends here even if accounts are entered in the dialog, because the method
  // returns false afterwards.
  ShowAccountsDialog();
  ADOTable1->close();
  return false;
}

// The pointer leads into accounts_ and is good only until LoadMail replaces that list. Callers
// copy what they need at once. Null when the id is not in the list.
const mailaccounts::Account* TEMail2::account(qint64 id) const {
  for (const auto& a : accounts_)
    if (a.id == id) return &a;
  return nullptr;
}

// Makes a missing session on demand, for example after NewSession has emptied the map. An unknown
// account gets a session with an empty server, so callers need no null check. The shared pointer
// lets a running job keep its session when the map is cleared.
std::shared_ptr<mail::Pop3Session> TEMail2::session(qint64 accountId) {
  auto& s = sessions_[accountId];
  if (!s) {
    const mailaccounts::Account* a = account(accountId);
    s = std::make_shared<mail::Pop3Session>(a ? a->pop3() : mail::Server{});
  }
  return s;
}

// Finds the folder by the stored roles, not by its caption. Null when the tree has no node for
// that account, which addSummaries and accountFailed both allow for.
QTreeWidgetItem* TEMail2::folderNode(qint64 accountId, Node kind) const {
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* a = TreeView1->topLevelItem(i);
    if (a->data(0, AccountRole).toLongLong() != accountId) continue;
    for (int j = 0; j < a->childCount(); ++j)
      if (a->child(j)->data(0, NodeRole).toInt() == int(kind)) return a->child(j);
  }
  return nullptr;
}

// ------------------------------------------------------------------ receiving

void TEMail2::buildTree(const std::vector<mailaccounts::Account>& accounts) {
  for (const auto& a : accounts) {
    auto* node = new QTreeWidgetItem(TreeView1, {a.name + QStringLiteral(" - ") + a.popUser});
    node->setData(0, NodeRole, int(Node::Account));
    node->setData(0, AccountRole, a.id);
    // Keep this order: listingDone counts back over UnRead and Sent Messages to reach the last
    // message of InBox.
    const std::pair<const char*, Node> folders[] = {
        {"InBox", Node::InBox}, {"UnRead", Node::UnRead}, {"Sent Messages", Node::Sent}};
    for (const auto& [text, kind] : folders) {
      auto* f = new QTreeWidgetItem(node, {QLatin1String(text)});
      f->setData(0, NodeRole, int(kind));
      f->setData(0, AccountRole, a.id);
      f->setIcon(0, mailIcon(kind == Node::InBox ? 0 : kind == Node::UnRead ? 1 : 3));
    }
  }
}

// Sets the receive state itself and does not call setSendMode: the list is cleared by LoadMail and
// the old sessions are closed by startListing, so NewSession is not needed as well.
void TEMail2::RecvBtnClick() {
  SRModeBtn->setText(QStringLiteral("Receive Mode"));
  SRModeBtn->setChecked(false);
  sendMode_ = false;
  OpenAttBtn->setEnabled(false);
  LoadMail();
}

void TEMail2::LoadMail() {
  if (busy()) {
    // Queued before the cancel below, so the request is in place when the end of the running job
    // calls runNext.
    whenIdle(Waiting::Load, [this] { LoadMail(); });
    // A listing or a fetch is of no use once the tree is rebuilt; a Send goes on.
    if (!sending_) task_->cancel();
    return;
  }
  // Makes results for the old tree stale. It also covers the time when passwords are resolved: no
  // job is in task_ then, so a second LoadMail starts over and the answers to the first are
  // ignored.
  ++generation_;
  ListBox1->clear();
  TreeView1->clear();
  shownUid_.clear();
  // While this is set, treeClicked ignores the tree, so filling it fetches nothing.
  LoadingMail = true;
  setCursor(Qt::BusyCursor);
  if (!OpenAccounts()) {
    LoadingMail = false;
    unsetCursor();
    // Sent on this early end too, so whoever waits for the load is not left waiting.
    emit mailLoaded();
    return;
  }
  accounts_ = mailaccounts::allAccounts(*ADOTable1);
  ADOTable1->last();
  buildTree(accounts_);
  // Set before the loop, so the count holds even if an answer comes during the call. With three
  // accounts it goes 3, 2, 1, 0, and the answer that reaches 0 starts the listing.
  resolving_ = int(accounts_.size());
  const int generation = generation_;
  // Shared by the callbacks, so the user gets one notice for all accounts instead of one for each.
  auto problems = std::make_shared<QStringList>();
  for (size_t i = 0; i < accounts_.size(); ++i) {
    mailaccounts::resolvePasswords(accounts_[i], ADOTable1->database(), this,
                                   [this, i, generation, problems](const mailaccounts::Account& a, const QStringList& p) {
                                     // A stale answer returns before the countdown, because
                                     // resolving_ by now counts the answers of the newer load.
                                     if (generation != generation_ || i >= accounts_.size()) return;
                                     accounts_[i] = a;
                                     *problems << p;
                                     if (--resolving_ > 0) return;
                                     // Problems do not stop the load: the listing is started with
                                     // what was resolved.
                                     if (!problems->isEmpty())
                                       notices::show(MailCaption, problems->join(QLatin1Char('\n')),
                                                     notices::Icon::Warning, this);
                                     startListing();
                                   });
  }
}

// Called by the last password answer, which has checked its index against accounts_. The list
// therefore has at least one entry, as back() requires.
void TEMail2::startListing() {
  // The last row's settings are the current account's, as after a walk
  // through the table.
  CurrentAccount = accounts_.back();
  // The worker gets its own copy of the server data, since the GUI thread may replace accounts_
  // while the listing runs.
  std::vector<std::pair<qint64, mail::Server>> servers;
  for (const auto& a : accounts_) servers.emplace_back(a.id, a.pop3());
  // Old sessions end (and commit their deletions) on the worker.
  auto old = std::make_shared<std::map<qint64, std::shared_ptr<mail::Pop3Session>>>(std::move(sessions_));
  // A map that was moved from has no promised content; clearing makes sure it is empty.
  sessions_.clear();
  using Sessions = std::vector<std::pair<qint64, std::shared_ptr<mail::Pop3Session>>>;
  // Runs off the GUI thread. It works on captured copies and reaches the window through queued
  // calls alone, since widgets may be touched only by the GUI thread.
  auto* task = work::run(this, [this, old, servers](work::Control& c) -> Sessions {
    // Closed here, not when the last copy goes: a finished task may still hold one.
    for (auto& [id, s] : *old) s->close();
    old->clear();
    Sessions made;
    for (const auto& [id, server] : servers) {
      if (c.cancelled()) break;
      auto s = std::make_shared<mail::Pop3Session>(server);
      // Entered before the listing, so an account whose listing fails still hands over its
      // session.
      made.emplace_back(id, s);
      std::vector<mail::MessageSummary> batch;
      const qint64 accountId = id;
      // Hands the gathered summaries over and starts a new batch. An empty batch posts nothing, so
      // exactly 200 headers make two calls and the closing flush adds none.
      auto flush = [&] {
        if (batch.empty()) return;
        // Queued calls to one object run in the order they were posted, which keeps the messages
        // in listing order. Qt drops calls still pending when the window is destroyed.
        QMetaObject::invokeMethod(
            this, [this, accountId, b = std::move(batch)] { addSummaries(accountId, b); }, Qt::QueuedConnection);
        batch.clear();
      };
      auto listed = s->listHeaders(c, [&](const mail::MessageSummary& m) {
        batch.push_back(m);
        if (batch.size() >= size_t(kBatch)) flush();
      });
      // Sends the rest below a full batch. It runs before the error check, so headers read before
      // a failure still appear.
      flush();
      // A cancel is not reported as a failure. After a real error the loop goes on, so one dead
      // server does not hide the other accounts.
      if (!listed && listed.error().kind != mail::ErrorKind::Cancelled) {
        const mail::Error error = listed.error();
        QMetaObject::invokeMethod(this, [this, accountId, error] { accountFailed(accountId, error); },
                                  Qt::QueuedConnection);
      }
    }
    return made;
  });
  task_ = task;
  followProgress(task, QStringLiteral("Receiving EMail"));
  const int generation = generation_;
  // The sessions enter sessions_ here, on the GUI thread, and only if no newer load has begun.
  task->onResult(this, [this, generation](const Sessions& made) {
    if (generation != generation_) return;
    for (const auto& [id, s] : made) sessions_[id] = s;
    listingDone();
  });
  // Does not emit mailLoaded: when LoadMail cancels a listing it has queued another load, and that
  // one reports its own end.
  connect(task, &work::Job::cancelled, this, [this] {
    LoadingMail = false;
    unsetCursor();
  });
  connect(task, &work::Job::failed, this, [this] {
    LoadingMail = false;
    unsetCursor();
    emit mailLoaded();
  });
  // Connected after the handlers above on purpose: Qt calls slots in the order of connection. Were
  // runNext first, the queued LoadMail would set LoadingMail and the cursor, and the older handler
  // would then reset them.
  connect(task, &work::Job::cancelled, this, &TEMail2::runNext);
  connect(task, &work::Job::failed, this, &TEMail2::runNext);
}

void TEMail2::addSummaries(qint64 accountId, const std::vector<mail::MessageSummary>& summaries) {
  QTreeWidgetItem* inbox = folderNode(accountId, Node::InBox);
  QTreeWidgetItem* unread = folderNode(accountId, Node::UnRead);
  // With no folder for this account in the tree, the batch is dropped.
  if (!inbox) return;
  static const QIcon messageIcon = mailIcon(2);
  QList<QTreeWidgetItem*> items, unreadItems;
  for (const mail::MessageSummary& m : summaries) {
    const QString text = mailtext::messageNodeText(oneLine(m.from), oneLine(m.subject), m.number);
    // An unread message appears in both InBox and UnRead, and a tree item can have just one
    // parent, so a separate item is built for each place.
    auto make = [&] {
      auto* item = new QTreeWidgetItem({text});
      item->setToolTip(0, text);  // the tree is narrower than most senders and subjects
      item->setData(0, NodeRole, int(Node::Message));
      item->setData(0, AccountRole, accountId);
      // The uid and the number together form the MessageRef that fetching and deleting use later.
      item->setData(0, UidRole, m.uid);
      item->setData(0, NumberRole, m.number);
      item->setData(0, SubjectRole, oneLine(m.subject));
      item->setData(0, FromRole, oneLine(m.from));
      return item;
    };
    QTreeWidgetItem* item = make();
    item->setIcon(0, messageIcon);
    items << item;
    // POP3 keeps no read flags; a Status header without "R" says unread.
    if (unread && !m.status.isEmpty() && !m.status.contains(QLatin1Char('R'), Qt::CaseInsensitive))
      unreadItems << make();
  }
  // One insertion per batch instead of one per message. The folders take ownership of the items;
  // unreadItems is filled only when UnRead exists, so no item is left without an owner.
  inbox->addChildren(items);
  if (unread) unread->addChildren(unreadItems);
  // Counts the InBox of the account this batch belongs to, not the sum over all accounts.
  MessageCount = inbox->childCount();
}

// The server's own message goes to the tooltip of the account node, while the notice stays
// general. If the node is gone, only the notice is shown.
void TEMail2::accountFailed(qint64 accountId, const mail::Error& error) {
  if (QTreeWidgetItem* inbox = folderNode(accountId, Node::InBox)) {
    inbox->parent()->setToolTip(0, error.message);
  }
  MessageCount = 0;
  notices::show(MailCaption,
                QStringLiteral("         Unable to Connect to POP3 Server. Please Check Account Configuration"),
                notices::Icon::Warning, this);
}

void TEMail2::listingDone() {
  if (TreeView1->topLevelItemCount() > 0) TreeView1->topLevelItem(0)->setExpanded(true);
  // Lists the nodes from top to bottom, those in collapsed branches included.
  QList<QTreeWidgetItem*> all;
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) all << *it;
  LoadingMail = false;
  unsetCursor();
  Label7->hide();
  emit mailLoaded();
  // In send mode the compose fields belong to the user: nothing is shown.
  if (all.size() >= 3 && !sendMode_) {
    // With nothing unread in the last account, its last InBox message stands third from the end.
    // Two messages give Account, InBox, m1, m2, UnRead, Sent: six nodes, index 3, m2. With no
    // messages at all, index 1 of four is InBox itself.
    QTreeWidgetItem* last = all.at(all.size() - 3);
    {
      // Without the blocker, selecting the node would fetch it through currentItemChanged, and the
      // call below would ask for it again.
      const QSignalBlocker quiet(TreeView1);
      TreeView1->setCurrentItem(last);
    }
    // A folder node in this place means that no message is opened.
    if (last->data(0, NodeRole).toInt() == int(Node::Message)) {
      // The job of this fetch calls runNext when it ends, so waiting work is not started here.
      fetch(last);
      return;
    }
  }
  activateWindow();
  runNext();
}

void TEMail2::treeClicked(QTreeWidgetItem* item) {
  // The item is null when the tree loses its current node, for instance when it is cleared.
  if (!item || LoadingMail || TreeView1->topLevelItemCount() == 0) return;
  if (item->data(0, NodeRole).toInt() != int(Node::Message)) return;
  ShowMessage();
}

// Takes the node that is current at the time of the call. A fetch that waited in the queue thus
// opens the latest choice, not the one that queued it.
void TEMail2::ShowMessage() {
  QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node || node->data(0, NodeRole).toInt() != int(Node::Message)) return;
  fetch(node);
}

void TEMail2::fetch(QTreeWidgetItem* node) {
  if (busy()) {
    // The newest click wins once the window is free.
    whenIdle(Waiting::Fetch, [this] { ShowMessage(); });
    return;
  }
  const qint64 id = node->data(0, AccountRole).toLongLong();
  // Everything the job needs is copied out of the node here, as the node may be deleted while the
  // job runs.
  const mail::MessageRef ref{node->data(0, UidRole).toString(), node->data(0, NumberRole).toInt()};
  if (const mailaccounts::Account* a = account(id)) CurrentAccount = *a;
  auto s = session(id);
  const QString folder = paths::join(AppGlobals.ProgramFolder, files::MailAttachments);
  const QString page = paths::join(AppGlobals.ProgramFolder, files::MessagePage);
  setCursor(Qt::BusyCursor);
  // Opening the message, with the attachment folder and the page file it is given, happens on the
  // worker too, so a large mail does not freeze the window.
  auto* task = work::run(this, [s, ref, folder, page](work::Control& c) {
    FetchResult r;
    auto raw = s->retrieve(ref, c);
    if (!raw) {
      r.error = raw.error();
      return r;
    }
    r.opened = std::make_shared<mailwork::OpenedMessage>(mailwork::openMessage(raw.value(), folder, page, c));
    return r;
  });
  task_ = task;
  followProgress(task, QStringLiteral("Fetching the Message"));
  const int generation = generation_;
  const QString uid = ref.uid;
  const int number = ref.number;
  // writing holds the mode at the start of the fetch. A fetch begun in receive mode is dropped if
  // the user has switched to send mode since; one begun in send mode is shown.
  task->onResult(this, [this, generation, uid, number, writing = sendMode_](const FetchResult& r) {
    if (generation != generation_) return;
    // The user turned to writing a message meanwhile: what they typed stays.
    if (sendMode_ && !writing) return;
    if (r.opened) {
      CurrentMessageNo = number;
      shownUid_ = uid;
      // Must come before shown_ is replaced: until showMessage runs, the browser still points into
      // the old message, which shown_ may be the last to hold.
      GetMessage(*r.opened);
      shown_ = r.opened;
    } else {
      Label7->setText(QStringLiteral("The message could not be fetched. ") + r.error.message);
      Label7->show();
    }
  });
  // Runs after a failed retrieval or a dropped result as well, because those end the job normally.
  // messageShown therefore says that the fetch is over, not that a message is visible.
  connect(task, &work::Job::finished, this, [this] {
    unsetCursor();
    emit messageShown();
    runNext();
  });
  connect(task, &work::Job::failed, this, [this] { unsetCursor(); runNext(); });
  connect(task, &work::Job::cancelled, this, [this] { unsetCursor(); runNext(); });
}

// Load and Fetch requests replace a waiting one of their kind: three clicks during a fetch leave
// one entry. Requests of kind Other all stay and run in order, so no confirmed deletion is lost.
void TEMail2::whenIdle(Waiting kind, std::function<void()> run) {
  if (kind != Waiting::Other)
    queued_.erase(std::remove_if(queued_.begin(), queued_.end(), [kind](const Queued& q) { return q.kind == kind; }),
                  queued_.end());
  queued_.push_back({std::move(run), kind});
}

void TEMail2::runNext() {
  if (busy() || queued_.empty()) return;
  // Taken out of the queue before it runs, because running it may add to the queue. One request is
  // started per call; the end of its job brings the next.
  Queued next = std::move(queued_.front());
  queued_.pop_front();
  next.run();
}

// Fills the fields from a fetched message. The caller must keep opened alive afterwards, since the
// browser holds a pointer into it.
void TEMail2::GetMessage(const mailwork::OpenedMessage& opened) {
  const mail::ParsedMessage& m = opened.message;
  Label7->show();
  QStringList to;
  for (const QString& t : m.to) to << oneLine(t);
  CMBTOADR->setEditText(to.join(QStringLiteral(", ")));
  Text2->setText(oneLine(m.from));
  // The subject field can scroll and is reused for an answer, so it gets far more room than the
  // 300 characters of a tree node.
  Text3->setText(oneLine(m.subject, 2000));
  Text4->clear();
  ListBox1->clear();
  Text4->setPlainText(opened.plain);
  WebBrowser1->showMessage(&opened.message, opened.text, opened.html);
  ListBox1->addItems(opened.attachments);
  // A message without a saved attachment leaves the path in Text5 as it was.
  if (!opened.lastSaved.isEmpty()) {
    Text5->setText(opened.lastSaved);
    zipTextPutByProgram_ = opened.lastSaved;
  }
  // A message comes in the view the user chose last (Reply and Forward
  // turn to the plain view only for writing).
  setHtmlView(!opened.text.isEmpty() && pageViewChosen_);
  // A missing or unreadable date gives an empty text here, and problems met while opening the
  // message follow on lines of their own.
  QString status = m.date.isValid() ? m.date.toString(QStringLiteral("dd MMM yyyy hh:mm:ss")) : QString();
  if (!opened.problems.isEmpty()) status += QLatin1Char('\n') + opened.problems.join(QLatin1Char('\n'));
  Label7->setText(status);
}

void TEMail2::DeleteMessage(QTreeWidgetItem* node) {
  if (!node || node->data(0, NodeRole).toInt() != int(Node::Message)) return;
  const QString subject = node->data(0, SubjectRole).toString();
  const QString from = node->data(0, FromRole).toString();
  if (!notices::question(QStringLiteral("Do You want to Delete the Message - ") + subject + QStringLiteral(" From: ") +
                             from + QStringLiteral("?"),
                         this))
    return;
  const qint64 id = node->data(0, AccountRole).toLongLong();
  const mail::MessageRef ref{node->data(0, UidRole).toString(), node->data(0, NumberRole).toInt()};
  // Holds copies only, so it can wait in the queue. The session is looked up when the deletion
  // starts, because the one in use now may have been closed by then.
  auto run = [this, id, ref] {
    auto s = session(id);
    auto* task = work::run(this, [s, ref](work::Control& c) { return s->remove(ref, c).error(); });
    task_ = task;
    const int generation = generation_;
    task->onResult(this, [this, generation, id, ref](const mail::Error& error) {
      // The server has done its part already; only the update of the tree is skipped, since that
      // tree has been replaced.
      if (generation != generation_) return;
      if (error.kind != mail::ErrorKind::None) {
        notices::show(MailCaption, QStringLiteral("         The Message was not Deleted. ") + error.message,
                      notices::Icon::Warning, this);
        return;
      }
      // The message leaves InBox and UnRead alike.
      QList<QTreeWidgetItem*> gone;
      // The nodes are collected first and deleted afterwards, because deleting during the walk
      // would invalidate the iterator. Messages have no children, so no node is deleted twice
      // through a parent.
      for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, NodeRole).toInt() == int(Node::Message) &&
            (*it)->data(0, AccountRole).toLongLong() == id && (*it)->data(0, UidRole).toString() == ref.uid)
          gone << *it;
      qDeleteAll(gone);
      emit messageDeleted();
    });
    connect(task, &work::Job::finished, this, &TEMail2::runNext);
    connect(task, &work::Job::failed, this, &TEMail2::runNext);
    connect(task, &work::Job::cancelled, this, &TEMail2::runNext);
  };
  // Waiting::Other keeps several deletions side by side in the queue.
  if (busy())
    whenIdle(Waiting::Other, run);
  else
    run();
}

void TEMail2::NewSession() {
  // With no sessions open there is nothing to close, and no job is started.
  if (sessions_.empty()) return;
  // Ending a session says QUIT, which may wait on the network: not here.
  auto old = std::make_shared<std::map<qint64, std::shared_ptr<mail::Pop3Session>>>(std::move(sessions_));
  sessions_.clear();
  // Owned by the application, not by the window, so it goes on after the window is destroyed. The
  // shared map keeps the sessions alive until they are closed. Later calls to session() make new
  // ones.
  work::run(qApp, [old](work::Control&) {
    for (auto& [id, s] : *old) s->close();
    old->clear();
  });
}

void TEMail2::SRModeBtnClick() {
  setSendMode(SRModeBtn->isChecked());
}

void TEMail2::setSendMode(bool send) {
  sendMode_ = send;
  if (send) {
    SRModeBtn->setText(QStringLiteral("Send Mode"));
    OpenAttBtn->setEnabled(true);
    PreparetoSend();
    // The account's user name serves as the From address. While CurrentAccount has the id 0, the
    // field is left alone.
    if (Text2->text() != CurrentAccount.smtpUser && CurrentAccount.id != 0) Text2->setText(CurrentAccount.smtpUser);
  } else {
    ListBox1->clear();
    SRModeBtn->setText(QStringLiteral("Receive Mode"));
    OpenAttBtn->setEnabled(false);
    // Leaving send mode closes the POP3 sessions; the next fetch or deletion opens a new one
    // through session().
    NewSession();
  }
}

// Turns to send mode step by step and not through setSendMode, so PreparetoSend is not run on the
// message being answered.
void TEMail2::answerMode(const QString& to) {
  // Subject, text and attachments stay for the answer.
  SRModeBtn->setText(QStringLiteral("Send Mode"));
  SRModeBtn->setChecked(true);
  sendMode_ = true;
  OpenAttBtn->setEnabled(true);
  CMBTOADR->setEditText(to);
  // Replaces the sender of the received message. ReplyBtnClick has already passed that sender on
  // as the To address.
  if (!AppGlobals.FromAddress.trimmed().isEmpty()) Text2->setText(AppGlobals.FromAddress);
  showPlain();
}

// The From field of a received message names its sender, who becomes the recipient. text() returns
// a copy, so answerMode may overwrite the field.
void TEMail2::ReplyBtnClick() { answerMode(Text2->text()); }

void TEMail2::ForwardBtnClick() {
  answerMode(QString());
  CMBTOADR->setFocus();
}

void TEMail2::GoBtnClick() {
  // Looks at the plain view only: text selected in the browser does not count.
  const QString selected = Text4->textCursor().selectedText().trimmed();
  // Without a selection: the program's own start page, in its help.
  OpenFile(selected.isEmpty() ? paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\Index.htm")) : selected);
}

void TEMail2::ConFigureBtnClick() { ShowAccountsDialog(); }

void TEMail2::AddrBtnClick() { windows::open(windows::AddressBookRequest{}); }

void TEMail2::AddrAddBtnClick() {
  if (Text2->text().trimmed().isEmpty()) return;
  windows::open(windows::AddressBookRequest{});
  // Tested because the request need not leave an address book window open.
  if (MailAddr1) MailAddr1->Text2->setText(Text2->text());
}

void TEMail2::showPlain() { setHtmlView(false); }

// Only changes the visible page. It does not touch pageViewChosen_, so the switch made for an
// answer is not taken for the user's choice.
void TEMail2::setHtmlView(bool html) {
  HtmlView = html;
  MessageStack->setCurrentWidget(html ? Panel1 : static_cast<QWidget*>(Text4));
}

void TEMail2::TogMsgBtnClick() {
  setHtmlView(!HtmlView);
  // The button is the user's own choice, so it is remembered for the messages opened later.
  pageViewChosen_ = HtmlView;
}

void TEMail2::HelpBtnClick() {
  ShowHelpPage(SRModeBtn->isChecked() ? QStringLiteral("sending files over the internet.htm")
                                      : QStringLiteral("receiving pictures.htm"));
}

void TEMail2::editCommand(EditCommand command) {
  // The window remembers its last focused child, so the target is still known when the command
  // comes from the menu. Fields other than the four named below ignore the command.
  QWidget* w = focusWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w); e && (e == Text2 || e == Text3 || e == Text5)) {
    if (command == EditCommand::Copy) e->copy();
    if (command == EditCommand::Cut) e->cut();
    if (command == EditCommand::Paste) e->paste();
  } else if (w == Text4) {
    if (command == EditCommand::Copy) Text4->copy();
    if (command == EditCommand::Cut) Text4->cut();
    if (command == EditCommand::Paste) Text4->paste();
  }
}

bool TEMail2::eventFilter(QObject* watched, QEvent* e) {
  // Returning true swallows the key. With no current entry in a list the key goes on to normal
  // handling.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    if (watched == TreeView1) {
      DeleteMessage(TreeView1->currentItem());
      return true;
    }
    if (watched == ListBox1 && ListBox1->currentItem()) {
      const QString line = ListBox1->currentItem()->text();
      // Removes the line from the list; the file it names stays on the disk.
      if (notices::question(QStringLiteral("Do You want to Delete the Attachment - ") + line + QStringLiteral("?"), this))
        delete ListBox1->currentItem();
      return true;
    }
    if (watched == ListBox2 && ListBox2->currentItem()) {
      const QString line = ListBox2->currentItem()->text();
      if (notices::question(QStringLiteral("Do You want to Delete the EMail Log Entry - ") + line + QStringLiteral("?"),
                            this))
        delete ListBox2->currentItem();
      return true;
    }
  }
  // The double click is used up here, so it does not also select a word in the field.
  if (watched == Text5 && e->type() == QEvent::MouseButtonDblClick) {
    Text5DblClick();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

// Needs the finished form, so FormShow calls it and the constructor does not. A new button has to
// be added to the list below to get its colours and bold text.
void TEMail2::InitColors() {
  PaintForm(this, Frame1);
  const QColor text = SchemeColor(AppGlobals.SelectionWindowTextColor);
  Label7->setTextColor(text);
  QList<QWidget*> labels;
  // Matches the name given by fieldLabel. Label7 has a name of its own, so it is coloured
  // separately above.
  for (QLabel* l : Frame1->findChildren<QLabel*>(QStringLiteral("Label"))) labels << l;
  PaintLabels(labels);
  PaintListBoxes({TreeView1, ListBox1, ListBox2, CMBTOADR});
  PaintEntryFields({Text2, Text3, Text5, Text4});
  const QList<GlowButton*> buttons = {RecvBtn,   SendBtn,  ForwardBtn,   ReplyBtn,  AddrBtn,   AddrAddBtn,
                                      GoBtn,     AllToBtn, SRModeBtn,    HelpBtn,   ConFigureBtn, TogMsgBtn,
                                      OpnMsgBtn, OpenAttBtn, EMLogBtn};
  PaintGlowButtons(buttons);
  QList<QWidget*> bold = labels;
  bold << Label7 << Text2 << Text3 << Text5 << Text4 << CMBTOADR << ListBox1 << ListBox2 << TreeView1 << CHKOMITZIP;
  for (GlowButton* b : buttons) bold << b;
  ApplyBoldText(bold);
}

// ------------------------------------------------------------------ the address book's view

QString TEMail2::toText() const { return CMBTOADR->currentText(); }
void TEMail2::setToText(const QString& text) { CMBTOADR->setEditText(text); }
// The entries of the drop-down list only; text typed into the box but not added is returned by
// toText.
QStringList TEMail2::toItems() const {
  QStringList out;
  for (int i = 0; i < CMBTOADR->count(); ++i) out << CMBTOADR->itemText(i);
  return out;
}
void TEMail2::addToItem(const QString& text) {
  // An empty list takes its first item as the box's text: the To addresses
  // stay those the user has.
  const QString to = CMBTOADR->currentText();
  CMBTOADR->addItem(text);
  CMBTOADR->setEditText(to);
}
// Disabling an action also disables its shortcut, so menu entry and key go off together.
void TEMail2::setClipboardCommandsEnabled(bool enabled) {
  for (QAction* a : {Copy1, Cut1, Paste1}) a->setEnabled(enabled);
}
