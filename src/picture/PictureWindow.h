#pragma once
// The picture window: one per picture, opened from a file, from a Pictures
// record of the catalogue or from an internet address. It shows the
// picture in its view (PictureView Image1) and holds it in its document
// (PictureDocument), which keeps the layers, the selection and the undo
// history; the commands (CommandTable.h) act on the document.
//
// The window takes its request while it starts (Start): AppGlobals'
// CurrentFile with OpenFromFile or OpenFromURL, or OpenPictureID for a
// record. The picture itself is read off the GUI thread: the window shows
// at once, the picture follows (pictureShown), and a picture that cannot
// be read gives its message and closes the window (loadFailed).
//
// For the commands of other units: Document for the picture, PictureView
// for what is shown, Action(name) and Menu(name) for the window's own
// items, PictureForDialog() for what a parameter dialog previews on. New
// commands are rows of the command table (CommandTable.h), not handlers
// wired here. The mouse reaches Image1MouseDown / Move / Up with the point
// in view and picture coordinates; while DrawEnabled is set the selection
// part steps aside and the drawing tools take the events.

#include "core/WindowRegistry.h"
#include "picture/PictureDocument.h"
#include "picture/Selection.h"

#include <QHash>
#include <QPolygonF>
#include <QPointer>
#include <QWidget>

#include <functional>

class GlowButton;
class GradientPanel;
class PictureDrawing;
class PictureView;
class QAction;
class QMdiSubWindow;
class QMenu;
class SmoothLabel;
namespace fetch {
class UrlFetch;
struct Limits;
}

class TMDIChild1 : public QWidget,
                   public windows::SavablePicture,
                   public windows::ChildMenus,
                   public windows::ShownPicture {
  Q_OBJECT
 public:
  explicit TMDIChild1(const windows::PictureRequest& request, QWidget* parent = nullptr);
  ~TMDIChild1() override;

  // The showing's steps: reads the request and starts loading. False when
  // the window opens nothing (no extension, a file handed over without
  // OpenFromFile, a record that does not exist: the last with a message).
  bool Start();

  // ---- components
  PictureView* Image1 = nullptr;
  PictureDocument* Document = nullptr;
  QWidget* AdvToolBar1 = nullptr;  // "Editing Options" (a row of buttons that wraps)
  QWidget* AdvToolBar2 = nullptr;  // "Extra Editing Options"
  GradientPanel* Frame1 = nullptr;  // the record's description and comments
  SmoothLabel* Label1 = nullptr;
  SmoothLabel* Label2 = nullptr;

  // ---- window state
  QString ImageName;   // base of the snapshot names; never "", "." or ".."
  QString ImagePath;   // the file, for a picture opened from one
  QString TempFolder;  // ProgramFolder + "\Temp\"
  int RecordID = -1;   // the Pictures record shown; -1 for a file or an address
  bool FromFile = false;
  bool FromUrl = false;
  bool& Loading;
  bool& Modified;
  QString RecordAlbum, RecordPictureName, RecordDescription, RecordComments;
  int ZoomPercent = 100;
  qint64 StoredBytes = 0;  // size of the file, record picture or download

  // ---- selection state
  bool SelectionMode = false;
  bool SelectRectangle = false, SelectEllipse = false, SelectRounded = false, SelectFreehand = false;
  QPoint PressPoint;      // view coordinates of the last press
  QPoint LastMousePoint;  // view coordinates of the last move
  bool MousePressed = false;
  // Drawing switches the mouse from selecting to drawing.
  bool DrawEnabled = false;
  // The drawing tools and their commands.
  PictureDrawing* Drawing = nullptr;

  // ---- editing state
  QColor ShadowColor = Qt::black;       // the colour of the two shadow commands
  QColor ColorDialog1 = Qt::black;      // the colour dialog's last colour, where Fill starts

  // ---- operations
  void InitVariables();
  void InitColors();
  bool OpenImage1(const QString& path);
  bool OpenRecordPicture(int id);
  // Asks, then saves to the file (the main window's save) or into the
  // record. False when the user said Yes and nothing was saved.
  bool SavePicture();
  void FormActivate();
  QString Caption() const { return caption_; }
  QString shownPictureFile() const override { return ImagePath; }
  int shownPictureId() const override { return RecordID; }
  void TakeSnapshot();

  // ---- commands of this window (the rest come from the command table)
  void Normal1Click();
  void ZoomImage1Click();
  void ZoomBy(int step);  // the keypad's +5 / -5
  void FitImagetoWindow1Click();
  void SnapImagetoWindow1Click();
  void PanWindow1Click();
  void CenterPicture1Click();
  void Toolbar1Visible1Click();
  void LeftTabControlVisible1Click();
  void ViewThumbNails1Click();
  void TPictInfoBtnClick();
  void TSaveBtnClick() { SavePicture(); }
  void CreateImageColorGradient1Click();
  void UndoImageEdit1Click();
  void TRedoBtnClick();
  void Image1DblClick();
  // Selections, clipboard, crop, Add Image.
  void ChooseShape(selection::Shape shape);
  void SelectNone1Click();
  void ClearSelectionTool();
  void CopyItem1Click();
  void CutItem1Click() { CopyItem1Click(); }
  void PasteItem1Click();
  void CropImage1Click();
  void TPictMainBtnClick();
  void TEditBtn1Click();

  // ---- for commands and dialogs
  // The window's own menu item, button or menu by object name; null when none.
  QAction* Action(const QString& name) const { return actions_.value(name); }
  GlowButton* Button(const QString& name) const { return buttons_.value(name); }
  QMenu* Menu(const QString& name) const { return menus_.value(name); }
  // What a parameter dialog starts from: the selected area in selection
  // mode, else the picture with its layers merged.
  QImage PictureForDialog() const;
  // Shows an error of a command in the program's way.
  void ShowError(const QString& message);
  // The window's sub-window in the main window's MDI area; null when none.
  QMdiSubWindow* SubWindow() const;

  // ---- windows::SavablePicture, windows::ChildMenus
  QImage MergedPicture() override { return Document->merged(); }
  void PictureSaved() override { Modified = false; }
  QList<QMenu*> childMenus() override;

  // The limits for pictures from internet addresses (tests shorten them).
  static fetch::Limits& UrlLimits();

 signals:
  // The picture has been read and is shown (its first snapshot is under way).
  void pictureShown();
  // The picture could not be read; the message was shown and the window closes.
  void loadFailed(const QString& message);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QSize sizeHint() const override { return {800, 600}; }

 private:
  void buildLayout();
  void buildCommands();
  void showToolBars(bool show);
  void setCaption(const QString& caption);
  void startReading(std::function<imagefiles::ReadResult()> read);
  void pictureRead(const imagefiles::ReadResult& r);
  void fail(const QString& message);
  void openFromUrl(const QString& address);
  void documentChanged(const QRect& area);
  void finishNewImage(const windows::NewImageFinish& finish);
  // This window is the main window's active child (alone: once activated).
  bool shownActive() const;
  void showSize();  // status panel 1: height x width
  // Where the picture shows on the screen: the part of it inside the view.
  QRect pictureOnScreen() const;
  void Image1MouseDown(QMouseEvent* e, const QPointF& at);
  void Image1MouseMove(QMouseEvent* e, const QPointF& at);
  void Image1MouseUp(QMouseEvent* e, const QPointF& at);
  void resetShapeItems(const QString& chosen = {});
  bool storeInRecord();
  void closeWindow();

  windows::PictureRequest request_;
  QString caption_;
  QHash<QString, QAction*> actions_;
  QHash<QString, GlowButton*> buttons_;
  QHash<QString, QMenu*> menus_;
  QList<QMenu*> topMenus_;
  QPolygonF freehand_;
  QPointer<QObject> reading_;
  fetch::UrlFetch* fetch_ = nullptr;
  bool activated_ = false;
  bool placed_ = false;
  bool closing_ = false;
};
