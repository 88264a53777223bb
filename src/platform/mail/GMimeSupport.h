#pragma once
// Internal to the mail layer: GMime set-up and ownership helpers.

#include <gmime/gmime.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace mail::detail {

// Starts GMime once per process (any thread).
void initGMime();

struct GObjectUnref {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GString = std::unique_ptr<char, GFree>;

inline QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
inline QString takeUtf8(char* s) { return fromUtf8(GString(s).get()); }

// Bytes in a charset named by the message; unknown or wrong names fall back
// to UTF-8 when valid, then Windows-1252, then Latin-1.
QString decodeText(const QByteArray& bytes, const QByteArray& charset);

// CR LF line ends, as SMTP wants them.
GMimeFormatOptions* wireFormat();

}  // namespace mail::detail
