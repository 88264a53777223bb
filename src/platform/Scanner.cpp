#include "platform/Scanner.h"

#include <QMutex>
#include <QMutexLocker>

#include <sane/sane.h>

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
