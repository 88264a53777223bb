/*
 * Matches file names against wildcard masks without regard to case, lists the matching files of
 * one folder, and searches a folder tree for one hit at a time. SearchPlan decides how a typed
 * mask is to be read, and ResumableFinder::find carries the plan out. The position lives in State
 * between calls: the folders still to read and the names of the current folder. A call therefore
 * goes on after the last hit, wraps round to the root at most once, and ends where it began.
 */
#include "platform/finder/FileFinder.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace finder {

namespace {

inline char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Both texts must have at least n bytes; callers compare the sizes first.
bool equalFolded(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

bool isAscii(const QByteArray& b) {
  return std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string foldedAscii(const QByteArray& b) {
  std::string s(b.constData(), static_cast<size_t>(b.size()));
  for (char& c : s) c = foldAscii(c);
  return s;
}

}  // namespace

// ------------------------------------------------------------------ masks

Wildcard::Wildcard(const QString& pattern) {
  // "*.*" also takes names without a dot, which matching it as a pattern would not.
  if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*")) {
    form_ = Form::All;
    return;
  }
  const QByteArray utf8 = pattern.toUtf8();
  const qsizetype stars = utf8.count('*');
  // The common shapes are matched directly; fnmatch only for the rest, and
  // for letters beyond ASCII, whose case it knows in the user's locale.
  if (isAscii(utf8) && !utf8.contains('?')) {
    const qsizetype n = utf8.size();
    if (stars == 0) {
      form_ = Form::Equal;
      literal_ = foldedAscii(utf8);
      return;
    }
    // "*.jpg" becomes the suffix ".jpg", so a match is one comparison at the end of the text.
    if (stars == 1 && utf8.startsWith('*')) {
      form_ = Form::Suffix;
      literal_ = foldedAscii(utf8.mid(1));
      return;
    }
    if (stars == 1 && utf8.endsWith('*')) {
      form_ = Form::Prefix;
      literal_ = foldedAscii(utf8.left(n - 1));
      return;
    }
    // n > 2 keeps "**" out: its literal would be empty, and the Contains search reads literal_[0].
    if (stars == 2 && n > 2 && utf8.startsWith('*') && utf8.endsWith('*')) {
      form_ = Form::Contains;
      literal_ = foldedAscii(utf8.mid(1, n - 2));
      return;
    }
  }
  form_ = Form::General;
  // Only "*" and "?" are wild: "[" stands for itself, and so does "\"
  // (FNM_NOESCAPE).
  for (const char c : utf8) {
    // A bracket set with "[" as its one member matches that character, so "a[1]?.jpg" is handed to
    // fnmatch as "a[[]1]?.jpg".
    if (c == '[')
      pattern_ += "[[]";
    else
      pattern_ += c;
  }
}

bool Wildcard::matches(std::string_view text) const {
  const size_t n = literal_.size();
  switch (form_) {
    case Form::All:
      return true;
    case Form::Equal:
      return text.size() == n && equalFolded(text.data(), literal_.data(), n);
    case Form::Suffix:
      // For ".jpg" and "Photo.JPG" n is 4 and the size 9, so the comparison starts at byte 5. The
      // size test comes first, or the start would lie before the text.
      return text.size() >= n && equalFolded(text.data() + text.size() - n, literal_.data(), n);
    case Form::Prefix:
      return text.size() >= n && equalFolded(text.data(), literal_.data(), n);
    case Form::Contains: {
      if (text.size() < n) return false;
      const char first = literal_[0];
      // The last start tried is size - n. literal_ is already in lower case, so only the text's
      // character is folded, and the first character rules out most starts cheaply.
      for (size_t i = 0; i + n <= text.size(); ++i) {
        if (foldAscii(text[i]) == first && equalFolded(text.data() + i, literal_.data(), n)) return true;
      }
      return false;
    }
    case Form::General:
      // FNM_PATHNAME is not set, so "*" also runs across "/"; find relies on this when it matches
      // whole paths. The copy gives fnmatch the closing NUL that a string_view lacks.
      return fnmatch(pattern_.c_str(), std::string(text).c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
  }
  return false;
}

MaskList::MaskList(const QString& masks) {
  for (const QString& m : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) masks_.emplace_back(m);
}

bool MaskList::matches(std::string_view name) const {
  return std::any_of(masks_.begin(), masks_.end(), [name](const Wildcard& w) { return w.matches(name); });
}

QStringList listFiles(const QString& folder, const QString& masks) {
  QStringList out;
  const MaskList list(masks);
  if (list.isEmpty()) return out;
  DIR* dir = opendir(QFile::encodeName(folder).constData());
  if (!dir) return out;
  const int fd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    bool file = e->d_type == DT_REG;
    // Links are followed here, so a link to a regular file is listed and a broken one is not. Some
    // file systems report no type, and those entries are looked up the same way.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      file = fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (file && list.matches(std::string_view(name))) out << QFile::decodeName(name);
  }
  closedir(dir);
  std::sort(out.begin(), out.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return out;
}

// ----------------------------------------------------------------- search

SearchPlan SearchPlan::make(const QString& rawMask, int typeCode) {
  SearchPlan plan;
  plan.mask = rawMask.trimmed();
  const QString& mask = plan.mask;
  if (mask.isEmpty()) return plan;
  const qsizetype firstStar = mask.indexOf(QLatin1Char('*'));
  if (firstStar >= 0 && firstStar == mask.size() - 1) {
    // A name prefix: any file below a folder or of a name that begins so.
    plan.kind = Kind::Prefix;
    plan.includeMasks << QStringLiteral("*/") + mask;
    return plan;
  }
  plan.includeMasks = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (typeCode == kTypedNameCode && firstStar < 0) {
    plan.kind = Kind::ExactName;
    plan.includeMasks << QStringLiteral("*.*");
  } else {
    plan.kind = Kind::Masks;
  }
  return plan;
}

// The place of a search in the tree. Files next and onwards of the current folder come first, then
// pending from its back; started tells a finished stack from a search that has not read the root
// yet.
struct ResumableFinder::State {
  Options options;
  std::string root;
  std::vector<std::string> skip;
  dev_t rootDevice = 0;

  bool started = false;               // false: the next folder read is the root
  std::vector<std::string> pending;   // folders still to read, the next on top
  bool haveCurrent = false;           // a folder's files are being looked at
  std::string current;                // that folder
  std::string names;                  // its files' names, each ending in NUL
  // Where each name starts in names; one shared buffer spares an allocation per file.
  std::vector<uint32_t> offsets;
  size_t next = 0;                    // the next of its files to look at

  void restart() {
    started = false;
    pending.clear();
    haveCurrent = false;
    names.clear();
    offsets.clear();
    next = 0;
  }

  // With names "a.jpg", NUL, "bc.png", NUL the offsets are 0 and 6. The first name ends at 6 - 1 =
  // 5; the last has no successor and ends at 13 - 1 = 12, just before its NUL. The view is valid
  // until the next read or restart.
  std::string_view fileName(size_t i) const {
    const size_t begin = offsets[i];
    const size_t end = i + 1 < offsets.size() ? offsets[i + 1] - 1 : names.size() - 1;
    return std::string_view(names.data() + begin, end - begin);
  }

  bool skipped(const std::string& path) const { return std::find(skip.begin(), skip.end(), path) != skip.end(); }

  // Reads a folder: its files become the current ones, its sub-folders go
  // on the stack in name order. False when it cannot be read (or lies on
  // another file system).
  bool read(const std::string& path, bool isRoot) {
    haveCurrent = false;
    names.clear();
    offsets.clear();
    next = 0;
    // Not even the folder itself is followed when it has become a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    // The root alone may be a link, as O_NOFOLLOW is left out for it. After any failure
    // haveCurrent stays false, so find goes on with the next folder.
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
      ::close(fd);
      return false;
    }
    // Set on every read of the root, before the comparison below, so the root itself always
    // passes.
    if (isRoot) rootDevice = st.st_dev;
    if (options.oneFileSystem && st.st_dev != rootDevice) {
      ::close(fd);
      return false;
    }
    // From here the descriptor belongs to dir and closedir closes it; only when fdopendir fails
    // must it be closed by hand.
    DIR* dir = fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return false;
    }
    const std::string prefix = path == "/" ? path : path + '/';
    std::vector<std::string> folders;
    while (const dirent* e = readdir(dir)) {
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN) {
        struct stat est;
        // Links are not followed, so a link to a folder counts as a file name and the walk cannot
        // run in circles through it.
        if (fstatat(fd, name, &est, AT_SYMLINK_NOFOLLOW) == 0) type = S_ISDIR(est.st_mode) ? DT_DIR : DT_REG;
      }
      if (type == DT_DIR) {
        std::string sub = prefix + name;
        if (!skipped(sub)) folders.push_back(std::move(sub));
      } else {
        offsets.push_back(static_cast<uint32_t>(names.size()));
        names.append(name);
        names.push_back('\0');
      }
    }
    closedir(dir);
    // Sub-folders in name order, as a user reads them; files in any order.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) > 0; });
    // The sort is descending because the stack is taken from its back: a, b, c are pushed as c, b,
    // a, and a is read first. They lie above the folders already waiting, so a folder's whole
    // subtree is finished before its next sibling.
    for (std::string& f : folders) pending.push_back(std::move(f));
    current = path;
    haveCurrent = true;
    return true;
  }
};

ResumableFinder::ResumableFinder(const QString& root, Options options) : d(std::make_unique<State>()) {
  d->options = std::move(options);
  // Read from d->options, since options itself has just been moved from.
  for (const QString& s : d->options.skipFolders) d->skip.push_back(QFile::encodeName(s).toStdString());
  setRoot(root);
}

ResumableFinder::~ResumableFinder() = default;

void ResumableFinder::setRoot(const QString& root) {
  // Trailing slashes are taken off, because read and find add their own: "/pics//" becomes
  // "/pics". An empty root becomes "/".
  std::string r = QFile::encodeName(root).toStdString();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  d->root = r.empty() ? std::string("/") : r;
  d->restart();
}

QString ResumableFinder::root() const { return QFile::decodeName(QByteArray::fromStdString(d->root)); }

void ResumableFinder::restart() { d->restart(); }

bool ResumableFinder::atStart() const { return !d->started; }

ResumableFinder::Result ResumableFinder::find(const SearchPlan& plan, work::Control& control) {
  Result result;
  State& s = *d;
  if (plan.kind == SearchPlan::Kind::None) return result;

  std::vector<Wildcard> include;
  for (const QString& m : plan.includeMasks) include.emplace_back(m);
  // A typed name must be the file's whole name; a prefix with a dot must
  // begin the file's name up to its last dot ("holiday.j*": "holiday").
  const QByteArray nameUtf8 = plan.mask.toUtf8();
  const bool nameAscii = isAscii(nameUtf8);
  const std::string foldedName = foldedAscii(nameUtf8);
  const qsizetype lastDot = plan.mask.lastIndexOf(QLatin1Char('.'));
  const QString prefixText = plan.mask.left(lastDot);
  const std::string foldedPrefix = foldedAscii(prefixText.toUtf8());
  auto sameName = [&](std::string_view name) {
    if (nameAscii) return name.size() == foldedName.size() && equalFolded(name.data(), foldedName.data(), name.size());
    // Beyond ASCII the case forms can differ in byte length, so Qt compares the decoded texts.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).compare(plan.mask, Qt::CaseInsensitive) == 0;
  };
  auto beginsWithPrefix = [&](std::string_view name) {
    // Without a dot, a match on a folder's name is enough. With "holiday.j*",
    // /a/holiday.jobs/x.txt matches the mask through its folder but is turned down here, because
    // x.txt does not begin with "holiday".
    if (lastDot < 0) return true;
    if (isAscii(prefixText.toUtf8()))
      return name.size() >= foldedPrefix.size() && equalFolded(name.data(), foldedPrefix.data(), foldedPrefix.size());
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).startsWith(prefixText, Qt::CaseInsensitive);
  };

  // Where this search began: reaching it again after wrapping round ends
  // the pass.
  struct Mark {
    std::string folder;
    size_t index;
  };
  std::optional<Mark> mark;
  // The mark is the next file to look at or, when the current folder is used up, the folder on top
  // of the stack. With neither left, the search starts afresh at the root and needs no mark, as
  // one run through the tree is already a full pass.
  if (s.started) {
    if (s.haveCurrent && s.next < s.offsets.size())
      mark = Mark{s.current, s.next};
    else if (!s.pending.empty())
      mark = Mark{s.pending.back(), 0};
    else
      s.restart();
  }
  bool wrapped = false;
  bool inMarkFolder = false;

  // Set one second back so that the first folder read is reported at once; later reports are at
  // least 100 ms apart.
  auto lastReport = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  // The current folder with a trailing "/": file names are appended to it.
  std::string path;
  if (s.haveCurrent) path = s.current == "/" ? s.current : s.current + '/';
  for (;;) {
    // Back in the marked folder only the files before the mark remain. After an exact name was
    // found at index 4 the mark is 5, so files 0 to 4 are looked at last and a sole match is found
    // again.
    const size_t limit = inMarkFolder ? std::min(mark->index, s.offsets.size()) : s.offsets.size();
    if (!s.haveCurrent || s.next >= limit) {
      if (inMarkFolder) {  // back where the search began: one full pass
        s.restart();
        result.outcome = Outcome::Exhausted;
        return result;
      }
      // The position is kept on cancelling, so a later call goes on from here.
      if (control.cancelled()) {
        result.outcome = Outcome::Cancelled;
        return result;
      }
      std::string folder;
      bool isRoot = false;
      if (!s.started) {
        // Set before the read, so a root that cannot be opened is tried once and the pass then
        // ends instead of looping.
        s.started = true;
        folder = s.root;
        isRoot = true;
      } else if (!s.pending.empty()) {
        folder = std::move(s.pending.back());
        s.pending.pop_back();
      } else if (mark && !wrapped) {
        // The stack is empty but the folders before the mark have not been searched yet. restart
        // clears started, so the next turn reads the root again.
        wrapped = true;
        s.restart();
        continue;
      } else {
        // Also ends the pass when the marked folder has vanished or become unreadable: it is then
        // never entered again, and the second run simply uses up the stack.
        s.restart();
        result.outcome = Outcome::Exhausted;
        return result;
      }
      // With index 0 no file lies before the mark, so the folder need not be read a second time.
      if (wrapped && folder == mark->folder && mark->index == 0) {  // back at the start, nothing to read
        s.restart();
        result.outcome = Outcome::Exhausted;
        return result;
      }
      if (!s.read(folder, isRoot)) {
        ++result.foldersSkipped;
        continue;
      }
      ++result.foldersSearched;
      inMarkFolder = wrapped && folder == mark->folder;
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= std::chrono::milliseconds(100)) {
        lastReport = now;
        control.progress(result.foldersSearched, 0, QFile::decodeName(QByteArray::fromStdString(folder)));
      }
      path = s.current == "/" ? s.current : s.current + '/';
      continue;
    }

    // True at 4096, 8192 and so on, which keeps the check cheap in huge folders. It comes before
    // next moves, so a cancelled search has not passed over a file.
    if ((++result.filesSearched & 4095) == 0 && control.cancelled()) {
      result.outcome = Outcome::Cancelled;
      return result;
    }
    // next moves on before the name is tested; otherwise the following call would return the same
    // hit again.
    const std::string_view name = s.fileName(s.next++);
    bool found = false;
    if (plan.kind == SearchPlan::Kind::ExactName) {
      found = sameName(name);
    } else {
      const size_t folderLength = path.size();
      // The name is appended to the shared path for the match and cut off again below, so path is
      // the bare folder on every way out.
      path.append(name);
      const bool reported =
          std::any_of(include.begin(), include.end(), [&](const Wildcard& w) { return w.matches(path); });
      path.resize(folderLength);
      if (!reported) continue;
      // Once a path matches, the rest of its folder is passed over, for masks as well as prefixes
      // and even if the prefix test fails. Such a folder gives at most one hit in a pass; only an
      // exact name goes on within the same folder.
      found = plan.kind == SearchPlan::Kind::Masks || beginsWithPrefix(name);
      // Leave this folder: the next turn continues after it.
      s.next = s.offsets.size();
    }
    if (found) {
      result.outcome = Outcome::Found;
      result.folder = QFile::decodeName(QByteArray::fromStdString(s.current));
      result.path = QFile::decodeName(QByteArray::fromStdString(path + std::string(name)));
      return result;
    }
  }
}

}  // namespace finder
