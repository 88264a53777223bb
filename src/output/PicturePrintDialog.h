#pragma once
// Prints one picture on one page, with a title above it and a description
// below it, laid out in a small preview that stands for the page. The
// picture is the one the picture window activated last showed: a file
// (AppGlobals.PrintPictureFile) or a catalogue record
// (AppGlobals.ActivePictureID). Made once at start-up, shown modeless; OK
// prints and leaves the dialog open.

#include "platform/print/PicturePage.h"

#include <QColor>
#include <QDialog>
#include <QImage>

class GlowButton;
class GradientPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollBar;
class SmoothLabel;

// The preview picture: the picture stretched over its rectangle, as the
// page prints it.
class PreviewPicture : public QWidget {
 public:
  explicit PreviewPicture(QWidget* parent = nullptr);
  void setPicture(const QImage& picture);  // null: an empty frame

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage shown_;  // the picture no larger than the preview can show
};

class TPrintImg1 : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintImg1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  QWidget* Panel1 = nullptr;  // the page
  QLabel* Label1 = nullptr;   // the title as it prints
  PreviewPicture* Image1 = nullptr;
  QLabel* Label2 = nullptr;   // the description as it prints
  QScrollBar* VScrollBar = nullptr;
  QScrollBar* HScrollBar = nullptr;
  QGroupBox* RDSIZEPOS = nullptr;
  QRadioButton* SizeOption = nullptr;      // "Use Scrollbars to Size Picture"
  QRadioButton* PositionOption = nullptr;  // "Use Scrollbars to Position Picture"
  SmoothLabel* TitleCaption = nullptr;
  SmoothLabel* DescriptionCaption = nullptr;
  QLineEdit* Text1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  GlowButton* TFontBtn = nullptr;
  GlowButton* TextClrBtn = nullptr;
  GlowButton* DFontBtn = nullptr;
  GlowButton* DClrBtn = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;

  void FormShow();
  // The main window's Copy, Cut and Paste are off while the dialog is
  // active: its own menu serves the title and the description.
  void FormActivate();
  void FormDeactivate();
  void InitColors();
  // Loads the file into the preview; a file that cannot be read leaves it
  // empty. The title and description stay.
  void OpenImage1(const QString& path);
  void LoadPictureRecord();
  void SetupImage();
  // Prints the page (OK). False when nothing was printed.
  bool PrintPicture();
  void OKBtn1Click() { PrintPicture(); }
  void CancelBtnClick();
  void HelpBtnClick();
  void RDSIZEPOSClick();
  void VScrollBarChange(int position);
  void HScrollBarChange(int position);
  void Text1Change();
  void Memo1Change();
  void TFontBtnClick();
  void DFontBtnClick();
  void TClrBtnClick();
  void DClrBtnClick();
  void Copy1Click();
  void Cut1Click();
  void Paste1Click();

  // The page as it would print now.
  print::PicturePage Page() const;
  const print::PreviewLayout& Layout() const { return layout_; }
  const QImage& Picture() const { return picture_; }
  // The description as it prints: the memo's lines, each ended by a line
  // feed and a carriage return.
  const QString& DescriptionText() const { return description_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void applyLayout();
  // Puts the scroll bars where the picture's size or place stands.
  void syncScrollBars();
  void paintTextColors();
  // The font dialog for an edit and its preview label; the colour dialog.
  void chooseFont(QWidget* edit, QLabel* label);
  void chooseColour(QColor& colour);
  void paintButtonIcons();

  print::PreviewLayout layout_;
  print::ScrollMode mode_ = print::ScrollMode::Size;
  bool settingUp_ = true;  // mutes the scroll bars while the preview is set up
  QImage picture_;
  QString description_;
  QColor titleColor_ = Qt::black;
  QColor descriptionColor_ = Qt::black;
};

extern TPrintImg1* PrintImg1;
