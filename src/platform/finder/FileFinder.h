#pragma once
// Finding files by name on the disk: a resumable walk for the explorer's
// search, and a flat listing of one folder by a filter's masks.
//
// Masks are the program's Windows-style wildcards: "*" and "?" are wild,
// every other character (also "[" and "\") stands for itself, and letter
// case is ignored. "*.*" means every file, as it always did, also one
// without a dot.

#include "platform/WorkControl.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace finder {

// One wildcard pattern, compiled once and matched against UTF-8 bytes.
class Wildcard {
 public:
  explicit Wildcard(const QString& pattern);
  bool matches(std::string_view text) const;

 private:
  enum class Form { All, Equal, Suffix, Prefix, Contains, General };
  Form form_ = Form::General;
  std::string literal_;  // the fixed part, for the simple forms
  std::string pattern_;  // fnmatch's spelling, for the general form
};

// A ";"-separated list of masks ("*.JPG;*.JPEG"). An empty list matches
// nothing.
class MaskList {
 public:
  explicit MaskList(const QString& masks);
  bool isEmpty() const { return masks_.empty(); }
  bool matches(std::string_view name) const;
  bool matches(const QString& name) const { return matches(name.toUtf8().toStdString()); }

 private:
  std::vector<Wildcard> masks_;
};

// The names of the files (not folders) directly in folder that match the
// masks, sorted ignoring case. Links to files count; dangling links do not.
// Empty when the folder cannot be read.
QStringList listFiles(const QString& folder, const QString& masks);

// ------------------------------------------------------------------ search

// The type code of a typed name in the find dialog (a file name or letters
// to look for) rather than a file type.
constexpr int kTypedNameCode = 37;

// What a search looks for, built from the find dialog's mask and type code.
struct SearchPlan {
  enum class Kind {
    None,       // nothing to look for (an empty mask)
    Masks,      // a file whose full path matches one of the include masks
    Prefix,     // "IMG*": a full path matching "*/IMG*"
    ExactName,  // a typed name without "*": that file name, ignoring case
  };
  Kind kind = Kind::None;
  QString mask;              // trimmed
  QStringList includeMasks;  // matched against full paths

  static SearchPlan make(const QString& mask, int typeCode);
};

// A walk over the files below a root that keeps its place between searches:
// each search goes on from where the last one stopped. It does not follow
// symbolic links, does not leave the root's file system, passes over the
// folders it may not read and over /proc, /sys, /dev and /run. Not safe for
// use from two threads at once.
struct FinderOptions {
  QStringList skipFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                             QStringLiteral("/run")};
  bool oneFileSystem = true;
};

class ResumableFinder {
 public:
  using Options = FinderOptions;

  enum class Outcome {
    Found,      // path and folder name the match
    Exhausted,  // one full pass over the tree found nothing (more)
    Cancelled,  // stopped on request; the next search goes on from here
  };
  struct Result {
    Outcome outcome = Outcome::Exhausted;
    QString path;    // the file found
    QString folder;  // its folder
    qint64 foldersSearched = 0;
    qint64 filesSearched = 0;
    qint64 foldersSkipped = 0;  // not readable
  };

  explicit ResumableFinder(const QString& root = QStringLiteral("/"), Options options = {});
  ~ResumableFinder();

  // Sets the root and starts afresh there.
  void setRoot(const QString& root);
  QString root() const;
  // The next search starts at the root.
  void restart();
  bool atStart() const;

  // Walks on from the current place until a file matches. When the walk
  // reaches the end of the tree it goes on from the root up to where this
  // search began, so every search covers the whole tree at most once; a
  // search that finds nothing ends with Exhausted and the next one starts
  // at the root. After a match of a Masks or Prefix plan the rest of that
  // folder's files are passed over (its sub-folders are not), so the next
  // match lies in another folder. Progress: folders searched, with the
  // folder being read.
  Result find(const SearchPlan& plan, work::Control& control);

 private:
  struct State;
  std::unique_ptr<State> d;
};

}  // namespace finder
