#pragma once
// Timer and volume rules shared by the player, the quick show and the slide
// show runner.

#include <QTimer>

#include <cmath>

namespace media {

// A QTimer started with interval 0 fires on every pass of the event loop;
// an interval of 0 or less here means "never", so the timer is stopped
// instead. Returns whether it runs.
inline bool startTimerGuarded(QTimer& timer, int intervalMs) {
  if (intervalMs <= 0) {
    timer.stop();
    return false;
  }
  timer.start(intervalMs);
  return true;
}

// Volumes are kept in hundredths of a decibel below full volume
// (-10000 .. 0, -600 by default); players take a linear factor 0..1.
constexpr int kVolumeMin = -10000;
constexpr int kVolumeMax = 0;
constexpr int kVolumeDefault = -600;

inline float linearVolume(int hundredthsDb) {
  if (hundredthsDb <= kVolumeMin) return 0.0f;
  if (hundredthsDb >= kVolumeMax) return 1.0f;
  return float(std::pow(10.0, hundredthsDb / 2000.0));
}

inline int hundredthsDb(float linear) {
  if (linear <= 0.0f) return kVolumeMin;
  if (linear >= 1.0f) return kVolumeMax;
  const long v = std::lround(2000.0 * std::log10(double(linear)));
  return v < kVolumeMin ? kVolumeMin : int(v);
}

}  // namespace media
