#pragma once

#include <QWidget>

// The splash window shown while the forms are created.
class TLoadForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TLoadForm1(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

extern TLoadForm1* LoadForm1;
