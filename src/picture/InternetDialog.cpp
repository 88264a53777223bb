/*
 * Opens web addresses that are typed in or picked from a list kept in a text file. Each showing
 * reads the file into ListBox1, and choosing a row copies it into Text1. The open action reads
 * Text1 alone, so a typed and a picked address take the same path. Row deletions stay in the list
 * box until done() writes the rows back. ListFile is set in FormShow, so a showing has to come
 * before any load or save.
 */
#include "picture/InternetDialog.h"

#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/TextFiles.h"
#include "platform/fetch/UrlFetch.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

TGetURL1* GetURL1 = nullptr;

namespace pictlist {

// A file that cannot be read and one with only blank lines both give an empty list. Trimming only
// serves the blank test: kept lines retain their outer spaces.
QStringList Load(const QString& path) {
  const std::optional<QStringList> lines = textfiles::readLines(path);
  if (!lines) return {};
  QStringList out;
  for (const QString& l : *lines)
    if (!l.trimmed().isEmpty()) out << l;
  return out;
}

bool Save(const QString& path, const QStringList& addresses) {
  // Emptying the list and closing therefore brings the old rows back at the next showing. It also
  // keeps a list that failed to load from being written over the file.
  if (addresses.isEmpty()) return true;
  return textfiles::writeLines(path, addresses);
}

}  // namespace pictlist

TGetURL1::TGetURL1(QWidget* parent)
    : PictureDialog(parent, "GetURL1", QStringLiteral("Get Pictures and Multimedia Files on the Internet"),
                    QStringLiteral("viewing pictures and multimedia on the internet.htm")) {
  setModal(false);
  // Closing is no answer anyone waits for.
  setCancelSetsFlag(false);
  Heading->setText(QStringLiteral("Enter the Address of a Picture or Multimedia File on the Internet"));

  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setToolTip(QStringLiteral("Enter the File URL to find on the Internet"));
  // Without this policy the line edit shows its own menu and customContextMenuRequested is not
  // emitted.
  Text1->setContextMenuPolicy(Qt::CustomContextMenu);
  body()->addWidget(Text1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Copy1 = PopupMenu1->addAction(QStringLiteral("&Copy"));
  Copy1->setObjectName(QStringLiteral("Copy1"));
  Copy1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  Paste1 = PopupMenu1->addAction(QStringLiteral("&Paste"));
  Paste1->setObjectName(QStringLiteral("Paste1"));
  Paste1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));

  ListBox1 = new QListWidget(Frame1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setToolTip(QStringLiteral("Successful URLs"));
  ListBox1->installEventFilter(this);
  body()->addWidget(ListBox1, 1);

  OKBtn1->setToolTip(QStringLiteral("Display the Selected Picture or Play Multimedia Files on the Internet"));
  CancelBtn->setToolTip(QStringLiteral("Cancel Displaying Files on the Internet"));
  HelpBtn->setToolTip(QStringLiteral("Help with Displaying Pictures and Playing Multimedia on the Internet"));

  connect(Text1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(Text1->mapToGlobal(at)); });
  connect(Copy1, &QAction::triggered, this, &TGetURL1::Copy1Click);
  connect(Paste1, &QAction::triggered, this, &TGetURL1::Paste1Click);
  // Both signals are needed: a row change covers the keyboard, while a click on the row that is
  // already current changes no row but must still restore its address after Text1 was edited.
  connect(ListBox1, &QListWidget::itemClicked, this, &TGetURL1::ListBox1Click);
  connect(ListBox1, &QListWidget::currentRowChanged, this, &TGetURL1::ListBox1Click);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TGetURL1::ListBox1DblClick);
  resize(620, 360);
}

// Activation comes again each time the user returns to the window, so position and colours are
// renewed then, not just at the first showing.
bool TGetURL1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TGetURL1::FormShow() {
  ListFile = paths::join(AppGlobals.ProgramFolder, QLatin1Char('\\') + QLatin1String(pictlist::kFileName));
  LoadList();
  // The address is what the user came to type.
  Text1->setFocus();
}

void TGetURL1::FormActivate() {
  moveToTop(150);
  if (AppGlobals.ColorsChanged) ApplyColors();
}

// Only the vertical position changes. With an available area starting at y = 30, a top of 150
// moves the window to y = 180.
void TGetURL1::moveToTop(int top) {
  const QScreen* screen = this->screen();
  const int screenTop = screen ? screen->availableGeometry().top() : 0;
  if (y() != screenTop + top) move(x(), screenTop + top);
}

void TGetURL1::ApplyColors() {
  PictureDialog::ApplyColors();
  PaintEntryFields({Text1});
  PaintListBoxes({ListBox1});
  PaintMenus({PopupMenu1});
  ApplyBoldText({Text1, ListBox1});
}

void TGetURL1::LoadList() {
  // The dialog is reused, so without clearing, each showing would append the file's rows to the
  // old ones.
  ListBox1->clear();
  ListBox1->addItems(pictlist::Load(ListFile));
}

QStringList TGetURL1::Lines() const {
  QStringList lines;
  for (int i = 0; i < ListBox1->count(); ++i) lines << ListBox1->item(i)->text();
  return lines;
}

bool TGetURL1::SaveList() { return pictlist::Save(ListFile, Lines()); }

void TGetURL1::ListBox1Click() {
  // A current row that is not selected leaves the text in Text1 alone.
  if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected()) Text1->setText(item->text());
}

// A double-click in the list works through Text1 too: its first click has already copied the row
// there.
void TGetURL1::ListBox1DblClick() {
  const QString address = Text1->text().trimmed();
  if (address.isEmpty()) return;
  // The address comes from outside: only web addresses are fetched.
  if (!fetch::WebAddress(address).isValid()) {
    notices::error(QStringLiteral("\"%1\" cannot be opened: only http and https addresses are.").arg(address), this);
    return;
  }
  moveToTop(400);
  AppGlobals.CurrentFile = address;
  const QString ext = AddressExtension(address);
  // An address without an extension is not classified; it goes on with default flags.
  const TFileTypeFlags kind = ext.isEmpty() ? TFileTypeFlags{} : ClassifyFileType(ext);
  if (kind.IsMultimediaFile || kind.IsTextFile || ext == QLatin1String(".COM")) {
    // The player or the document window, and nothing else.
    OpenFile(address);
    return;
  }
  // Anything else is taken for a picture (its reader tells if it is none).
  // Entered in the list of open windows as the file types would for a
  // picture, also when a query follows its extension.
  windows::open(windows::PictureRequest{address, false, true, -1, address});
  if (windows::Host* h = windows::host()) h->addOpenedItem(address);
  AppGlobals.LastOpenedFile = address;
}

void TGetURL1::ListBox1Delete() {
  const int row = ListBox1->currentRow();
  if (row < 0 || !ListBox1->item(row)->isSelected()) return;
  // takeItem hands the item over to the caller, so it must be deleted here. The file still holds
  // the address until the dialog closes.
  delete ListBox1->takeItem(row);
}

bool TGetURL1::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ListBox1 && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    ListBox1Delete();
    // Returning true keeps the key from reaching the list as well.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// Copies the whole address whatever is selected, whereas pasting inserts at the cursor or replaces
// the selection.
void TGetURL1::Copy1Click() { QGuiApplication::clipboard()->setText(Text1->text()); }

void TGetURL1::Paste1Click() { Text1->paste(); }

void TGetURL1::done(int result) {
  // Every way out (Cancel, Escape, the close box) writes the list back.
  if (!SaveList())
    notices::error(QStringLiteral("The list of addresses could not be written to \"%1\".").arg(ListFile), this);
  // The dialog closes even when the list could not be written; the user has been told by then.
  QDialog::done(result);
}

void RegisterGetURL() {
  windows::registerForm<TGetURL1>(windows::Form::GetURL1, GetURL1, [] { return new TGetURL1(windows::mainForm()); });
  windows::registerOpener<windows::InternetPictureRequest>([](const windows::InternetPictureRequest&) -> QWidget* {
    // Without an instance the request is answered with no window.
    if (!GetURL1) return nullptr;
    return windows::showModeless(GetURL1);
  });
}
