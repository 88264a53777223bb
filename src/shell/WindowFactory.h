#pragma once
// The windows created on demand (picture, player, document, thumbnail,
// explorer, distribution, slide show, e-mail and help windows) are reached
// through here, so the main window's dispatch does not depend on which of
// them exist yet. Each window's unit registers its opener.

#include <QString>

#include <functional>

class QWidget;

namespace windows {

enum class Window {
  Picture,          // picture viewer and editor (AppGlobals.CurrentFile / OpenPictureID)
  MediaPlayer,      // video, music and sound player
  DocumentViewer,   // text and document viewer
  Thumbnails,       // thumbnail window
  Explorer,         // file explorer (one instance)
  Distribution,     // packages, copy and delete (one instance)
  SlideShowEditor,  // slide show editor (one instance)
  SlideShowRunner,  // runs a slide show
  EMail,            // e-mail window (one instance)
  Help,             // help viewer (one instance)
};

// Opens the window for the request the caller stored in AppGlobals; arg is a
// free hand-over (usually empty). Returns the window, or null.
using Opener = std::function<QWidget*(const QString& arg)>;

void registerOpener(Window w, Opener opener);
bool hasOpener(Window w);
// Null when the window's opener is not registered.
QWidget* open(Window w, const QString& arg = {});

// Tests see every request here instead of windows being opened.
using Recorder = std::function<void(Window, const QString& arg)>;
Recorder setRecorder(Recorder r);

}  // namespace windows

namespace windows {
// Registers the opener of every window the program has; called once at
// start-up (and by tests that want the real windows). The list is in
// WindowList.cpp: a window joins it with one line.
void registerAll();
}  // namespace windows
