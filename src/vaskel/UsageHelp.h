#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

// Six lines on how the password window is used; shown modeless.
class THelpFrm1 : public QDialog {
  Q_OBJECT
 public:
  explicit THelpFrm1(QWidget* parent = nullptr);

  std::array<QLabel*, 6> Lines{};
  QPushButton* OKBtn = nullptr;

  void OKBtnClick();
};
