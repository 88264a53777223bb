#include "platform/glsurface/GlSurface.h"

#include <QBackingStore>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformbackingstore.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtWidgets/private/qwidget_p.h>

namespace glsurface {

namespace {

QWidgetPrivate* privateOf(const QWidget* w) { return qt_widget_private(const_cast<QWidget*>(w)); }

// Qt sets up a window's OpenGL drawing only as it makes the window. When a
// child drawn through OpenGL joins a window made before, Qt switches the
// window's drawing over but finds nothing set up, and the next repaint
// fails: this sets it up just before that repaint.
class Follower : public QObject {
 public:
  explicit Follower(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject*, QEvent* e) override {
    if ((e->type() == QEvent::UpdateRequest || e->type() == QEvent::Expose) && window_ &&
        privateOf(window_)->usesRhiFlush) {
      QBackingStore* store = window_->backingStore();
      if (store && store->handle() && !store->handle()->rhi())
        store->handle()->setRhiConfig(QPlatformBackingStoreRhiConfig(QPlatformBackingStoreRhiConfig::OpenGL));
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

bool available() {
  const QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
  return platform && platform->hasCapability(QPlatformIntegration::OpenGL) &&
         platform->hasCapability(QPlatformIntegration::RhiBasedRendering);
}

bool prepare(QWidget* window) {
  if (!window || !window->isWindow() || window->testAttribute(Qt::WA_WState_Created) || !available()) return false;
  // The window object without the window itself, so that its surface can
  // be chosen before the window is made.
  QWidgetPrivate* d = privateOf(window);
  d->createTLExtra();
  d->createTLSysExtra();
  QWindow* handle = window->windowHandle();
  if (!handle) return false;
  handle->setSurfaceType(QSurface::OpenGLSurface);
  auto* follower = new Follower(window);
  window->installEventFilter(follower);
  handle->installEventFilter(follower);
  return true;
}

}  // namespace glsurface
