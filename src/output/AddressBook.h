#pragma once
// The address book: named e-mail addresses kept in "MailAddr.MLS", one
// "name | address" line each, in the order they were added. Chosen
// addresses go into the e-mail window's To box while that window is open.

#include <QDialog>

class GlowButton;
class GradientPanel;
class QLineEdit;
class QListWidget;
class QMenu;
class SmoothLabel;

// What the address book uses of the e-mail window.
class AddressTarget {
 public:
  virtual ~AddressTarget() = default;
  virtual QString toText() const = 0;
  virtual void setToText(const QString& text) = 0;
  virtual QStringList toItems() const = 0;
  virtual void addToItem(const QString& text) = 0;
  // The window's Copy, Cut and Paste commands.
  virtual void setClipboardCommandsEnabled(bool enabled) = 0;
};

// The e-mail window registers itself while it exists; null otherwise.
void setAddressTarget(AddressTarget* target);
AddressTarget* addressTarget();

class TMailAddr1 : public QDialog {
  Q_OBJECT
 public:
  explicit TMailAddr1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  SmoothLabel* Label2 = nullptr;
  QLineEdit* Text1 = nullptr;  // name
  QLineEdit* Text2 = nullptr;  // address
  QListWidget* ListBox1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* SelectBtn = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;  // Copy, Cut and Paste on the two boxes

  static QString fileName();  // the program folder's "MailAddr.MLS"
  bool LoadEMailList();
  bool SaveEMailList();
  // True when a line, in upper case, equals text (given in upper case).
  bool ChkDuplicates(const QString& text) const;

  void FormShow();
  void InitColors();
  void OKBtn1Click();
  void SelectBtnClick();
  void ListBox1Click();
  void ListBox1DblClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

extern TMailAddr1* MailAddr1;
