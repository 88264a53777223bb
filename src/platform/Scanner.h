#pragma once
// Scanners through SANE. Listing devices may block for seconds (network
// backends probe the LAN), so callers run it off the GUI thread.

#include <QString>
#include <QList>

namespace scanner {

struct Device {
  QString name;    // SANE device name, e.g. "test:0": what scanning opens
  QString vendor;  // "Noname"
  QString model;   // "frontend-tester"
  QString type;    // "virtual device"
  // What a chooser shows: "Noname frontend-tester (test:0)".
  QString displayText() const;
};

// The devices SANE reports, in its order; empty when there are none or SANE
// cannot start (no scanner is not an error). Safe to call from any thread;
// calls are serialised, as SANE itself is not re-entrant.
QList<Device> listDevices();

}  // namespace scanner

#include "platform/WorkControl.h"

#include <QImage>
#include <QMap>

namespace scanner {

struct ScanResult {
  bool ok = false;      // the device was opened and delivered at least one page
  QString error;        // why not, for the caller to show or ignore
  QList<QImage> pages;
};

// Scans from the device (an empty name: the first device SANE reports).
// options are set by name before scanning ("source", "resolution", ...);
// a document feeder yields pages until it is empty, any other source one
// page. Blocks while the scanner works: call it off the GUI thread.
ScanResult acquire(const QString& deviceName, const QMap<QString, QString>& options = {});
// The same, stopping when control is cancelled (the pages read so far are
// kept) and reporting each page read.
ScanResult acquire(const QString& deviceName, const QMap<QString, QString>& options, work::Control& control);

}  // namespace scanner
