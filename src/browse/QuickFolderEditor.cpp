/*
 * Lets the user put together an ordered list of folders with filters, where the rows of ListBox1
 * are the working copy and the file is touched only on reading and on OK. Showing the dialog runs
 * FormShow, which fills the filter box, points Shell at the explorer's folder and loads the saved
 * rows. Add builds a row from Shell and the filter box, with LastFocus deciding which half of
 * Shell supplies the folder. The other edit buttons change the rows alone. OK passes the row texts
 * to the free function SaveFolderList, so the text of a row is exactly what gets stored.
 */
#include "browse/QuickFolderEditor.h"

#include "browse/FolderList.h"
#include "browse/ExplorerViews.h"
#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"

#include <QComboBox>
#include <QShowEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTreeView>
#include <QVBoxLayout>

TSetFolder1* SetFolder1 = nullptr;


TSetFolder1::TSetFolder1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SetFolder1"));
  setWindowTitle(QStringLiteral("Select List of Folders for Quick Viewing"));
  setModal(false);
  Panel1 = DialogFrame(this);
  auto* lay = new QGridLayout(Panel1);
  lay->setContentsMargins(10, 8, 10, 8);
  lay->setHorizontalSpacing(10);

  Label1 = new QLabel(QStringLiteral("Select Folders and Filter Settings for Folder List"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont f = Label1->font();
  f.setBold(true);
  Label1->setFont(f);
  lay->addWidget(Label1, 0, 0, 1, 2);

  Shell = new ShellPane(false, Panel1);
  Shell->tree()->setObjectName(QStringLiteral("PTxShTree1"));
  Shell->listView()->setObjectName(QStringLiteral("PTxShList1"));
  Shell->detailsView()->setObjectName(QStringLiteral("PTxShList1Details"));
  Shell->setStyle(ShellPane::Details);
  Shell->setMinimumSize(520, 300);
  lay->addWidget(Shell, 1, 0);

  CMBFILTER = new QComboBox(Panel1);
  CMBFILTER->setObjectName(QStringLiteral("CMBFILTER"));
  CMBFILTER->setToolTip(QStringLiteral("Select Filter for Selected Folder"));
  lay->addWidget(CMBFILTER, 2, 0);

  ListBox1 = new QListWidget(Panel1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setToolTip(QStringLiteral("List of Folders and File Filters for Folder"));
  ListBox1->setMinimumWidth(300);
  auto* right = new QVBoxLayout;
  right->addWidget(ListBox1, 1);
  auto* edit = new QHBoxLayout;
  SSAddFileBtn = DialogButton(Panel1, "SSAddFileBtn", QStringLiteral("Add"),
                        QStringLiteral("Select Folder with Filter Settings below for Folder List"));
  SSDelFileBtn =
      DialogButton(Panel1, "SSDelFileBtn", QStringLiteral("Delete"), QStringLiteral("Delete Selected Folder From Folder List"));
  SSDelAllBtn = DialogButton(Panel1, "SSDelAllBtn", QStringLiteral("Clear"), QStringLiteral("Clear all Folders in List"));
  SSUpBtn = DialogButton(Panel1, "SSUpBtn", QStringLiteral("Up"),
                   QStringLiteral("Move Selected or Highlighted Folder Up one Position"));
  SSDownBtn = DialogButton(Panel1, "SSDownBtn", QStringLiteral("Down"),
                     QStringLiteral("Move Selected or Highlighted Folder Down one Position"));
  for (GlowButton* b : {SSAddFileBtn, SSDelFileBtn, SSDelAllBtn, SSUpBtn, SSDownBtn}) {
    b->setMinimumWidth(60);
    // Without focus on click, pressing one of these leaves the keyboard focus in the tree, list or
    // box where the user was working.
    b->setFocusPolicy(Qt::NoFocus);
    edit->addWidget(b);
  }
  right->addLayout(edit);
  // Spans rows 1 and 2, so the folder list and its buttons stand beside both the Shell pane and
  // the filter box under it.
  lay->addLayout(right, 1, 1, 2, 1);
  lay->setColumnStretch(0, 3);
  lay->setColumnStretch(1, 2);
  lay->setRowStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  OKBtn1 = DialogButton(Panel1, "OKBtn1", QStringLiteral("OK"),
                  QStringLiteral("Set Folder and Filter  List for File Explorer on main window"));
  CancelBtn =
      DialogButton(Panel1, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Close Folder and Filter Setting Window"));
  HelpBtn = DialogButton(Panel1, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help with Folder and Filter Setting Window"));
  OKBtn1->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKBtn1);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  buttons->addWidget(HelpBtn);
  lay->addLayout(buttons, 3, 0, 1, 2);

  // The activated signal comes only from a choice by the user, not from setCurrentIndex, which is
  // why FormShow sets the masks itself.
  connect(CMBFILTER, &QComboBox::activated, this, &TSetFolder1::CMBFILTERClick);
  connect(SSAddFileBtn, &QPushButton::clicked, this, &TSetFolder1::SSAddFileBtnClick);
  connect(SSDelFileBtn, &QPushButton::clicked, this, &TSetFolder1::SSDelFileBtnClick);
  connect(SSDelAllBtn, &QPushButton::clicked, this, &TSetFolder1::SSDelAllBtnClick);
  connect(SSUpBtn, &QPushButton::clicked, this, &TSetFolder1::SSUpBtnClick);
  connect(SSDownBtn, &QPushButton::clicked, this, &TSetFolder1::SSDownBtnClick);
  connect(OKBtn1, &QPushButton::clicked, this, &TSetFolder1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TSetFolder1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TSetFolder1::HelpBtnClick);
  // These two handlers are how Add learns which half of Shell was used last; they store the
  // letters that SSAddFileBtnClick compares.
  connect(Shell, &ShellPane::treeEntered, this, [this] { LastFocus = QStringLiteral("T"); });
  connect(Shell, &ShellPane::listEntered, this, [this] { LastFocus = QStringLiteral("L"); });
  resize(920, 560);
}

TSetFolder1::~TSetFolder1() = default;

void TSetFolder1::showEvent(QShowEvent* e) {
  // Shown again while it is open: it keeps its edits.
  if (!e->spontaneous()) FormShow();
  QDialog::showEvent(e);
}

// Starts a fresh session on each show that the program asks for: rows left over from a cancelled
// edit are replaced by the saved list. LastFocus goes back to the tree, so Add works at once with
// the folder set below.
void TSetFolder1::FormShow() {
  LastFocus = QStringLiteral("T");
  ApplyColors();
  CMBFILTER->clear();
  const QStringList names = FilterNames();
  // FilterMaxIndex is inclusive, so 3 allows four entries, and a shorter name list ends the loop
  // earlier. Entries keep their position in FilterNames, because the same index picks the mask and
  // goes into the saved row.
  for (int i = 0; i <= AppGlobals.FilterMaxIndex && i < names.size(); ++i) CMBFILTER->addItem(names[i]);
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  // With 4 entries a stored index of 9 becomes 3; with an empty box the result is 0 and the box
  // still has no current entry.
  const int index = std::clamp(AppGlobals.FilterIndex, 0, std::max(0, int(CMBFILTER->count()) - 1));
  CMBFILTER->setCurrentIndex(index);
  QString folder = AppGlobals.ExplorerFolder;
  // A stored folder that has since been removed or unplugged gives way to the home folder.
  if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
  Shell->setFolder(folder);
  Shell->setMasks(FilterMasks().value(index));
  ReadFolderList();
}

void TSetFolder1::ApplyColors() {
  PaintForm(this, Panel1);
  PaintLabels({Label1});
  PaintListBoxes({Shell->tree(), Shell->listView(), Shell->detailsView(), ListBox1, CMBFILTER});
  Shell->setGridLines(AppGlobals.GridLines);
  PaintGlowButtons(
      {SSAddFileBtn, SSDelFileBtn, SSDelAllBtn, SSUpBtn, SSDownBtn, OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, Shell->tree(), Shell->listView(), Shell->detailsView(), ListBox1, CMBFILTER});
}

void TSetFolder1::CMBFILTERClick(int index) { Shell->setMasks(FilterMasks().value(index)); }

// Adds a row at the end without looking for an equal one, so a folder may appear several times,
// for instance with different filters. In the tree the current folder counts; in the list only a
// selected folder does, and a selected file adds nothing.
void TSetFolder1::SSAddFileBtnClick() {
  QString folder;
  if (LastFocus == QLatin1String("T")) {
    folder = Shell->folder();
  } else if (LastFocus == QLatin1String("L")) {
    const QString picked = Shell->selectedPath();
    // Only a folder goes into the list, whatever its name looks like.
    if (!picked.isEmpty() && QFileInfo(picked).isDir()) folder = picked;
  }
  // An empty filter box has index -1, and a row cannot be built without a filter.
  if (folder.isEmpty() || CMBFILTER->currentIndex() < 0) return;
  ListBox1->addItem(FolderListLine(folder, CMBFILTER->currentText(), CMBFILTER->currentIndex()));
}

QStringList TSetFolder1::Lines() const {
  QStringList lines;
  for (int i = 0; i < ListBox1->count(); ++i) lines << ListBox1->item(i)->text();
  return lines;
}

// Replaces all rows at once. Clearing the box loses the current row, so the caller says which one
// to select again; a number outside the list selects none.
void TSetFolder1::setLines(const QStringList& lines, int selected) {
  ListBox1->clear();
  ListBox1->addItems(lines);
  if (selected >= 0 && selected < ListBox1->count()) ListBox1->setCurrentRow(selected);
}

void TSetFolder1::SSDelFileBtnClick() {
  const int row = ListBox1->currentRow();
  // A row can be current without being selected, for example after Ctrl+click takes the selection
  // off, and then nothing is deleted.
  if (row < 0 || !ListBox1->item(row)->isSelected()) return;
  // takeItem hands ownership of the item to the caller, so it has to be deleted here.
  delete ListBox1->takeItem(row);
}

void TSetFolder1::SSDelAllBtnClick() { ListBox1->clear(); }

void TSetFolder1::SSUpBtnClick() {
  QStringList lines = Lines();
  const int row = ListBox1->currentRow();
  // The move is done on a copy of the rows, and the returned number is the line's new place. If it
  // equals the old one, the box is not rebuilt and keeps its selection.
  const int moved = MoveLineUp(lines, row);
  if (moved != row) setLines(lines, moved);
}

void TSetFolder1::SSDownBtnClick() {
  QStringList lines = Lines();
  const int row = ListBox1->currentRow();
  const int moved = MoveLineDown(lines, row);
  if (moved != row) setLines(lines, moved);
}

// The leading :: is needed here and in ReadFolderList, since the member of the same name hides the
// free function.
bool TSetFolder1::SaveFolderList() { return ::SaveFolderList(FolderListPath(), Lines()); }

// Empties the box before reading, so when no list comes back the box stays empty and the result is
// false.
bool TSetFolder1::ReadFolderList() {
  ListBox1->clear();
  const std::optional<QStringList> lines = ::ReadFolderList(FolderListPath());
  if (!lines) return false;
  ListBox1->addItems(*lines);
  return true;
}

void TSetFolder1::OKBtn1Click() {
  // After a failed save the dialog stays open with the rows intact, so the user can try again.
  if (!SaveFolderList()) {
    notices::error(QStringLiteral("The Folder List could not be Saved - ") + FolderListPath(), this);
    return;
  }
  accept();
}

// Only closes the dialog; the edited rows stay in the box until the next FormShow reads the file
// over them.
void TSetFolder1::CancelBtnClick() { reject(); }

void TSetFolder1::HelpBtnClick() { ShowHelpPage(QStringLiteral("selecting folders fo a quick list.htm")); }
