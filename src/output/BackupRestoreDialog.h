#pragma once
// The backup and restore dialog: saves the catalogue and the package
// template into a folder the user picks, or puts such copies back and has
// the main window reload its trees. Made once at start-up, shown modeless
// with one of its two options chosen.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/work/Background.h"

class QLabel;
class QProgressBar;
class QRadioButton;
class GlowButton;
class GradientPanel;
namespace backup {
struct PreparedRestore;
}

class TBkUpRest1 : public QDialog {
  Q_OBJECT
 public:
  explicit TBkUpRest1(QWidget* parent = nullptr);
  ~TBkUpRest1() override;

  GradientPanel* Panel1 = nullptr;
  QRadioButton* RDOPTION1 = nullptr;  // backup
  QRadioButton* RDOPTION2 = nullptr;  // restore
  QLabel* Label1 = nullptr;           // what a run is doing
  QProgressBar* ProgressBar1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtn_Click();
  // Each starts its run (off the GUI thread) and returns whether it began;
  // the dialog closes when the run ends, or at once when nothing begins.
  bool BackupPelmora();
  bool RestorePelmora();
  bool Busy() const { return task_ != nullptr; }

 signals:
  // A backup or restore ended (done, failed or cancelled).
  void runFinished();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void InitColors();
  // The password of a backed-up catalogue that opens with none this run
  // knows, asked until it opens the copy; nothing when the user cancelled.
  std::optional<QString> AskBackupPassword(const QString& copy);
  void StartRun(work::Job* task, const QString& what, std::function<void(bool cancelled)> ended);
  void EndRun();
  QPointer<work::Job> task_;
  QString lastFolder_;
  // The copies a restore run is making, removed if the run never finishes.
  std::shared_ptr<backup::PreparedRestore> pending_;
};

extern TBkUpRest1* BkUpRest1;
