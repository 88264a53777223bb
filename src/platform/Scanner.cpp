#include "platform/Scanner.h"

#include <QMutex>
#include <QMutexLocker>

#include <sane/sane.h>

#include <dlfcn.h>
#include <pthread.h>

// SANE's reader threads ask for asynchronous cancellation, and a backend
// cancels its reader as each page ends. Asynchronous cancellation can strike
// inside malloc with the allocator's lock taken; the thread's own exit then
// waits on that lock for ever, and so does the scan. Deferred, the cancel
// acts at the reader's next read or write instead, where no lock is held.
// The program's definition comes before the C library's for the backends
// SANE loads (the symbol is exported, see CMakeLists.txt).
extern "C" int pthread_setcanceltype(int type, int* oldtype) {
  using Fn = int (*)(int, int*);
  static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
  return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldtype);
}

namespace scanner {
namespace {

QMutex& saneMutex() {
  static QMutex m;
  return m;
}

QString text(const char* s) { return s ? QString::fromLocal8Bit(s) : QString(); }

}  // namespace

QString Device::displayText() const {
  QString shown = (vendor + QLatin1Char(' ') + model).trimmed();
  if (shown.isEmpty()) return name;
  return shown + QStringLiteral(" (") + name + QLatin1Char(')');
}

QList<Device> listDevices() {
  QMutexLocker lock(&saneMutex());
  QList<Device> result;
  SANE_Int version = 0;
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return result;
  const SANE_Device** devices = nullptr;
  // Local devices only would hide network scanners the user set up; SANE's
  // own configuration decides which backends are asked.
  if (sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices) {
    for (int i = 0; devices[i]; ++i) {
      const SANE_Device* d = devices[i];
      result.append(Device{text(d->name), text(d->vendor), text(d->model), text(d->type)});
    }
  }
  sane_exit();
  return result;
}

}  // namespace scanner

// ---------------------------------------------------------------- scanning

namespace scanner {
namespace {

// Sets one option from its text form; false when the device refuses it.
bool setOption(SANE_Handle h, const QString& name, const QString& value) {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d) return false;
    if (!d->name || name != QLatin1String(d->name)) continue;
    if (!SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    SANE_Int info = 0;
    switch (d->type) {
      case SANE_TYPE_STRING: {
        QByteArray buf = value.toLocal8Bit();
        buf.resize(qMax<qsizetype>(d->size, buf.size() + 1), '\0');
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_BOOL: {
        SANE_Bool v = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_INT: {
        SANE_Word v = value.toInt();
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_FIXED: {
        SANE_Word v = SANE_FIX(value.toDouble());
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      default:
        return false;
    }
  }
}

QString stringOption(SANE_Handle h, const char* name) {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d) return {};
    if (!d->name || qstrcmp(d->name, name) != 0 || d->type != SANE_TYPE_STRING || d->size <= 0) continue;
    QByteArray buf(d->size, '\0');
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD) return {};
    return QString::fromLocal8Bit(buf.constData());
  }
}

QString statusText(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

// One sample of a frame as 8 bits.
inline uchar sample8(const uchar* line, int index, int depth) {
  if (depth == 8) return line[index];
  if (depth == 16) return uchar(reinterpret_cast<const quint16*>(line)[index] >> 8);
  // Line art: 1 is black.
  return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
}

// Reads the frames of one page (one frame, or red, green and blue frames
// one after the other) into an RGB image. status: why it ended.
QImage readPage(SANE_Handle h, SANE_Status* status, const work::Control& control) {
  QImage image;
  for (;;) {
    SANE_Parameters p{};
    *status = sane_get_parameters(h, &p);
    if (*status != SANE_STATUS_GOOD) return {};
    QByteArray data;
    if (p.lines > 0) data.reserve(qsizetype(p.bytes_per_line) * p.lines);
    SANE_Byte buf[65536];
    SANE_Int len = 0;
    while ((*status = sane_read(h, buf, sizeof buf, &len)) == SANE_STATUS_GOOD) {
      data.append(reinterpret_cast<char*>(buf), len);
      if (control.cancelled()) {
        *status = SANE_STATUS_CANCELLED;
        return {};
      }
    }
    if (*status != SANE_STATUS_EOF) return {};
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0) return {};
    const int lines = int(data.size() / p.bytes_per_line);
    if (lines <= 0) return {};
    if (image.isNull() || image.height() < lines) {
      QImage grown(p.pixels_per_line, lines, QImage::Format_RGB888);
      grown.fill(Qt::black);
      if (!image.isNull()) {
        for (int y = 0; y < image.height(); ++y) memcpy(grown.scanLine(y), image.constScanLine(y), size_t(image.bytesPerLine()));
      }
      image = grown;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (int y = 0; y < lines; ++y) {
      const uchar* line = bytes + qsizetype(y) * p.bytes_per_line;
      uchar* out = image.scanLine(y);
      for (int x = 0; x < p.pixels_per_line; ++x) {
        switch (p.format) {
          case SANE_FRAME_RGB:
            for (int c = 0; c < 3; ++c) out[3 * x + c] = sample8(line, 3 * x + c, p.depth);
            break;
          case SANE_FRAME_GRAY:
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = sample8(line, x, p.depth);
            break;
          case SANE_FRAME_RED:
            out[3 * x] = sample8(line, x, p.depth);
            break;
          case SANE_FRAME_GREEN:
            out[3 * x + 1] = sample8(line, x, p.depth);
            break;
          case SANE_FRAME_BLUE:
            out[3 * x + 2] = sample8(line, x, p.depth);
            break;
        }
      }
    }
    if (p.last_frame) return image;
    *status = sane_start(h);
    if (*status != SANE_STATUS_GOOD) return {};
  }
}

}  // namespace

ScanResult acquire(const QString& deviceName, const QMap<QString, QString>& options) {
  work::SimpleControl control;
  return acquire(deviceName, options, control);
}

ScanResult acquire(const QString& deviceName, const QMap<QString, QString>& options, work::Control& control) {
  QMutexLocker lock(&saneMutex());
  ScanResult r;
  SANE_Int version = 0;
  SANE_Status s = sane_init(&version, nullptr);
  if (s != SANE_STATUS_GOOD) {
    r.error = statusText(s);
    return r;
  }
  QByteArray name = deviceName.toLocal8Bit();
  if (name.isEmpty()) {
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices && devices[0]) name = devices[0]->name;
  }
  SANE_Handle h = nullptr;
  s = name.isEmpty() ? SANE_STATUS_INVAL : sane_open(name.constData(), &h);
  if (s != SANE_STATUS_GOOD) {
    r.error = name.isEmpty() ? QStringLiteral("No scanner was found.") : statusText(s);
    sane_exit();
    return r;
  }
  for (auto it = options.cbegin(); it != options.cend(); ++it) setOption(h, it.key(), it.value());
  const QString source = stringOption(h, "source");
  const bool feeder = source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
                      source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
  // A feeder that never runs empty must not keep us here for ever.
  constexpr int kMaxPages = 500;
  while (r.pages.size() < kMaxPages && !control.cancelled()) {
    s = sane_start(h);
    if (s != SANE_STATUS_GOOD) {
      // An empty feeder after the first page is the normal end.
      if (!(s == SANE_STATUS_NO_DOCS && !r.pages.isEmpty())) r.error = statusText(s);
      sane_cancel(h);
      break;
    }
    SANE_Status end = SANE_STATUS_GOOD;
    const QImage page = readPage(h, &end, control);
    sane_cancel(h);
    if (page.isNull()) {
      r.error = statusText(end);
      break;
    }
    r.pages.append(page);
    control.progress(r.pages.size(), 0, QStringLiteral("Page %1").arg(r.pages.size()));
    if (!feeder) break;
  }
  sane_close(h);
  sane_exit();
  r.ok = !r.pages.isEmpty();
  return r;
}

}  // namespace scanner
