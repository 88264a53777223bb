#include "platform/db/Database.h"

#include "platform/db/ReadAhead.h"

#include "platform/Strings.h"

#include <sqlite3.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <map>
#include <mutex>

namespace db {
namespace {

struct UseLock;
std::map<QString, UseLock>& useLocks();

std::mutex g_poolMutex;
// Keyed by canonical path and key; kept for the run so a keyed file pays the
// key derivation once.
std::map<std::pair<QString, QString>, std::shared_ptr<Database>>& pool() {
  // The use-lock table must outlive the pool: connections still pooled at
  // exit release their use lock as they are destroyed.
  useLocks();
  static std::map<std::pair<QString, QString>, std::shared_ptr<Database>> p;
  return p;
}

// The use lock: every connection of this process to a file shares one
// descriptor holding flock(LOCK_SH), or LOCK_EX for an exclusive user, so
// other programs can tell the file is in use. It is closed only when the
// last connection has gone: closing any descriptor of a file would drop
// the POSIX locks SQLite holds on it for this process.
struct UseLock {
  int fd = -1;
  int users = 0;
  bool exclusive = false;
};
std::mutex g_lockMutex;
std::map<QString, UseLock>& useLocks() {
  static std::map<QString, UseLock> m;
  return m;
}

bool acquireUse(const QString& path, bool exclusive) {
  std::lock_guard lock(g_lockMutex);
  UseLock& u = useLocks()[path];
  if (u.users > 0) {
    if (exclusive || u.exclusive) return false;  // in use by this process
    ++u.users;
    return true;
  }
  u.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (u.fd >= 0 && ::flock(u.fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(u.fd);
    useLocks().erase(path);
    return false;
  }
  u.users = 1;
  u.exclusive = exclusive;
  return true;
}

void releaseUse(const QString& path) {
  std::lock_guard lock(g_lockMutex);
  auto it = useLocks().find(path);
  if (it == useLocks().end()) return;
  if (--it->second.users <= 0) {
    if (it->second.fd >= 0) ::close(it->second.fd);
    useLocks().erase(it);
  }
}

QString canonical(const QString& path) {
  const QFileInfo fi(path);
  const QString c = fi.canonicalFilePath();
  return c.isEmpty() ? fi.absoluteFilePath() : c;
}

ErrorKind kindOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ErrorKind::None;
    case SQLITE_CONSTRAINT:
      return ErrorKind::Constraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrorKind::Busy;
    case SQLITE_NOTADB:
      return ErrorKind::NotADatabase;
    case SQLITE_CORRUPT:
      return ErrorKind::Damaged;
    case SQLITE_READONLY:
      return ErrorKind::ReadOnly;
    case SQLITE_CANTOPEN:
      return ErrorKind::Missing;  // refined by cannotOpen()
    default:
      return ErrorKind::Other;
  }
}

bool accessible(const QString& path, int mode) {
  // The effective user's rights, as the open itself meets them.
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// SQLite says "unable to open" alike for a missing file, an unreadable one
// and a journal that cannot be made beside the file: tell them apart.
void cannotOpen(Error& e) {
  const QFileInfo fi(e.file);
  if (e.file.isEmpty() || !fi.exists()) return;  // missing indeed
  if (!accessible(e.file, R_OK)) {
    e.kind = ErrorKind::Other;
    e.message = QStringLiteral("The database file \"%1\" cannot be read.").arg(e.file);
  } else if (!accessible(e.file, W_OK) || !accessible(fi.absolutePath(), W_OK | X_OK)) {
    e.kind = ErrorKind::ReadOnly;
  } else {
    e.kind = ErrorKind::Other;
  }
}

// An encrypted file is whole pages of random bytes; anything shorter or
// ragged is certainly not a database, keyed or not.
bool couldBeEncrypted(const QString& path) {
  const qint64 size = QFileInfo(path).size();
  return size >= 1024 && size % 512 == 0;
}

// ---------------------------------------------------------------- derived keys

// By password and file salt; never written anywhere.
using KeyId = std::pair<QByteArray, QByteArray>;
std::mutex g_keysMutex;
// Held while deriving: a key is not derived twice at once.
std::mutex g_derivingMutex;
std::map<KeyId, QByteArray>& derivedKeys() {
  static std::map<KeyId, QByteArray> keys;
  return keys;
}

// The salt an encrypted file keeps in its first 16 bytes; empty for a file
// that is plain or cannot be encrypted.
QByteArray fileSalt(const QString& path) {
  if (!couldBeEncrypted(path) || isPlainDatabaseFile(path)) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray salt = f.read(16);
  return salt.size() == 16 ? salt : QByteArray();
}

QByteArray knownKey(const KeyId& id) {
  std::lock_guard lock(g_keysMutex);
  const auto it = derivedKeys().find(id);
  return it == derivedKeys().end() ? QByteArray() : it->second;
}

void forgetKey(const KeyId& id) {
  std::lock_guard lock(g_keysMutex);
  const auto it = derivedKeys().find(id);
  if (it == derivedKeys().end()) return;
  OPENSSL_cleanse(it->second.data(), size_t(it->second.size()));
  derivedKeys().erase(it);
}

// What SQLCipher 3 makes of a passphrase with its default settings:
// PBKDF2-HMAC-SHA1, 64,000 rounds, the file's salt, 32 bytes.
QByteArray keyFor(const KeyId& id) {
  std::lock_guard deriving(g_derivingMutex);
  if (QByteArray known = knownKey(id); !known.isEmpty()) return known;
  QByteArray key(32, '\0');
  if (PKCS5_PBKDF2_HMAC_SHA1(id.first.constData(), int(id.first.size()),
                             reinterpret_cast<const unsigned char*>(id.second.constData()), int(id.second.size()),
                             64000, int(key.size()), reinterpret_cast<unsigned char*>(key.data())) != 1)
    return {};
  std::lock_guard lock(g_keysMutex);
  derivedKeys()[id] = key;
  return key;
}

// Keys the connection with the key itself, as SQLCipher's blob literal.
int useRawKey(sqlite3* handle, const QByteArray& key) {
  // Written into one buffer, so no unwiped copy of the key's hex is left behind.
  static constexpr char digits[] = "0123456789abcdef";
  QByteArray keyText(2 * key.size() + 3, '\'');
  keyText[0] = 'x';
  for (qsizetype i = 0; i < key.size(); ++i) {
    keyText[2 + 2 * i] = digits[(uchar(key[i]) >> 4) & 0xf];
    keyText[3 + 2 * i] = digits[uchar(key[i]) & 0xf];
  }
  const int rc = sqlite3_key(handle, keyText.constData(), int(keyText.size()));
  OPENSSL_cleanse(keyText.data(), size_t(keyText.size()));
  return rc;
}

}  // namespace

bool mayNeedKey(const QString& path) { return !fileSalt(path).isEmpty(); }

bool keyNeedsDeriving(const QString& path, const QString& password) {
  if (password.isEmpty()) return false;
  const QByteArray salt = fileSalt(path);
  return !salt.isEmpty() && knownKey({password.toUtf8(), salt}).isEmpty();
}

void deriveKey(const QString& path, const QString& password) {
  if (password.isEmpty()) return;
  if (const QByteArray salt = fileSalt(path); !salt.isEmpty()) keyFor({password.toUtf8(), salt});
}

Error errorFrom(sqlite3* handle, int rc) {
  Error e;
  e.kind = kindOf(rc);
  e.code = rc;
  if (e.kind == ErrorKind::None) return e;
  e.message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
  if (const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr) e.file = QFile::decodeName(file);
  if (e.kind == ErrorKind::Missing) cannotOpen(e);
  return e;
}

QString errorText(const Error& e) {
  switch (e.kind) {
    case ErrorKind::None:
      return {};
    case ErrorKind::Missing:
      return QStringLiteral("The database file could not be found.");
    case ErrorKind::NeedsPassword:
      return QStringLiteral("The database file is protected by a password.");
    case ErrorKind::WrongPassword:
      return QStringLiteral("The password is not valid for this database file.");
    case ErrorKind::NotADatabase:
      if (e.file.isEmpty()) return QStringLiteral("The file is not a database file.");
      return QStringLiteral("The file \"%1\" is not a database of this program.").arg(e.file);
    case ErrorKind::Damaged:
      return QStringLiteral("The database file \"%1\" is damaged.").arg(e.file);
    case ErrorKind::ReadOnly:
      return QStringLiteral("The database file \"%1\" or its folder cannot be written.").arg(e.file);
    case ErrorKind::Busy:
      return QStringLiteral("The database file is locked by another program.");
    case ErrorKind::InUse:
      return QStringLiteral("The database file is in use by another program.");
    case ErrorKind::Constraint:
    case ErrorKind::RowMissing:
    case ErrorKind::RowChanged:
    case ErrorKind::Other:
      break;
  }
  return e.message;
}

bool isPlainDatabaseFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* handle, const QString& sql, Error* err, Database* owner)
    : db_(handle), owner_(owner) {
  const QByteArray utf8 = sql.toUtf8();
  const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    if (err) *err = errorFrom(handle, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& o) noexcept : stmt_(o.stmt_), db_(o.db_), owner_(o.owner_) { o.stmt_ = nullptr; }

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(stmt_);
    stmt_ = o.stmt_;
    db_ = o.db_;
    owner_ = o.owner_;
    o.stmt_ = nullptr;
  }
  return *this;
}

void Statement::bind(int i, const QVariant& v) {
  if (!stmt_) return;
  if (!v.isValid() || v.isNull()) {
    sqlite3_bind_null(stmt_, i);
    return;
  }
  switch (v.typeId()) {
    case QMetaType::Bool:
      sqlite3_bind_int(stmt_, i, v.toBool() ? 1 : 0);
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      sqlite3_bind_int64(stmt_, i, v.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(stmt_, i, v.toDouble());
      break;
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      sqlite3_bind_blob64(stmt_, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QDateTime: {
      const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
      sqlite3_bind_text(stmt_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QDate: {
      const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
      sqlite3_bind_text(stmt_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      break;
    }
    default: {
      const QByteArray t = v.toString().toUtf8();
      sqlite3_bind_text(stmt_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
  }
}

void Statement::bindFrom(int index1, const Statement& source, int column) {
  if (!stmt_ || !source.stmt_) return;
  sqlite3_bind_value(stmt_, index1, sqlite3_column_value(source.stmt_, column));
}

void Statement::bindAll(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

bool Statement::step(Error* err) {
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    if (err) *err = errorFrom(db_, rc);  // before the settling runs statements of its own
    if (owner_) owner_->afterFailedStep(stmt_, rc);
  }
  return false;
}

void Statement::reset() {
  if (stmt_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

bool Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

qint64 Statement::int64(int i) const { return sqlite3_column_int64(stmt_, i); }

QString Statement::text(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i)) : QString();
}

QByteArrayView Statement::utf8(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return p ? QByteArrayView(p, sqlite3_column_bytes(stmt_, i)) : QByteArrayView();
}

Statement::Type Statement::type(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
  }
}

QByteArray Statement::blob(int i) const {
  const void* p = sqlite3_column_blob(stmt_, i);
  return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)) : QByteArray();
}

QByteArrayView Statement::blobBytes(int i) const {
  const void* p = sqlite3_column_blob(stmt_, i);
  return p ? QByteArrayView(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)) : QByteArrayView();
}

double Statement::real(int i) const { return sqlite3_column_double(stmt_, i); }

QVariant Statement::value(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT:
      return QVariant(text(i));
    case SQLITE_BLOB:
      return QVariant(blob(i));
    default:
      return QVariant();
  }
}

// ----------------------------------------------------------------- Database

Database::~Database() {
  if (db_ && settlePending_) settle();
  if (db_) sqlite3_close_v2(db_);
  if (locked_) releaseUse(path_);
}

std::unique_ptr<Database> Database::connect(const QString& path, const QString& key, bool exclusive,
                                            Error* err, Reading reading) {
  Error e;
  auto fail = [&](Error x) {
    if (x.file.isEmpty()) x.file = path;
    if (err) *err = x;
    return std::unique_ptr<Database>();
  };
  const QFileInfo fi(path);
  if (!fi.exists() || fi.isDir()) {
    e.kind = ErrorKind::Missing;
    e.code = SQLITE_CANTOPEN;
    e.message = QStringLiteral("File not found: %1").arg(path);
    return fail(e);
  }
  // SQLite takes an empty file for a new database; ours are never empty.
  if (fi.size() == 0) {
    e.kind = ErrorKind::NotADatabase;
    e.code = SQLITE_NOTADB;
    e.message = QStringLiteral("The file is empty: %1").arg(path);
    return fail(e);
  }

  std::unique_ptr<Database> d(new Database());
  d->path_ = canonical(path);

  // flock is independent of SQLite's own fcntl locks: shared while any
  // connection is open, exclusive for a tool that rewrites the file.
  d->locked_ = acquireUse(d->path_, exclusive);
  if (!d->locked_) {
    e.kind = ErrorKind::InUse;
    e.code = SQLITE_BUSY;
    e.message = QStringLiteral("The file is in use by another program: %1").arg(path);
    return fail(e);
  }

  const QByteArray native = QFile::encodeName(d->path_);
  int rc = sqlite3_open_v2(native.constData(), &d->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                           reading == Reading::FrontToBack ? readahead::vfsName() : nullptr);
  if (rc != SQLITE_OK) return fail(errorFrom(d->db_, rc));
  sqlite3_busy_timeout(d->db_, 3000);
  sqlite3_extended_result_codes(d->db_, 0);

  // An encrypted file is keyed with the key its password gave it, derived
  // once per run (the connection takes no other cipher settings either).
  const KeyId keyId{key.toUtf8(), key.isEmpty() ? QByteArray() : fileSalt(path)};
  if (!keyId.second.isEmpty()) {
    QByteArray rawKey = keyFor(keyId);
    rc = useRawKey(d->db_, rawKey);
    OPENSSL_cleanse(rawKey.data(), size_t(rawKey.size()));
    if (rc != SQLITE_OK) return fail(errorFrom(d->db_, rc));
  } else if (!key.isEmpty()) {
    rc = sqlite3_key(d->db_, keyId.first.constData(), int(keyId.first.size()));
    if (rc != SQLITE_OK) return fail(errorFrom(d->db_, rc));
  }

  Error probe;
  {
    Statement st(d->db_, QStringLiteral("SELECT count(*) FROM sqlite_master"), &probe);
    if (st.valid()) st.step(&probe);
  }
  const bool refused = probe.kind == ErrorKind::NotADatabase || probe.code == SQLITE_NOTADB;
  // A wrong password's key is not kept.
  if (refused && !keyId.second.isEmpty()) forgetKey(keyId);
  if (refused) {
    e.code = SQLITE_NOTADB;
    if (isPlainDatabaseFile(path)) {
      // A plain file refuses any key: the password given is not its password.
      // Without a key, a plain file that cannot be read is a damaged one.
      e.kind = key.isEmpty() ? ErrorKind::Damaged : ErrorKind::WrongPassword;
    } else if (!couldBeEncrypted(path)) {
      e.kind = ErrorKind::NotADatabase;
    } else {
      e.kind = key.isEmpty() ? ErrorKind::NeedsPassword : ErrorKind::WrongPassword;
    }
    e.file = path;
    e.message = errorText(e);
    return fail(e);
  }
  if (probe) return fail(probe);
  // The library's own page cache size: a larger one is filled by every
  // scan of an index (the trees' counts at start-up), and fresh memory for
  // it costs more than reading pages again costs.
  // No connection reads through a memory map, whatever the library's own
  // default: a page mapped in costs a fault dearer than reading the page,
  // for the trees' counts and a list's items (the shared connection) as
  // for a sorted view's reading of a whole table (connections of their own).
  d->exec(QStringLiteral("PRAGMA mmap_size = 0"));
  if (err) *err = Error{};
  return d;
}

std::shared_ptr<Database> Database::open(const QString& path, const QString& key, Error* err) {
  const auto id = std::make_pair(canonical(path), key);
  {
    std::lock_guard lock(g_poolMutex);
    auto it = pool().find(id);
    if (it != pool().end()) {
      if (QFileInfo::exists(path)) {
        if (err) *err = Error{};
        return it->second;
      }
      pool().erase(it);  // the file went away under us
    }
  }
  auto fresh = connect(path, key, false, err);
  if (!fresh) return {};
  std::shared_ptr<Database> shared(std::move(fresh));
  std::lock_guard lock(g_poolMutex);
  pool()[id] = shared;
  return shared;
}

std::unique_ptr<Database> Database::openPrivate(const QString& path, const QString& key, Error* err,
                                               Reading reading) {
  return connect(path, key, false, err, reading);
}

std::unique_ptr<Database> Database::openExclusive(const QString& path, const QString& key, Error* err) {
  return connect(path, key, true, err);
}

int Database::connectionCount(const QString& path) {
  const QString c = canonical(path);
  std::lock_guard lock(g_lockMutex);
  auto it = useLocks().find(c);
  return it == useLocks().end() ? 0 : it->second.users;
}

ExclusiveUse::ExclusiveUse(const QString& path) : path_(canonical(path)) { held_ = acquireUse(path_, true); }

ExclusiveUse::~ExclusiveUse() {
  if (held_) releaseUse(path_);
}

void Database::closeAll() {
  std::lock_guard lock(g_poolMutex);
  pool().clear();
}

void Database::closeFile(const QString& path) {
  const QString c = canonical(path);
  std::lock_guard lock(g_poolMutex);
  for (auto it = pool().begin(); it != pool().end();) {
    if (it->first.first == c)
      it = pool().erase(it);
    else
      ++it;
  }
}

int Database::pooledCount() {
  std::lock_guard lock(g_poolMutex);
  return int(pool().size());
}

namespace {

// Removes a half-made copy unless it was put in place.
struct CopyRemover {
  QString path;
  bool keep = false;
  ~CopyRemover() {
    if (keep || path.isEmpty()) return;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
  }
};

// The hidden copy a password change makes beside the file:
// ".<name>.XXXXXX.pwcopy". No other file is named so, which lets
// removeLeftovers() take only what a change cut short left behind.
const QString kCopySuffix = QStringLiteral(".pwcopy");

QString copyTemplate(const QFileInfo& original) {
  return original.absolutePath() + QStringLiteral("/.") + original.fileName() + QStringLiteral(".XXXXXX") + kCopySuffix;
}

Error failure(const QString& message) { return Error{ErrorKind::Other, SQLITE_ERROR, message}; }

QString quotedName(const QString& name) { return text::quotedIdentifier(name); }

// Row count of every table: a copy must hold what its original holds.
std::map<QString, qint64> tableCounts(Database& d) {
  std::map<QString, qint64> counts;
  QStringList tables;
  {
    Statement st = d.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (st.step()) tables << st.text(0);
  }
  // The names come from the file itself, not from input.
  for (const QString& t : tables)
    counts[t] = d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(t))).toLongLong();
  return counts;
}

void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool Database::changePassword(const QString& path, const QString& oldKey, const QString& newKey, Error* err,
                              const std::function<bool(PasswordStep)>& beforeStep) {
  auto fail = [&](const Error& e) {
    if (err) *err = e;
    return false;
  };
  auto allowed = [&](PasswordStep s) { return !beforeStep || beforeStep(s); };

  Error e;
  const std::unique_ptr<Database> source = openExclusive(path, oldKey, &e);
  if (!source) return fail(e);
  // The use lock keeps out only programs of this layer. The database's own
  // exclusive lock, taken now and held until the file has been replaced,
  // keeps out every writer: none can commit into the file being replaced.
  // A write in progress gets the busy timeout to finish first.
  if (!source->exec(QStringLiteral("BEGIN EXCLUSIVE"), {}, &e)) {
    if (e.kind == ErrorKind::Busy)
      e = Error{ErrorKind::InUse, e.code, QStringLiteral("The file is in use by another program: %1").arg(path)};
    return fail(e);
  }
  // In this mode the lock outlives the transaction, until the connection closes.
  if (!source->exec(QStringLiteral("PRAGMA main.locking_mode = EXCLUSIVE"), {}, &e) ||
      !source->exec(QStringLiteral("COMMIT"), {}, &e))
    return fail(e);
  // A database without tables holds nothing to protect: not one of ours.
  const QVariant tables =
      source->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'"), {}, &e);
  if (e) return fail(e);
  if (tables.toInt() == 0)
    return fail(Error{ErrorKind::NotADatabase, SQLITE_NOTADB, QStringLiteral("The database holds no tables"), path});
  const QFileInfo original(source->path_);
  const QByteArray originalName = QFile::encodeName(original.absoluteFilePath());

  // Beside the original, so that the final rename stays on one file system.
  QString copyPath;
  {
    QTemporaryFile t(copyTemplate(original));
    t.setAutoRemove(false);
    if (!t.open())
      return fail(Error{ErrorKind::ReadOnly, SQLITE_CANTOPEN,
                        QStringLiteral("A new file cannot be written in the folder %1: %2")
                            .arg(original.absolutePath(), t.errorString()),
                        original.absoluteFilePath()});
    copyPath = t.fileName();
  }
  CopyRemover remover{copyPath};
  const QByteArray copyName = QFile::encodeName(copyPath);
  struct stat st {};
  if (::stat(originalName.constData(), &st) == 0) {
    ::chmod(copyName.constData(), st.st_mode & 07777);
    if (::chown(copyName.constData(), st.st_uid, st.st_gid) != 0) {
      // Only root can give the file away; as its owner nothing changes.
    }
  }

  if (!allowed(PasswordStep::Export)) return fail(failure(QStringLiteral("The new file could not be written")));
  // sqlcipher_export copies tables, indexes, triggers and sequences, not these two.
  const qint64 userVersion = source->scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
  const qint64 applicationId = source->scalar(QStringLiteral("PRAGMA application_id")).toLongLong();
  // An empty key attaches a plain file; leaving KEY out would reuse the old key.
  const QString key = newKey.isEmpty() ? QStringLiteral("") : newKey;
  if (!source->exec(QStringLiteral("ATTACH DATABASE ? AS pwcopy KEY ?"), {copyPath, key}, &e)) return fail(e);
  const bool exported =
      source->exec(QStringLiteral("SELECT sqlcipher_export('pwcopy')"), {}, &e) &&
      source->exec(QStringLiteral("PRAGMA pwcopy.user_version = %1").arg(userVersion), {}, &e) &&
      source->exec(QStringLiteral("PRAGMA pwcopy.application_id = %1").arg(applicationId), {}, &e);
  Error detached;
  source->exec(QStringLiteral("DETACH DATABASE pwcopy"), {}, &detached);
  if (!exported) return fail(e);
  if (detached) return fail(detached);

  if (!allowed(PasswordStep::Verify)) return fail(failure(QStringLiteral("The new file could not be checked")));
  // The header first: reading it opens and closes the file, which must not
  // happen while a connection holds locks on it.
  if (isPlainDatabaseFile(copyPath) != newKey.isEmpty())
    return fail(failure(QStringLiteral("The new file is not protected as asked")));
  {
    const std::unique_ptr<Database> copy = connect(copyPath, newKey, false, &e);
    if (!copy) return fail(failure(QStringLiteral("The new file does not open with the new password")));
    if (tableCounts(*copy) != tableCounts(*source) ||
        copy->scalar(QStringLiteral("PRAGMA user_version")).toLongLong() != userVersion)
      return fail(failure(QStringLiteral("The new file does not hold everything the old one holds")));
  }

  if (!allowed(PasswordStep::Replace)) return fail(failure(QStringLiteral("The file could not be replaced")));
  if (::rename(copyName.constData(), originalName.constData()) != 0)
    return fail(failure(QStringLiteral("The file could not be replaced: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)))));
  remover.keep = true;
  syncFolder(original.absolutePath());
  if (err) *err = Error{};
  return true;
}

int Database::removeLeftovers(const QString& path) {
  const QFileInfo original(canonical(path));
  if (!original.isFile()) return 0;
  // A change in progress holds the file's use lock exclusively; holding it
  // shared meanwhile keeps a new change from starting.
  if (!acquireUse(original.absoluteFilePath(), false)) return 0;
  const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(original.fileName()) +
                                QStringLiteral("\\.[A-Za-z0-9]{6}") + QRegularExpression::escape(kCopySuffix) +
                                QStringLiteral("(-journal)?$"));
  QDir folder = original.dir();
  int removed = 0;
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (ours.match(name).hasMatch() && folder.remove(name)) ++removed;
  releaseUse(original.absoluteFilePath());
  return removed;
}

bool Database::createFromSchema(const QString& path, const QString& schemaSql, Error* err) {
  if (QFileInfo::exists(path)) return true;
  const QString tmp = path + QStringLiteral(".new");
  QFile::remove(tmp);
  sqlite3* h = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(tmp).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc == SQLITE_OK) {
    char* msg = nullptr;
    rc = sqlite3_exec(h, schemaSql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && err) {
      *err = errorFrom(h, rc);
      if (msg) err->message = QString::fromUtf8(msg);
    }
    sqlite3_free(msg);
  } else if (err) {
    *err = errorFrom(h, rc);
  }
  sqlite3_close_v2(h);
  if (rc != SQLITE_OK) {
    QFile::remove(tmp);
    return false;
  }
  if (!QFile::rename(tmp, path)) {
    QFile::remove(tmp);
    if (err) *err = Error{ErrorKind::Other, SQLITE_CANTOPEN, QStringLiteral("Cannot create %1").arg(path)};
    return false;
  }
  return true;
}

bool Database::exec(const QString& sql, const QVariantList& params, Error* err, int* changed, qint64* insertedId) {
  settleIfPending();
  // The connection's own (recursive) mutex: the shared connection serves
  // several threads, and the change count belongs to the last statement.
  sqlite3_mutex* mutex = sqlite3_db_mutex(db_);
  sqlite3_mutex_enter(mutex);
  Error e;
  Statement st(db_, sql, &e, this);
  if (st.valid()) {
    st.bindAll(params);
    while (st.step(&e)) {
    }
  }
  if (changed) *changed = e ? 0 : sqlite3_changes(db_);
  if (insertedId) *insertedId = e ? 0 : sqlite3_last_insert_rowid(db_);
  sqlite3_mutex_leave(mutex);
  if (err) *err = e;
  return !e;
}

Statement Database::prepare(const QString& sql, Error* err) {
  settleIfPending();
  return Statement(db_, sql, err, this);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params, Error* err) {
  settleIfPending();
  Error e;
  Statement st(db_, sql, &e, this);
  QVariant v;
  if (st.valid()) {
    st.bindAll(params);
    if (st.step(&e)) v = st.value(0);
  }
  if (err) *err = e;
  return v;
}

void Database::interrupt() {
  if (db_) sqlite3_interrupt(db_);
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

bool Database::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void Database::afterFailedStep(sqlite3_stmt* failed, int rc) {
  const int primary = rc & 0xff;
  const bool diskTrouble = primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_NOMEM;
  bool commit = false;
  if (const char* sql = sqlite3_sql(failed)) {
    const QByteArray word = QByteArray(sql).trimmed().left(6).toUpper();
    commit = word == "COMMIT" || word.startsWith("END");
  }
  if (!diskTrouble && !commit) return;
  sqlite3_reset(failed);  // a statement left in its failed step holds off the playback
  settle();
}

void Database::settle() {
  sqlite3_mutex* mutex = sqlite3_db_mutex(db_);
  sqlite3_mutex_enter(mutex);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // A read plays back a journal SQLite left hot when it dropped the
  // transaction itself: the file shrinks back and the journal goes.
  settlePending_ = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK;
  sqlite3_mutex_leave(mutex);
}

void Database::settleIfPending() {
  if (settlePending_) settle();
}

void Database::locked(const std::function<void()>& fn) {
  struct Hold {
    sqlite3_mutex* m;
    explicit Hold(sqlite3_mutex* mutex) : m(mutex) { sqlite3_mutex_enter(m); }
    ~Hold() { sqlite3_mutex_leave(m); }
  } hold(sqlite3_db_mutex(db_));
  fn();
}

int Database::changes() const { return sqlite3_changes(db_); }

Error Database::lastError() const { return errorFrom(db_, sqlite3_errcode(db_)); }

bool Database::hasTable(const QString& table) {
  return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {table})
             .toInt() > 0;
}

QList<Database::Column> Database::columns(const QString& table) {
  QList<Column> out;
  // The table name comes from the program's own tables; PRAGMA cannot bind it.
  Statement st(db_, QStringLiteral("PRAGMA table_info(%1)").arg(text::quotedIdentifier(table)), nullptr);
  while (st.step()) out.push_back({st.text(1), st.text(2).toUpper()});
  return out;
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database& d) : db_(d) { ok_ = db_.exec(QStringLiteral("BEGIN IMMEDIATE")); }

Transaction::~Transaction() {
  if (ok_ && !done_) db_.exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit(Error* err) {
  if (!ok_ || done_) return false;
  done_ = true;
  // A COMMIT that fails rolls back on the spot (see afterFailedStep).
  return db_.exec(QStringLiteral("COMMIT"), {}, err);
}

}  // namespace db
