#pragma once
// A modal chooser of one name from a list shown as icons (the groups, the
// stored slide shows). Showing it sets AppGlobals.Cancelled; only OK clears
// it, after handing the chosen name to chosen(). The label reads the
// caption, then the caption and the chosen name.

#include <QDialog>
#include <QIcon>
#include <QStringList>

class QListWidget;
class GlowButton;
class GradientPanel;
class SmoothLabel;

class TListChooser : public QDialog {
  Q_OBJECT
 public:
  struct Texts {
    const char* objectName;
    QString title;
    QString label;  // "Group:"
    QString okHint;
    QString cancelHint;
    QString helpHint;
    QString helpPage;
  };

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QListWidget* ListView1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void ApplyColors();
  void ListView1Click();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  TListChooser(const Texts& texts, QWidget* parent);

  // The names to offer, in order, and the icon each wears.
  virtual QStringList names() const = 0;
  virtual QIcon icon() const = 0;
  virtual void chosen(const QString& name) = 0;

  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the frame's close button cancel

 private:
  Texts texts_;
};
