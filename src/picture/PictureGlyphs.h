#pragma once
// The picture window's button and menu pictures, drawn here so that they
// scale and need no files.

#include <QIcon>

enum class Glyph {
  Stretch,   // the Normal button while the picture is at its natural size
  Normal,    // the Normal button while the picture is fitted
  Zoom, Edit, Undo, Redo, Save, Info, AddImage, Help,
  SelectRectangle, SelectEllipse, SelectRounded, SelectFreehand,  // menu images 64, 65, 66, 67
  Chosen,    // menu image 85: the selection shape in use
};

QIcon PictureGlyph(Glyph g);
