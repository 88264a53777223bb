#pragma once
// The document viewer: one MDI child per text file, document, web page or
// internet address. Browser files show in a web view with an address bar
// and favourites (unless the option to show the source is set), a PDF's
// pages in a page view beside it; everything else shows read-only in a text
// view, which for browser files also holds the page's source for the toggle.

#include "core/FileTypes.h"
#include "core/WindowRegistry.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPdfView;
class QSplitter;
class QStackedWidget;
class QTreeView;
class GlowButton;
class GradientPanel;
class TextView;
class WebView;

// Where "Find Next" goes on from: one position for every document window.
extern qsizetype FindPosition;

class TMDIChild2 : public QWidget, public windows::ChildMenus, public windows::ShownFile {
  Q_OBJECT

 public:
  explicit TMDIChild2(const windows::DocumentRequest& request, QWidget* parent = nullptr);
  ~TMDIChild2() override;

  // --- components
  // Edit, View, Add To List and Help: they join the main window's menu bar.
  QList<QMenu*> AdvMainMenu1;
  GradientPanel* Frame1 = nullptr;  // the address bar
  QLabel* Label1 = nullptr;
  QLineEdit* AdvEdit1 = nullptr;
  GlowButton* TBackBtn = nullptr;
  GlowButton* TNextBtn = nullptr;
  GlowButton* THomeBtn = nullptr;
  GlowButton* TSearchBtn = nullptr;
  GlowButton* TRefreshBtn = nullptr;
  GlowButton* TFavBtn = nullptr;
  GlowButton* TURLADDBTN = nullptr;
  GlowButton* THelpBtn = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTreeView* PTShellList1 = nullptr;  // the favourites
  QStackedWidget* Views = nullptr;    // RichEdit1, the PDF pages or the web view
  TextView* RichEdit1 = nullptr;
  // Made only for the browser view: the web engine is not started for text.
  std::unique_ptr<WebView> WebBrowser1;
  // A PDF document's pages, shown in the browser view in place of the web view.
  QPdfView* PdfView1 = nullptr;

  QAction* Cut1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;
  QAction* TogglebetweenDocumentandSource1 = nullptr;
  QAction* GoBack1 = nullptr;
  QAction* WebPageNext1 = nullptr;
  QAction* WebPageHome1 = nullptr;
  QAction* WebSearch1 = nullptr;
  QAction* EnterURL1 = nullptr;
  QAction* FindTextinTextFile1 = nullptr;
  QAction* FindNextOccuranceofTextinTextFile1 = nullptr;
  QAction* mnuFontSize = nullptr;
  QAction* LeftTabControlVisible1 = nullptr;
  QAction* AddDocumenttoCurrentList1 = nullptr;

  // --- state
  QString Caption;          // the path as the opener named the window
  QString DocumentPath;
  qint64 FileSize = 0;
  bool BrowserFile = false;
  bool IsDoc = false;       // a ".DOC": its text cut down to AllowedChars
  QString LocationName;
  QString LocationAddress;
  QStringList AllowedCharsTable;

  QString shownFile() const override { return DocumentPath; }

  // --- routines
  void BuildAllowedChars();
  bool IsAllowedChar(const QString& oneChar) const;
  void FormShow();
  void FormActivate();
  void ApplyColors();
  bool browserShown() const;
  bool pagesShown() const;
  // Searches the text view from start for text, ignoring case, and selects
  // what it finds; FindPosition then points just after its start.
  void FindInText(qsizetype start, const QString& text);
  // Writes a shortcut to the page shown into folder; false when nothing was written.
  bool WriteUrlShortcut(const QString& folder);

  // --- commands
  void TogglebetweenDocumentandSource1Click();
  void TBackBtnClick();
  void TNextBtnClick();
  void THomeBtnClick();
  void TSearchBtnClick();
  void TRefreshBtnClick();
  void EnterURL1Click();
  void THelpBtnClick();
  void AdvEdit1Enter();
  void TFavBtnClick();
  void PTShellList1DblClick();
  void TURLADDBTNClick();
  void FindTextinTextFile1Click();
  void FindNextOccuranceofTextinTextFile1Click();
  void mnuFontSizeClick();
  void AddDocumenttoCurrentList1Click();

  QList<QMenu*> childMenus() override { return AdvMainMenu1; }

  // The web view's home and search pages.
  static QUrl HomePage();
  static QUrl SearchPage();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenu();
  void buildAddressBar();
  void showDocument();
  void makeBrowser();
  void showPages(const QUrl& url);
  void showView(QWidget* view);
  void showAddress();
  void loadText();
  // navigate: only where a document is shown as a page; open: always.
  void navigate(const QUrl& url);
  void open(const QUrl& url);
  QString favoritesShown() const;
  void fitFavoriteColumns();

  QFileSystemModel* favorites_ = nullptr;
  // The pages or the web view: what the toggle from the source goes back to.
  QWidget* documentView_ = nullptr;
  bool shown_ = false;
};

// Registers the opener of windows::DocumentRequest and the find prompt.
void RegisterDocumentViewer();
