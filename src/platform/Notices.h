#pragma once
// Every message box, question and file, folder or colour chooser goes
// through one replaceable service, so tests can answer them without a modal
// loop.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace notices {

// The caption notices carry (the main window's own caption reads 7.6).
inline const QString ApplicationTitle = QStringLiteral("Pelmora 7.5");
inline const QString ErrorCaption = QStringLiteral("Error! ");

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Service {
 public:
  virtual ~Service() = default;
  virtual Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                         Buttons buttons) = 0;
  // Empty result: cancelled.
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, int* filterIndex) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, int* filterIndex) = 0;
  virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
  virtual QString folder(QWidget* parent, const QString& caption, const QString& dir) = 0;
  virtual std::optional<QColor> colour(QWidget* parent, const QColor& initial) = 0;
  // Nothing: cancelled. Services that do not answer it cancel.
  virtual std::optional<QFont> font(QWidget* parent, const QFont& initial);
};

// The service in use (the real dialogs unless a test replaced them).
Service& service();
// Installs another service; returns the one it replaces.
std::unique_ptr<Service> setService(std::unique_ptr<Service> s);

// Shorthands with the usual captions.
void notice(const QString& text, QWidget* parent = nullptr);  // application title, OK
void error(const QString& text, QWidget* parent = nullptr);   // "Error! ", OK
void show(const QString& caption, const QString& text, Icon icon = Icon::Information, QWidget* parent = nullptr);
// Yes/No question with the application title; true only on Yes.
bool question(const QString& text, QWidget* parent = nullptr);
bool question(const QString& caption, const QString& text, QWidget* parent);

}  // namespace notices
