#pragma once
// The pictures that come with the main window, drawn here so that they scale
// and need no files: the 13 tree images and the glyphs of the page buttons.

#include <QIcon>
#include <QList>
#include <QString>

// Images 0..12: album, picture, video, music, sound, document, then folder,
// slide show, group, e-mail, package, search and scanner.
QList<QIcon> MakeTreeImages();
// Glyph of a small page button: "new", "info", "thumbs", "print", "sort", "show".
QIcon PageButtonGlyph(const QString& what);
