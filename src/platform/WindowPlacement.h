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

// Makes window (a top-level widget) belong to owner's window on the
// screen, as a dialog shown from it does; the automatic rule above no
// longer changes it.
void setOwner(QWidget* window, const QWidget* owner);

// Moves window so that its frame lies beside near and covers none of
// keepClear (rectangles on the screen), inside the screen's available
// area; where no place is clear, where it covers least.
void placeBeside(QWidget* window, const QRect& near, const QList<QRect>& keepClear);

// Places window beside owner, clear of what keepClear gives, and keeps it
// there while owner takes its final place (a window manager frames and
// moves a window after it first shows): until window hides or the user
// moves it elsewhere. Again for the same window replaces the owner.
void keepBeside(QWidget* window, const QWidget* owner, const std::function<QList<QRect>()>& keepClear);

// Runs fn once w has its place on the screen: at once for a window on the
// screen (or when w is null); for a widget inside one, once the event loop
// has finished showing it (its parent places it); otherwise when it first
// shows. A window manager places a window only when it maps it, and only a
// mapped window can be owned.
void whenOnScreen(const QWidget* w, std::function<void()> fn);

}  // namespace placement
