#pragma once
// The modal slide show chooser of the main window's "Run Slide Show": the
// stored shows as icons. OK leaves the chosen name in
// AppGlobals.SlideShowName.

#include "core/ListChooser.h"

class TSelSShow1 : public TListChooser {
  Q_OBJECT
 public:
  explicit TSelSShow1(QWidget* parent = nullptr);

 protected:
  QStringList names() const override;
  QIcon icon() const override;
  void chosen(const QString& name) override;
};

extern TSelSShow1* SelSShow1;
