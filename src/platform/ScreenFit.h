#pragma once
// Keeps windows on the screen: a window placed where its saved or given
// position, or its parent, puts it may cross the edge of a smaller screen.

#include <QRect>

class QWidget;

namespace screenfit {

// Where a window's frame goes to lie inside the available area: where it
// is when it already lies inside, moved in when it crosses an edge, and
// shrunk only when it is larger than the area.
QRect fitted(const QRect& frame, const QRect& available);

// Moves a top-level window (and only if needed shrinks it) so that its
// frame lies inside the available geometry of the screen it is on.
void fitOnScreen(QWidget* window);

}  // namespace screenfit
