#pragma once

#include <QMainWindow>

// True from the main window's creation until its first showing has finished:
// tree double-clicks do nothing meanwhile.
extern bool StartingUp;

class TTessary1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TTessary1(QWidget* parent = nullptr);
  ~TTessary1() override;

  void FormCreate();
  // The first showing finishes start-up and removes the splash window.
  void FormShow();
  bool ConnectWithLogin(const QString& fileName);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool shown_ = false;
};

extern TTessary1* Tessary1;
