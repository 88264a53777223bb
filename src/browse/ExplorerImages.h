#pragma once
// The pictures of the explorer's and the slide show editor's buttons,
// drawn here in the style of the main window's own, so they scale and need no files.

#include <QIcon>
#include <QString>

// "find", "findnext", "stop", "newfolder", "large", "small", "list",
// "details", "up", "thumbs", "back", "forward", "picture", "video", "music",
// "sound", "text", "data", "all", "folderlist", "addall", "font", "help",
// for the places beside the folder tree "home", "disk", "device", and
// "file" for a file of no known kind.
QIcon ExplorerGlyph(const QString& what);
// The slide show editor's: "new", "bulbon", "bulboff", "add", "addall",
// "delete", "deleteall", "moveup", "movedown", "test", "open", "help".
QIcon SlideShowGlyph(const QString& what);


#include <QAbstractFileIconProvider>
#include <QHash>

// The icons and type texts of the explorer's folder tree and file list: the
// catalogue's pictures and names for its kinds of file ("JPG Picture"). The
// file system model asks for them for every file it lists, partly from a
// thread of its own, so all is made up front and only looked up (no file
// type database is consulted: that cost a third of a second per 20,000
// files on the GUI thread).
class ExplorerIconProvider : public QAbstractFileIconProvider {
 public:
  ExplorerIconProvider();
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  struct Kind {
    QIcon icon;
    QString word;  // "Picture"
  };
  QIcon folder_;
  QIcon file_;
  QIcon drive_;
  QHash<QString, Kind> byExtension_;  // upper case, without the dot
};
