#pragma once

class QWidget;

namespace glsurface {

// Whether windows can be drawn through OpenGL here, as the window system
// reports it; nothing is set up to find out.
bool available();

// Makes a top-level window, before it first shows, with an OpenGL surface
// but drawn the plain way, until a child drawn through OpenGL (a web
// page's view) joins it. Qt then draws the whole window through OpenGL,
// which is set up at that moment: the window is not made anew, as it is
// when its surface was a plain one, and start-up and every repaint until
// then cost what a plain window costs. False where OpenGL is not available
// or the window has been made already.
bool prepare(QWidget* window);

}  // namespace glsurface
