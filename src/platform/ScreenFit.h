#pragma once
// Keeps windows on the screen: a window placed where its saved or given
// position, or its parent, puts it may cross the edge of a smaller screen.

#include <QList>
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

// Where a frame of the given size goes beside near so that it covers none
// of keepClear and none of coverLeast: right of near, left of it, below,
// above (each lined up with near's top or left edge), or else in a corner
// of the available area. Where every one of those covers something,
// anywhere in the available area that covers least of keepClear and, of
// those, least of coverLeast; of equal places the one nearest near's lower
// right corner. Always inside the available area as far as the size allows.
QRect beside(const QSize& frame, const QRect& near, const QList<QRect>& keepClear, const QRect& available,
             const QList<QRect>& coverLeast = {});

}  // namespace screenfit
