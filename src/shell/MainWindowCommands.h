#pragma once
// The small rules of the main window's commands that can be checked on
// their own. The commands reach other windows through the typed window
// registry (core/WindowRegistry.h).
//
// Shortcuts: a window's own menu commands should use
// Qt::WidgetWithChildrenShortcut; while an MDI child is active, the main
// window's commands whose keys the child also uses give way to it.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <Qt>

class QMdiArea;

namespace commands {

// The upper-case extension ".JPG" of a window caption for the save command:
// a path ("c:\a\b.jpg"), or a path followed by " - " and more text.
QString CaptionExtension(const QString& caption);
// The name the save dialog proposes: the file name of a path caption, the
// picture name of a catalogue caption ("Family - Beach.jpg" -> "Beach").
QString DefaultSaveName(const QString& caption);
// The save dialog's filters, and the extension (lower case, no dot) of the
// filter at a 0-based index.
QString PictureSaveFilter();
QString PictureFilterExtension(int filterIndex);
// "6/15/2009": the date of a scan window's caption.
QString ScanDateText(const QDate& d);
// "615200930405PM": the date and time with "/", ":" and blanks removed.
QString ScanStamp(const QDateTime& when);
// The paths of a scan's pages in the folder: "Twn<stamp>.<i>.JPG", with a
// "-2", "-3" ... after the stamp when a page of that name exists already
// (two scans in the same second).
QStringList ScanPagePaths(const QString& folder, const QString& stamp, int pages);
// Arranges the child windows side by side (Qt::Horizontal: columns) or one
// above the other (Qt::Vertical: rows), minimised ones left alone.
void TileSubWindows(QMdiArea* area, Qt::Orientation orientation);

}  // namespace commands
