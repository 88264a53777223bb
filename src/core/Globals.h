#pragma once
// The program's shared state: one instance, AppGlobals, alive for the whole
// run. Plain public fields, no behaviour; forms hand requests and results to
// each other through it. Every field starts zero, empty or false; the main
// window's first showing gives them their start values and settings.

#include "platform/Colour.h"

#include <QChar>
#include <QString>

#include <atomic>

// A Boolean read and written from two threads (the file search and the GUI);
// copyable so that tests can start from a fresh state.
class AtomicFlag {
 public:
  AtomicFlag() = default;
  AtomicFlag(bool v) : v_(v) {}  // NOLINT: used like a bool
  AtomicFlag(const AtomicFlag& o) : v_(o.v_.load()) {}
  AtomicFlag& operator=(const AtomicFlag& o) {
    v_.store(o.v_.load());
    return *this;
  }
  AtomicFlag& operator=(bool v) {
    v_.store(v);
    return *this;
  }
  operator bool() const { return v_.load(); }  // NOLINT

 private:
  std::atomic<bool> v_{false};
};

class TGlobals {
 public:
  TColor MainWindowColor{};  // Colors.Ini 1
  TColor MainWindowTextColor{};  // Colors.Ini 3
  TColor MainWindowColorTo{};  // Colors.Ini 2
  TColor ToolbarColor{};  // Colors.Ini 4
  TColor ToolbarColorTo{};  // Colors.Ini 5
  TColor ToolbarTextColor{};  // Colors.Ini 6
  TColor EntryFieldColor{};  // Colors.Ini 9
  TColor EntryFieldTextColor{};  // Colors.Ini 10
  TColor DisplayFieldColor{};  // Colors.Ini 11
  TColor DisplayFieldTextColor{};  // Colors.Ini 12
  TColor ThumbColor{};  // Colors.Ini 13
  TColor ThumbTextColor{};  // Colors.Ini 14
  TColor ThumbSelectedColor{};  // Colors.Ini 15
  TColor ThumbSelectedTextColor{};  // Colors.Ini 16
  TColor ListBoxColor{};  // Colors.Ini 7
  TColor ListBoxTextColor{};  // Colors.Ini 8
  TColor TableGridColor{};  // Colors.Ini 31
  TColor TableGridColorTo{};  // Colors.Ini 32
  TColor TableGridTextColor{};  // Colors.Ini 33
  TColor SelectionWindowColor{};  // Colors.Ini 17
  TColor SelectionWindowColorTo{};  // Colors.Ini 18
  TColor SelectionWindowTextColor{};  // Colors.Ini 19
  TColor QuickTipsColor{};  // Colors.Ini 20
  TColor QuickTipsColorTo{};  // Colors.Ini 21
  TColor QuickTipsTextColor{};  // Colors.Ini 22
  TColor ButtonColor{};  // Colors.Ini 25
  TColor ButtonColorTo{};  // Colors.Ini 26
  TColor ButtonTextColor{};  // Colors.Ini 27
  TColor PictureBackColor{};  // Colors.Ini 23
  TColor PictureBackColorTo{};  // Colors.Ini 24
  TColor ButtonHotColor{};  // Colors.Ini 28
  TColor ButtonHotColorTo{};  // Colors.Ini 29
  TColor ButtonHotTextColor{};  // Colors.Ini 30
  double ThumbHeight = 0.0;  // Options.INI 9
  double ThumbWidth = 0.0;  // Options.INI 10
  int ThumbResolution = 0;  // Options.INI 11
  bool ThumbFilling = false;
  bool AddFromPlayer = false;
  bool GridLines = false;  // Options.INI 37
  bool ColorsChanged = false;
  bool BoldText = false;  // Options.INI 36
  bool ShowSource = false;  // Options.INI 38
  bool MaximizeWindows = false;  // Options.INI 39
  bool TwainNewWindow = false;  // Options.INI 40
  AtomicFlag Cancelled;
  bool UnsavedEdits = false;
  bool ShowStartTips = false;  // Options.INI 43
  QString DBUserID;
  QString DBPassword;  // - (memory only)
  QString DBConnectionString;  // - (memory only)
  QString PlayerFileName;
  QString PlayerFilePath;
  QString SetConfMode;
  QString CurrentFile;
  QString ProgramTitle;
  QString ProgramFolder;
  int OpenPictureID = 0;
  int ActivePictureID = 0;
  int PlayerRecordID = 0;
  bool ThumbFromFolder = false;
  QString AddTextString;
  int AddTextStyle = 0;
  int AddTextSize = 0;
  int DrawThickness = 0;
  int DrawBrushSize = 0;
  TColor AddTextRectColor{};
  TColor AddTextShadowColor{};
  TColor AddTextHiliteColor{};
  bool AddTextRectangle = false;
  TColor AddTextColor{};
  QString CatalogFile;
  QString ImagPrmptMode;
  QString NewValueMode;
  QString CurrentGroup;
  QString CurrentAlbum;  // Options.INI 21
  QString CurrentVideoList;  // Options.INI 22
  QString CurrentMusicList;  // Options.INI 23
  QString CurrentSoundList;
  QString CurrentDocList;
  QChar QuikTipsMode;
  bool ShowToolbar = false;  // Options.INI 41
  bool SaveToFolder = false;  // Options.INI 42
  bool MCIPlayback = false;
  bool AlbumLoaderBusy = false;
  bool AlbumBuilderBusy = false;
  bool AlbumSorterBusy = false;
  bool VideoLoaderBusy = false;
  bool VideoBuilderBusy = false;
  bool VideoSorterBusy = false;
  bool MusicLoaderBusy = false;
  bool MusicBuilderBusy = false;
  bool MusicSorterBusy = false;
  bool SoundLoaderBusy = false;
  bool SoundBuilderBusy = false;
  bool SoundSorterBusy = false;
  bool DocLoaderBusy = false;
  bool DocBuilderBusy = false;
  bool DocSorterBusy = false;
  int FilterMaxIndex = 0;
  int FilterIndex = 0;  // Options.INI 8 and 20
  int FindFilterIndex = 0;
  int ListIconNext = 0;
  int ListIconBase = 0;
  QString TreeFontName;  // Options.INI 35
  QString EffectMode;
  int TreeFontSize = 0;  // Options.INI 18
  int AddEffectNoise = 0;
  int AddEffectMedian = 0;
  int AddEffectTint = 0;
  int AddEffectSharpen = 0;
  int AddBlurRadius = 0;
  int AddUnShrpAmount = 0;
  int AddUnShrpRadius = 0;
  int AddUnShrpThreshold = 0;
  int AddBlurAngle = 0;
  bool NewImagePending = false;
  bool ResizeResample = false;
  int PictureHeight = 0;
  int PictureWidth = 0;
  int ImagPrmptValue1 = 0;
  int ImagPrmptValue2 = 0;
  int ImagPrmptValue3 = 0;
  int OpenedHeight = 0;
  int OpenedWidth = 0;
  int AddLensValue1 = 0;
  int AddLensValue2 = 0;
  int AddLensValue3 = 0;
  int AddLensValue4 = 0;
  int AddLensValue5 = 0;
  int NewImageTrimX = 0;
  int NewImageTrimY = 0;
  QString FindFileMask;
  QString FindThreadMask;
  QString ThumbFolder;
  QString ThumbFilter;
  QString ThumbMode;
  QString NewFolderPath;
  QString LastOpenedFile;  // Options.INI 1 (written empty)
  QString ExplorerFolder;  // Options.INI 3
  QString FindTextString;
  int ExplorerViewStyle = 0;  // Options.INI 12
  AtomicFlag FindBusy;
  bool FindWindowOpen = false;
  bool OpenFromFile = false;
  bool ExplorerAtStart = false;  // Options.INI 44
  bool PlayListRunning = false;
  int PlayerVolume = 0;  // Options.INI 19
  int QuikShowInterval = 0;
  QString QuikShowAlbum;
  bool QuikShowActive = false;
  bool OpenFromURL = false;
  bool SlideDesignerAuto = false;
  bool SlideDesignerOpen = false;
  bool RunSlideShowByName = false;
  bool RunSlideShowOnAlbum = false;
  QString SlideShowName;
  QString ToAddress1;  // Options.INI 25 to 34
  QString ToAddress2;
  QString ToAddress3;
  QString ToAddress4;
  QString ToAddress5;
  QString ToAddress6;
  QString ToAddress7;
  QString ToAddress8;
  QString ToAddress9;
  QString ToAddress10;
  QString EMailMode;
  QString FromAddress;  // Options.INI 24
  bool EMailWindowOpen = false;
  bool AlbumPicturesPrinterBusy = false;
  bool AlbumPrinterBusy = false;
  bool VideoPrinterBusy = false;
  bool MusicPrinterBusy = false;
  bool SoundPrinterBusy = false;
  bool DocPrinterBusy = false;
  bool DistributeAuto = false;
  bool DistributeOpen = false;
  int JpegQuality = 0;  // Options.INI 17
  QString DistributeMode;
  QString PrintPictureFile;
  QString HelpPage;
  int HelpLeft = 0;  // Options.INI 13
  int HelpTop = 0;  // Options.INI 14
  int HelpHeight = 0;  // Options.INI 15
  int HelpWidth = 0;  // Options.INI 16
  bool HelpWindowOpen = false;
};

extern TGlobals AppGlobals;
