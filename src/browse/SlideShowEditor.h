#pragma once
// The slide show editor: the user collects pictures and audio files from
// the main window's catalogue trees (the selection, a drop, or the whole
// current album), orders them, sets the show's effects, tries a transition
// on a preview, saves the show under a name, reads it back and runs it. It
// exists at most once (AppGlobals.SlideDesignerOpen).
//
// The settings being edited live in one place, Settings; the controls only
// show it. A control changes its own value and nothing else; code that puts
// values into the controls does so with their signals blocked.

#include "browse/SlideShowStore.h"
#include "core/ItemKinds.h"

#include <QImage>
#include <QTreeWidget>
#include <QWidget>

#include <optional>

class GlowButton;
class GradientPanel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QSplitter;
class SlideView;
class SmoothLabel;

// The editor's tree: anything dropped on it asks for the main window's
// selection to be added.
class SlideShowTreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit SlideShowTreeWidget(QWidget* parent = nullptr);
 signals:
  void dropped();

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

// The kind of the main window's page on show (its tree is the visible one);
// nothing without a main window.
std::optional<Kind> ActiveCatalogPage();
// The leading number of a text ("5 Seconds" -> 5); 0 when there is none.
int LeadingNumber(const QString& text);
// Settings read from a catalogue, brought into the ranges the controls
// offer: the transition to the nearest of the list (-1: none), a window
// share outside 0..3 to full size, times to 1..30, widths to 0..20, an
// unknown effect to none.
SlideShowSettings ShownSettings(SlideShowSettings s);

class TMDIChild4 : public QWidget {
  Q_OBJECT
 public:
  explicit TMDIChild4(QWidget* parent = nullptr);
  ~TMDIChild4() override;

  // --- the settings being edited and the picture in the preview
  SlideShowSettings Settings = SlideShowSettings::editorStart();
  QString PreviewPath;

  // --- components
  GradientPanel* Frame1 = nullptr;
  GradientPanel* Frame2 = nullptr;
  QSplitter* Splitter1 = nullptr;
  SmoothLabel* Label1 = nullptr;  // "1. Create or Open Slide Show"
  SmoothLabel* Label2 = nullptr;  // "2. Create Transitional Effects"
  SmoothLabel* Label3 = nullptr;  // the show's name
  SmoothLabel* Label7 = nullptr;  // "3. Save and Run Slide Show"
  QList<SmoothLabel*> Captions;   // every caption label
  QComboBox* CMBSSNAME = nullptr;
  QLineEdit* Edit1 = nullptr;
  SlideShowTreeWidget* TreeView1 = nullptr;
  QGroupBox* RDEFFECT = nullptr;
  QButtonGroup* RDEFFECTItems = nullptr;
  QListWidget* ListBox1 = nullptr;
  QComboBox* CMBTRTIME = nullptr;
  QComboBox* CMBSSTIME = nullptr;
  QLineEdit* SSText0 = nullptr;  // frame colour and width
  QLineEdit* SSText4 = nullptr;  // window border colour and width
  QLineEdit* SSText1 = nullptr;  // background from
  QLineEdit* SSText3 = nullptr;  // background to
  QScrollBar* SSFrameScroll = nullptr;
  QScrollBar* SSWinScroll = nullptr;
  QCheckBox* CHKOMIT = nullptr;
  QCheckBox* CHKSIZE = nullptr;
  QGroupBox* RDWINDOW = nullptr;
  QButtonGroup* RDWINDOWItems = nullptr;
  SlideView* Image1 = nullptr;
  GlowButton* SlideNewBtn = nullptr;
  GlowButton* SlideAutoBtn = nullptr;
  GlowButton* SSAddFileBtn = nullptr;
  GlowButton* SSAddAllBtn = nullptr;
  GlowButton* SSDelFileBtn = nullptr;
  GlowButton* SSDelAllBtn = nullptr;
  GlowButton* SSUpBtn = nullptr;
  GlowButton* SSDownBtn = nullptr;
  GlowButton* SlideViewBtn = nullptr;
  GlowButton* SlideVwOpenBtn = nullptr;
  GlowButton* SlideSaveBtn = nullptr;
  GlowButton* SlideRunBtn = nullptr;
  GlowButton* SlideHelpBtn = nullptr;

  // --- routines
  void FormShow();
  void InitColors();
  void InitVariables();
  void InitSSVariables();
  void FillShowNames();
  void FillTransitions();
  // Puts every setting into its control (signals blocked).
  void ShowEffectSettings();
  // Adds the selected nodes of the main window's tree on `page`.
  void AddSelectedItems(std::optional<Kind> page);
  bool OpenImage1(const QString& path);
  QImage PreviewPicture() const { return preview_; }

  // --- handlers
  void SlideNewBtnClick();
  void SlideAutoBtnClick();
  void SSAddFileBtnClick();
  void SSAddAllBtnClick();
  void SSDelFileBtnClick();
  void SSDelAllBtnClick();
  void SSUpBtnClick();
  void SSDownBtnClick();
  void TreeView1DblClick();
  void TreeView1DragDrop();
  void Image1DblClick();
  void SlideViewBtnClick();
  void SlideVwOpenBtnClick();
  void SlideSaveBtnClick();
  void CMBSSNAMEClick();
  void SlideRunBtnClick();
  void SlideHelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildLeft();
  void buildRight();
  GlowButton* glyphButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint);
  GlowButton* captionButton(QWidget* parent, const char* name, const QString& caption, const QString& hint);
  void pickColour(QLineEdit* edit, TColor& value);
  void paintColourEdits();
  void showPreview();
  void loadShow(const QString& name);

  QImage preview_;      // the picture in the preview, as read
  bool previewFit_ = true;
  bool shown_ = false;
  bool closed_ = false;
};

extern TMDIChild4* MDIChild4;
