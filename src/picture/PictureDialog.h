#pragma once
// What the picture window's dialogs share: a gradient frame filling the
// form with a heading, the dialog's own controls below it, and a row of
// "OK", "Cancel" and "Help" glow buttons; the scheme's SelectionWindow
// colours at every showing.
//
// Closing: OK accepts (OKBtn1Click, which subclasses extend and end with
// accept()); every other way out (Cancel, Esc, the close box) goes through
// reject(), which sets AppGlobals.Cancelled unless the dialog stores
// nothing on Cancel. Callers show the dialog with exec() and test
// AppGlobals.Cancelled (or exec's result) afterwards.

#include <QDialog>
#include <QString>

class GlowButton;
class GradientPanel;
class QHBoxLayout;
class QVBoxLayout;
class SmoothLabel;

class PictureDialog : public QDialog {
  Q_OBJECT
 public:
  PictureDialog(QWidget* parent, const char* objectName, const QString& caption, const QString& helpPage);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Heading = nullptr;  // the heading; each form names it (Label1, Label0)
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  virtual void OKBtn1Click() { accept(); }
  void CancelBtnClick() { reject(); }
  void HelpBtnClick();
  void reject() override;

 protected:
  // The area between heading and buttons for the dialog's controls.
  QVBoxLayout* body() const { return body_; }
  QHBoxLayout* buttonRow() const { return buttons_; }
  // Whether Cancel reports itself through AppGlobals.Cancelled (dialogs
  // whose caller reads back the value it handed in say no).
  void setCancelSetsFlag(bool on) { cancelSetsFlag_ = on; }
  // The showing's steps of the dialog (values to controls); colours first.
  virtual void FormShow() {}
  // Paints the frame, heading and buttons; dialogs add their controls.
  virtual void ApplyColors();
  void showEvent(QShowEvent* e) override;
  // A glow button of the dialog's look, in the frame.
  GlowButton* makeButton(const char* name, const QString& caption, const QString& hint = {});

 private:
  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  QString helpPage_;
  bool cancelSetsFlag_ = true;
};
