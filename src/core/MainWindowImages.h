#pragma once
// The pictures that come with the main window, drawn here so that they scale
// and need no files: the 13 tree images and the glyphs of the page buttons.

#include <QIcon>
#include <QList>
#include <QString>

// Images 0..12: album, picture, video, music, sound, document, then folder,
// slide show, group, e-mail, package, search and scanner.
QList<QIcon> MakeTreeImages();
// The same images, drawn once for the run: the main window's trees and the
// sorted views share them.
const QList<QIcon>& TreeImages();
// Glyph of a small page button: "new", "info", "thumbs", "print", "sort",
// "show", and "close" for the pager's close button.
QIcon PageButtonGlyph(const QString& what);

// The main window's large images (its ImageList1), which list views take by
// index; the program draws those it uses: 80, the group picture of the group
// chooser, and 100, the slide show picture of the slide show chooser. An
// index the program does not use gives an empty icon.
QIcon ImageList1(int index);
