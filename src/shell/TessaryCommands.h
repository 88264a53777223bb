#pragma once
// What the main window's commands need from the windows, dialogs and worker
// steps of other parts of the program, and the small rules of the commands
// that can be checked on their own.
//
// Dialog forms are found by their form variable's name among the program's
// top-level windows ("AddAlbum1"): a form reaches its command as soon as it
// is created at start-up. Record forms that are to move to a record offer
// a slot or Q_INVOKABLE method LocateById(int).
//
// Shortcuts: a window's own menu commands should use
// Qt::WidgetWithChildrenShortcut; while an MDI child is active, the main
// window's commands whose keys the child also uses give way to it.

#include "shell/ItemKinds.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QMdiArea;
class QWidget;

// A picture window as the save command sees it.
class TSavablePicture {
 public:
  virtual ~TSavablePicture() = default;
  // The picture with its layers merged, as it is to be written.
  virtual QImage MergedPicture() = 0;
};

// Worker steps the commands start for a kind: the sorted views, the
// bulk-add builders and the list reports. Each unit registers its starter.
enum class Worker { Sorter, Builder, ListReport };
using WorkerStart = std::function<void(Kind k, int sortMode)>;
void RegisterWorker(Worker w, WorkerStart start);
// False when nothing is registered for it.
bool StartWorker(Worker w, Kind k, int sortMode = 0);
// Tests see every start here instead.
using WorkerRecorder = std::function<void(Worker, Kind, int sortMode)>;
WorkerRecorder SetWorkerRecorder(WorkerRecorder r);

// Shows the dialog form held in the form variable `variable`; modal runs it
// to its end. Null when the form does not exist.
QWidget* ShowForm(const QString& variable, bool modal = false);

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
