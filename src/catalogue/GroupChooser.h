#pragma once
// The modal group chooser: the groups as icons; OK makes the chosen one the
// current group (what new records receive).

#include "core/ListChooser.h"

class TSelGroup1 : public TListChooser {
  Q_OBJECT
 public:
  explicit TSelGroup1(QWidget* parent = nullptr);

 protected:
  QStringList names() const override;
  QIcon icon() const override;
  void chosen(const QString& name) override;
};

extern TSelGroup1* SelGroup1;
