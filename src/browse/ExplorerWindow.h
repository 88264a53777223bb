#pragma once
// The explorer: the window in which the user browses disks and folders,
// narrows the file list by a file-type filter, walks a history of visited
// folders and the quick folder list, creates folders, searches the disk,
// shows a folder's pictures as thumbnails, and picks the files that go into
// the current album or play list (dragged onto a catalogue tree, through
// the main window's Add commands, or all at once with "Add all"). It exists
// at most once (AppGlobals.FindWindowOpen).

#include "browse/FileSearch.h"
#include "browse/FolderHistory.h"
#include "browse/FolderList.h"
#include "core/ExplorerFiles.h"
#include "core/ItemKinds.h"
#include "platform/finder/FileFinder.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class GradientPanel;
class GlowButton;
class QComboBox;
class QListView;
class QTreeView;
class ShellPane;
namespace work {
class Job;
}

// The target of "Add all" under a filter: the filters of pictures, sounds,
// music, video and documents have one; the others (30, 35, 36, 37) none.
std::optional<Kind> AddTargetOf(int filterIndex);
// The question asked before adding, naming the current list of the kind.
QString AddQuestion(Kind kind);
// Whether "Add all" marks a listed item: a file with an extension that is
// not ".ZIP" or ".CAB"; never a folder.
bool MarkedForAdd(const QString& name, bool isFolder);
// The folder the explorer opens on: the stored one when it is an existing
// folder, otherwise (never set, "\", a Windows path, gone) the home folder.
QString ExplorerStartFolder(const QString& stored);

class TMDIChild8 : public QWidget, public ExplorerFileList {
  Q_OBJECT
 public:
  explicit TMDIChild8(QWidget* parent = nullptr);
  ~TMDIChild8() override;

  // ---- components
  GradientPanel* Panel1 = nullptr;  // the tool bar's background
  GlowButton* TFindBtn = nullptr;
  GlowButton* TFindNxtBtn = nullptr;
  GlowButton* TNewFldrBtn = nullptr;
  GlowButton* IconsLargBtn = nullptr;
  GlowButton* IconsSmallBtn = nullptr;
  GlowButton* IconListBtn = nullptr;
  GlowButton* IconReportBtn = nullptr;
  GlowButton* FoldrUpBtn = nullptr;
  GlowButton* TThumbBtn = nullptr;
  GlowButton* TBackBtn = nullptr;
  GlowButton* TFrwdBtn = nullptr;
  QComboBox* CMBFILTER = nullptr;
  GlowButton* FPictBtn = nullptr;
  GlowButton* FVideoBtn = nullptr;
  GlowButton* FMusicBtn = nullptr;
  GlowButton* FWaveBtn = nullptr;
  GlowButton* FTextBtn = nullptr;
  GlowButton* FDataBtn = nullptr;
  GlowButton* FAllBtn = nullptr;
  GlowButton* FolderBtn = nullptr;
  GlowButton* TAddFldrBtn = nullptr;
  GlowButton* TSetFontBtn = nullptr;
  GlowButton* THelpBtn = nullptr;
  ShellPane* Shell = nullptr;  // PTShellTree1 beside PTShellList1
  QTreeView* PTShellTree1 = nullptr;
  QListView* PTShellList1 = nullptr;         // large icons, small icons, list
  QTreeView* PTShellList1Details = nullptr;  // details

  QString LastFindMask;
  bool Dragging = false;

  // ---- routines
  void ApplyExplorerColors();
  void ApplyViewStyle();
  void SelectFilter(int index);
  bool IsInHistory(const QString& folder) const;
  bool LoadFolderList();
  void TBrowseBtn_Click();
  void ToggleSearch(const QString& mask);

  // ---- handlers
  void FormShow();
  void FormClose();
  void TFindBtnClick();
  void TFindNxtBtnClick();
  void TNewFldrBtnClick();
  void ViewStyleClick(int style);
  void FoldrUpBtnClick();
  void TThumbBtnClick();
  void TBackBtnClick();
  void TFrwdBtnClick();
  void CMBFILTERClick(int index);
  void FolderBtnClick();
  void TAddFldrBtnClick();
  void TSetFontBtnClick();
  void THelpBtnClick();
  void PTShellList1Change(const QString& name);
  void PTShellList1DblClick(const QString& path, bool isFolder);
  void PTShellList1FolderChanged(const QString& folder);

  // The list's FileFilter: the ";"-separated masks of the listed files.
  QString FileFilter() const;
  void SetFileFilter(const QString& masks);
  const FolderHistory& History() const { return history_; }  // ListBox2
  const QuickFolderWalk& QuickFolders() const { return quickFolders_; }  // ListBox1
  bool SearchBusy() const;

  // ---- ExplorerFileList
  QString folder() const override;
  void setFolder(const QString& folder, std::function<void()> then = {}) override;
  bool loading() const override;
  int count() const override;
  QString path(int i) const override;
  QString caption(int i) const override;
  bool isFolder(int i) const override;
  bool isSelected(int i) const override;
  void setSelected(int i, bool selected) override;
  bool dragging() const override { return Dragging; }
  void clearDragging() override { Dragging = false; }
  bool isDragSource(const QObject* source) const override;

 signals:
  // The list holds all the items of folder (tests and builders wait on it).
  void folderLoaded(const QString& folder);
  // A search ended: found, not found or stopped.
  void searchEnded();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  GlowButton* toolButton(const char* name, const QString& glyph, const QString& hint);
  void buildToolBar(QWidget* bar);
  void updateAddButton();
  void setMainCaption(const QString& text);
  void startSearch(const finder::SearchPlan& plan);
  void searchFinished(const finder::ResumableFinder::Result& r, const finder::SearchPlan& plan);
  void searchStopped();
  void setFindPicture(bool searching);
  void whenLoaded(std::function<void()> then);

  FolderHistory history_;
  QuickFolderWalk quickFolders_;
  bool shown_ = false;
  bool showing_ = false;  // ExplorerShowing
  bool closed_ = false;
  QPointer<work::Job> search_;
  // A search asked for while the last one is still winding down.
  std::optional<finder::SearchPlan> pendingSearch_;
  // Where the next search begins, as the find dialog last said.
  std::optional<SearchStart> pendingStart_;
  std::vector<std::function<void()>> afterLoad_;
};

extern TMDIChild8* MDIChild8;
