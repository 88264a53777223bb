/*
 * Shows one document per window, as text or as a page, in a stack holding the text view and, once
 * needed, a web view and a PDF view. The constructor only builds menus, address bar and panes; the
 * first show event runs FormShow, which picks the view and loads the file, and then hooks
 * activation. Pages are opened through open, which chooses between PDF view and web view, and
 * showView records the choice in documentView_. While that pointer is null the window holds only
 * text, and navigate and the source toggle do nothing. All windows share FindPosition and the
 * search text in AppGlobals.
 */
#include "browse/DocumentViewer.h"

#include "browse/ChildSupport.h"
#include "browse/FindText.h"
#include "browse/ViewerRules.h"
#include "browse/WebView.h"
#include "core/ColorScheme.h"
#include "core/FileStamps.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/ItemKinds.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/StyledWidgets.h"
#include "platform/TextView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfView>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

// Because the position is shared, Find Next in one window goes on from where a search in another
// one stopped; FindTextinTextFile1Click always starts from 0 instead.
qsizetype FindPosition = 0;

// Nothing is read from disk here: the request's file name and browser flag are only kept, and
// DocumentPath stays empty until FormShow fills it at the first showing.
TMDIChild2::TMDIChild2(const windows::DocumentRequest& request, QWidget* parent)
    : QWidget(parent), Caption(request.file), BrowserFile(request.fileType.IsBrowserFile) {
  setObjectName(QStringLiteral("MDIChild2"));
  // Qt deletes the window once its close is accepted, and its child widgets go with it, so nothing
  // may use the object after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Caption.isEmpty() ? QStringLiteral("View Text and Documents") : Caption);
  resize(760, 520);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  buildMenu();
  buildAddressBar();
  top->addWidget(Frame1);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  PTShellList1 = new QTreeView(Splitter1);
  PTShellList1->setObjectName(QStringLiteral("PTShellList1"));
  PTShellList1->setRootIsDecorated(false);
  PTShellList1->setItemsExpandable(false);
  PTShellList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The favourites pane has no model until TFavBtnClick makes one, so it stays hidden until then.
  PTShellList1->hide();
  Views = new QStackedWidget(Splitter1);
  RichEdit1 = new TextView(Views);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  Views->addWidget(RichEdit1);
  // The order of these two calls fixes the pane indexes: favourites 0, views 1. The stretch factor
  // below names pane 1, so the views take the extra width when the window grows.
  Splitter1->addWidget(PTShellList1);
  Splitter1->addWidget(Views);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({240, 520});
  top->addWidget(Splitter1, 1);

  connect(PTShellList1, &QTreeView::doubleClicked, this, [this] { PTShellList1DblClick(); });
}

// Defined here and not in the header, where WebView is only declared: the unique_ptr needs the
// complete type to delete it.
TMDIChild2::~TMDIChild2() = default;

// Runs before buildAddressBar and before any view exists. That is fine because the commands only
// touch those widgets when they are triggered.
void TMDIChild2::buildMenu() {
  // Takes the member action by reference and fills it in, then ties its triggered signal to a
  // method of this window. Commands that need no such method call AddChildCommand directly.
  auto add = [this](QMenu* menu, QAction*& action, const char* name, const QString& caption,
                    const QKeySequence& keys, MemberSlot<TMDIChild2> slot) {
    action = AddChildCommand(this, menu, name, caption, keys);
    connect(action, &QAction::triggered, this, slot.get());
  };
  QMenu* edit = windows::childMenu(this, QStringLiteral("&Edit"), windows::EditMenuGroup);
  // The text view is read-only: only Copy has something to do.
  Cut1 = AddChildCommand(this, edit, "Cut1", QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")));
  Copy1 = AddChildCommand(this, edit, "Copy1", QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
  Paste1 = AddChildCommand(this, edit, "Paste1", QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
  // The command can be triggered while the focus is in the address bar or the favourites, so it
  // copies only if the text view itself has the focus.
  connect(Copy1, &QAction::triggered, this, [this] {
    if (RichEdit1->hasFocus()) RichEdit1->copy();
  });
  QMenu* view = windows::childMenu(this, QStringLiteral("&View"), windows::ViewMenuGroup);
  add(view, TogglebetweenDocumentandSource1, "TogglebetweenDocumentandSource1",
      QStringLiteral("Toggle between Document and Source"), {}, &TMDIChild2::TogglebetweenDocumentandSource1Click);
  add(view, GoBack1, "GoBack1", QStringLiteral("Web Page Previous"), QKeySequence(QStringLiteral("Ctrl+Alt+B")),
      &TMDIChild2::TBackBtnClick);
  add(view, WebPageNext1, "WebPageNext1", QStringLiteral("Web Page Next"), QKeySequence(QStringLiteral("Ctrl+Alt+N")),
      &TMDIChild2::TNextBtnClick);
  add(view, WebPageHome1, "WebPageHome1", QStringLiteral("Web Page Home"), QKeySequence(QStringLiteral("Ctrl+H")),
      &TMDIChild2::THomeBtnClick);
  add(view, WebSearch1, "WebSearch1", QStringLiteral("Web Search"), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
      &TMDIChild2::TSearchBtnClick);
  add(view, EnterURL1, "EnterURL1", QStringLiteral("Enter URL"), {}, &TMDIChild2::EnterURL1Click);
  view->addSeparator();
  add(view, FindTextinTextFile1, "FindTextinTextFile1", QStringLiteral("Find Text in Text File"), {},
      &TMDIChild2::FindTextinTextFile1Click);
  add(view, FindNextOccuranceofTextinTextFile1, "FindNextOccuranceofTextinTextFile1",
      QStringLiteral("Find Next Occurance of Text in Text File"), {},
      &TMDIChild2::FindNextOccuranceofTextinTextFile1Click);
  add(view, mnuFontSize, "mnuFontSize", QStringLiteral("Set Font and Size for Text File View"), {},
      &TMDIChild2::mnuFontSizeClick);
  view->addSeparator();
  LeftTabControlVisible1 =
      AddChildCommand(this, view, "LeftTabControlVisible1", QStringLiteral("Left Tab Control Visible"));
  // The host is looked up at each trigger, because the window can also run without a main window;
  // then the command does nothing.
  connect(LeftTabControlVisible1, &QAction::triggered, this, [] {
    if (windows::Host* h = windows::host()) h->showPager();
  });
  // Between the main window's View and Organize menus.
  QMenu* addTo = windows::childMenu(this, QStringLiteral("Add To List"), 7);
  add(addTo, AddDocumenttoCurrentList1, "AddDocumenttoCurrentList1", QStringLiteral("Add Document to Current List"),
      {}, &TMDIChild2::AddDocumenttoCurrentList1Click);
  QMenu* help = AddChildHelpMenu(
      this, {"HelpwithViewingDocumentsandText1", QStringLiteral("Help with Viewing Documents and Text"),
             QStringLiteral("organizing_text_and_documents.htm"), QLatin1Char('T'), QKeySequence(QStringLiteral("Ctrl+Q"))});
  // childMenus hands out this list and ApplyColors paints it, so a menu left out here would be
  // neither joined to the menu bar nor coloured.
  AdvMainMenu1 = {edit, view, addTo, help};
}

// The bar is built for every window, even one that shows text, so that ApplyColors and the
// commands can use its widgets without null checks.
void TMDIChild2::buildAddressBar() {
  Frame1 = new GradientPanel(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* h = new QHBoxLayout(Frame1);
  h->setContentsMargins(6, 4, 6, 4);
  h->setSpacing(3);
  Label1 = new QLabel(QStringLiteral("Enter URL: "), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  AdvEdit1 = new QLineEdit(Frame1);
  AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
  h->addWidget(Label1);
  h->addWidget(AdvEdit1, 1);
  // Makes one icon button, stores it in the member passed by reference and appends it to the row,
  // so the order of the calls below is the order from left to right.
  auto button = [this, h](GlowButton*& b, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                          MemberSlot<TMDIChild2> slot) {
    b = new GlowButton(Frame1);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(26, 26);
    // A click leaves the focus where it was, for instance in the address bar or the page.
    b->setFocusPolicy(Qt::NoFocus);
    h->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot.get());
  };
  button(TBackBtn, "TBackBtn", QStringLiteral("Previous Web Page"), QStyle::SP_ArrowBack, &TMDIChild2::TBackBtnClick);
  button(TNextBtn, "TNextBtn", QStringLiteral("Next Page"), QStyle::SP_ArrowForward, &TMDIChild2::TNextBtnClick);
  button(THomeBtn, "THomeBtn", QStringLiteral("Go to Home Page"), QStyle::SP_DirHomeIcon, &TMDIChild2::THomeBtnClick);
  button(TSearchBtn, "TSearchBtn", QStringLiteral("Web Search"), QStyle::SP_FileDialogContentsView,
         &TMDIChild2::TSearchBtnClick);
  button(TRefreshBtn, "TRefreshBtn", QStringLiteral("Refresh Page"), QStyle::SP_BrowserReload,
         &TMDIChild2::TRefreshBtnClick);
  button(TFavBtn, "TFavBtn", QStringLiteral("Display Favorites"), QStyle::SP_DirOpenIcon, &TMDIChild2::TFavBtnClick);
  button(TURLADDBTN, "TURLADDBTN", QStringLiteral("Add Current URL to Favorites"), QStyle::SP_FileDialogNewFolder,
         &TMDIChild2::TURLADDBTNClick);
  button(THelpBtn, "THelpBtn", QStringLiteral("Help"), QStyle::SP_DialogHelpButton, &TMDIChild2::THelpBtnClick);
  connect(AdvEdit1, &QLineEdit::returnPressed, this, &TMDIChild2::AdvEdit1Enter);
  // Stays hidden until showDocument or EnterURL1Click brings it up.
  Frame1->hide();
}

// ------------------------------------------------------------------ showing

void TMDIChild2::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the window reappears. Without this guard a hidden and reshown
  // window would load its document again and hook its frame twice.
  if (shown_) return;
  shown_ = true;
  // FormShow must come first: HookChildWindow runs FormActivate at once, and that reports the
  // FileSize found by FormShow.
  FormShow();
  HookChildWindow(this, [this] { FormActivate(); });
}

// The table serves IsAllowedChar only; loadText filters through KeepAllowedChars.
void TMDIChild2::BuildAllowedChars() { AllowedCharsTable = AllowedChars(); }

// Compares whole strings with case, so a longer string does not match by containing an allowed
// character. Before FormShow has filled the table the answer is false for everything.
bool TMDIChild2::IsAllowedChar(const QString& oneChar) const { return AllowedCharsTable.contains(oneChar); }

void TMDIChild2::FormShow() {
  BuildAllowedChars();
  // A window opened without a name takes the current file, but Caption stays empty, and the host
  // is still addressed with that empty Caption.
  DocumentPath = Caption.isEmpty() ? AppGlobals.CurrentFile : Caption;
  FileSize = FileSizeOf(DocumentPath);
  Frame1->hide();
  EnterURL1->setEnabled(false);

  // The two answers are independent: with browser and loadText both set, the page is on top and
  // its source waits in the text view for the toggle.
  const ViewChoice choice = ChooseView(DocumentPath, BrowserFile, AppGlobals.ShowSource);
  IsDoc = choice.isDoc;
  if (choice.browser)
    showDocument();
  else
    Views->setCurrentWidget(RichEdit1);
  // Must follow showDocument: loadText looks at documentView_ to decide whether an unreadable file
  // is worth an error message.
  if (choice.loadText) loadText();
  ApplyColors();
  if (windows::Host* h = windows::host()) h->setLastViewedItem(DocumentPath);

  AppGlobals.QuikTipsMode = QLatin1Char('T');
  const QString welcome = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\welcome_to_pelmora.htm"));
  // canonicalFilePath resolves links and relative parts, so different spellings of one file
  // compare equal. It is empty for a file that does not exist, hence the test for empty: two
  // missing files would otherwise count as the same one.
  const QString canonical = QFileInfo(DocumentPath).canonicalFilePath();
  if (AppGlobals.ShowStartTips && !canonical.isEmpty() && canonical == QFileInfo(welcome).canonicalFilePath())
    windows::open(windows::QuikTipsRequest{QLatin1Char('T'), this});
}

void TMDIChild2::showDocument() {
  const QUrl url = DocumentUrl(DocumentPath);
  // setText also clears the field's modified flag, which lets showAddress replace this address
  // later when the page moves on.
  AdvEdit1->setText(url.toString());
  open(url);
  // FormShow disables this command first, so it ends up enabled only in a window that went through
  // the page view.
  EnterURL1->setEnabled(true);
  Frame1->show();
  AdvEdit1->setFocus();
}

// Does nothing after the first call, so the signals are connected once and the history of the web
// view survives a change to the PDF pages and back.
void TMDIChild2::makeBrowser() {
  if (WebBrowser1) return;
  WebBrowser1 = MakeWebView(Views);
  Views->addWidget(WebBrowser1->widget());
  // When a navigation starts only the address is taken over. The title and the address field wait
  // for navigated, which also reads the address again in case the page ended up elsewhere.
  connect(WebBrowser1.get(), &WebView::navigating, this, [this](const QUrl& url) {
    LocationAddress = url.toString();
  });
  connect(WebBrowser1.get(), &WebView::navigated, this, [this] {
    LocationName = WebBrowser1->title();
    LocationAddress = WebBrowser1->url().toString();
    showAddress();
  });
}

void TMDIChild2::showAddress() {
  // What the user is typing stays.
  if (!AdvEdit1->isModified()) AdvEdit1->setText(LocationAddress);
}

// Use this to change to a page. The source toggle sets the stack directly instead, so that
// documentView_ keeps pointing at the page to return to.
void TMDIChild2::showView(QWidget* view) {
  documentView_ = view;
  Views->setCurrentWidget(view);
}

namespace {

// Gives the end of the sentence that showPages builds, so each text starts in lower case and has
// no full stop. The default covers every remaining error.
QString PdfFailure(QPdfDocument::Error e) {
  switch (e) {
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("it is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("its protection is of a kind that cannot be opened");
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("it cannot be found or read");
    default:
      return QStringLiteral("it is not a readable PDF document");
  }
}

}  // namespace

void TMDIChild2::showPages(const QUrl& url) {
  // The view and its document object are made for the first PDF and reused: later calls load
  // another file into the same QPdfDocument.
  if (!PdfView1) {
    PdfView1 = new QPdfView(Views);
    PdfView1->setObjectName(QStringLiteral("PdfView1"));
    // The document goes after the view (the window's later child): closed
    // under a view being freed, it would tell the half-freed view.
    PdfView1->setDocument(new QPdfDocument(this));
    PdfView1->setPageMode(QPdfView::PageMode::MultiPage);
    PdfView1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    Views->addWidget(PdfView1);
  }
  QPdfDocument* pages = PdfView1->document();
  const QString path = url.toLocalFile();
  const QPdfDocument::Error e = pages->load(path);
  LocationAddress = url.toString();
  LocationName = pages->metaData(QPdfDocument::MetaDataField::Title).toString().trimmed();
  // Falls back on the file name when the title is missing or blank: a path ending in
  // docs/report.pdf gives report.pdf.
  if (LocationName.isEmpty()) LocationName = QFileInfo(path).fileName();
  showAddress();
  showView(PdfView1);
  // The failure is reported last, when address and view are already set, so the window is in a
  // settled state behind the message.
  if (e != QPdfDocument::Error::None)
    notices::error(QStringLiteral("The file \"%1\" cannot be shown: %2.").arg(path, PdfFailure(e)), this);
}

void TMDIChild2::loadText() {
  bool cut = false;
  // An empty result means the file could not be read, which differs from an empty file; cut is set
  // when only the beginning was read.
  const auto text = ReadDocumentText(DocumentPath, &cut);
  if (!text) {
    // Clears the view so that no earlier text stands in for the unreadable file.
    RichEdit1->clear();
    // A page the browser shows (an address without "http") has no file to read.
    if (!documentView_) notices::error(QStringLiteral("The file \"%1\" cannot be read.").arg(DocumentPath), this);
    return;
  }
  // Only a file that ChooseView marked as isDoc is filtered; other text is shown as read.
  RichEdit1->setPlainText(IsDoc ? KeepAllowedChars(*text) : *text);
  if (cut)
    notices::notice(QStringLiteral("\"%1\" is larger than %2 MB: only its beginning is shown.")
                        .arg(text::afterLastSeparator(DocumentPath))
                        .arg(MaxDocumentBytes / (1024 * 1024)),
                    this);
}

// Runs at the first showing and at each later activation of the frame, so it must be cheap and
// repeatable: it refreshes what the main window shows about this child and reads no file.
void TMDIChild2::FormActivate() {
  // The flag is only read here, not reset, so the other windows can see it as well.
  if (AppGlobals.ColorsChanged) ApplyColors();
  windows::Host* h = windows::host();
  if (!h) return;
  h->setChildCaption(Caption);
  h->selectOpenedItem(Caption);
  h->setStatusPanel(0, text::afterLastSeparator(Caption), 200);
  // Panels 1 to 3 are emptied first, since another child may have filled them. Panel 2 is then set
  // again only for a size above 0: 2048 gives "2048 Bytes", an empty file leaves it blank.
  h->setStatusPanel(1, QString(), 0);
  h->setStatusPanel(2, QString(), 0);
  h->setStatusPanel(3, QString(), 400);
  if (FileSize > 0) h->setStatusPanel(2, QStringLiteral("%1 Bytes").arg(FileSize), 100);
}

void TMDIChild2::ApplyColors() {
  PaintMenus(AdvMainMenu1);
  PaintDisplayFields({RichEdit1});
  PaintListBoxes({PTShellList1});
  // Comes after PaintListBoxes, so that plain rows hold whatever that call set.
  PTShellList1->setAlternatingRowColors(false);
  Frame1->setGradient(RowGradient(SchemeRow::SelectionWindow));
  Frame1->setFontColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  // palette() and font() are changed as copies and have no effect until they are set back on the
  // label.
  QPalette p = Label1->palette();
  p.setColor(QPalette::WindowText, SchemeColor(AppGlobals.SelectionWindowTextColor));
  Label1->setPalette(p);
  QFont f = Label1->font();
  f.setBold(true);
  Label1->setFont(f);
  PaintGlowButtons({TBackBtn, TNextBtn, THomeBtn, TSearchBtn, TRefreshBtn, TFavBtn, TURLADDBTN, THelpBtn});
}

// The entry is removed under Caption, the same key FormActivate selects it by. The close is
// accepted without a question, as the text is read-only and there is nothing to save.
void TMDIChild2::closeEvent(QCloseEvent* e) {
  if (windows::Host* h = windows::host()) h->removeOpenedItem(Caption);
  e->accept();
}

// False while the source is on top, even if a web view exists, so Back and Next leave the hidden
// page alone.
bool TMDIChild2::browserShown() const { return WebBrowser1 && Views->currentWidget() == WebBrowser1->widget(); }

bool TMDIChild2::pagesShown() const { return PdfView1 && Views->currentWidget() == PdfView1; }

// ------------------------------------------------------------------ the web view

QUrl TMDIChild2::HomePage() {
  return QUrl::fromLocalFile(paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\welcome_to_pelmora.htm")));
}

QUrl TMDIChild2::SearchPage() { return QUrl(QStringLiteral("https://duckduckgo.com/")); }

void TMDIChild2::navigate(const QUrl& url) {
  // Only a document shown as a page goes elsewhere; text stays text.
  if (documentView_) open(url);
}

void TMDIChild2::open(const QUrl& url) {
  // An address that cannot be parsed leaves the present page as it is.
  if (!url.isValid()) return;
  // PDF pages are drawn here: a browser shows them blank where its own
  // viewer cannot run.
  if (IsPdfDocument(url)) return showPages(url);
  // The web view must exist before its widget can be shown. Since PDFs have returned above,
  // opening only PDFs never starts the web engine.
  makeBrowser();
  showView(WebBrowser1->widget());
  WebBrowser1->navigate(url);
}

void TMDIChild2::TogglebetweenDocumentandSource1Click() {
  if (!documentView_) return;  // only a document shown as a page has a source to show
  // The text view on top gives way to the page; anything else gives way to the text view.
  Views->setCurrentWidget(Views->currentWidget() == RichEdit1 ? documentView_ : static_cast<QWidget*>(RichEdit1));
}

// The web history comes first and the PDF pages last. For example: a PDF is open, Home shows the
// web view, and Back with no history left returns to the pages; TNextBtnClick then brings the web
// view up again.
void TMDIChild2::TBackBtnClick() {
  if (!browserShown()) return;
  if (WebBrowser1->canGoBack())
    WebBrowser1->back();
  else if (PdfView1)
    showView(PdfView1);  // the pages the browser was left for
}

void TMDIChild2::TNextBtnClick() {
  // From the PDF pages, Next means the web view that was left with Back; it is shown as it stands,
  // without loading anything.
  if (pagesShown() && WebBrowser1)
    showView(WebBrowser1->widget());
  else if (browserShown())
    WebBrowser1->forward();
}

void TMDIChild2::THomeBtnClick() { navigate(HomePage()); }

void TMDIChild2::TSearchBtnClick() { navigate(SearchPage()); }

void TMDIChild2::TRefreshBtnClick() {
  if (pagesShown())
    showPages(QUrl(LocationAddress));
  else if (browserShown())
    WebBrowser1->reload();
}

void TMDIChild2::THelpBtnClick() { ShowHelpPage(QStringLiteral("organizing_text_and_documents.htm")); }

void TMDIChild2::EnterURL1Click() {
  Frame1->show();
  AdvEdit1->setFocus();
  // Selecting the whole address lets the user replace it by simply typing.
  AdvEdit1->selectAll();
}

void TMDIChild2::AdvEdit1Enter() {
  const QString typed = AdvEdit1->text().trimmed();
  // An entry of nothing but spaces is ignored, and in a window that shows only text navigate drops
  // the address.
  if (!typed.isEmpty()) navigate(QUrl::fromUserInput(typed, QDir::currentPath(), QUrl::AssumeLocalFile));
}

// ------------------------------------------------------------------ favourites

QString TMDIChild2::favoritesShown() const {
  // Before the list has been opened there is no model yet, so the standard favourites folder
  // stands in.
  return favorites_ ? favorites_->rootPath() : FavoritesFolder();
}

void TMDIChild2::TFavBtnClick() {
  if (!favorites_) {
    favorites_ = new QFileSystemModel(this);
    favorites_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    favorites_->setNameFilters({QStringLiteral("*.url"), QStringLiteral("*.URL"), QStringLiteral("*.Url")});
    // Files that do not match the name filters are left out instead of being shown greyed.
    favorites_->setNameFilterDisables(false);
    PTShellList1->setModel(favorites_);
    // Every column as wide as what it shows, the names first of all: the
    // list scrolls sideways rather than squeeze them.
    PTShellList1->header()->setStretchLastSection(false);
    // The model reads folders in the background, so the columns are fitted again when the entries
    // have arrived.
    connect(favorites_, &QFileSystemModel::directoryLoaded, this, [this] { fitFavoriteColumns(); });
  }
  const QString folder = FavoritesFolder();
  // setRootPath returns the index of the folder; without handing it to the view, the list would
  // start at the top of the file system.
  PTShellList1->setRootIndex(favorites_->setRootPath(folder));
  PTShellList1->show();
  fitFavoriteColumns();
}

void TMDIChild2::fitFavoriteColumns() {
  for (int c = 0; c < favorites_->columnCount(); ++c) PTShellList1->resizeColumnToContents(c);
}

void TMDIChild2::PTShellList1DblClick() {
  if (!favorites_) return;
  // An item that yields no address, such as an unreadable shortcut, is passed over silently.
  const QString address = ReadUrlShortcut(favorites_->filePath(PTShellList1->currentIndex()));
  if (!address.isEmpty()) navigate(QUrl::fromUserInput(address));
}

bool TMDIChild2::WriteUrlShortcut(const QString& folder) {
  // The leading :: reaches the free function, which the member of the same name would otherwise
  // hide. Its empty result stands for nothing written.
  return !::WriteUrlShortcut(folder, LocationName, LocationAddress).isEmpty();
}

void TMDIChild2::TURLADDBTNClick() {
  QString folder = favoritesShown();
  // A folder selected in the list receives the shortcut. With a file selected, or nothing, it goes
  // into the folder the list shows.
  if (favorites_ && PTShellList1->currentIndex().isValid() && favorites_->isDir(PTShellList1->currentIndex()))
    folder = favorites_->filePath(PTShellList1->currentIndex());
  // Nothing is said when no shortcut could be written: the list shows what there is.
  WriteUrlShortcut(folder);
}

// ------------------------------------------------------------------ find, font

void TMDIChild2::FindInText(qsizetype start, const QString& text) {
  WaitCursor wait;
  // While a page is on top nothing is searched, and FindPosition keeps its value.
  if (Views->currentWidget() != RichEdit1) return;
  // The result is an offset into the text view's own text, and the selection runs from there over
  // as many characters as the search text has.
  const qsizetype found = FindIgnoringCase(RichEdit1->text(), start, text);
  if (found >= 0)
    RichEdit1->setSelection(found, text.size());
  else
    RichEdit1->clearSelection();
  // After a failed search, Find Next starts again at the beginning.
  FindPosition = found + 1;
}

void TMDIChild2::FindTextinTextFile1Click() {
  // Owns a prompt made just for this call and frees it on return; a shared FindText1, when there
  // is one, is used but not owned.
  std::unique_ptr<TFindText1> own;
  TFindText1* prompt = FindText1;
  if (!prompt) {
    own = std::make_unique<TFindText1>(this);
    prompt = own.get();
  }
  prompt->exec();
  // The text is read from AppGlobals after the prompt has closed, and it stays there for Find
  // Next.
  FindInText(0, AppGlobals.FindTextString);
}

void TMDIChild2::FindNextOccuranceofTextinTextFile1Click() { FindInText(FindPosition, AppGlobals.FindTextString); }

void TMDIChild2::mnuFontSizeClick() {
  // No font comes back when the user picks none, and the view then keeps its present one.
  if (const std::optional<QFont> font = notices::service().font(this, RichEdit1->font())) RichEdit1->setFont(*font);
}

// ------------------------------------------------------------------ add to list

void TMDIChild2::AddDocumenttoCurrentList1Click() {
  // Left unposted in the form, for the user to complete and save.
  windows::open(windows::AppendRecordRequest{Kind::Document, AddedItemValues(Kind::Document, DocumentPath, DocumentPath),
                                             false});
}

// ------------------------------------------------------------------ registration

void RegisterDocumentViewer() {
  // The find prompt is registered along with the viewer, so one call sets up both.
  RegisterFindText();
  windows::registerOpener<windows::DocumentRequest>([](const windows::DocumentRequest& r) -> QWidget* {
    // Created without a parent; WA_DeleteOnClose frees it if nothing else takes it over.
    auto* w = new TMDIChild2(r);
    // Without a main window (a test, a tool) it is a window of its own.
    if (!windows::host()) w->show();
    return w;
  });
}
