/*
 * Routes messages, questions and choosers through one replaceable Service object. The free
 * functions fetch it with service() on each call, so a service installed by setService() takes
 * effect from the next call on. Until then DialogService answers with Qt's modal dialogs and
 * remembers the last folder used across its file and folder choosers.
 */
#include "platform/Notices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>

namespace notices {
namespace {

class DialogService final : public Service {
  // Where a chooser opens when its caller names no folder: the folder last
  // chosen in, else the home folder. A relative name is taken from there too;
  // the program's working folder means nothing to the user.
  QString lastFolder_;

  // With /home/u/docs as the last folder, an empty dir gives that folder, a.txt gives
  // /home/u/docs/a.txt, and /data is returned unchanged. The isDir() test covers a folder that has
  // been removed since.
  QString startAt(const QString& dir) const {
    if (!dir.isEmpty() && !QDir::isRelativePath(dir)) return dir;
    const QString base = !lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir() ? lastFolder_ : QDir::homePath();
    return dir.isEmpty() ? base : QDir(base).filePath(dir);
  }
  // A cancelled chooser returns an empty name, which leaves the remembered folder as it was. For a
  // file, its folder is kept.
  void remember(const QString& chosen, bool isFolder) {
    if (!chosen.isEmpty()) lastFolder_ = isFolder ? chosen : QFileInfo(chosen).absolutePath();
  }

 public:
  Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                 Buttons buttons) override {
    // Without a parent the box is attached to the active window, so that it still belongs to the
    // window the user is working in.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
      case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
      case Icon::Error: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::None: break;
    }
    switch (buttons) {
      case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
      case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      case QMessageBox::Ok: return Answer::Ok;
      // Covers the Cancel button and every result not listed above.
      default: return Answer::Cancel;
    }
  }

  // Filters are joined by two semicolons: in "Text (*.txt);;All (*)" the entry "All (*)" has index
  // 1. Gives -1 when the selected text is not among them.
  static int indexOf(const QString& filter, const QString& selected) {
    return int(filter.split(QStringLiteral(";;")).indexOf(selected));
  }

  QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       int* filterIndex) override {
    QString selected;
    // The caller counts filters from 0 while Qt wants the filter's text. An index past the end
    // gives an empty string, which preselects nothing.
    if (filterIndex && *filterIndex >= 0) selected = filter.split(QStringLiteral(";;")).value(*filterIndex);
    const QString f = QFileDialog::getOpenFileName(parent, caption, startAt(dir), filter, &selected);
    // After a cancel the caller's index keeps its value.
    if (filterIndex && !f.isEmpty()) *filterIndex = indexOf(filter, selected);
    remember(f, false);
    return f;
  }

  QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       int* filterIndex) override {
    QString selected;
    if (filterIndex && *filterIndex >= 0) selected = filter.split(QStringLiteral(";;")).value(*filterIndex);
    // Replacing an existing file is asked by the caller, after it has
    // settled the extension.
    const QString f = QFileDialog::getSaveFileName(parent, caption, startAt(dir), filter, &selected,
                                                   QFileDialog::DontConfirmOverwrite);
    // As in openFileName, the index changes only when a name was chosen, so the caller can use it
    // to settle the extension.
    if (filterIndex && !f.isEmpty()) *filterIndex = indexOf(filter, selected);
    remember(f, false);
    return f;
  }

  QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override {
    const QStringList files = QFileDialog::getOpenFileNames(parent, caption, startAt(dir), filter);
    // The dialog picks its files from one folder, so the first tells where that was.
    if (!files.isEmpty()) remember(files.first(), false);
    return files;
  }

  QString folder(QWidget* parent, const QString& caption, const QString& dir) override {
    const QString chosen = QFileDialog::getExistingDirectory(parent, caption, startAt(dir));
    // The chosen path is itself the folder to remember, not its parent.
    remember(chosen, true);
    return chosen;
  }

  std::optional<QColor> colour(QWidget* parent, const QColor& initial) override {
    const QColor c = QColorDialog::getColor(initial, parent);
    // getColor() returns an invalid colour when the user cancels.
    if (!c.isValid()) return std::nullopt;
    return c;
  }

  std::optional<QFont> font(QWidget* parent, const QFont& initial) override {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    // On cancel getFont() returns the initial font, so only ok tells a cancel from accepting it
    // unchanged.
    if (!ok) return std::nullopt;
    return f;
  }
};

std::unique_ptr<Service>& current() {
  // Created on first use, so it is ready even for a call made while other static objects are being
  // set up.
  static std::unique_ptr<Service> s = std::make_unique<DialogService>();
  return s;
}

}  // namespace

// The default for a service that offers no font chooser; callers see the same result as a cancel.
std::optional<QFont> Service::font(QWidget*, const QFont&) { return std::nullopt; }

// The reference is good only as long as that service stays alive, so fetch it anew instead of
// keeping it across setService().
Service& service() { return *current(); }

std::unique_ptr<Service> setService(std::unique_ptr<Service> s) {
  // Null brings back the standard dialogs, so service() has an object to return after each call.
  // The fresh DialogService starts with no remembered folder.
  if (!s) s = std::make_unique<DialogService>();
  // After the swap s holds the previous service. The caller owns it and can pass it back later to
  // restore it; dropping the result destroys it.
  std::swap(current(), s);
  return s;
}

void notice(const QString& text, QWidget* parent) {
  service().message(parent, ApplicationTitle, text, Icon::Information, Buttons::Ok);
}

void error(const QString& text, QWidget* parent) {
  service().message(parent, ErrorCaption, text, Icon::Error, Buttons::Ok);
}

void show(const QString& caption, const QString& text, Icon icon, QWidget* parent) {
  service().message(parent, caption, text, icon, Buttons::Ok);
}

bool question(const QString& text, QWidget* parent) { return question(ApplicationTitle, text, parent); }

bool question(const QString& caption, const QString& text, QWidget* parent) {
  // Any answer other than Yes counts as no, so a caller may treat true as explicit consent.
  return service().message(parent, caption, text, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

}  // namespace notices
