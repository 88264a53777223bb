#pragma once
// What kind of file a path is (picture, multimedia, text or web document,
// database), the 38 file-type filters the explorer, folder list, search and
// e-mail window offer, and opening a path in the right kind of window.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QWidget;
namespace windows {
struct NewImageFinish;
}

// Extension tables: upper case without the dot, searched from entry 0 up, so
// where an extension appears twice the earlier entry wins.
const QStringList& PictureExtensions();  // 52 entries

struct MultimediaExtension {
  QString ext;
  bool video = false;
  bool music = false;
  bool sound = false;
};
const std::vector<MultimediaExtension>& MultimediaExtensions();  // 27 entries

const QStringList& TextExtensions();  // 26 entries
// Text entries 12 to 21 ("WPS" to "PDF") open in the document window's browser.
inline constexpr int FirstBrowserTextEntry = 12;
inline constexpr int LastBrowserTextEntry = 21;

const QStringList& DatabaseExtensions();  // 4 entries

// FileFilterTable: names and masks, index 0 to AppGlobals.FilterMaxIndex
// (37). "Options.INI" and "FldrList.Ini" store an index into it.
struct FileFilter {
  QString name;
  QString mask;  // ";"-separated, used as it stands
};
inline constexpr int FileFilterCount = 38;
const std::array<FileFilter, FileFilterCount>& FileFilterTable();
QStringList FilterNames();
QStringList FilterMasks();
// The ";"-separated patterns of a mask ("*.JPG;*.JPE" -> "*.JPG", "*.JPE").
QStringList MaskPatterns(const QString& mask);
// Whether a file name matches one of the mask's patterns, ignoring letter
// case ("photo.jpg" matches "*.JPG"); "*.*" matches every file. An empty
// mask matches nothing.
bool MatchesMask(const QString& fileName, const QString& mask);
// The file dialog's filter of these FileFilterTable entries: "Name (*.A
// *.a)" each, lower-case masks added so files match whatever their case.
QString FilterDialogText(const std::vector<int>& indexes);

// Flags describing the extension classified last.
struct TFileTypeFlags {
  bool IsPictureFile = false;
  bool IsMultimediaFile = false;
  bool IsVideoFile = false;
  bool IsMusicFile = false;
  bool IsSoundFile = false;
  bool IsTextFile = false;
  bool IsBrowserFile = false;  // the document window shows it in its browser
  bool IsDatabaseFile = false;
};
// Read by callers right after ClassifyFileType and by the windows OpenFile
// creates while they start. Main thread only.
extern TFileTypeFlags FileTypeFlags;

// The flags of an extension with its dot (".JPG", any letter case), from
// the first table that holds it; touches no shared state (any thread).
TFileTypeFlags FileTypeOf(const QString& ext);
// Given an extension with its dot (".JPG", any letter case): clears the
// flags and AppGlobals.MCIPlayback, then sets the flags of the first table
// that holds it. Returns the flags it set.
TFileTypeFlags ClassifyFileType(const QString& ext);

// The path's extension in upper case with its dot: the text from the last
// "." after the last "/", "\" or ":"; empty when there is none.
QString FileExtension(const QString& path);
// The same for a path or an internet address: an address ("scheme://...")
// is named by its path, its query and fragment left out
// ("http://h/clip.mp4?t=5#a" gives ".MP4"; "http://www.example.com" ".COM").
QString AddressExtension(const QString& pathOrAddress);

// Opens a full path or an internet address in a new window of the right
// kind (through the window registry), captioned with the path and with its
// tab. Reports nothing; any error ends it quietly.
void OpenFile(const QString& path);
// OpenFile for a picture the new-image dialog has just written: the window
// opened on it, and no other, finishes it once its picture has loaded.
void OpenNewPicture(const QString& path, const windows::NewImageFinish& finish);
// Asks for a file with the open dialog and opens it; returns empty.
QString ChooseAndOpenFile(QWidget* parent = nullptr);
