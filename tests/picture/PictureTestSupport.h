#pragma once
// What the picture window tests share: pictures made by the test, windows
// opened as the program opens them, waits with time limits.

#include "TestSupport.h"
#include "core/Globals.h"
#include "picture/PictureWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace picture_test {

// A picture no two pixels of which are alike along a row: position shows.
inline QImage pattern(int w, int h, int seed = 0) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed * 3) & 255, (x ^ y) & 255));
  return img;
}

// Pixels equal, formats aside.
inline bool samePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() &&
         a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// A window as its opener makes it, after its request was stored in
// AppGlobals; null when it opens nothing. Waits until the picture is shown
// or has failed (shown: whether it was).
struct Opened {
  QPointer<TMDIChild1> window;
  bool shown = false;
  bool failed = false;
};

inline Opened openWindow(const windows::PictureRequest& request) {
  request.store(AppGlobals);
  Opened o;
  auto window = std::make_unique<TMDIChild1>(request);
  QSignalSpy shown(window.get(), &TMDIChild1::pictureShown);
  QSignalSpy failed(window.get(), &TMDIChild1::loadFailed);
  if (!window->Start()) return o;
  o.window = window.release();
  o.window->resize(640, 480);
  o.window->show();
  const bool ended = QTest::qWaitFor([&] { return !shown.isEmpty() || !failed.isEmpty(); }, 20'000);
  EXPECT_TRUE(ended) << "the picture neither came nor failed";
  o.shown = !shown.isEmpty();
  o.failed = !failed.isEmpty();
  return o;
}

inline Opened openFile(const QString& path) {
  AppGlobals.OpenFromFile = true;
  return openWindow(windows::PictureRequest{path, true, false, -1, path});
}

// Closes the window and waits until it is gone.
inline void closeWindow(QPointer<TMDIChild1>& w) {
  if (!w) return;
  w->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 30000));
}

// The user's answer to the next modal dialog, given once it shows. The
// returned timer is the pending answer (deleted once given).
using Answer = std::function<void(QDialog&)>;
inline QPointer<QTimer> answerNextDialog(Answer answer, QString* seen = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer), seen] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    if (seen) *seen = d->objectName();
    answer(*d);
  });
  timer->start(2);
  return timer;
}

// Writes picture to path in the format of its extension; false on failure.
bool writePicture(const QImage& picture, const QString& path);

// A PNG file whose header claims width x height pixels (and holds no more).
QByteArray pngHeaderClaiming(quint32 width, quint32 height);

}  // namespace picture_test
