#pragma once
// The pictures of the explorer's tool bar, drawn here in the style of the
// main window's own, so they scale and need no files.

#include <QIcon>
#include <QString>

// "find", "findnext", "stop", "newfolder", "large", "small", "list",
// "details", "up", "thumbs", "back", "forward", "picture", "video", "music",
// "sound", "text", "data", "all", "folderlist", "addall", "font", "help",
// for the places beside the folder tree "home", "disk", "device", and
// "file" for a file of no known kind.
QIcon ExplorerGlyph(const QString& what);


#include <QAbstractFileIconProvider>
#include <QHash>

// The icons of the explorer's folder tree and file list: the catalogue's
// pictures for its kinds of file. The file system model asks from a thread
// of its own, so every icon is made up front and only looked up there.
class ExplorerIconProvider : public QAbstractFileIconProvider {
 public:
  ExplorerIconProvider();
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;

 private:
  QIcon folder_;
  QIcon file_;
  QIcon drive_;
  QHash<QString, QIcon> byExtension_;  // upper case, without the dot
};
