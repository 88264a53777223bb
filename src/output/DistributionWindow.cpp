#include "output/DistributionWindow.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSaveFile>
#include <QSplitter>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <chrono>

#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/FileNames.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/MainWindowImages.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/DateText.h"
#include "platform/FileCopy.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/StyledWidgets.h"
#include "platform/TextFiles.h"
#include "platform/db/Database.h"
#include "platform/work/Background.h"

TMDIChild7* MDIChild7 = nullptr;

namespace {

// Selection nodes read from a package (import mode) rather than from the
// catalogue: their IDs are the package's.
constexpr int NodeFromPackageRole = Qt::UserRole + 20;

struct ModeInfo {
  QChar letter;
  QString title;
  bool clearsSelection;
  QString logName;
  QString helpPage;
  QString failed;
};

const std::array<ModeInfo, 4>& modes() {
  static const std::array<ModeInfo, 4> m{{
      {QLatin1Char('E'), QStringLiteral(" - Export - Click OK to Create Package File to Export."), true,
       QStringLiteral("ExportLog.Txt"), QStringLiteral("exporting_packages.htm"),
       QStringLiteral("Export Unsuccessful")},
      {QLatin1Char('I'), QStringLiteral(" - Import - Click OK to Add to Pelmora Database."), true,
       QStringLiteral("ImportLog.Txt"), QStringLiteral("importing_packages.htm"),
       QStringLiteral("Import Unsuccessful")},
      {QLatin1Char('C'), QStringLiteral(" - Copy -"), false, QStringLiteral("CopyLog.Txt"),
       QStringLiteral("Copying a Batch of Files.htm"), QStringLiteral("Copy Unsuccessful")},
      {QLatin1Char('D'), QStringLiteral(" - Delete -"), true, QStringLiteral("DeleteLog.Txt"),
       QStringLiteral("delete_pictures_in_folders_on_disk.htm"), QStringLiteral("Delete Unsuccessful")},
  }};
  return m;
}

const ModeInfo& modeInfo(QChar letter) {
  for (const ModeInfo& m : modes())
    if (m.letter == letter.toUpper()) return m;
  return modes()[0];
}

QString programFile(const QString& windowsStyleName) { return paths::join(AppGlobals.ProgramFolder, windowsStyleName); }

QString catalogPath() {
  return programFile(AppGlobals.CatalogFile.isEmpty() ? files::Catalog : AppGlobals.CatalogFile);
}

QString nowText() { return datetext::dateTime(QDateTime::currentDateTime()); }

// The key the catalogue opens with, after the login when it needs one;
// nothing when the login was cancelled or the open failed (shown).
std::optional<QString> catalogKey() {
  if (!CatalogDatabase()) return std::nullopt;
  return db::isPlainDatabaseFile(catalogPath()) ? QString() : AppGlobals.DBPassword;
}

// The key a package database (or the template) opens with: none, or the
// remembered password, asked for when none is remembered. Nothing when the
// login was cancelled (*error empty) or the file cannot be opened.
std::optional<QString> packageKey(const QString& path, QString* error) {
  db::Error e;
  if (db::Database::openPrivate(path, {}, &e)) return QString();
  if (e.kind != db::ErrorKind::NeedsPassword && e.kind != db::ErrorKind::WrongPassword) {
    *error = QStringLiteral("The package database \"%1\" cannot be opened: %2")
                 .arg(QDir::toNativeSeparators(path), db::errorText(e));
    return std::nullopt;
  }
  if (!PackageLogin(path)) return std::nullopt;
  if (db::Database::openPrivate(path, AppGlobals.DBPassword, &e)) return AppGlobals.DBPassword;
  // Forget the wrong password, so the next open asks again.
  AppGlobals.DBPassword.clear();
  AppGlobals.DBConnectionString.clear();
  *error = QStringLiteral("The password is not correct for \"%1\".").arg(QDir::toNativeSeparators(path));
  return std::nullopt;
}

FreeSpaceProbe& freeSpaceProbe() {
  static FreeSpaceProbe p;
  return p;
}

// The small pictures of the left button column.
QIcon drawGlyph(const QString& what) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const bool adding = what.startsWith(QLatin1String("add"));
  const QColor colour = adding ? QColor(30, 140, 60) : QColor(190, 40, 40);
  p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
  auto plus = [&](QPointF c, double r) {
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
  };
  if (what == QLatin1String("add")) {
    plus({12, 12}, 7);
  } else if (what == QLatin1String("addall")) {
    plus({8, 9}, 5);
    plus({16, 16}, 5);
  } else if (what == QLatin1String("remove")) {
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
  } else {
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
  }
  return QIcon(pm);
}

// The bulb of the automatic button: the program folder's bitmap, or a
// drawn one when the file is missing.
QIcon bulbIcon(bool on) {
  QPixmap file(programFile(on ? QStringLiteral("\\Bmps\\BulbOn.Bmp") : QStringLiteral("\\Bmps\\BulbOff.Bmp")));
  if (!file.isNull()) {
    // As with button glyphs, the bottom-left pixel's colour is see-through.
    const QImage image = file.toImage();
    file.setMask(file.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    return QIcon(file);
  }
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 1.2));
  p.setBrush(on ? QColor(255, 220, 60) : QColor(225, 225, 225));
  p.drawEllipse(QRectF(5, 2, 14, 14));
  p.setBrush(QColor(150, 150, 150));
  p.drawRect(QRectF(9, 16, 6, 5));
  return QIcon(pm);
}

QString listNameOfNode(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, NodeListRole);
  return v.isValid() ? v.toString() : NodeTextListName(node->text(0));
}

qint64 recordIdOfNode(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, NodeIdRole);
  return v.isValid() ? v.toLongLong() : NodeTextRecordId(node->text(0));
}

bool fromPackage(const QTreeWidgetItem* node) { return node->data(0, NodeFromPackageRole).toBool(); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool EnoughDiskSpace(qint64 freeBytes, qint64 needed) {
  if (freeBytes < 0) return false;
  return freeBytes - DiskSpaceMargin >= needed;
}

qint64 FreeDiskSpace(const QString& folder) {
  if (freeSpaceProbe()) return freeSpaceProbe()(folder);
  const QStorageInfo info(folder);
  if (!info.isValid() || !info.isReady()) return -1;
  return info.bytesAvailable();
}

FreeSpaceProbe SetFreeSpaceProbe(FreeSpaceProbe probe) {
  std::swap(freeSpaceProbe(), probe);
  return probe;
}

QString CopyTargetName(const QString& pictFileName, const QString& pictPathName, QString* why) {
  QString name = packages::baseFileName(pictFileName, why);
  if (name.isEmpty()) return {};
  // The extension comes from the stored path's file name, never from a
  // folder with a dot in its name.
  if (!name.mid(1).contains(QLatin1Char('.'))) {
    const QString pathName = packages::baseFileName(pictPathName);
    const qsizetype dot = pathName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot + 1 < pathName.size()) name += pathName.mid(dot);
  }
  return name;
}

// ---------------------------------------------------------------- the selection tree

TDistributionTree::TDistributionTree(QWidget* parent) : QTreeWidget(parent) {
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setDropIndicatorShown(false);
}

// The nodes are copied from the main tree, never moved out of it.
void TDistributionTree::dragEnterEvent(QDragEnterEvent* e) {
  if (kindOfSource && kindOfSource(e->source())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

void TDistributionTree::dragMoveEvent(QDragMoveEvent* e) {
  if (kindOfSource && kindOfSource(e->source())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

void TDistributionTree::dropEvent(QDropEvent* e) {
  const auto kind = kindOfSource ? kindOfSource(e->source()) : std::nullopt;
  if (!kind) {
    e->ignore();
    return;
  }
  e->setDropAction(Qt::CopyAction);
  e->accept();
  if (dropped) dropped(*kind);
}

void TDistributionTree::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete && deletePressed) {
    deletePressed();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- the window

struct TMDIChild7::PictureRun {
  bool copying = true;
  QString folder;
  std::vector<qint64> ids;
  size_t next = 0;
  int count = 0;
  QStringList lines;
  QStringList problems;
  std::shared_ptr<db::Database> database;
  db::Statement row;
  bool cancelled = false;
};

TMDIChild7::TMDIChild7(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MDIChild7"));
  setWindowTitle(QStringLiteral("Distribute Files"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 520);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setChildrenCollapsible(false);
  outer->addWidget(Splitter1);

  // --- left: the button column, the trees, location and status
  Panel1 = new GradientPanel(Splitter1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* left = new QHBoxLayout(Panel1);
  left->setContentsMargins(8, 10, 10, 10);
  left->setSpacing(10);
  auto* column = new QVBoxLayout();
  column->setSpacing(6);
  auto pictureButton = [&](GlowButton*& b, const char* name, const QIcon& icon, const QString& hint) {
    b = new GlowButton(Panel1);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 34);
    b->setToolTip(hint);
    column->addWidget(b);
  };
  pictureButton(DSAutoBtn, "DSAutoBtn", bulbIcon(false), QStringLiteral("Automatic Distribution On / Off"));
  pictureButton(DSAddBtn, "DSAddBtn", drawGlyph(QStringLiteral("add")),
                QStringLiteral("Add the Selected Files of the Main Window's Tree"));
  pictureButton(ORAddAllBtn, "ORAddAllBtn", drawGlyph(QStringLiteral("addall")),
                QStringLiteral("Add All Files of the Main Window's Tree"));
  pictureButton(DsDelFileBtn, "DsDelFileBtn", drawGlyph(QStringLiteral("remove")),
                QStringLiteral("Remove the Selected Entry from the Distribution List"));
  pictureButton(DSDelAllBtn, "DSDelAllBtn", drawGlyph(QStringLiteral("removeall")),
                QStringLiteral("Remove All Entries from the Distribution List"));
  column->addStretch(1);
  left->addLayout(column);

  auto* body = new QVBoxLayout();
  body->setSpacing(4);
  DSLabel1 = new QLabel(QStringLiteral("Files to Import, Export, Copy, or Delete"), Panel1);
  DSLabel1->setObjectName(QStringLiteral("DSLabel1"));
  DSLabel2 = new QLabel(Panel1);
  DSLabel2->setObjectName(QStringLiteral("DSLabel2"));
  DSLabel2->setWordWrap(true);
  body->addWidget(DSLabel1);
  body->addWidget(DSLabel2);

  const QList<QIcon> images = MakeTreeImages();
  TreeView3 = new TDistributionTree(Panel1);
  TreeView3->setObjectName(QStringLiteral("TreeView3"));
  TreeView3->setHeaderHidden(true);
  TreeView3->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeView3->setIconSize(QSize(18, 18));
  TreeView1 = new QTreeWidget(Panel1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setRootIsDecorated(false);
  TreeView1->setIconSize(QSize(18, 18));
  TreeView1->hide();
  body->addWidget(TreeView3, 1);
  body->addWidget(TreeView1, 1);
  body->addSpacing(11);
  DSLabel3 = new QLabel(QStringLiteral("Select Package File Name / Path:"), Panel1);
  DSLabel3->setObjectName(QStringLiteral("DSLabel3"));
  body->addWidget(DSLabel3);
  DSText1 = new QLineEdit(Panel1);
  DSText1->setObjectName(QStringLiteral("DSText1"));
  DSText1->setToolTip(QStringLiteral("Double Click to Find the Location"));
  DSText1->installEventFilter(this);
  body->addWidget(DSText1);
  ProgressBar1 = new QProgressBar(Panel1);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 1000);
  ProgressBar1->setTextVisible(true);
  ProgressBar1->hide();
  body->addSpacing(4);
  body->addWidget(ProgressBar1);
  DSLabel4 = new QLabel(QStringLiteral(" Status "), Panel1);
  DSLabel4->setObjectName(QStringLiteral("DSLabel4"));
  DSLabel4->setWordWrap(true);
  DSLabel4->hide();
  body->addSpacing(4);
  body->addWidget(DSLabel4);
  left->addLayout(body, 1);

  // --- right: the functions
  Frame2 = new GradientPanel(Splitter1);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setCaption(QStringLiteral("Select Function to Perform on Batch of Files."));
  // Wide enough for its caption bar, bold or not.
  QFont captionFont = Frame2->font();
  captionFont.setBold(true);
  Frame2->setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(Frame2->caption()) + 40);
  auto* right = new QVBoxLayout(Frame2);
  right->setContentsMargins(14, 44, 14, 14);
  right->setSpacing(8);
  auto functionButton = [&](GlowButton*& b, const char* name, const QString& caption) {
    b = new GlowButton(caption, Frame2);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(110);
    right->addWidget(b, 0, Qt::AlignHCenter);
  };
  functionButton(DSExportBtn, "DSExportBtn", QStringLiteral("  Export"));
  functionButton(DSImportBtn, "DSImportBtn", QStringLiteral(" Import"));
  functionButton(DSCopyBtn, "DSCopyBtn", QStringLiteral("Copy"));
  functionButton(DSDeleteBtn, "DSDeleteBtn", QStringLiteral("Delete"));
  right->addStretch(1);
  functionButton(DSLogBtn, "DSLogBtn", QStringLiteral("Select/Log"));
  functionButton(HelpBtn, "HelpBtn", QStringLiteral("Help"));
  right->addSpacing(10);
  functionButton(OKBtn1, "OKBtn1", QStringLiteral("OK"));
  functionButton(CancelBtn, "CancelBtn", QStringLiteral("Cancel"));
  DSExportBtn->setIcon(images.value(10));
  DSImportBtn->setIcon(images.value(10));
  DSCopyBtn->setIcon(images.value(1));
  DSDeleteBtn->setIcon(images.value(0));
  for (GlowButton* b : {DSExportBtn, DSImportBtn, DSCopyBtn, DSDeleteBtn}) b->setCheckable(true);

  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  connect(DSExportBtn, &QPushButton::clicked, this, [this] { DSExportBtnClick(); });
  connect(DSImportBtn, &QPushButton::clicked, this, [this] { DSImportBtnClick(); });
  connect(DSCopyBtn, &QPushButton::clicked, this, [this] { DSCopyBtnClick(); });
  connect(DSDeleteBtn, &QPushButton::clicked, this, [this] { DSDeleteBtnClick(); });
  connect(DSAutoBtn, &QPushButton::clicked, this, [this] { DSAutoBtnClick(); });
  connect(DSAddBtn, &QPushButton::clicked, this, [this] { DSAddBtnClick(); });
  connect(ORAddAllBtn, &QPushButton::clicked, this, [this] { DSAddAllBtnClick(); });
  connect(DsDelFileBtn, &QPushButton::clicked, this, [this] { DSDelFileBtnClick(); });
  connect(DSDelAllBtn, &QPushButton::clicked, this, [this] { DSDelAllBtnClick(); });
  connect(DSLogBtn, &QPushButton::clicked, this, [this] { DSLogBtn_Click(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtn_Click(); });
  connect(OKBtn1, &QPushButton::clicked, this, [this] { DSOKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(TreeView3, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView3DblClick(); });

  TreeView3->kindOfSource = [](const QObject* source) -> std::optional<Kind> {
    windows::Host* h = windows::host();
    if (!h || !source) return std::nullopt;
    for (const ItemKind& k : ItemKinds())
      if (h->catalogTree(k.kind) == source) return k.kind;
    return std::nullopt;
  };
  TreeView3->dropped = [this](Kind k) {
    if (!busy_) AddSelectedNodes(k);
  };
  TreeView3->deletePressed = [this] { TreeView3Delete(); };
}

TMDIChild7::~TMDIChild7() {
  if (MDIChild7 == this) MDIChild7 = nullptr;
}

bool TMDIChild7::eventFilter(QObject* watched, QEvent* e) {
  if (watched == DSText1 && e->type() == QEvent::MouseButtonDblClick) {
    DSText1DblClick();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TMDIChild7::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shown_) return;
  shown_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    // Room for the trees' long node texts, within the area; a window that
    // opens maximised keeps that (resizing it would scatter the maximised
    // windows behind it).
    if (QMdiArea* area = sub->mdiArea(); area && !sub->isMaximized() && !AppGlobals.MaximizeWindows)
      sub->resize(std::min(880, area->viewport()->width()), std::min(600, area->viewport()->height()));
    if (AppGlobals.MaximizeWindows && !sub->isMaximized()) sub->showMaximized();
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [sub](Qt::WindowStates, Qt::WindowStates now) {
      if ((now & Qt::WindowActive) && AppGlobals.MaximizeWindows && !(now & Qt::WindowMaximized)) sub->showMaximized();
    });
  }
  FormShow();
}

void TMDIChild7::closeEvent(QCloseEvent* e) {
  FormClose();
  QWidget::closeEvent(e);
}

void TMDIChild7::FormShow() {
  Mode = AppGlobals.DistributeMode.isEmpty() ? QLatin1Char('E') : AppGlobals.DistributeMode.at(0).toUpper();
  ApplyColors();
  LogView = false;
  TreeView1->hide();
  TreeView3->show();
  ResetSelection();
  PackagePath.clear();
  ImportFolder.clear();
  AppGlobals.DistributeOpen = true;
  switch (Mode.unicode()) {
    case 'C':
      DSCopyBtnClick();
      break;
    case 'D':
      DSDeleteBtnClick();
      break;
    case 'I':
      DSImportBtnClick();
      break;
    default:
      DSExportBtnClick();
      break;
  }
  // After the mode's start: the tips stay on top, and could not be closed
  // while the package chooser of an import held the program.
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('D'), this});
}

void TMDIChild7::FormClose() {
  // A run still going is cancelled: its task is joined with the window.
  if (task_) task_->cancel();
  if (pictureRun_) pictureRun_->cancelled = true;
  AppGlobals.DistributeAuto = false;
  AppGlobals.DistributeOpen = false;
}

void TMDIChild7::ApplyColors() {
  PaintForm(this, Panel1);
  Frame2->setGradient(Panel1->gradient());
  Frame2->setFontColor(Panel1->fontColor());
  const QColor text = SchemeColor(AppGlobals.MainWindowTextColor);
  Frame2->setCaptionColors(text, text);
  PaintLabels({DSLabel1, DSLabel2, DSLabel3, DSLabel4}, SchemeRow::MainWindow);
  PaintEntryFields({DSText1});
  PaintListBoxes({TreeView3, TreeView1});
  PaintGlowButtons({DSAutoBtn, DSAddBtn, ORAddAllBtn, DsDelFileBtn, DSDelAllBtn, DSExportBtn, DSImportBtn, DSCopyBtn,
                    DSDeleteBtn, DSLogBtn, HelpBtn, OKBtn1, CancelBtn});
  ApplyBoldText({DSLabel1, DSLabel2, DSLabel3, DSLabel4, TreeView3, TreeView1, DSText1, DSExportBtn, DSImportBtn,
                 DSCopyBtn, DSDeleteBtn, DSLogBtn, HelpBtn, OKBtn1, CancelBtn});
}

// ---------------------------------------------------------------- modes

void TMDIChild7::ChooseMode(QChar mode) {
  const ModeInfo& m = modeInfo(mode);
  if (m.clearsSelection) ResetSelection();
  DSLabel2->setText(m.title);
  DSLabel4->hide();
  Mode = m.letter;
  AppGlobals.DistributeMode = QString(m.letter);
  DSExportBtn->setChecked(Mode == QLatin1Char('E'));
  DSImportBtn->setChecked(Mode == QLatin1Char('I'));
  DSCopyBtn->setChecked(Mode == QLatin1Char('C'));
  DSDeleteBtn->setChecked(Mode == QLatin1Char('D'));
  DSLabel3->setText(Mode == QLatin1Char('E') || Mode == QLatin1Char('I')
                        ? QStringLiteral("Select Package File Name / Path:")
                        : QStringLiteral("Select Folder / Location:"));
  // Delete removes the files where they lie: nothing may look like a
  // target. The box keeps its text for the other modes.
  const bool deleting = Mode == QLatin1Char('D');
  DSLabel3->setHidden(deleting);
  DSText1->setHidden(deleting);
  LoadDistributionLog(m.logName);
}

void TMDIChild7::DSExportBtnClick() { ChooseMode(QLatin1Char('E')); }

void TMDIChild7::DSImportBtnClick() {
  ChooseMode(QLatin1Char('I'));
  PackageFileDialog();
}

void TMDIChild7::DSCopyBtnClick() { ChooseMode(QLatin1Char('C')); }

void TMDIChild7::DSDeleteBtnClick() { ChooseMode(QLatin1Char('D')); }

QString TMDIChild7::StatusText() const { return DSLabel4->isHidden() ? QString() : DSLabel4->text(); }

void TMDIChild7::SetStatus(const QString& text) {
  DSLabel4->setText(text);
  DSLabel4->show();
}

// ---------------------------------------------------------------- the selection

void TMDIChild7::ResetSelection() {
  TreeView3->clear();
  // No package is listed any more; what they unpacked stays (as after an
  // import), no longer tied to an import of this selection.
  listed_ = {};
  unpacked_.clear();
  const QList<QIcon> images = MakeTreeImages();
  for (const ItemKind& k : ItemKinds()) {
    auto* root = new QTreeWidgetItem(TreeView3, QStringList{k.kindRoot});
    root->setData(0, NodeKindRole, int(k.kind));
    root->setIcon(0, images.value(int(k.kind) + 1));
  }
}

int TMDIChild7::FindSelectionNode(const QString& upperText) const {
  int index = 0;
  for (QTreeWidgetItemIterator it(TreeView3); *it; ++it, ++index)
    if ((*it)->text(0).toUpper() == upperText) return index;
  return -1;
}

QTreeWidgetItem* TMDIChild7::KindRoot(Kind k) const {
  const QString text = KindOf(k).kindRoot;
  for (int i = 0; i < TreeView3->topLevelItemCount(); ++i)
    if (TreeView3->topLevelItem(i)->text(0) == text) return TreeView3->topLevelItem(i);
  return nullptr;
}

void TMDIChild7::AddSelectedNodes(Kind k, bool all) {
  windows::Host* h = windows::host();
  QTreeWidget* main = h ? h->catalogTree(k) : nullptr;
  QTreeWidgetItem* root = KindRoot(k);
  // A removed kind root takes nothing.
  if (!main || !root) return;
  const ItemKind& kind = KindOf(k);
  const QList<QIcon> images = MakeTreeImages();
  // Lists are found among their own kind's root only: an album and a play
  // list of one name stay apart.
  auto listNode = [&](QTreeWidgetItem* source) {
    const QString upper = source->text(0).toUpper();
    for (int i = 0; i < root->childCount(); ++i)
      if (!fromPackage(root->child(i)) && root->child(i)->text(0).toUpper() == upper) return root->child(i);
    auto* node = new QTreeWidgetItem(root, QStringList{source->text(0)});
    node->setData(0, NodeKindRole, int(k));
    node->setData(0, NodeListRole, listNameOfNode(source));
    node->setData(0, NodeIdRole, source->data(0, NodeIdRole));
    node->setIcon(0, images.value(kind.rootImage));
    root->setExpanded(true);
    return node;
  };
  for (int i = 0; i < main->topLevelItemCount(); ++i) {
    QTreeWidgetItem* list = main->topLevelItem(i);
    QTreeWidgetItem* selected = nullptr;
    if (all || list->isSelected()) selected = listNode(list);
    // A list makes its items when first opened; Add All takes them all.
    if (all) FillListNode(list);
    for (int c = 0; c < list->childCount(); ++c) {
      QTreeWidgetItem* item = list->child(c);
      if (!all && !item->isSelected()) continue;
      if (!selected) selected = listNode(list);
      // The same item chosen twice is taken twice.
      auto* node = new QTreeWidgetItem(selected, QStringList{item->text(0)});
      node->setData(0, NodeKindRole, int(k));
      node->setData(0, NodeListRole, listNameOfNode(list));
      node->setData(0, NodeIdRole, recordIdOfNode(item));
      node->setIcon(0, images.value(kind.childImage));
      selected->setExpanded(true);
    }
  }
}

void TMDIChild7::DSAddBtnClick() {
  if (windows::Host* h = windows::host()) AddSelectedNodes(h->activeKind());
}

void TMDIChild7::DSAddAllBtnClick() {
  if (windows::Host* h = windows::host()) AddSelectedNodes(h->activeKind(), true);
}

void TMDIChild7::TreeView3Delete() {
  QTreeWidgetItem* current = TreeView3->currentItem();
  if (!current) return;
  if (!notices::question(QStringLiteral("Do You want to Delete the File from the Distribution List - ") +
                             current->text(0) + QStringLiteral("?"),
                         this))
    return;
  DSDelFileBtnClick();
}

void TMDIChild7::DSDelFileBtnClick() {
  QList<QTreeWidgetItem*> chosen = TreeView3->selectedItems();
  if (chosen.isEmpty() && TreeView3->currentItem()) chosen << TreeView3->currentItem();
  // A node whose parent goes too goes with it.
  QList<QTreeWidgetItem*> tops;
  for (QTreeWidgetItem* n : chosen) {
    bool underChosen = false;
    for (QTreeWidgetItem* p = n->parent(); p && !underChosen; p = p->parent()) underChosen = chosen.contains(p);
    if (!underChosen) tops << n;
  }
  qDeleteAll(tops);
}

void TMDIChild7::DSDelAllBtnClick() {
  if (TreeView3->topLevelItemCount() > 0) ResetSelection();
}

void TMDIChild7::DSAutoBtnClick() {
  AppGlobals.DistributeAuto = !AppGlobals.DistributeAuto;
  DSAutoBtn->setIcon(bulbIcon(AppGlobals.DistributeAuto));
}

void TMDIChild7::DSLogBtn_Click() {
  LogView = !LogView;
  TreeView1->setVisible(LogView);
  TreeView3->setVisible(!LogView);
}

void TMDIChild7::HelpBtn_Click() { ShowHelpPage(modeInfo(Mode).helpPage); }

void TMDIChild7::CancelBtnClick() {
  if (task_) {
    task_->cancel();
    return;
  }
  if (pictureRun_) {
    pictureRun_->cancelled = true;
    return;
  }
  AppGlobals.Cancelled = true;
}

void TMDIChild7::TreeView3DblClick() {
  QTreeWidgetItem* node = TreeView3->currentItem();
  if (!node || !node->parent() || !node->parent()->parent()) return;
  const Kind k = Kind(node->data(0, NodeKindRole).toInt());
  const qint64 id = recordIdOfNode(node);
  if (fromPackage(node)) {
    // A package's picture is inside its database; its other files are
    // where the package was unpacked.
    if (k == Kind::Picture || ImportFolder.isEmpty()) return;
    const QStringList parts = node->text(0).split(QStringLiteral(" - "));
    if (parts.size() < 4) return;
    const QString name = packages::baseFileName(parts[parts.size() - 2]);
    const QString file = QDir(ImportFolder).filePath(name);
    if (!name.isEmpty() && QFileInfo(file).isFile()) OpenFile(file);
    return;
  }
  if (k == Kind::Picture) {
    windows::open(windows::PictureRequest{QString(), false, false, int(id), node->text(0)});
    return;
  }
  const QString path = ItemPathById(k, id);
  if (!path.isEmpty()) OpenFile(path);
}

std::vector<packages::Entry> TMDIChild7::SelectionEntries(bool packageEntries) const {
  std::vector<packages::Entry> out;
  for (int r = 0; r < TreeView3->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = TreeView3->topLevelItem(r);
    const Kind k = Kind(root->data(0, NodeKindRole).toInt());
    for (int l = 0; l < root->childCount(); ++l) {
      QTreeWidgetItem* list = root->child(l);
      if (fromPackage(list) != packageEntries) continue;
      const QString name = listNameOfNode(list);
      out.push_back({k, true, name, -1});
      for (int i = 0; i < list->childCount(); ++i) {
        const qint64 id = recordIdOfNode(list->child(i));
        if (id >= 0) out.push_back({k, false, name, id});
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- logs

bool TMDIChild7::SaveDistributionLog(const QString& name) {
  QStringList lines;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) lines << TreeView1->topLevelItem(i)->text(0);
  return textfiles::writeLines(programFile(QStringLiteral("\\") + name), lines);
}

bool TMDIChild7::LoadDistributionLog(const QString& name) {
  TreeView1->clear();
  const QString path = programFile(QStringLiteral("\\") + name);
  if (!QFileInfo::exists(path)) return true;
  const auto lines = textfiles::readLines(path);
  if (!lines) return false;
  const QIcon image = MakeTreeImages().value(1);
  for (const QString& line : *lines) new QTreeWidgetItem(TreeView1, QStringList{line});
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) TreeView1->topLevelItem(i)->setIcon(0, image);
  return true;
}

void TMDIChild7::AddResultLine(const QString& line) { new QTreeWidgetItem(TreeView1, QStringList{line}); }

void TMDIChild7::FinishRun(const QStringList& lines, const QString& status, const QString& logName) {
  TreeView1->clear();
  for (const QString& l : lines) AddResultLine(l);
  SetStatus(status);
  SaveDistributionLog(logName);
}

void TMDIChild7::ShowProblems(const QString& heading, const QStringList& problems) {
  if (problems.isEmpty()) return;
  constexpr int kShown = 25;
  QStringList shown = problems.mid(0, kShown);
  if (problems.size() > kShown) shown << QStringLiteral("... and %1 more.").arg(problems.size() - kShown);
  notices::show(notices::ApplicationTitle, heading + QStringLiteral("\n\n") + shown.join(QLatin1Char('\n')),
                notices::Icon::Warning, this);
}

// ---------------------------------------------------------------- OK

void TMDIChild7::DSOKBtnClick() {
  if (busy_) return;
  DSLabel4->hide();
  if (TreeView3->topLevelItemCount() == 0) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("You must Select Files to Export, Import, Copy, or Delete Files"),
                  notices::Icon::Information, this);
    TreeView3->setFocus();
    return;
  }
  if (DSText1->text().trimmed().isEmpty() && Mode != QLatin1Char('D')) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("You must Enter a Location to Export, Import, Copy, or Delete Files"),
                  notices::Icon::Information, this);
    DSText1->setFocus();
    return;
  }
  switch (Mode.unicode()) {
    case 'I':
      if (ConfirmImport())
        ImportPackage();
      else
        SetStatus(QStringLiteral("Import Unsuccessful"));
      break;
    case 'E': {
      packages::PackageNames names;
      if (ConfirmExportTarget(&names))
        ExportPackage(names);
      else
        SetStatus(QStringLiteral("Export Unsuccessful"));
      break;
    }
    case 'C':
      if (CheckCopyLocation())
        RunPictureSteps(true);
      else
        SetStatus(QStringLiteral("Copy Unsuccessful"));
      break;
    case 'D':
      if (notices::question(QStringLiteral(" Are you sure you want to Permanently Delete these Files?"), this))
        RunPictureSteps(false);
      else
        SetStatus(QStringLiteral("Delete Unsuccessful"));
      break;
    default:
      break;
  }
}

void TMDIChild7::SetBusy(bool busy) {
  busy_ = busy;
  for (QWidget* w : std::initializer_list<QWidget*>{DSAutoBtn, DSAddBtn, ORAddAllBtn, DsDelFileBtn, DSDelAllBtn,
                                                    DSExportBtn, DSImportBtn, DSCopyBtn, DSDeleteBtn, OKBtn1, DSText1})
    w->setEnabled(!busy);
  TreeView3->setAcceptDrops(!busy);
  ProgressBar1->setVisible(busy);
  if (busy) {
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%p%"));
  }
}

template <class R, class Fn, class Done>
void TMDIChild7::StartTask(Fn fn, Done done) {
  // The result is kept here as well: a cancel that comes after the work
  // ended still delivers what the work did (a package written, rows added).
  auto result = std::make_shared<R>();
  auto* task = work::run(this, [fn, result](work::Control& c) { *result = fn(c); });
  task_ = task;
  SetBusy(true);
  connect(task, &work::Job::progress, this, [this](qint64 done, qint64 total, const QString& what) {
    if (total <= 0) {
      ProgressBar1->setRange(0, 0);
    } else {
      ProgressBar1->setRange(0, 1000);
      ProgressBar1->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
    }
    ProgressBar1->setFormat(what.isEmpty() ? QStringLiteral("%p%") : what + QStringLiteral("  %p%"));
  });
  auto end = [this, result, done] {
    SetBusy(false);
    task_ = nullptr;
    done(*result);
    emit runFinished();
  };
  connect(task, &work::Job::finished, this, end);
  connect(task, &work::Job::cancelled, this, end);
  connect(task, &work::Job::failed, this, [this](const QString& message) {
    SetBusy(false);
    task_ = nullptr;
    notices::error(message, this);
    SetStatus(modeInfo(Mode).failed);
    emit runFinished();
  });
}

// ---------------------------------------------------------------- copy and delete

bool TMDIChild7::CheckCopyLocation() {
  const QString folder = DSText1->text().trimmed();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("Invalid Location to Copy, Move, Rename or Zip Files - Double Click Location Entry "
                                 "Field to Find Location"),
                  notices::Icon::Information, this);
    DSText1->setFocus();
    return false;
  }
  return CheckDiskSpace(SelectionSize());
}

qint64 TMDIChild7::SelectionSize() {
  qint64 total = 0;
  std::shared_ptr<db::Database> database;
  for (int r = 0; r < TreeView3->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = TreeView3->topLevelItem(r);
    if (root->childCount() == 0) continue;
    if (!database) database = CatalogDatabase();
    if (!database) return total;
    const ItemKind& k = KindOf(Kind(root->data(0, NodeKindRole).toInt()));
    db::Statement st =
        database->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                              .arg(text::quotedIdentifier(k.itemSizeField), text::quotedIdentifier(k.itemTable)));
    for (int l = 0; l < root->childCount(); ++l) {
      for (int i = 0; i < root->child(l)->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(l)->child(i);
        if (fromPackage(item)) continue;
        st.reset();
        st.bind(1, recordIdOfNode(item));
        if (!st.step() || st.isNull(0)) continue;
        bool ok = false;
        const qint64 size = st.value(0).toLongLong(&ok);
        if (ok && size > 0) total += size;
      }
    }
  }
  return total;
}

bool TMDIChild7::CheckDiskSpace(qint64 needed) {
  if (EnoughDiskSpace(FreeDiskSpace(DSText1->text().trimmed()), needed)) return true;
  notices::show(notices::ApplicationTitle, QStringLiteral("Not enough Disk Space to Copy, Move, Rename, or Zip Files"),
                notices::Icon::Information, this);
  return false;
}

void TMDIChild7::RunPictureSteps(bool copying) {
  auto run = std::make_unique<PictureRun>();
  run->copying = copying;
  run->folder = DSText1->text().trimmed();
  // Only the entries under a first root "Pictures" are picture files.
  QTreeWidgetItem* first = TreeView3->topLevelItemCount() > 0 ? TreeView3->topLevelItem(0) : nullptr;
  if (first && first->text(0) == KindOf(Kind::Picture).kindRoot) {
    for (int l = 0; l < first->childCount(); ++l)
      for (int i = 0; i < first->child(l)->childCount(); ++i) {
        QTreeWidgetItem* item = first->child(l)->child(i);
        if (!fromPackage(item)) run->ids.push_back(recordIdOfNode(item));
      }
  }
  if (!run->ids.empty()) {
    run->database = CatalogDatabase();
    // A cancelled login stops the run before any file is touched.
    if (!run->database) {
      SetStatus(modeInfo(Mode).failed);
      emit runFinished();
      return;
    }
    run->row = run->database->prepare(
        QStringLiteral("SELECT \"PhotoAlbum\", \"PictFileName\", \"PictPathName\"%1 FROM \"Pictures\" WHERE \"ID\" = ?")
            .arg(copying ? QStringLiteral(", \"Picture\"") : QString()));
  }
  pictureRun_ = std::move(run);
  SetBusy(true);
  TreeView1->clear();
  QTimer::singleShot(0, this, [this] { PictureStep(); });
}

void TMDIChild7::PictureStep() {
  PictureRun* run = pictureRun_.get();
  if (!run) return;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(40);
  while (run->next < run->ids.size() && !run->cancelled) {
    const qint64 id = run->ids[run->next++];
    if (run->copying)
      CopyPictureFile(id);
    else
      DeletePictureFile(id);
    if (!pictureRun_) return;  // the window is closing
    if (Clock::now() >= until) break;
  }
  ProgressBar1->setValue(run->ids.empty() ? 1000 : int(run->next * 1000 / run->ids.size()));
  if (run->next < run->ids.size() && !run->cancelled) {
    QTimer::singleShot(0, this, [this] { PictureStep(); });
    return;
  }
  EndPictureSteps();
}

void TMDIChild7::CopyPictureFile(qint64 id) {
  PictureRun& run = *pictureRun_;
  run.row.reset();
  run.row.bind(1, id);
  if (!run.row.step()) return;  // deleted since it was chosen
  const QString album = run.row.text(0), fileName = run.row.text(1), pathName = run.row.text(2);
  QString why;
  const QString name = CopyTargetName(fileName, pathName, &why);
  if (name.isEmpty()) {
    run.problems << QStringLiteral("%1 (%2): %3").arg(fileName, album, why);
    return;
  }
  const QString target = QDir(run.folder).filePath(name);
  const QFileInfo existing(target);
  if (existing.exists() || existing.isSymLink()) {
    if (existing.isDir()) {
      run.problems << QStringLiteral("%1: a folder of that name is in the way").arg(QDir::toNativeSeparators(target));
      return;
    }
    if (!notices::question(QStringLiteral("Do You want to Replace the Picture on Disk with the Picture in the Photo "
                                          "Album - ") +
                               fileName + QStringLiteral("?"),
                           this))
      return;
  }
  const QByteArray bytes = run.row.blob(3);
  if (bytes.isEmpty()) {
    run.problems << QStringLiteral("%1 (%2): no picture is stored in the catalogue").arg(fileName, album);
    return;
  }
  // The stored bytes unchanged, written whole or not at all.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    run.problems
        << QStringLiteral("%1: cannot be written (%2)").arg(QDir::toNativeSeparators(target), out.errorString());
    return;
  }
  ++run.count;
  run.lines << QStringList{album, fileName, pathName, nowText()}.join(QStringLiteral(" - "));
}

void TMDIChild7::DeletePictureFile(qint64 id) {
  PictureRun& run = *pictureRun_;
  run.row.reset();
  run.row.bind(1, id);
  if (!run.row.step()) return;
  const QString album = run.row.text(0), fileName = run.row.text(1), pathName = run.row.text(2);
  // Missing files are passed over without a word; the record stays.
  if (pathName.isEmpty() || !QFileInfo(pathName).isFile()) return;
  if (!notices::question(QStringLiteral("Do You want to Permanently Delete the Picture on Disk with the Picture in the "
                                        "Photo Album - ") +
                             pathName + QStringLiteral("?"),
                         this))
    return;
  QFile file(pathName);
  if (!file.remove()) {
    run.problems
        << QStringLiteral("%1: cannot be deleted (%2)").arg(QDir::toNativeSeparators(pathName), file.errorString());
    return;
  }
  ++run.count;
  run.lines << QStringList{album, fileName, pathName, nowText()}.join(QStringLiteral(" - "));
}

void TMDIChild7::EndPictureSteps() {
  std::unique_ptr<PictureRun> run = std::move(pictureRun_);
  SetBusy(false);
  const QString logName = run->copying ? QStringLiteral("CopyLog.Txt") : QStringLiteral("DeleteLog.Txt");
  const QString verb = run->copying ? QStringLiteral(" Files Copied On ") : QStringLiteral(" Files Deleted On ");
  // What was done before a cancel is done: it is counted and logged.
  FinishRun(run->lines, QString::number(run->count) + verb + nowText(), logName);
  ShowProblems(run->copying ? QStringLiteral("These pictures were not copied:")
                            : QStringLiteral("These picture files were not deleted:"),
               run->problems);
  emit runFinished();
}

// ---------------------------------------------------------------- the package file dialog

void TMDIChild7::PackageFileDialog() {
  if (!dialogUsed_) {
    dialogUsed_ = true;
    dialogFolder_ = programFile(QStringLiteral("\\Packages\\"));
  }
  // One remembered password serves the catalogue and the package: the next
  // failed open of either asks again.
  AppGlobals.DBPassword.clear();
  const QString title = QStringLiteral("Find Location and Package File to be Imported or Exported");
  const bool importing = Mode == QLatin1Char('I');
  const QString chosen =
      importing ? notices::service().openFileName(this, title, dialogFolder_,
                                                  QStringLiteral("Package Files (*.Zip *.zip *.ZIP)"), nullptr)
                : notices::service().saveFileName(this, title, dialogFolder_,
                                                  QStringLiteral("Package Files (*.Mdb *.mdb *.MDB)"), nullptr);
  if (chosen.isEmpty()) return;
  dialogFolder_ = QFileInfo(chosen).absolutePath();
  QString path = chosen;
  if (!importing && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".Mdb");
  DSText1->setText(path);
  PackagePath = path;
  packageKey_.reset();
  if (!importing) return;
  if (QFileInfo(path).suffix().compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0)
    UnzipPackage();
  else if (!LoadPackageTree())
    DropPackage({});
}

void TMDIChild7::DSText1DblClick() {
  if (busy_) return;
  if (Mode == QLatin1Char('E') || Mode == QLatin1Char('I')) {
    PackageFileDialog();
    return;
  }
  const QString folder =
      notices::service().folder(this, QStringLiteral("Select Folder / Location"), DSText1->text().trimmed());
  if (!folder.isEmpty()) DSText1->setText(folder);
}

// ---------------------------------------------------------------- import

void TMDIChild7::UnzipPackage() {
  const QString zip = PackagePath;
  StartTask<packages::UnzipResult>(
      [zip](work::Control& c) { return packages::unzipPackage(zip, c); },
      [this](const packages::UnzipResult& r) {
        // A refused or cancelled unpacking has removed what it wrote.
        if (!r.ok) {
          if (!r.cancelled && !r.error.isEmpty())
            notices::error(r.error + (r.problems.isEmpty() ? QString()
                                                           : QStringLiteral("\n\n") + r.problems.mid(0, 25).join(u'\n')),
                           this);
          DropPackage({});
          return;
        }
        ShowProblems(QStringLiteral("These entries of the package were not unpacked:"), r.problems);
        ImportFolder = r.folder;
        PackagePath = r.database;
        DSText1->setText(PackagePath);
        if (LoadPackageTree())
          unpacked_.push_back(r.unpacked);
        else
          DropPackage(r.unpacked);
      });
}

void TMDIChild7::DropPackage(const packages::Unpacked& unpacked) {
  packages::removeUnpacked(unpacked);
  PackagePath = listed_.path;
  ImportFolder = listed_.importFolder;
  packageKey_ = listed_.key;
  DSText1->setText(listed_.path);
}

bool TMDIChild7::LoadPackageTree() {
  QString error;
  const auto key = packageKey(PackagePath, &error);
  if (!key) {
    if (!error.isEmpty()) notices::error(error, this);
    return false;
  }
  packageKey_ = key;
  const auto catalogue = CatalogDatabase();
  if (!catalogue) return false;
  std::optional<packages::PackageContents> read;
  {
    db::Error e;
    auto package = db::Database::openPrivate(PackagePath, *key, &e);
    if (!package) {
      notices::error(db::errorText(e), this);
      return false;
    }
    read = packages::readPackage(*catalogue, *package);
  }  // closed: a refused package's file may go
  const packages::PackageContents& contents = *read;
  if (!contents.ok) {
    notices::error(
        QStringLiteral("\"%1\" cannot be imported. %2").arg(QDir::toNativeSeparators(PackagePath), contents.error),
        this);
    return false;
  }
  const QList<QIcon> images = MakeTreeImages();
  for (const ItemKind& k : ItemKinds()) {
    QTreeWidgetItem* root = KindRoot(k.kind);
    if (!root) continue;
    const size_t kk = size_t(k.kind);
    std::vector<QTreeWidgetItem*> lists;
    for (const packages::PackageList& l : contents.lists[kk]) {
      auto* node = new QTreeWidgetItem(
          root,
          QStringList{
              QStringList{l.name, l.description, l.created.isValid() ? datetext::dateTime(l.created) : QString()}.join(
                  QStringLiteral(" - "))});
      node->setData(0, NodeKindRole, int(k.kind));
      node->setData(0, NodeListRole, l.name);
      node->setData(0, NodeIdRole, l.id);
      node->setData(0, NodeFromPackageRole, true);
      node->setIcon(0, images.value(k.rootImage));
      lists.push_back(node);
    }
    for (const packages::PackageItem& item : contents.items[kk]) {
      // Among this kind's lists of this package only; an item whose list is
      // not in the package is left out.
      QTreeWidgetItem* list = nullptr;
      for (QTreeWidgetItem* candidate : lists)
        if (SameListName(candidate->data(0, NodeListRole).toString(), item.list)) {
          list = candidate;
          break;
        }
      if (!list) continue;
      auto* node =
          new QTreeWidgetItem(list, QStringList{ItemNodeText(item.name, item.description, item.path, item.id)});
      node->setData(0, NodeKindRole, int(k.kind));
      node->setData(0, NodeListRole, list->data(0, NodeListRole));
      node->setData(0, NodeIdRole, item.id);
      node->setData(0, NodeFromPackageRole, true);
      node->setIcon(0, images.value(k.childImage));
    }
    if (!lists.empty()) root->setExpanded(true);
  }
  listed_ = {PackagePath, ImportFolder, packageKey_};
  return true;
}

bool TMDIChild7::ConfirmImport() {
  const QString path = DSText1->text().trimmed();
  if (!QFileInfo(path).isFile()) return false;
  if (!notices::question(QStringLiteral("Do You want Add Package File - ") + path +
                             QStringLiteral(" to Photo Albums, and Play Lists ?"),
                         this))
    return false;
  if (path != PackagePath) packageKey_.reset();
  PackagePath = path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0) ImportFolder = path.left(slash);
  return true;
}

void TMDIChild7::ImportPackage() {
  QString error;
  if (!packageKey_) packageKey_ = packageKey(PackagePath, &error);
  if (!packageKey_) {
    if (!error.isEmpty()) notices::error(error, this);
    SetStatus(QStringLiteral("Import Unsuccessful"));
    emit runFinished();
    return;
  }
  const auto catKey = catalogKey();
  if (!catKey) {
    SetStatus(QStringLiteral("Import Unsuccessful"));
    emit runFinished();
    return;
  }
  packages::ImportJob job;
  job.catalogPath = catalogPath();
  job.catalogKey = *catKey;
  job.packagePath = PackagePath;
  job.packageKey = *packageKey_;
  job.importFolder = ImportFolder;
  job.entries = SelectionEntries(true);
  StartTask<packages::RunResult>(
      [job](work::Control& c) { return packages::importPackage(job, c); },
      [this](const packages::RunResult& r) {
        if (!r.ok) {
          SetStatus(QStringLiteral("Import Unsuccessful"));
          if (r.cancelled) return;  // nothing was added; the package can be imported again
          notices::error(r.error, this);
          // Nothing of the packages is left to import.
          for (const packages::Unpacked& u : unpacked_) packages::removeUnpacked(u);
          ResetSelection();
          DropPackage({});
          return;
        }
        unpacked_.clear();  // the imported items point at these files now
        FinishRun(r.lines, QString::number(r.count) + QStringLiteral(" Files Imported On ") + nowText(),
                  QStringLiteral("ImportLog.Txt"));
        ShowProblems(QStringLiteral("These items of the package were not imported:"), r.problems);
        if (windows::Host* h = windows::host())
          for (const ItemKind& k : ItemKinds())
            if (r.kindsChanged[size_t(k.kind)]) h->reloadTree(k.kind);
      });
}

// ---------------------------------------------------------------- export

bool TMDIChild7::ConfirmExportTarget(packages::PackageNames* names) {
  const QString location = DSText1->text().trimmed();
  if (QFileInfo(location).isDir() || location.endsWith(QLatin1Char('/'))) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("\"%1\" is a folder. Enter the name of the package file to make in it.")
                      .arg(QDir::toNativeSeparators(location)),
                  notices::Icon::Information, this);
    DSText1->setFocus();
    return false;
  }
  *names = packages::namesFor(location);
  const QStringList kept{catalogPath(), programFile(files::PackageTemplate), programFile(files::MailConfig)};
  for (const QString& target : {location, names->database, names->zip}) {
    for (const QString& k : kept) {
      if (filecopy::sameFile(target, k)) {
        notices::show(notices::ApplicationTitle,
                      QStringLiteral("\"%1\" is one of Pelmora's own databases. Choose another name for the package.")
                          .arg(QDir::toNativeSeparators(target)),
                      notices::Icon::Warning, this);
        DSText1->setFocus();
        return false;
      }
    }
  }
  const QString folder = QFileInfo(names->database).absolutePath();
  if (!QFileInfo(folder).isDir()) {
    notices::show(notices::ApplicationTitle,
                  QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder)),
                  notices::Icon::Information, this);
    DSText1->setFocus();
    return false;
  }
  // The old files are replaced only once the new package is complete.
  for (const QString& target : {location, names->database, names->zip}) {
    if (QFileInfo(target).isFile())
      return notices::question(QStringLiteral("Do You want to Replace Package File - ") + target + QStringLiteral(" ?"),
                               this);
  }
  return true;
}

void TMDIChild7::ExportPackage(const packages::PackageNames& names) {
  auto refused = [this] {
    SetStatus(QStringLiteral("Export Unsuccessful"));
    emit runFinished();
  };
  const auto catKey = catalogKey();
  if (!catKey) return refused();
  const QString templatePath = programFile(files::PackageTemplate);
  QString error;
  const auto templateKey = packageKey(templatePath, &error);
  if (!templateKey) {
    if (!error.isEmpty()) notices::error(error, this);
    return refused();
  }
  packages::ExportJob job;
  job.catalogPath = catalogPath();
  job.catalogKey = *catKey;
  job.templatePath = templatePath;
  job.templateKey = *templateKey;
  job.target = names;
  job.entries = SelectionEntries(false);
  job.protectedFiles = {job.catalogPath, templatePath, programFile(files::MailConfig)};

  // Files that cannot be read are named before anything is written.
  if (const auto database = CatalogDatabase()) {
    const auto unreadable = packages::unreadableFiles(*database, job.entries);
    if (!unreadable.empty()) {
      QStringList lines;
      for (const auto& u : unreadable) {
        lines << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(u.path), u.reason);
        job.leaveOut.insert({int(u.kind), u.id});
      }
      const int shown = 25;
      QString list = lines.mid(0, shown).join(u'\n');
      if (lines.size() > shown) list += QStringLiteral("\n... and %1 more.").arg(lines.size() - shown);
      if (!notices::question(QStringLiteral("These files cannot be read and would be left out of the package:\n\n") +
                                 list + QStringLiteral("\n\nExport the other files?"),
                             this))
        return refused();
    }
  }

  PackagePath = names.database;
  StartTask<packages::RunResult>(
      [job](work::Control& c) { return packages::exportPackage(job, c); },
      [this, names](const packages::RunResult& r) {
        if (!r.ok) {
          QString message = r.error;
          if (!r.problems.isEmpty()) message += QStringLiteral("\n\n") + r.problems.mid(0, 25).join(u'\n');
          if (!r.cancelled) notices::error(message, this);
          SetStatus(QStringLiteral("Export Unsuccessful"));
          return;
        }
        DSText1->setText(names.zip);
        FinishRun(r.lines, QString::number(r.count) + QStringLiteral(" Files Exported On ") + nowText(),
                  QStringLiteral("ExportLog.Txt"));
        ShowProblems(QStringLiteral("The package was written; note:"), r.problems);
      });
}
