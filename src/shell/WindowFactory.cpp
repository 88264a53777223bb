/*
 * Looks up an opener by window kind and calls it, unless a recorder is set, which then takes the
 * request instead.
 */
#include "shell/WindowFactory.h"

#include <map>

namespace windows {
namespace {

std::map<Window, Opener>& openers() {
  static std::map<Window, Opener> m;
  return m;
}

Recorder& recorder() {
  static Recorder r;
  return r;
}

}  // namespace

void registerOpener(Window w, Opener opener) { openers()[w] = std::move(opener); }

bool hasOpener(Window w) { return openers().count(w) > 0; }

QWidget* open(Window w, const QString& arg) {
  if (recorder()) {
    recorder()(w, arg);
    return nullptr;
  }
  const auto it = openers().find(w);
  return it == openers().end() ? nullptr : it->second(arg);
}

Recorder setRecorder(Recorder r) {
  // The swap leaves the previous recorder in r, so the caller can restore it.
  std::swap(recorder(), r);
  return r;
}

}  // namespace windows
