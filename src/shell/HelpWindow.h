#pragma once
// The help window: one stay-on-top window (not an MDI child) showing the
// program's HTML help pages, with back/forward/home and a movable topic
// panel with incremental search.

#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTextBrowser>
#include <QWidget>

class QComboBox;
class QFrame;
class QListWidget;
class GlowButton;

// Shows local help pages only: no scripts, nothing fetched from the network,
// and file names found whatever their letter case.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void followLink(const QUrl& link);
};

class TMDIChild9 : public QWidget {
  Q_OBJECT
 public:
  explicit TMDIChild9(QWidget* parent = nullptr);
  ~TMDIChild9() override;

  // Sends the browser to AppGlobals.HelpPage.
  void NewPage();
  void FormShow();
  // Navigates again when a page other than the shown one was requested.
  void FormActivate();

  THelpBrowser* WebBrowser1 = nullptr;
  QWidget* ToolBar1 = nullptr;
  GlowButton* TBackBtn = nullptr;
  GlowButton* TFrwdBtn = nullptr;
  GlowButton* THomeBtn = nullptr;
  GlowButton* TFindBtn = nullptr;
  QFrame* Panel1 = nullptr;
  QComboBox* CMBINDEX = nullptr;
  QListWidget* ListBox1 = nullptr;
  bool SearchPanelShown = false;
  QStringList TopicPages;

  void TBackBtnClick();
  void TFrwdBtnClick();
  void THomeBtnClick();
  void TFindBtnClick();
  void CMBINDEXChange(const QString& text);
  void CMBINDEXEnter();
  void ListBox1DblClick();
  void WebBrowser1NavigateComplete2(const QUrl& url);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void InitColors();
  void setFindIcon(const QString& bmpName, QStyle::StandardPixmap fallback);
  bool shown_ = false;
  QPoint dragOffset_;
  bool dragging_ = false;
};

extern TMDIChild9* MDIChild9;
// The address last sent to or reported by the help browser.
extern QString LastHelpAddress;

// Creates the help window on AppGlobals.HelpPage or focuses the existing
// one (the opener of windows::HelpRequest).
QWidget* OpenHelpWindow();
void RegisterHelpWindow();
