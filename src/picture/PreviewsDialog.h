#pragma once
// The previews dialog: a list of effect pages, each with its controls, and
// the picture beside its live preview. The picture window opens it with
// the pages a command names; on OK it reports the effect of the page shown
// with its values, for the window to apply at full size. Opened without
// applying, it is a place to try effects out: Close only.

#include "picture/EffectDialogs.h"

#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QStackedWidget;

// One control of a page: a number from min to max, or (choices set) one of
// the texts separated by "|", its index the value.
struct PreviewParam {
  const char* label;
  int min = 0, max = 0, value = 0;
  const char* choices = nullptr;
};

struct PreviewPage {
  const char* name;
  std::vector<PreviewParam> params;
  // The page's operation from its values, for a picture of the given size.
  std::function<imageops::Operation(const std::vector<int>& values, QSize picture)> operation;
  int columns = 1;  // controls side by side (the user filter's 3 x 3 kernel)
};

// Every page the dialog can show, by name.
const std::vector<PreviewPage>& PreviewPages();

class TPreviews : public EffectDialog {
  Q_OBJECT
 public:
  // pages: names of PreviewPages(), in the order shown (unknown ones are
  // left out); canApply: OK reports the effect, else the dialog only closes.
  TPreviews(QWidget* parent, const QStringList& pages, bool canApply);
  QListWidget* Pages = nullptr;
  QStackedWidget* Stack = nullptr;
  // Set by OK: the effect applied.
  std::optional<imageops::Operation> Applied;

  void OKBtn1Click() override;
  // The shown page's operation with its values, for the handed-over picture.
  std::optional<imageops::Operation> CurrentOperation() const;
  // Sets the shown page's value number index (a spin box or choice).
  void setValue(int index, int value);

 protected:
  void FormShow() override;

 private:
  void preview();
  std::vector<const PreviewPage*> pages_;
  std::vector<std::vector<std::function<int()>>> readers_;
  std::vector<std::vector<std::function<void(int)>>> writers_;
};
