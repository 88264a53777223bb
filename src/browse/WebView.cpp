/*
 * Gives the viewer one WebView interface over two widgets: the full web engine, or a plain text
 * browser where the engine cannot run. MakeWebView asks a replaceable maker, whose default chooses
 * by user and environment. Both wrappers announce navigating before navigated when a page is
 * opened through navigate. They watch their widget through a QPointer, so calls after the widget's
 * destruction do nothing or return empty values.
 */
#include "browse/WebView.h"

#include "platform/glsurface/GlSurface.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Worked out once and kept, so changes to the environment after the first call have no effect.
// Chromium refuses to start as root while its sandbox is on.
bool engineUsableHere() {
  static const bool engine = BrowserEngineUsable(geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                                 qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
  return engine;
}

// Returns a reference so that SetWebViewMaker can replace the stored maker. Being a local static,
// it is ready however early the first call comes.
WebViewMaker& maker() {
  static WebViewMaker m = [](QWidget* parent) {
    return engineUsableHere() ? MakeEngineWebView(parent) : MakeTextWebView(parent);
  };
  return m;
}

class EngineWebView : public WebView {
 public:
  // The widget belongs to its Qt parent; destroying this wrapper does not delete it.
  explicit EngineWebView(QWidget* parent) : view_(new QWebEngineView(parent)) {
    view_->setObjectName(QStringLiteral("WebBrowser1"));
    connect(view_, &QWebEngineView::loadStarted, this, [this] {
      // loadStarted carries no address, and the page's current one may still be the old page's, so
      // the requested one is sent.
      if (view_) emit navigating(view_->page()->requestedUrl());
    });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) { emit navigated(ok); });
  }
  QWidget* widget() const override { return view_; }
  void navigate(const QUrl& url) override {
    if (view_) view_->setUrl(url);
  }
  void back() override {
    if (view_) view_->back();
  }
  bool canGoBack() const override { return view_ && view_->history()->canGoBack(); }
  void forward() override {
    if (view_) view_->forward();
  }
  void reload() override {
    if (view_) view_->reload();
  }
  QUrl url() const override { return view_ ? view_->url() : QUrl(); }
  QString title() const override { return view_ ? view_->title() : QString(); }

 private:
  QPointer<QWebEngineView> view_;
};

// Local pages only: links to anything else are not followed.
class TextWebView : public WebView {
 public:
  explicit TextWebView(QWidget* parent) : view_(new QTextBrowser(parent)) {
    view_->setObjectName(QStringLiteral("WebBrowser1"));
    // Stops the browser from following a click by itself, so each link passes through navigate and
    // its check for local files.
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    connect(view_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { navigate(view_->source().resolved(link)); });
    // Going back or forward bypasses navigate; this keeps url() in step with the page then shown.
    connect(view_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { current_ = url; });
  }
  QWidget* widget() const override { return view_; }
  void navigate(const QUrl& url) override {
    if (!view_) return;
    emit navigating(url);
    current_ = url;
    // A folder or a missing file counts as not local here and gets the notice, with
    // navigated(false).
    const bool local = url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
    if (local) {
      view_->setSource(url);
    } else {
      view_->clear();
      // Set as plain text so that nothing in the address is read as markup.
      view_->setPlainText(url.toString() + QStringLiteral(" is shown in the full browser only."));
    }
    emit navigated(local);
  }
  void back() override {
    if (view_) view_->backward();
  }
  bool canGoBack() const override { return view_ && view_->isBackwardAvailable(); }
  void forward() override {
    if (view_) view_->forward();
  }
  void reload() override {
    if (view_) view_->reload();
  }
  QUrl url() const override { return current_; }
  QString title() const override { return view_ ? view_->documentTitle() : QString(); }

 private:
  QPointer<QTextBrowser> view_;
  QUrl current_;  // also an address it does not load
};

}  // namespace

std::unique_ptr<WebView> MakeWebView(QWidget* parent) { return maker()(parent); }

void PrepareWindowForWebViews(QWidget* window) {
  // Drawn through OpenGL only from its first page on: until then the
  // window starts and repaints as cheaply as any other.
  if (window && engineUsableHere()) glsurface::prepare(window);
}

// Affects only views made afterwards. The previous maker is returned, so a caller can put it back.
WebViewMaker SetWebViewMaker(WebViewMaker m) { return std::exchange(maker(), std::move(m)); }

std::unique_ptr<WebView> MakeEngineWebView(QWidget* parent) { return std::make_unique<EngineWebView>(parent); }

std::unique_ptr<WebView> MakeTextWebView(QWidget* parent) { return std::make_unique<TextWebView>(parent); }

// For root, a variable of " 1 " is trimmed to "1" and permits the engine, while "0" or blank
// leaves the decision to the flags. There "--no-sandbox" must stand as a whole word between
// blanks.
bool BrowserEngineUsable(bool runAsRoot, const QByteArray& disableSandboxVariable, const QByteArray& chromiumFlags) {
  if (!runAsRoot) return true;
  const QByteArray v = disableSandboxVariable.trimmed();
  if (!v.isEmpty() && v != "0") return true;
  return chromiumFlags.split(' ').contains("--no-sandbox");
}
