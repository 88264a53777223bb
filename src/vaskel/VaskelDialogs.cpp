#include "vaskel/VaskelDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vaskel {
namespace {

class RealDialogs final : public Dialogs {
 public:
  void notice(QWidget* parent, const QString& caption, const QString& text, NoticeKind kind) override {
    QMessageBox box(kind == NoticeKind::Warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                    QMessageBox::Ok, parent);
    box.exec();
  }

  QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
  }
};

// Created at first use with the real dialogs. The reference returned is to the owning pointer
// itself, which lets setDialogs exchange it in place.
std::unique_ptr<Dialogs>& current() {
  static std::unique_ptr<Dialogs> d = std::make_unique<RealDialogs>();
  return d;
}

}  // namespace

Dialogs& dialogs() { return *current(); }

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> d) {
  // Null brings the real dialogs back, so dialogs() never dereferences an empty pointer.
  if (!d) d = std::make_unique<RealDialogs>();
  std::swap(current(), d);
  // After the swap d holds the former service, which passes to the caller.
  return d;
}

void notice(QWidget* parent, const QString& text, NoticeKind kind) {
  dialogs().notice(parent, NoticeCaption, text, kind);
}

}  // namespace vaskel
