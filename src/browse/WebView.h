#pragma once
// What the document viewer needs of a web view, so that it can show pages
// in the full browser engine (Qt WebEngine) and, where that cannot run (the
// tests), in a plain text browser that runs no scripts and loads nothing
// from the network.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

class WebView : public QObject {
  Q_OBJECT

 public:
  ~WebView() override = default;

  // The view's widget, a child of the parent it was made for.
  virtual QWidget* widget() const = 0;
  virtual void navigate(const QUrl& url) = 0;
  virtual void back() = 0;
  virtual bool canGoBack() const = 0;
  virtual void forward() = 0;
  virtual void reload() = 0;
  virtual QUrl url() const = 0;
  // The page's title: its location name.
  virtual QString title() const = 0;

 signals:
  // Before a navigation: the address being opened.
  void navigating(const QUrl& url);
  // A navigation ended; url() and title() tell where it ended.
  void navigated(bool ok);
};

using WebViewMaker = std::function<std::unique_ptr<WebView>(QWidget* parent)>;

// A web view made by the maker in use (the full engine unless replaced).
std::unique_ptr<WebView> MakeWebView(QWidget* parent);
// Installs another maker; returns the one it replaces.
WebViewMaker SetWebViewMaker(WebViewMaker maker);

std::unique_ptr<WebView> MakeEngineWebView(QWidget* parent);
std::unique_ptr<WebView> MakeTextWebView(QWidget* parent);

// Whether the full engine can start in this process. Run by root it refuses
// to start with its sandbox on and takes the whole program down, so then it
// is used only when the sandbox was turned off on purpose (the environment
// variable or Chromium's flag); otherwise pages go to the text browser.
bool BrowserEngineUsable(bool runAsRoot, const QByteArray& disableSandboxVariable, const QByteArray& chromiumFlags);

// The engine's pages are drawn through OpenGL, and so is the top-level
// window that holds them. A window first shown without it is made anew when
// its first page opens: the dialogs kept above it fall behind it, and a
// native window inside it (a video) can take the program down. A window
// that may hold pages calls this before its first showing: it is made fit
// for OpenGL then, and drawn through it from its first page on. Does
// nothing where the engine is not used or OpenGL does not work.
void PrepareWindowForWebViews(QWidget* window);
