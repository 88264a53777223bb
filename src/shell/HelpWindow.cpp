/*
 * Shows the help pages in a window with its own browser and a floating topic panel. The page to
 * show travels through AppGlobals.HelpPage: a caller sets it and opens the window, which loads it
 * on first show, or in FormActivate when it differs from LastHelpAddress. Links are followed
 * inside the browser, and LastHelpAddress records where they lead. The panel picks a topic row and
 * requests its page in the same way as outside callers. Bounds are read from AppGlobals on first
 * show and written back on close.
 */
#include "shell/HelpWindow.h"

#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "shell/HelpTopics.h"
#include "core/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTextDocument>
#include <QVBoxLayout>

TMDIChild9* MDIChild9 = nullptr;
// The page FormActivate compares with AppGlobals.HelpPage to decide whether to load. Holds the
// requested path as it was written, or the file reached by a link.
QString LastHelpAddress;

// ---------------------------------------------------------------------------

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Links are followed here, so that nothing outside the help folder opens.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, &THelpBrowser::followLink);
}

// Links are relative to the page shown, so they are resolved against source() first.
void THelpBrowser::followLink(const QUrl& link) {
  const QUrl target = source().resolved(link);
  if (!target.isLocalFile()) return;  // no remote pages in the help
  QUrl local = QUrl::fromLocalFile(help::ResolveHelpPage(target.toLocalFile()));
  // A local file path carries no fragment; without this line a link such as "page.htm#part" would
  // open at the top of the page.
  local.setFragment(target.fragment());
  setSource(local);
}

// QTextBrowser calls this for pages and for the images in them. An empty result means the resource
// could not be loaded.
QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  if (!url.isLocalFile()) return {};
  QFile f(help::ResolveHelpPage(url.toLocalFile()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  // Images must stay raw bytes; decoding them as text would destroy them.
  if (type == QTextDocument::ImageResource) return bytes;
  return QString::fromUtf8(bytes);
}

// ---------------------------------------------------------------------------

TMDIChild9::TMDIChild9(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  // Closing deletes the window, so the destructor has to clear the global pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("MDIChild9"));

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);

  // The tool bar keeps to the right edge, 10 pixels in.
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(0, 2, 10, 2);
  strip->addStretch(1);
  ToolBar1 = new QWidget(this);
  auto* tb = new QHBoxLayout(ToolBar1);
  tb->setContentsMargins(0, 0, 0, 0);
  tb->setSpacing(2);
  auto makeButton = [this, tb](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new GlowButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(25, 25);
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize(QSize(16, 16));
    tb->addWidget(b);
    return b;
  };
  TBackBtn = makeButton("TBackBtn", QStringLiteral("Back"), QStyle::SP_ArrowBack);
  TFrwdBtn = makeButton("TFrwdBtn", QStringLiteral("Forward"), QStyle::SP_ArrowForward);
  THomeBtn = makeButton("THomeBtn", QStringLiteral("Contents"), QStyle::SP_DirHomeIcon);
  TFindBtn = makeButton("TFindBtn", QStringLiteral("Topics and Search"), QStyle::SP_FileDialogContentsView);
  strip->addWidget(ToolBar1);
  top->addLayout(strip);

  WebBrowser1 = new THelpBrowser(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  top->addWidget(WebBrowser1, 1);

  // The topic panel floats over the browser and is moved by dragging its edge.
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setAutoFillBackground(true);
  Panel1->setCursor(Qt::SizeAllCursor);
  auto* pl = new QVBoxLayout(Panel1);
  pl->setContentsMargins(6, 6, 6, 6);
  CMBINDEX = new QComboBox(Panel1);
  CMBINDEX->setObjectName(QStringLiteral("CMBINDEX"));
  CMBINDEX->setEditable(true);
  // CMBINDEXEnter adds the entered text itself; the combo box must not add it a second time.
  CMBINDEX->setInsertPolicy(QComboBox::NoInsert);
  CMBINDEX->setCursor(Qt::IBeamCursor);
  ListBox1 = new QListWidget(Panel1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->addItems(help::TopicTitles());
  ListBox1->setCursor(Qt::ArrowCursor);
  pl->addWidget(CMBINDEX);
  pl->addWidget(ListBox1, 1);
  Panel1->setGeometry(10, 40, 260, 320);
  Panel1->hide();
  Panel1->installEventFilter(this);

  connect(TBackBtn, &GlowButton::clicked, this, &TMDIChild9::TBackBtnClick);
  connect(TFrwdBtn, &GlowButton::clicked, this, &TMDIChild9::TFrwdBtnClick);
  connect(THomeBtn, &GlowButton::clicked, this, &TMDIChild9::THomeBtnClick);
  connect(TFindBtn, &GlowButton::clicked, this, &TMDIChild9::TFindBtnClick);
  connect(CMBINDEX, &QComboBox::editTextChanged, this, &TMDIChild9::CMBINDEXChange);
  connect(CMBINDEX->lineEdit(), &QLineEdit::returnPressed, this, &TMDIChild9::CMBINDEXEnter);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
  connect(WebBrowser1, &QTextBrowser::sourceChanged, this, &TMDIChild9::WebBrowser1NavigateComplete2);
}

TMDIChild9::~TMDIChild9() {
  AppGlobals.HelpWindowOpen = false;
  // Deletion follows the close with a delay, and a new window may have taken over the pointer by
  // then.
  if (MDIChild9 == this) MDIChild9 = nullptr;
}

void TMDIChild9::NewPage() {
  // Set before setSource, whose sourceChanged signal is answered with this value in place.
  LastHelpAddress = AppGlobals.HelpPage;
  WebBrowser1->setSource(QUrl::fromLocalFile(help::ResolveHelpPage(AppGlobals.HelpPage)));
}

void TMDIChild9::showEvent(QShowEvent* e) {
  // Showing the window again, as after a change of parent, must not reset its page, bounds and
  // panel.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QWidget::showEvent(e);
}

void TMDIChild9::FormShow() {
  NewPage();
  setWindowTitle(help::HelpCaption(AppGlobals.HelpPage));
  // Has to come before setGeometry, which uses the corrected values.
  help::ClampHelpBounds(AppGlobals);
  setGeometry(AppGlobals.HelpLeft, AppGlobals.HelpTop, AppGlobals.HelpWidth, AppGlobals.HelpHeight);
  AppGlobals.HelpWindowOpen = true;
  SearchPanelShown = false;
  setFindIcon(QStringLiteral("search16_h.bmp"), QStyle::SP_FileDialogContentsView);
  TopicPages = help::TopicPages();
  InitColors();
}

void TMDIChild9::InitColors() {
  PaintListBoxes({ListBox1, CMBINDEX});
  PaintGlowButtons({TBackBtn, TFrwdBtn, THomeBtn, TFindBtn});
}

bool TMDIChild9::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

void TMDIChild9::FormActivate() {
  if (AppGlobals.HelpPage != LastHelpAddress) NewPage();
}

void TMDIChild9::closeEvent(QCloseEvent* e) {
  const QRect r = geometry();
  AppGlobals.HelpLeft = r.left();
  AppGlobals.HelpTop = r.top();
  AppGlobals.HelpHeight = r.height();
  AppGlobals.HelpWidth = r.width();
  AppGlobals.HelpWindowOpen = false;
  QWidget::closeEvent(e);
}

void TMDIChild9::TBackBtnClick() { WebBrowser1->backward(); }

void TMDIChild9::TFrwdBtnClick() { WebBrowser1->forward(); }

void TMDIChild9::THomeBtnClick() {
  ShowHelpPage(QStringLiteral("Index.htm"));
  // A window that is already active gets no activation event, so the page check is called
  // directly. It does nothing when the page is already loaded.
  FormActivate();
}

void TMDIChild9::setFindIcon(const QString& bmpName, QStyle::StandardPixmap fallback) {
  const QIcon icon(paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Bmps\\") + bmpName));
  // An icon made from a missing file is not null, as it still has a file name; having no sizes
  // shows that nothing was loaded.
  TFindBtn->setIcon(icon.availableSizes().isEmpty() ? style()->standardIcon(fallback) : icon);
}

void TMDIChild9::TFindBtnClick() {
  if (!SearchPanelShown) {
    Panel1->show();
    Panel1->raise();
    CMBINDEX->setFocus();
    SearchPanelShown = true;
    setFindIcon(QStringLiteral("Undo.bmp"), QStyle::SP_ArrowLeft);
  } else {
    Panel1->hide();
    SearchPanelShown = false;
    setFindIcon(QStringLiteral("search16_h.bmp"), QStyle::SP_FileDialogContentsView);
  }
}

void TMDIChild9::CMBINDEXChange(const QString& text) {
  const int row = help::FindTopic(help::TopicTitles(), text, ListBox1->currentRow());
  // The row is -1 when nothing matches and no row was selected before.
  if (row >= 0) ListBox1->setCurrentRow(row);
}

void TMDIChild9::CMBINDEXEnter() {
  const QString text = CMBINDEX->currentText();
  // Without the blocker, adding the item and setting the text could run the search again and move
  // the selected row.
  const QSignalBlocker block(CMBINDEX);
  CMBINDEX->addItem(text);
  CMBINDEX->setEditText(text);
}

void TMDIChild9::ListBox1DblClick() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= TopicPages.size()) return;
  ShowHelpPage(TopicPages[row].trimmed());
  FormActivate();
}

void TMDIChild9::WebBrowser1NavigateComplete2(const QUrl& url) {
  const QString shown = url.toLocalFile();
  // The requested page shown under its real letter case is still the requested page.
  if (shown == help::ResolveHelpPage(AppGlobals.HelpPage)) return;
  LastHelpAddress = shown;
}

// Drags the topic panel by the border left free around the combo box and the list.
bool TMDIChild9::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Panel1) {
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
          dragging_ = true;
          dragOffset_ = m->position().toPoint();
          return true;
        }
        break;
      }
      case QEvent::MouseMove:
        if (dragging_) {
          auto* m = static_cast<QMouseEvent*>(e);
          // The offset keeps the grabbed point under the mouse: pressed at (3, 4) in the panel and
          // moved to (203, 104) in the window, the panel goes to (200, 100).
          QPoint p = mapFromGlobal(m->globalPosition().toPoint()) - dragOffset_;
          // Keep the panel's grip inside the window.
          p.setX(qBound(0, p.x(), qMax(0, width() - 20)));
          // In a window 250 high, y stays within 0 to 230. qMax keeps the upper bound from falling
          // below the lower one in a tiny window.
          p.setY(qBound(0, p.y(), qMax(0, height() - 20)));
          Panel1->move(p);
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------

QWidget* OpenHelpWindow() {
  // Help asked for from a modal dialog must be usable while the dialog is
  // up: a window is only spared by the dialog's modality when it belongs to
  // the dialog.
  QWidget* modal = QApplication::activeModalWidget();
  // The flag is cleared on close, before the object is deleted, so the pointer alone could lead to
  // a closing window.
  if (AppGlobals.HelpWindowOpen && MDIChild9) {
    if (MDIChild9->parentWidget() != modal) {
      const QRect bounds = MDIChild9->geometry();
      // Passing the flags keeps it a window of its own; setParent without them would make it a
      // child inside the dialog. It also hides the window, hence the show below.
      MDIChild9->setParent(modal, MDIChild9->windowFlags());
      MDIChild9->setGeometry(bounds);
    }
    MDIChild9->show();
    MDIChild9->raise();
    MDIChild9->activateWindow();
    // Loads the newly requested page even if the window was active already.
    MDIChild9->FormActivate();
    return MDIChild9;
  }
  MDIChild9 = new TMDIChild9(modal);
  MDIChild9->show();
  MDIChild9->raise();
  MDIChild9->activateWindow();
  return MDIChild9;
}

void RegisterHelpWindow() {
  // Nothing is read from the request itself; the page must be in AppGlobals.HelpPage beforehand.
  windows::registerOpener<windows::HelpRequest>([](const windows::HelpRequest&) { return OpenHelpWindow(); });
}
