#pragma once
// Vaskel's own message boxes and file chooser, replaceable so that tests can
// answer them. Vaskel links nothing of Pelmora beyond the database layer.

#include <QString>

#include <memory>

class QWidget;

namespace vaskel {

inline const QString NoticeCaption = QStringLiteral("Access File Password Maintenance");

enum class NoticeKind { Information, Warning };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box with only an OK button.
  virtual void notice(QWidget* parent, const QString& caption, const QString& text, NoticeKind kind) = 0;
  // Empty result: cancelled.
  virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter) = 0;
};

Dialogs& dialogs();
// Installs another service; returns the one it replaces.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> d);

// A notice with the program's caption.
void notice(QWidget* parent, const QString& text, NoticeKind kind = NoticeKind::Information);

}  // namespace vaskel
