/*
 * Classifies a path by its extension and opens it in the matching kind of window. FileTypeOf
 * searches the picture, multimedia, text and database tables in that order, and ClassifyFileType
 * puts its result into the shared FileTypeFlags. OpenFile and OpenNewPicture both run openFile,
 * which classifies the path and sends the window requests; what it passes on from AppGlobals must
 * be set before the call. The filter table serves lists and dialogs and plays no part in
 * classifying.
 */
#include "core/FileTypes.h"

#include "platform/Notices.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/Strings.h"
#include "platform/finder/FileFinder.h"

#include <QFileInfo>

#include <algorithm>

TFileTypeFlags FileTypeFlags;

namespace {

QString lastOpenedFolder() {
  // LastOpenedFile may name a folder, which is then used itself; for a file its parent folder is
  // taken.
  const QFileInfo info(AppGlobals.LastOpenedFile);
  return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

}  // namespace

const QStringList& PictureExtensions() {
  static const QStringList t = {
      "JPG", "JPE", "JPEG", "JP2", "TIFF", "TIF", "J2K", "BMP", "ICO", "CUR", "PCX", "DCX", "PCD",
      "HDP", "AWD", "WMF", "EMF", "FAX", "XPM", "WMP", "PBM", "CUT", "PSD", "PNG", "TGA", "EPS",
      "JBG", "RAS", "SUN", "PCT", "CLP", "XBM", "CIN", "ANI", "SGI", "AVS", "PGM", "PPM", "PXM",
      "MTV", "GIF", "DPX", "AFP", "PALM", "XBM", "PS",  "DOT", "PAL", "RLA", "RGB", "VICAR", "WBMP"};
  return t;
}

const std::vector<MultimediaExtension>& MultimediaExtensions() {
  // The blank marker is false, so a row without V, M or S, such as VOB, is multimedia but neither
  // video, music nor sound.
  constexpr bool V = true, M = true, S = true, _ = false;
  // WMA stands here twice with different flags. The search stops at the first row, so WMA is both
  // music and sound. CDA is also a text entry, but this table is searched earlier and makes it
  // multimedia.
  static const std::vector<MultimediaExtension> t = {
      {"WAV", _, _, S},  {"SND", _, _, S},  {"AU", _, _, S},   {"AIF", _, _, S},  {"AIFC", _, _, S},
      {"AIFF", _, _, S}, {"MID", _, M, S},  {"RMI", _, M, S},  {"MP3", _, M, S},  {"WMA", _, M, S},
      {"AVI", V, _, _},  {"MPG", V, _, _},  {"MPEG", V, _, _}, {"MOV", V, _, _},  {"ASX", V, _, _},
      {"ASF", V, _, _},  {"QT", V, _, _},   {"WMA", _, M, _},  {"WMV", V, _, _},  {"MPE", V, _, _},
      {"M1V", V, _, _},  {"MP2", V, _, _},  {"CDA", _, _, _},  {"DIVX", _, _, _}, {"VOB", _, _, _},
      {"MP4", V, _, _},  {"FLV", V, _, _}};
  return t;
}

const QStringList& TextExtensions() {
  // FirstBrowserTextEntry and LastBrowserTextEntry are positions in this list. Adding or removing
  // an entry before "PDF" shifts which types open in the browser unless both constants move too.
  static const QStringList t = {"TXT", "RTF", "INI", "LOG",  "BAT",   "BAK", "DOS", "SYS", "WRI",
                                "LST", "URL", "MSG", "WPS",  "DOC",   "WDB", "HTM", "HTML", "SHTM",
                                "SHTML", "ASP", "PHP", "PDF", "XML",  "EML", "DAT", "CDA"};
  return t;
}

const QStringList& DatabaseExtensions() {
  static const QStringList t = {"DBF", "DB", "MDB", "XLS"};
  return t;
}

// Rows are known by their position, so a row inserted in the middle makes a saved filter index
// select another filter. FileFilterCount has to follow the number of rows: with too few rows the
// array is filled up with empty filters and the compiler does not complain.
const std::array<FileFilter, FileFilterCount>& FileFilterTable() {
  // Used as they stand: several masks do not match their names.
  static const std::array<FileFilter, FileFilterCount> t = {{
      {"JPEG and JPEG2000 (JPG, JP2 and J2K)", "*.JPG;*.JPE;*.JPEG;*.J2K;*.JP2"},
      {"TIFF Formats", "*.TIFF;*.TIF"},
      {"BMP Formats", "*.BMP"},
      {"Icons and Cursors", "*.ICO;*.CUR"},
      {"PCX Formats", "*.PCX;*.DCX"},
      {"Kodak Formats (PCD And FPX)", "*.PCD;*.FPX"},
      {"Microsoft Fax Format (AWD)", "*.AWD"},
      {"Graphic Interchange Format (GIF)", "*.GIF;*.TIF;*.TIFF"},
      {"Windows MetaFile Formats (WMF and EMF)", "*.WMF;*.EMF"},
      {"Raw Fax Format (FAX)", "*.FAX"},
      {"XPicMap (XPM)", "*.XPM"},
      {"Microsoft HD Photo Format (WMP)", "*.WMP"},
      {"Portable Bitmap Utilities (PBM)", "*.PBM"},
      {"Dr.Halo (CUT)", "*.CUT"},
      {"Photoshop 3.0 Format (PSD)", "*.PSD"},
      {"Truevision TARGA Format (TGA)", "*.TGA"},
      {"Encapsulated PostScript (EPS)", "*.EPS"},
      {"Portable Network Graphics Format (PNG)", "*.PNG"},
      {"SUN Raster Format (RAS,SUN)", "*.RAS,SUN"},
      {"PostScript Format (PS)", "*.WPG"},
      {"Macintosh Pict Format (PCT)", "*.PCT"},
      {"Microsoft Windows Clipboard (CLP)", "*.CLP"},
      {"X Window Dump (XWD)", "*.XBM"},
      {"Flic Animation (FLC)", "*.CIN"},
      {"Windows Animated Cursor (ANI)", "*.ANI"},
      {"Silicon Graphics Image (SGI)", "*.SGI"},
      {"Wave Files (WAV)", "*.SND;*.WAV"},
      {"MIDI Files (MID, RMI)", "*.MID;*.RMI"},
      {"Audio-Video (AVI,MPG,MPEG,MOV,ASF,WMV,WMA,FLV,MP4)",
       "*.AVI;*.MPG;*.MPEG;*.MOV;*.ASF;*.ASX;*.WMV;*.MP2;*.FLV;*.MP4"},
      {"Music Files (MP3)", "*.MID;*.RMI;*.MP3;*.M3U;*.WMA"},
      {"Portable Bitmap (PPM,PXM,MTV,AVS,PGM) ", "*.PPM;*.PXM;*.MTV;*.AVS;*.PGM"},
      {"All Picture Files",
       "*.JPG;*.JPE;*.JPEG;*.J2K;*.TIFF;*.TIF;*.GIF;*.JP2;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;*.DIC;"
       "*.WMF;*.EMF;*.FAX;*.AWD;*.XPM;*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.WPG;*.PCT;"
       "*.CLP;*.XBM;*.CIN;*.ANI;*.SGI;*.PPM;*.PVM;*.MTV;*.ICA;*.PGM"},
      {"CD Player Files", "*.CDA;*.DAT"},
      {"All MultiMedia Files", ""},
      {"Text Files (TXT,RTF,INI,LOG,BAT,BAK,DOS,SYS,DOC,WPS,WDB,WRI,LST,HTM,HTML,SHTM,SHTML,ASP,URL,MSG)",
       "*.TXT;*.RTF;*.INI;*.LOG;*.BAT;*.BAK;*.DOS;*.SYS;*.DOC;*.WPS;*.WDB;*.WRI;*.LST;*.HTM;*.HTML;*.SHTM;"
       "*.SHTML;*.ASP;*.URL;*.MSG;*.PDF;*.PHP;*.EML"},
      {"Database Files (DBF,DB,MDB,XLS)", "*.DBF;*.DB;*.MDB;*.XLS"},
      {"Zip/Cab Files (*.Zip/*.Cab)", "*.ZIP;*.CAB"},
      {"All Files (*.*)", "*.*"},
  }};
  return t;
}

// Keeps the table's order, so one index means the same filter here, in FilterMasks and in
// FileFilterTable.
QStringList FilterNames() {
  QStringList names;
  for (const FileFilter& f : FileFilterTable()) names.append(f.name);
  return names;
}

QStringList FilterMasks() {
  QStringList masks;
  for (const FileFilter& f : FileFilterTable()) masks.append(f.mask);
  return masks;
}

QStringList MaskPatterns(const QString& mask) { return mask.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

bool MatchesMask(const QString& fileName, const QString& mask) { return finder::MaskList(mask).matches(fileName); }

QString FilterDialogText(const std::vector<int>& indexes) {
  QStringList parts;
  for (int i : indexes) {
    // The index is not range-checked; callers pass 0 to FileFilterCount - 1.
    const FileFilter& entry = FileFilterTable()[size_t(i)];
    QStringList patterns;
    for (const QString& m : entry.mask.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      patterns << m.trimmed();
      // "*.JPG" becomes "*.JPG *.jpg", while "*.*" has no letters to lower and is listed once.
      if (m.trimmed().toLower() != m.trimmed()) patterns << m.trimmed().toLower();
    }
    parts << QStringLiteral("%1 (%2)").arg(entry.name, patterns.join(QLatin1Char(' ')));
  }
  // Qt's file dialogs take ";;" as the separator between filters.
  return parts.join(QStringLiteral(";;"));
}

TFileTypeFlags FileTypeOf(const QString& ext) {
  TFileTypeFlags f;
  // Linux names keep their case: ".jpg" is a picture as much as ".JPG".
  auto is = [&ext](const QString& entry) {
    // The length test forces a whole match: ".XJPG" ends with "JPG" but has 5 characters where 4
    // are needed. An extension passed without its dot matches nothing.
    return ext.size() == entry.size() + 1 && ext.startsWith(QLatin1Char('.')) &&
           ext.endsWith(entry, Qt::CaseInsensitive);
  };

  for (const QString& e : PictureExtensions())
    if (is(e)) {
      f.IsPictureFile = true;
      return f;
    }
  for (const MultimediaExtension& m : MultimediaExtensions())
    if (is(m.ext)) {
      f.IsMultimediaFile = true;
      f.IsVideoFile = m.video;
      f.IsMusicFile = m.music;
      f.IsSoundFile = m.sound;
      return f;
    }
  const QStringList& text = TextExtensions();
  // Counted by index because the position decides the browser flag: ".MSG" (11) is text only,
  // ".WPS" (12) is text and browser.
  for (int i = 0; i < text.size(); ++i)
    if (is(text[i])) {
      f.IsTextFile = true;
      f.IsBrowserFile = i >= FirstBrowserTextEntry && i <= LastBrowserTextEntry;
      return f;
    }
  for (const QString& e : DatabaseExtensions())
    if (is(e)) {
      f.IsDatabaseFile = true;
      return f;
    }
  // An extension in none of the tables leaves every flag false, which openFile takes as nothing to
  // open, apart from ".COM".
  return f;
}

TFileTypeFlags ClassifyFileType(const QString& ext) {
  AppGlobals.MCIPlayback = false;
  FileTypeFlags = FileTypeOf(ext);
  // The caller gets a copy, which stays as it is when a later call overwrites the shared flags.
  return FileTypeFlags;
}

QString FileExtension(const QString& path) {
  const qsizetype sep = std::max(text::lastSeparator(path), path.lastIndexOf(QLatin1Char(':')));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot before the last separator belongs to a folder name. In "C:\a.b\c" the dot is at 4 and
  // the separator at 6, so there is no extension. A name that starts with its only dot counts as
  // all extension: ".profile" gives ".PROFILE".
  if (dot < 0 || dot < sep) return {};
  return path.mid(dot).toUpper();
}

QString AddressExtension(const QString& pathOrAddress) {
  // A plain path is not cut, since "#" may be part of a file name.
  if (!pathOrAddress.contains(QLatin1String("://"))) return FileExtension(pathOrAddress);
  qsizetype end = pathOrAddress.size();
  for (const QChar c : {QLatin1Char('?'), QLatin1Char('#')})
    if (const qsizetype at = pathOrAddress.indexOf(c); at >= 0) end = std::min(end, at);
  return FileExtension(pathOrAddress.left(end));
}

namespace {

void openFile(const QString& path, const std::optional<windows::NewImageFinish>& newImage) {
  try {
    const QString ext = AddressExtension(path);
    // Leaves before ClassifyFileType, so the shared flags still describe the previous file.
    if (ext.trimmed().isEmpty()) return;
    ClassifyFileType(ext);
    // A reference, not a copy: the changes made for ".COM" below also reach the shared flags that
    // a starting window reads.
    TFileTypeFlags& f = FileTypeFlags;

    // The isFile test keeps the internet address of a picture from opening a picture window.
    if (f.IsPictureFile && QFileInfo(path).isFile()) {
      AppGlobals.UnsavedEdits = false;
      // The caller prepared OpenFromFile and OpenPictureID (a file that is
      // also a record keeps its ID).
      windows::open(
          windows::PictureRequest{path, AppGlobals.OpenFromFile, false, AppGlobals.OpenPictureID, path, newImage});
    }
    // An internet address ending in a ".com" host name opens in the
    // document window's browser.
    if (ext == QLatin1String(".COM")) {
      f.IsTextFile = true;
      f.IsBrowserFile = true;
    }
    if (f.IsTextFile) windows::open(windows::DocumentRequest{path, f});
    if (f.IsMultimediaFile) {
      if (windows::Host* h = windows::host()) h->clearSelectedMediaIds();
      windows::open(windows::PlayerRequest{path, f, ext == QLatin1String(".CDA")});
    }
    // Comes after the windows are requested: if opening one throws, the path is neither listed nor
    // remembered, and the next open dialog starts in the earlier folder. A ".COM" address gets
    // here through the text flag set above.
    if (f.IsPictureFile || f.IsMultimediaFile || f.IsTextFile || f.IsDatabaseFile) {
      if (windows::Host* h = windows::host()) h->addOpenedItem(path);
      AppGlobals.LastOpenedFile = path;
    }
  } catch (...) {
    // Opening reports nothing: the window says itself what it cannot show.
  }
}

}  // namespace

void OpenFile(const QString& path) { openFile(path, std::nullopt); }

// The finish data travels only in the picture request, so it is dropped when the path is not
// classified as a picture or the file does not exist.
void OpenNewPicture(const QString& path, const windows::NewImageFinish& finish) { openFile(path, finish); }

QString ChooseAndOpenFile(QWidget* parent) {
  QStringList patterns;
  for (const QString& e : PictureExtensions()) {
    const QString p = QStringLiteral("*.") + e.toLower();
    // "XBM" stands twice in the picture table; the check keeps its pattern from appearing twice in
    // the dialog.
    if (!patterns.contains(p)) patterns.append(p);
  }
  const QString filter = QStringLiteral("Common Graphic Files (%1);;All Files (*)").arg(patterns.join(QLatin1Char(' ')));
  int filterIndex = 0;
  const QString chosen =
      notices::service().openFileName(parent, QStringLiteral("Open"), lastOpenedFolder(), filter, &filterIndex);
  if (chosen.isEmpty()) return {};
  const QString ext = FileExtension(chosen);
  // Tested before classifying, so a file without an extension leaves the shared flags untouched.
  if (ext.trimmed().isEmpty()) return {};
  if (ClassifyFileType(ext).IsPictureFile) {
    // Both fields must be set before OpenFile, because openFile copies OpenFromFile into the
    // picture request.
    AppGlobals.UnsavedEdits = false;
    AppGlobals.OpenFromFile = true;
  }
  OpenFile(chosen);
  return {};
}
