#pragma once
// The internet dialog: an address typed or picked from the list kept in
// "PictList.Ini" is opened - a picture in a picture window that loads it
// from the internet, a multimedia or text address in the player or the
// document window. Only http and https addresses are opened. Modeless,
// made once at start-up; the list is read at each showing and written back
// at each close unless it was emptied.

#include "picture/PictureDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;

namespace pictlist {

inline constexpr const char* kFileName = "PictList.Ini";

// The addresses of the file in order; none when it is missing.
QStringList Load(const QString& path);
// Writes the addresses, one a line; an empty list leaves the file as it is.
// False when the file could not be written.
bool Save(const QString& path, const QStringList& addresses);

}  // namespace pictlist

class TGetURL1 : public PictureDialog {
  Q_OBJECT
 public:
  explicit TGetURL1(QWidget* parent = nullptr);

  // Frame1, OKBtn1, CancelBtn, HelpBtn: PictureDialog's; Heading is Label1.
  QLineEdit* Text1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;
  QString ListFile;

  void FormShow() override;
  void FormActivate();
  void ApplyColors() override;
  void LoadList();
  bool SaveList();
  QStringList Lines() const;
  void ListBox1Click();
  // The open action: double-click in the list, Enter in the address box, OK.
  void ListBox1DblClick();
  void OKBtn1Click() override { ListBox1DblClick(); }
  void ListBox1Delete();
  void Copy1Click();
  void Paste1Click();
  void done(int result) override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void moveToTop(int top);
};

extern TGetURL1* GetURL1;

void RegisterGetURL();
