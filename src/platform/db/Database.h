#pragma once
// Thin RAII layer over the SQLCipher C API. One shared connection per
// (file, key): SQLCipher's key derivation is slow, so a keyed catalogue is
// opened once per run and then reused by every dataset.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Database;

enum class ErrorKind {
  None,
  Missing,        // the file does not exist
  NeedsPassword,  // encrypted (or unreadable) and no password was given
  WrongPassword,  // a password was given and does not open the file
  NotADatabase,   // the file is not a database at all, or not the one expected
  Damaged,        // a database whose pages are damaged (truncated, overwritten)
  ReadOnly,       // the file or its folder cannot be written
  Busy,           // locked by another process
  InUse,          // another program holds the file open (exclusive open refused)
  Constraint,     // a value broke a column rule (too long, not null, unique)
  RowMissing,     // an update or delete found no row: deleted by another program
  RowChanged,     // an update found the row changed by another program since it was read
  Other
};

struct Error {
  ErrorKind kind = ErrorKind::None;
  int code = 0;   // SQLite result code
  QString message;
  // The database file concerned, where known. Its own initialiser lets an
  // error given as {kind, code, message} leave it empty on purpose.
  QString file{};
  explicit operator bool() const { return kind != ErrorKind::None; }
};

// A prepared statement with bound parameters only; values never enter SQL text.
class Statement {
 public:
  Statement() = default;
  // owner, when given, settles its connection after a failed write.
  Statement(sqlite3* db, const QString& sql, Error* err, Database* owner = nullptr);
  ~Statement();
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  void bind(int index1, const QVariant& v);
  void bindAll(const QVariantList& values);
  // Binds a column of another statement's current row exactly as stored:
  // its type and bytes, with no conversion (copying rows between files).
  void bindFrom(int index1, const Statement& source, int column);
  // Returns true while a row is available; false at the end or on error.
  bool step(Error* err = nullptr);
  void reset();
  int columnCount() const;
  QString columnName(int i) const;
  QVariant value(int i) const;
  qint64 int64(int i) const;
  QString text(int i) const;
  // The text as stored (UTF-8), without a copy; valid until the next step.
  QByteArrayView utf8(int i) const;
  QByteArray blob(int i) const;
  // The bytes of a blob as stored, without a copy; valid until the next step.
  QByteArrayView blobBytes(int i) const;
  double real(int i) const;
  bool isNull(int i) const;
  // The storage class of the column in this row.
  enum class Type { Null, Integer, Real, Text, Blob };
  Type type(int i) const;
  sqlite3_stmt* handle() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  Database* owner_ = nullptr;
};

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Shared connection for (path, key); opened on first request. Never creates
  // a missing file. A wrong key is found by a probe read, as SQLCipher's open
  // itself always succeeds.
  static std::shared_ptr<Database> open(const QString& path, const QString& key, Error* err);
  // How a connection reads the file: as its statements ask, or reading
  // ahead where its reads follow each other through the file (a whole
  // table read in key order).
  enum class Reading { AsAsked, FrontToBack };
  // A connection of its own, outside the pool: for reading on another thread
  // while the shared connection serves the windows.
  static std::unique_ptr<Database> openPrivate(const QString& path, const QString& key, Error* err,
                                               Reading reading = Reading::AsAsked);
  // A private connection that also holds the file exclusively against other
  // programs that use this layer (refused with InUse while one has it open).
  static std::unique_ptr<Database> openExclusive(const QString& path, const QString& key, Error* err);
  // Drops every pooled connection (or those of one file), e.g. before the
  // file is replaced by a restore.
  static void closeAll();
  static void closeFile(const QString& path);
  static int pooledCount();
  // How many connections of this process are open on the file, pooled or
  // not (held by datasets, statements, work in progress).
  static int connectionCount(const QString& path);

  // Gives a file a password, changes it or removes it (newKey empty). The
  // file is held exclusively (InUse while another program has it open),
  // copied under the new key to a file beside it, checked by reopening that
  // copy, and only then renamed over the original. A failure at any step
  // leaves the original as it was, readable with oldKey. Every case goes
  // through the copy: SQLCipher's rekey silently does nothing on a plain file
  // or with an empty key. beforeStep lets tests make a step fail.
  enum class PasswordStep { Export, Verify, Replace };
  static bool changePassword(const QString& path, const QString& oldKey, const QString& newKey, Error* err,
                             const std::function<bool(PasswordStep)>& beforeStep = {});

  // Removes the hidden copy (and its journal) that a password change cut
  // short by a crash or a kill left beside the file; nothing else, and
  // nothing while a change of the file is running. Returns how many.
  static int removeLeftovers(const QString& path);

  // Creates a plain database file from schema SQL; does nothing and returns
  // true when the file already exists.
  static bool createFromSchema(const QString& path, const QString& schemaSql, Error* err);

  // changed, when given, receives the rows the statement changed, and
  // insertedId the ID of the row it inserted: both read before any other
  // thread's statement on this connection can run.
  bool exec(const QString& sql, const QVariantList& params = {}, Error* err = nullptr, int* changed = nullptr,
            qint64* insertedId = nullptr);
  Statement prepare(const QString& sql, Error* err = nullptr);
  // First column of the first row, or an invalid QVariant.
  QVariant scalar(const QString& sql, const QVariantList& params = {}, Error* err = nullptr);
  // Stops the statement running on this connection (from another thread);
  // it ends with SQLITE_INTERRUPT.
  void interrupt();
  qint64 lastInsertId() const;
  int changes() const;
  // True while a transaction is open on the connection (BEGIN .. COMMIT);
  // false again once an error rolled it back.
  bool inTransaction() const;
  // Runs fn holding the connection's own mutex: no other thread's statement
  // on the shared connection runs in between (a step and the ID it made).
  void locked(const std::function<void()>& fn);
  Error lastError() const;

  QString path() const { return path_; }
  sqlite3* handle() const { return db_; }
  bool hasTable(const QString& table);
  // Column names of a table in file order, with their declared types.
  struct Column {
    QString name;
    QString type;  // upper case declared type
  };
  QList<Column> columns(const QString& table);

 private:
  friend class Statement;
  Database() = default;
  static std::unique_ptr<Database> connect(const QString& path, const QString& key, bool exclusive,
                                           Error* err, Reading reading = Reading::AsAsked);
  // After a statement failed: a full disk, an I/O error or a failed COMMIT
  // leaves the transaction in doubt, or dropped by SQLite with the file
  // still grown and its journal hot. Rolls back at once and plays the
  // journal back; when a running statement of this connection holds that
  // off, the next statement tries again.
  void afterFailedStep(sqlite3_stmt* failed, int rc);
  void settle();
  void settleIfPending();
  sqlite3* db_ = nullptr;
  QString path_;
  bool locked_ = false;
  std::atomic<bool> settlePending_{false};
};

// Holds a file against every connection of this layer, in this process and
// in others, while it is replaced: opens are refused with InUse until the
// guard goes. held() is false when a connection had the file open already.
class ExclusiveUse {
 public:
  explicit ExclusiveUse(const QString& path);
  ~ExclusiveUse();
  ExclusiveUse(const ExclusiveUse&) = delete;
  ExclusiveUse& operator=(const ExclusiveUse&) = delete;
  bool held() const { return held_; }

 private:
  QString path_;
  bool held_ = false;
};

// BEGIN IMMEDIATE .. COMMIT; rolls back unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  bool ok() const { return ok_; }
  bool commit(Error* err = nullptr);

 private:
  Database& db_;
  bool ok_ = false;
  bool done_ = false;
};

Error errorFrom(sqlite3* db, int rc);
QString errorText(const Error& e);
// True when the file starts with the plain SQLite header.
bool isPlainDatabaseFile(const QString& path);

// The key a password gives an encrypted file takes a tenth of a second to
// derive. It is derived once per run and file salt, kept in memory only,
// and every later connection with that password uses it as it is.
// True when the file may be encrypted: not plain, whole pages.
bool mayNeedKey(const QString& path);
// True when opening the file with the password would derive it first.
bool keyNeedsDeriving(const QString& path, const QString& password);
// Derives it now, for a thread that opens nothing itself: the GUI thread's
// open then finds it. Waits for the same derivation running elsewhere.
void deriveKey(const QString& path, const QString& password);

}  // namespace db
