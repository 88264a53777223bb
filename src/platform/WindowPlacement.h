#pragma once
// Where the program's top-level windows come up, and what they stay above.
//
// One set of rules for every window, installed on the application at start
// (install()):
// - every window and dialog shows inside the available area of its screen,
//   at the size it asks for where that fits, smaller where it does not;
// - a dialog shown from another window belongs to that window on the
//   screen: the window manager keeps it above that window and gives it the
//   focus. While a stay-on-top window is up, a dialog shown from a window
//   below it belongs to the stay-on-top window, or it would open behind it;
//   a message or dialog that holds the whole program belongs to all of its
//   windows, and stays above every one of them.
// Windows that open beside another one without taking its place (the tips
// beside the window they describe, the paste window beside its picture)
// are placed with setOwner and placeBeside.

#include <QList>
#include <QRect>

#include <functional>

class QWidget;

namespace placement {

// Installs the rules on the application (once; again does nothing).
void install();

// The widget's rectangle on the screen: a window's frame, or the area a
// widget inside a window takes.
QRect onScreen(const QWidget* w);

// The part of w's window above w (the menus and tool bars of the window a
// widget sits in, its frame's title included); empty for a window.
QRect menusOver(const QWidget* w);

// What the user works w with, on the screen: its buttons, fields, boxes,
// tabs, scroll bars and the labels that say what they are.
QList<QRect> controlsOf(const QWidget* w);

// Makes window (a top-level widget) belong to owner's window on the
// screen, as a dialog shown from it does; the automatic rule above no
// longer changes it.
void setOwner(QWidget* window, const QWidget* owner);

// What a window placed beside another stays off (rectangles on the
// screen): none of either where it can be; else none of keepClear where it
// can, and as little of coverLeast as it can.
struct Clearance {
  QList<QRect> keepClear;
  QList<QRect> coverLeast;
};

// Moves window so that its frame lies beside near, clear of what it is to
// stay off, inside the screen's available area (screenfit::beside).
void placeBeside(QWidget* window, const QRect& near, const Clearance& clear);
inline void placeBeside(QWidget* window, const QRect& near, const QList<QRect>& keepClear) {
  placeBeside(window, near, Clearance{keepClear, {}});
}

// Places window beside owner, clear of what clear gives, and keeps it
// there while owner takes its final place (a window manager frames and
// moves a window after it first shows): until window hides or the user
// moves it elsewhere. Again for the same window replaces the owner.
void keepBeside(QWidget* window, const QWidget* owner, const std::function<Clearance()>& clear);

// Runs fn once w has its place on the screen: at once for a window on the
// screen (or when w is null); for a widget inside one, once the event loop
// has finished showing it (its parent places it); otherwise when it first
// shows. A window manager places a window only when it maps it, and only a
// mapped window can be owned.
void whenOnScreen(const QWidget* w, std::function<void()> fn);

}  // namespace placement
