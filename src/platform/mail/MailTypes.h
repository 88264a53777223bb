#pragma once
// What every mail call shares: the server an account names, and the outcome
// of a call (a value, or an error with a sentence the window can show).

#include <QString>

#include <utility>
#include <variant>

namespace mail {

// How a connection is protected.
enum class Security {
  Auto,      // implicit TLS on 995 (POP3) / 465 (SMTP); elsewhere STLS/STARTTLS when the server offers it
  Plain,     // never encrypted
  StartTls,  // STLS/STARTTLS required: a server that does not offer it is refused
  Tls,       // TLS from the first byte (pop3s, smtps)
};

struct Server {
  QString host;
  int port = 0;
  QString user;      // empty: no login (SMTP only)
  QString password;
  Security security = Security::Auto;
  // A PEM file of certificates to trust instead of the system's (tests, a
  // private CA). Certificates are always checked, host name included.
  QString caFile;
  // Longest wait for a connection or for any answer of the server.
  int timeoutSeconds = 30;
};

enum class ErrorKind {
  None,
  BadSettings,  // host, port or address not usable
  ServerDown,   // nothing answers at host:port
  Login,        // user name or password refused
  Tls,          // no trusted encrypted connection
  Timeout,      // the server stopped answering
  Cancelled,    // the caller asked to stop
  NotFound,     // the message is no longer on the server
  BadAddress,   // a sender or recipient address that cannot be used
  File,         // a local file cannot be read or written
  TooLarge,     // more data than the caller allowed
  Protocol,     // the server refused a command, or answered nonsense
};

struct Error {
  ErrorKind kind = ErrorKind::None;
  QString message;  // one sentence for the user
  QString detail;   // the library's or the server's own words, for the log
};

struct Done {};

// A value or an Error. Calls never throw.
template <class T = Done>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const {
    static const Error none;
    return ok() ? none : std::get<1>(v_);
  }

 private:
  std::variant<T, Error> v_;
};

}  // namespace mail
