#pragma once
// The distribution window: the user gathers catalogue lists and items from
// the main window's five trees into a selection tree, then exports them as
// a package, imports a package, copies the pictures stored in the
// catalogue into a folder, or deletes the picture files on disk. One
// window at most; each run rewrites its mode's result log in the program
// folder. Long runs go off the GUI thread (export, unzip, import) or in
// steps (copy, delete), with progress and Cancel.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/ItemKinds.h"
#include "output/Packages.h"
#include "platform/work/Background.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QSplitter;
class GlowButton;
class GradientPanel;

// Free bytes less this margin must cover a copy.
inline constexpr qint64 DiskSpaceMargin = 50000;
// Whether freeBytes (-1: the disk could not be read) holds needed bytes
// and the margin.
bool EnoughDiskSpace(qint64 freeBytes, qint64 needed);
// Free bytes on the file system of a folder; -1 when it cannot be read.
qint64 FreeDiskSpace(const QString& folder);
// Tests set another source of free space; empty: the real one.
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
FreeSpaceProbe SetFreeSpaceProbe(FreeSpaceProbe probe);

// The file name a stored picture is copied to: the stored file name reduced
// to its last part, with the extension of the stored path when it has none.
// Empty (why in *why) when nothing usable is left ("", ".", "..").
QString CopyTargetName(const QString& pictFileName, const QString& pictPathName, QString* why = nullptr);

// The selection tree: accepts drops from the main window's five trees only.
class TDistributionTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TDistributionTree(QWidget* parent = nullptr);
  // The kind of a main tree a drag comes from; empty for any other source.
  std::function<std::optional<Kind>(const QObject* source)> kindOfSource;
  std::function<void(Kind)> dropped;
  std::function<void()> deletePressed;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TMDIChild7 : public QWidget {
  Q_OBJECT
 public:
  explicit TMDIChild7(QWidget* parent = nullptr);
  ~TMDIChild7() override;

  // --- components
  QSplitter* Splitter1 = nullptr;
  GradientPanel* Panel1 = nullptr;  // left: selection, location, status
  GradientPanel* Frame2 = nullptr;  // right: functions
  QLabel* DSLabel1 = nullptr;
  QLabel* DSLabel2 = nullptr;  // the mode's title
  QLabel* DSLabel3 = nullptr;
  QLabel* DSLabel4 = nullptr;              // status
  TDistributionTree* TreeView3 = nullptr;  // selection
  QTreeWidget* TreeView1 = nullptr;        // results (log view)
  QLineEdit* DSText1 = nullptr;            // location
  QProgressBar* ProgressBar1 = nullptr;    // a run's progress
  GlowButton* DSAutoBtn = nullptr;
  GlowButton* DSAddBtn = nullptr;
  GlowButton* ORAddAllBtn = nullptr;
  GlowButton* DsDelFileBtn = nullptr;
  GlowButton* DSDelAllBtn = nullptr;
  GlowButton* DSExportBtn = nullptr;
  GlowButton* DSImportBtn = nullptr;
  GlowButton* DSCopyBtn = nullptr;
  GlowButton* DSDeleteBtn = nullptr;
  GlowButton* DSLogBtn = nullptr;
  GlowButton* HelpBtn = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;

  // --- state
  QChar Mode;            // 'E', 'I', 'C' or 'D'
  QString PackagePath;   // the package database export writes or import reads
  QString ImportFolder;  // where imported items' files are
  bool LogView = false;

  // --- handlers
  void FormShow();
  void FormClose();
  void DSExportBtnClick();
  void DSImportBtnClick();
  void DSCopyBtnClick();
  void DSDeleteBtnClick();
  void DSAutoBtnClick();
  void DSAddBtnClick();
  void DSAddAllBtnClick();
  void DSDelFileBtnClick();
  void DSDelAllBtnClick();
  void DSLogBtn_Click();
  void HelpBtn_Click();
  void DSOKBtnClick();
  void CancelBtnClick();
  void DSText1DblClick();
  void TreeView3DblClick();
  void TreeView3Delete();

  // --- operations
  void ResetSelection();
  // Copies the kind's main tree nodes (the selected ones, or all) into the selection.
  void AddSelectedNodes(Kind k, bool all = false);
  // Absolute index of the first selection node whose upper-cased text is
  // upperText, any level; -1 when none.
  int FindSelectionNode(const QString& upperText) const;
  bool CheckCopyLocation();
  qint64 SelectionSize();
  bool CheckDiskSpace(qint64 needed);
  bool SaveDistributionLog(const QString& name);
  bool LoadDistributionLog(const QString& name);
  // The package file dialog of modes 'E' and 'I'.
  void PackageFileDialog();
  // Lists the package at PackagePath in the selection; false (said) when it
  // is refused or cannot be opened.
  bool LoadPackageTree();

  // The selection in tree order: lists and items, catalogue entries or
  // entries of the loaded package.
  std::vector<packages::Entry> SelectionEntries(bool fromPackage) const;
  // True while an export, unzip, import, copy or delete runs.
  bool Busy() const { return busy_; }
  QString StatusText() const;

 signals:
  // A run ended (finished, failed, cancelled or refused after it began).
  void runFinished();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ChooseMode(QChar mode);
  void SetStatus(const QString& text);
  void ApplyColors();
  void SetBusy(bool busy);
  void ShowProblems(const QString& heading, const QStringList& problems);
  // Runs fn(Control&) -> R off the GUI thread with progress and Cancel, then
  // done(result) here, also after a cancel.
  template <class R, class Fn, class Done>
  void StartTask(Fn fn, Done done);
  QTreeWidgetItem* KindRoot(Kind k) const;
  void AddResultLine(const QString& line);
  void FinishRun(const QStringList& lines, const QString& status, const QString& logName);

  // Mode 'E'
  bool ConfirmExportTarget(packages::PackageNames* names);
  void ExportPackage(const packages::PackageNames& names);
  // Mode 'I'
  void UnzipPackage();
  // A package that was refused or failed leaves nothing to import: what it
  // unpacked goes, and the location goes back to the package listed last.
  void DropPackage(const packages::Unpacked& unpacked);
  bool ConfirmImport();
  void ImportPackage();
  // Modes 'C' and 'D', one picture per step through the event loop.
  void RunPictureSteps(bool copying);
  void PictureStep();
  void CopyPictureFile(qint64 id);
  void DeletePictureFile(qint64 id);
  void EndPictureSteps();

  bool shown_ = false;
  bool busy_ = false;
  bool dialogUsed_ = false;
  QString dialogFolder_;
  std::optional<QString> packageKey_;  // the key PackagePath opened with
  // The package listed last in the selection, to go back to when a later
  // one is refused.
  struct Listed {
    QString path, importFolder;
    std::optional<QString> key;
  };
  Listed listed_;
  // What the packages listed in the selection unpacked: removed when their
  // import fails, kept once imported (the items point at them).
  std::vector<packages::Unpacked> unpacked_;
  QPointer<work::Job> task_;
  struct PictureRun;
  std::unique_ptr<PictureRun> pictureRun_;
};

extern TMDIChild7* MDIChild7;
