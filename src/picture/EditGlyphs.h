#pragma once
// The pictures of the editing commands' tool bar buttons, drawn here.

#include <QIcon>

namespace editglyphs {

QIcon flip();
QIcon rotate();
QIcon resize();
QIcon bright();
QIcon contrast();
QIcon gamma();
QIcon balance();
QIcon resolution();
QIcon invert();
QIcon redEye();
QIcon colourFill();
QIcon processing();
QIcon filters();
QIcon colours();

}  // namespace editglyphs
