#include "shell/MainWindow.h"

#include "platform/DateText.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Scanner.h"
#include "platform/ScreenFit.h"
#include "platform/work/Background.h"
#include "platform/StyledWidgets.h"
#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/FileNames.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "browse/WebView.h"
#include "catalogue/DataForm.h"
#include "output/Backup.h"
#include "platform/Strings.h"
#include "shell/SplashWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

bool StartingUp = false;
TTessary1* Tessary1 = nullptr;

namespace {

const QString kTitle = QStringLiteral("Pelmora 7.6");

// Qt's MDI names a maximised child in the main caption as "main - [child]".
// The children put their own caption after the program's title when they
// become active, so Qt is told to leave a caption that names the child
// already alone, and to name it plainly where one does not.
class MaximisedChildCaption : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QMdiSubWindow") != 0) return {};
    if (qstrcmp(source, "- [%1]") == 0) return QStringLiteral("%1");
    if (qstrcmp(source, "%1 - [%2]") == 0) return QStringLiteral("%1 - %2");
    return {};
  }
};

// Created at start-up when missing, in this order.
const char* const kSubFolders[] = {"BackUpPelmora", "Packages", "Temp",  "Pictures",         "Videos",
                                   "Music",         "Sounds",   "Documents", "EMailAttachments", "Help"};

struct ButtonSpec {
  const char* name;
  const char* caption;
  const char* hint;
};

// The tool bar, left to right.
const ButtonSpec kToolButtons[] = {
    {"TSearchBtn", "Find", "Find Files to View or Add Photo Albums"},
    {"TOpenBtn", "Open", "Open Images, Multimedia, or Document Files"},
    {"TNewABtn", "New", "Create New Photo Albums"},
    {"TVidBtn", "New", "Create Video Play Lists"},
    {"TNewMusBtn", "New", "Create Music Play Lists"},
    {"TAddAlbBtn", "Add", "Add Pictures to Photo Albums"},
    {"TAddVidBtn", "Add", "Add Videos to Play Lists"},
    {"TAddMusBtn", "Add", "Add Music to Play Lists"},
    {"TSaveBtn", "Save", "Save Files"},
    {"TBackBtn", "Back", "Go to Previous Window"},
    {"TFrwdBtn", "Forward", "Go to Next Window"},
    {"TPrintBtn", "Print", "Print Pictures"},
    {"TEMailBtn", "EMail", "Send and Receive EMail with Attachments"},
    {"TSlideShowBtn", "Slide Show", ""},
    {"TDistBtn", "Distribute", "Import / Export Packages of Pictures with Descriptions"},
    {"TClrBtn", "", "Set Program Colors and Options"},
    {"TOptnBtn", "", "Set Program Colors and Options"},
    {"THelpBtn", "Help", "Help Table of Contents"},
};

struct PageButtonSpec {
  const char* name;
  const char* glyph;
  const char* hint;
};

// The buttons above each tree, by kind.
const std::vector<PageButtonSpec>& pageButtons(Kind k) {
  static const std::array<std::vector<PageButtonSpec>, 5> table = {{
      {{"ANewBtn", "new", "Create and Maintain Photo Albums"},
       {"APictInfoBtn", "info", "Add and Maintain Picture Information"},
       {"AThumbBtn", "thumbs", "Display Photo Album ThumbNails"},
       {"APrintBtn", "print", "Print Photo Albums"}},
      {{"VNewBtn", "new", "Create and Maintain Video Play Lists"},
       {"VHomeBtn", "info", "Add and Maintain Video Information"},
       {"VSortBtn", "sort", "Sort Videos in Video Play Lists"},
       {"VPrintBtn", "print", "Print Video Play List"}},
      {{"MNewBtn", "new", "Create and Maintain Music Play Lists"},
       {"MHomeBtn", "info", "Add and Maintain Music Information"},
       {"MShowBtn", "show", "Play Music Play List with Photo Album Slide Show"},
       {"MSortBtn", "sort", "Sort Music in Music Play Lists"}},
      {{"SNewBtn", "new", "Create and Maintain Sound Play Lists"},
       {"SHomeBtn", "info", "Add and Maintain Sound Information"},
       {"SShowBtn", "show", "Play Music Play List with Photo Album Slide Show"},
       {"SSortBtn", "sort", "Sort Sounds in Sound Play Lists"}},
      {{"DNewBtn", "new", "Create and Maintain Document or Text Lists"},
       {"DHomeBtn", "info", "Add and Maintain Document or Text Information"},
       {"DSortBtn", "sort", "Sort Documents in Document Lists"},
       {"DPrintBtn", "print", "Print Document/Text List"}},
  }};
  return table[size_t(k)];
}

// Top-level menus with the group indexes child windows merge by.
const std::pair<const char*, int> kMenus[] = {
    {"&File", 0},         {"&Edit", 1},        {"&View", 6},       {"&Organize", 16},
    {"&Print", 17},       {"E&Mail", 19},      {"&Slide Show", 19}, {"&Distribute", 20},
    {"&Utilities", 21},   {"&Window", 22},     {"&Help", 23},
};

// Holds the clock's label in the status bar. A label whose text changes
// asks its parent to lay out again, and a status bar so asked repaints
// itself and every panel in it: every second for the clock. Asked in its
// place, this passes the request on only when the label's room changes (a
// new width, another font), so a tick repaints the clock's label alone.
class SteadyPanel : public QWidget {
 public:
  explicit SteadyPanel(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) { label_->installEventFilter(this); }
  QLabel* label() const { return label_; }
  QSize sizeHint() const override { return room().hint; }
  QSize minimumSizeHint() const override { return room().least; }

 protected:
  bool event(QEvent* e) override {
    // A change while it was hidden reached nobody: it is passed on now.
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) follow();
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent*) override { label_->setGeometry(rect()); }
  // A new style (a style sheet's padding) may change the room as well.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::Polish) basis_ = {};
    return false;
  }

 private:
  // The room the label takes in a layout, as a layout works it out.
  struct Room {
    QSize hint, least, smallest, largest;
    bool operator==(const Room&) const = default;
  };
  Room room() const {
    const QSize smallest = label_->minimumSize(), largest = label_->maximumSize();
    const auto bounded = [&](QSize s) { return s.boundedTo(largest).expandedTo(smallest); };
    return {bounded(label_->sizeHint().expandedTo(label_->minimumSizeHint())), bounded(label_->minimumSizeHint()),
            smallest, largest};
  }
  // What the label's room follows from besides its text. With its width
  // fixed, a new text leaves its room as it was: working the room out
  // again (laying out the text) would cost more than the repaint itself.
  struct Basis {
    QSize smallest, largest;
    QFont font;
    QMargins margins;
    bool operator==(const Basis&) const = default;
  };
  void follow() {
    const Basis basis{label_->minimumSize(), label_->maximumSize(), label_->font(), label_->contentsMargins()};
    if (basis == basis_ && basis.smallest.width() == basis.largest.width()) return;
    basis_ = basis;
    const Room now = room();
    if (now == passed_) return;
    passed_ = now;
    setMinimumSize(now.smallest);
    setMaximumSize(now.largest);
    updateGeometry();
  }
  QLabel* label_;
  Basis basis_;
  Room passed_;
};

}  // namespace

TTessary1::TTessary1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Tessary1"));
  setWindowTitle(kTitle);
  QCoreApplication::installTranslator(new MaximisedChildCaption(this));
  buildMenus();
  buildToolBar();
  buildLayout();
  BuildCommands();
  connect(Trees, &CatalogTrees::listSelected, this, [this](Kind k, const QString& name) { LabelOf(k)->setText(name); });
  // The album loader's end reopens the last viewed item, after every reload.
  connect(Trees, &CatalogTrees::treeLoaded, this, [this](Kind k, bool completed) {
    if (k == Kind::Picture && completed) RestoreWhenFree();
  });
  restoreWait_ = new QTimer(this);
  restoreWait_->setInterval(100);
  connect(restoreWait_, &QTimer::timeout, this, [this] {
    freeLooks_ = QApplication::activeModalWidget() ? 0 : freeLooks_ + 1;
    if (freeLooks_ < 2) return;
    restoreWait_->stop();
    ReopenLastItem();
  });
  FormCreate();
  // The document viewer's pages show inside this window.
  PrepareWindowForWebViews(this);
  // A move before the window exists makes its position the frame's for
  // good; the showing moves it to the saved place.
  move(8, 10);
}

TTessary1::~TTessary1() {
  // The widgets under this window are freed after its own members, by the
  // base class: nothing they or the application send may reach it from now
  // on (a viewer window going, a page change, a focus change).
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  qApp->disconnect(this);
  if (windows::host() == this) windows::setHost(nullptr);
  if (Tessary1 == this) Tessary1 = nullptr;
}

void TTessary1::FormCreate() {
  StartingUp = true;
  Tessary1 = this;
  // Windows opened from now on are placed here.
  windows::setHost(this);
}

// ---------------------------------------------------------------- layout

GlowButton* TTessary1::addButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

GlowButton* TTessary1::Button(const QString& name) const { return findChild<GlowButton*>(name); }

void TTessary1::buildMenus() {
  for (const auto& [caption, group] : kMenus) {
    QMenu* m = menuBar()->addMenu(QString::fromLatin1(caption));
    m->setProperty("groupIndex", group);
    MainMenus << m;
  }
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
}

void TTessary1::buildToolBar() {
  AdvToolBar1 = addToolBar(QStringLiteral("Tools"));
  AdvToolBar1->setObjectName(QStringLiteral("AdvToolBar1"));
  AdvToolBar1->setMovable(false);
  AdvToolBar1->setFloatable(false);
  for (const ButtonSpec& entry : kToolButtons) {
    GlowButton* b = addButton(AdvToolBar1, entry.name, QString::fromLatin1(entry.caption), QString::fromLatin1(entry.hint));
    b->setMinimumHeight(30);
    if (b->text().isEmpty()) b->setIcon(Trees->Images().value(entry.name == QByteArray("TClrBtn") ? 7 : 12));
    AdvToolBar1->addWidget(b);
    ToolButtons << b;
  }
  Button(QStringLiteral("TSearchBtn"))->setIcon(Trees->Images().value(11));
  Button(QStringLiteral("TOpenBtn"))->setIcon(Trees->Images().value(6));
  // Three "New" and three "Add" buttons: the kind's own picture tells them apart.
  const std::pair<const char*, Kind> kindButtons[] = {
      {"TNewABtn", Kind::Picture}, {"TVidBtn", Kind::Video}, {"TNewMusBtn", Kind::Music},
      {"TAddAlbBtn", Kind::Picture}, {"TAddVidBtn", Kind::Video}, {"TAddMusBtn", Kind::Music}};
  for (const auto& [name, kind] : kindButtons)
    Button(QString::fromLatin1(name))->setIcon(Trees->Images().value(KindOf(kind).rootImage));
  connect(Button(QStringLiteral("TSearchBtn")), &QPushButton::clicked, this, [this] { TSearchBtnClick(); });
  Button(QStringLiteral("TDistBtn"))->setMenu(PopupMenu2);
  // The opened items' list lives on the tool bar, never shown.
  TCMBWIN = new QComboBox(this);
  TCMBWIN->setObjectName(QStringLiteral("TCMBWIN"));
  TCMBWIN->hide();
}

QWidget* TTessary1::buildPage(Kind k) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet%1").arg(int(k) + 1));
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* frame = new GradientPanel(page);
  frame->setObjectName(QStringLiteral("Frame%1").arg(int(k) + 1));
  pageLayout->addWidget(frame);

  auto* label = new SmoothLabel(frame);
  label->setObjectName(QStringLiteral("Label%1").arg(int(k) + 1));
  label->setMinimumWidth(100);
  label->setFixedHeight(k == Kind::Picture ? 32 : 28);
  QFont lf = label->font();
  lf.setBold(true);
  lf.setPointSize(lf.pointSize() + 1);
  label->setFont(lf);

  QTreeWidget* tree = Trees->createTree(k, frame);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
    if (!PopupMenu1->isEmpty()) PopupMenu1->popup(tree->viewport()->mapToGlobal(at));
  });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, k](QTreeWidgetItem* node, int) { TreeDblClick(k, node); });

  auto* header = new QHBoxLayout;
  header->setSpacing(3);
  header->addWidget(label, 1);
  for (const PageButtonSpec& entry : pageButtons(k)) {
    GlowButton* b = addButton(frame, entry.name, QString(), QString::fromLatin1(entry.hint));
    b->setIcon(PageButtonGlyph(QString::fromLatin1(entry.glyph)));
    b->setIconSize(QSize(17, 17));
    b->setFixedSize(25, 25);
    header->addWidget(b);
    PageButtons << b;
  }
  // The pager's close button, on every page: it folds the pager away
  // rather than closing the page.
  auto* close = new GlowButton(frame);
  close->setObjectName(QStringLiteral("PagerCloseBtn%1").arg(int(k) + 1));
  close->setIcon(PageButtonGlyph(QStringLiteral("close")));
  close->setIconSize(QSize(10, 10));
  close->setFixedSize(18, 18);
  close->setFocusPolicy(Qt::NoFocus);
  connect(close, &QPushButton::clicked, this, [this] { PageControl1ClosePage(); });
  header->addWidget(close, 0, Qt::AlignVCenter);
  PagerCloseButtons << close;
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(5, 4, 5, 5);
  frameLayout->setSpacing(4);
  frameLayout->addLayout(header);
  frameLayout->addWidget(tree, 1);

  TabSheets[size_t(k)] = page;
  Frames[size_t(k)] = frame;
  labels_[size_t(k)] = label;
  return page;
}

void TTessary1::buildLayout() {
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(true);

  // The pager: the five pages above a column of page buttons, which fit a
  // narrow pane where five tabs side by side would not.
  auto* pager = new QWidget(Splitter1);
  pager->setObjectName(QStringLiteral("Pager"));
  auto* pagerLayout = new QVBoxLayout(pager);
  pagerLayout->setContentsMargins(0, 0, 0, 0);
  pagerLayout->setSpacing(2);
  PageControl1 = new QTabWidget(pager);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->tabBar()->hide();
  PageControl1->setDocumentMode(true);
  pagerLayout->addWidget(PageControl1, 1);
  for (const ItemKind& k : ItemKinds()) {
    QWidget* page = buildPage(k.kind);
    PageControl1->addTab(page, Trees->Images().value(k.rootImage), k.pageCaption);
    auto* b = new GlowButton(k.pageCaption, pager);
    b->setObjectName(QStringLiteral("PageButton%1").arg(int(k.kind) + 1));
    b->setIcon(Trees->Images().value(k.rootImage));
    b->setIconSize(QSize(20, 20));
    b->setMinimumHeight(30);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, k] { PageControl1->setCurrentIndex(int(k.kind)); });
    pagerLayout->addWidget(b);
    pagerButtons_[size_t(k.kind)] = b;
  }
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { paintPagerButtons(); });
  TreeView1 = TreeOf(Kind::Picture), TreeView2 = TreeOf(Kind::Video), TreeView3 = TreeOf(Kind::Music),
  TreeView4 = TreeOf(Kind::Sound), TreeView5 = TreeOf(Kind::Document);
  Label1 = labels_[0], Label2 = labels_[1], Label3 = labels_[2], Label4 = labels_[3], Label5 = labels_[4];

  auto* right = new QWidget(Splitter1);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  AdvOfficeMDITabSet1 = new QTabBar(right);
  AdvOfficeMDITabSet1->setObjectName(QStringLiteral("AdvOfficeMDITabSet1"));
  AdvOfficeMDITabSet1->setTabsClosable(true);
  AdvOfficeMDITabSet1->setDocumentMode(true);
  AdvOfficeMDITabSet1->setExpanding(false);
  AdvOfficeMDITabSet1->setElideMode(Qt::ElideMiddle);
  mdiArea_ = new QMdiArea(right);
  mdiArea_->setObjectName(QStringLiteral("MdiArea"));
  // A child keeps its state when another one becomes active: Qt would put a
  // maximised child back to its normal size and maximise the next instead.
  mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  rightLayout->addWidget(AdvOfficeMDITabSet1);
  rightLayout->addWidget(mdiArea_, 1);
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
    syncMdiTabs();
    mergeChildMenus(active);
  });
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
    if (!activateOnReturn_ || now != windowHandle()) return;
    // After Qt has put the focus back where this window last had it: the
    // new child takes it, as it does when it opens in an active window.
    QTimer::singleShot(0, this, [this] {
      QMdiSubWindow* sub = activateOnReturn_;
      activateOnReturn_ = nullptr;
      if (!sub || !isActiveWindow()) return;
      mdiArea_->setActiveSubWindow(sub);
      QWidget* focus = QApplication::focusWidget();
      if (!focus || !sub->isAncestorOf(focus)) (sub->widget() ? sub->widget() : sub)->setFocus(Qt::ActiveWindowFocusReason);
    });
  });
  connect(AdvOfficeMDITabSet1, &QTabBar::tabBarClicked, this, [this](int i) {
    const auto list = tabbedSubWindows();
    if (i >= 0 && i < list.size()) mdiArea_->setActiveSubWindow(list[i]);
  });
  connect(AdvOfficeMDITabSet1, &QTabBar::tabCloseRequested, this, [this](int i) {
    const auto list = tabbedSubWindows();
    if (i >= 0 && i < list.size()) list[i]->close();
  });
  syncMdiTabs();
  connect(Button(QStringLiteral("SShowBtn")), &QPushButton::clicked, this, [this] { SShowBtnClick(); });
  connect(Button(QStringLiteral("MShowBtn")), &QPushButton::clicked, this, [this] { MShowBtnClick(); });

  Splitter1->addWidget(pager);
  Splitter1->addWidget(right);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({PagerWidth, 800});
  setCentralWidget(Splitter1);

  // Hidden lists other parts of the program use.
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->hide();
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  ListBox2->hide();

  // The scanner source chooser, shown at (10, 10) by its command.
  Frame6 = new GradientPanel(this);
  Frame6->setObjectName(QStringLiteral("Frame6"));
  Frame6->setCaption(QStringLiteral("Scanner Sources"));
  Frame6->setGeometry(10, 10, 260, 150);
  auto* f6 = new QVBoxLayout(Frame6);
  f6->setContentsMargins(6, 22, 6, 6);
  ListBox4 = new QListWidget(Frame6);
  ListBox4->setObjectName(QStringLiteral("ListBox4"));
  f6->addWidget(ListBox4);
  Frame6->hide();
  connect(Frame6, &GradientPanel::doubleClicked, this, [this] { Frame6DblClick(); });
  connect(ListBox4, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { ListBox4DblClick(i); });

  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    auto* steady = i == 4 ? new SteadyPanel(StatusBar1) : nullptr;
    auto* panel = steady ? steady->label() : new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setMinimumWidth(60);
    StatusPanels[i] = panel;
    StatusBar1->addPermanentWidget(steady ? static_cast<QWidget*>(steady) : panel, i < 3 ? 1 : 0);
  }
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

QList<QMdiSubWindow*> TTessary1::tabbedSubWindows() const {
  QList<QMdiSubWindow*> list = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  list.removeIf([this](QMdiSubWindow* w) { return noTab_.contains(w); });
  return list;
}

void TTessary1::syncMdiTabs() {
  const auto list = tabbedSubWindows();
  QSignalBlocker block(AdvOfficeMDITabSet1);
  while (AdvOfficeMDITabSet1->count() > list.size()) AdvOfficeMDITabSet1->removeTab(AdvOfficeMDITabSet1->count() - 1);
  for (int i = 0; i < list.size(); ++i) {
    const QString title = list[i]->windowTitle();
    if (i < AdvOfficeMDITabSet1->count())
      AdvOfficeMDITabSet1->setTabText(i, title);
    else
      AdvOfficeMDITabSet1->addTab(title);
    AdvOfficeMDITabSet1->setTabToolTip(i, title);
  }
  const int active = list.indexOf(mdiArea_->activeSubWindow());
  if (active >= 0) AdvOfficeMDITabSet1->setCurrentIndex(active);
  AdvOfficeMDITabSet1->setVisible(!list.isEmpty());
}

QMdiSubWindow* TTessary1::AddChildWindow(QWidget* w, const QString& caption, bool noTab) {
  if (!w) return nullptr;
  auto* sub = qobject_cast<QMdiSubWindow*>(w);
  if (!sub) sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  // The size a window was made at: the area would frame it at its layout's
  // size hint instead (a player's video area hints at a few pixels).
  QSize madeAt;
  if (!sub || sub->mdiArea() != mdiArea_) {
    if (w->testAttribute(Qt::WA_Resized)) madeAt = w->size().expandedTo(w->minimumSizeHint());
    sub = mdiArea_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (noTab) {
      noTab_.removeIf([](const QPointer<QMdiSubWindow>& gone) { return gone.isNull(); });
      noTab_.append(sub);
    }
    connect(sub, &QObject::destroyed, this, [this] {
      QTimer::singleShot(0, this, [this] {
        syncMdiTabs();
        if (mdiArea_->subWindowList().isEmpty()) lastChildClosed();
      });
    });
    connect(sub, &QWidget::windowTitleChanged, this, [this] { syncMdiTabs(); });
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      if ((before & Qt::WindowActive) && !(now & Qt::WindowActive) && (now & Qt::WindowMaximized))
        releaseMaximisedControls();
    });
  }
  if (!caption.isEmpty()) sub->setWindowTitle(caption);
  const bool placed = sub->isVisible();
  const QSize framedAt = sub->size();
  sub->show();
  // A new child opens inside the area, at its own size where that fits.
  if (!placed && !(sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
    QRect frame = sub->geometry();
    // Unless it sized its frame itself as it showed.
    if (madeAt.isValid() && sub->widget() == w && sub->size() == framedAt)
      frame.setSize(madeAt + (sub->size() - w->size()));
    const QRect inside = screenfit::fitted(frame, mdiArea_->viewport()->rect());
    if (inside != sub->geometry()) sub->setGeometry(inside);
  }
  mdiArea_->setActiveSubWindow(sub);
  // While this window is not the active one (a file chooser closing) the new
  // child gets neither the focus nor, at times, the area's activation, and
  // the window coming back gives it neither: it would take no keys until a
  // click into it.
  activateOnReturn_ = isActiveWindow() ? nullptr : sub;
  syncMdiTabs();
  return sub;
}

void TTessary1::place(QWidget* w, const QString& caption, windows::Placement placement) {
  AddChildWindow(w, caption, placement == windows::Placement::NoTab);
}

void TTessary1::addOpenedItem(const QString& caption) {
  // One entry per window: two windows on one picture each remove their own.
  TCMBWIN->addItem(caption);
}

void TTessary1::selectOpenedItem(const QString& caption) {
  const int i = TCMBWIN->findText(caption, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) TCMBWIN->setCurrentIndex(i);
}

void TTessary1::setPagerWidth(int width) {
  QList<int> sizes = Splitter1->sizes();
  if (sizes.size() < 2) return;
  const int total = sizes[0] + sizes[1];
  sizes[0] = std::min(width, total);
  sizes[1] = total - sizes[0];
  Splitter1->setSizes(sizes);
}

void TTessary1::releaseMaximisedControls() {
  // A maximised child that stays maximised behind the active one leaves its
  // frame's buttons in the menu bar, where they would act on it and keep
  // adding its caption to the main one. It takes them back when it is
  // active again.
  for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
    if (QWidget* w = menuBar()->cornerWidget(corner)) {
      w->hide();
      menuBar()->setCornerWidget(nullptr, corner);
    }
  }
}

void TTessary1::lastChildClosed() {
  // A maximised child's frame puts back the caption it found, which may
  // carry the child's own; nothing of the children stays in view.
  setWindowTitle(AppGlobals.ProgramTitle);
  for (int panel = 0; panel < 4; ++panel) setStatusPanel(panel, QString(), 0);
}

int TTessary1::childWindowCount() const { return int(mdiArea_->subWindowList().size()); }

void TTessary1::setClipboardCommandsEnabled(bool enabled) {
  for (const char* name : {"Copy1", "Cut1", "Paste1"})
    if (QAction* a = Action(QString::fromLatin1(name))) a->setEnabled(enabled);
}

void TTessary1::mergeChildMenus(QMdiSubWindow* active) {
  auto* owner = active ? dynamic_cast<windows::ChildMenus*>(active->widget()) : nullptr;
  const QList<QMenu*> child = owner ? owner->childMenus() : QList<QMenu*>();
  const auto group = [](const QMenu* m) { return m->property("groupIndex").toInt(); };
  // A main menu gives way to the child's of its group; the child's other
  // menus go in after the last menu of a lower or equal group.
  QList<QMenu*> order;
  for (QMenu* m : MainMenus) {
    QList<QMenu*> same;
    for (QMenu* c : child)
      if (group(c) == group(m)) same << c;
    if (same.isEmpty()) {
      order << m;
    } else {
      for (QMenu* c : same)
        if (!order.contains(c)) order << c;
    }
  }
  for (QMenu* c : child) {
    if (order.contains(c)) continue;
    qsizetype at = 0;
    for (qsizetype i = 0; i < order.size(); ++i)
      if (group(order[i]) <= group(c)) at = i + 1;
    order.insert(at, c);
  }
  QMenuBar* bar = menuBar();
  const QList<QAction*> shown = bar->actions();
  QList<QAction*> wanted;
  for (QMenu* m : order) wanted << m->menuAction();
  if (shown != wanted) {
    for (QAction* a : shown) bar->removeAction(a);
    bar->addActions(wanted);
  }

  // The child's keys answer wherever the focus is in this window (the tree,
  // the child's text, its tool bar): its commands with keys are lent to
  // this window while it is the active one.
  for (const QPointer<QAction>& a : std::as_const(lentKeys_))
    if (a) removeAction(a);
  lentKeys_.clear();
  if (active && active->widget())
    for (QAction* a : active->widget()->actions())
      if (!a->shortcut().isEmpty()) {
        addAction(a);
        lentKeys_ << a;
      }
}

void TTessary1::removeOpenedItem(const QString& caption) {
  // An entry that belongs to a window (addWindowItem) goes only with it.
  for (int i = 0; i < TCMBWIN->count(); ++i)
    if (!TCMBWIN->itemData(i).isValid() && TCMBWIN->itemText(i) == caption) return TCMBWIN->removeItem(i);
}

void TTessary1::addWindowItem(const QWidget* window, const QString& caption) {
  // The window's address tells its entry from another of the same caption.
  TCMBWIN->addItem(caption, QVariant::fromValue(quintptr(window)));
}

void TTessary1::removeWindowItem(const QWidget* window) {
  const int i = TCMBWIN->findData(QVariant::fromValue(quintptr(window)));
  if (i >= 0) TCMBWIN->removeItem(i);
}

void TTessary1::setStatusPanel(int panel, const QString& text, int width) {
  if (panel < 0 || panel >= int(StatusPanels.size())) return;
  QLabel* label = StatusPanels[size_t(panel)];
  label->setText(text);
  // The clock's panel never cuts its text: at least what its longest text
  // needs in this font.
  if (panel == 4 && width >= 0)
    width = std::max(width, label->fontMetrics().horizontalAdvance(ClockText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)))) + 12);
  if (width >= 0) label->setFixedWidth(width);
}

QStringList TTessary1::playQueue() const {
  QStringList paths;
  for (int i = 0; i < ListBox1->count(); ++i) paths << ListBox1->item(i)->text();
  return paths;
}

void TTessary1::clearSelectedMediaIds() { SelectedVideoId = SelectedMusicId = SelectedSoundId = -1; }

QFont TTessary1::treeLabelFont() const { return Label1 ? Label1->font() : font(); }

void TTessary1::PageControl1ClosePage() {
  QList<int> sizes = Splitter1->sizes();
  if (sizes.isEmpty() || sizes[0] == 0) return;
  PagerWidth = sizes[0];
  sizes[1] += sizes[0];
  sizes[0] = 0;
  Splitter1->setSizes(sizes);
}

void TTessary1::RestorePager() {
  QList<int> sizes = Splitter1->sizes();
  if (!sizes.isEmpty() && sizes[0] == 0) {
    sizes[0] = PagerWidth;
    Splitter1->setSizes(sizes);
  }
}

// ---------------------------------------------------------------- colours

void TTessary1::ApplyColors() {
  MainWindowColorTargets t;
  t.window = this;
  t.menuBar = menuBar();
  t.toolBar = AdvToolBar1;
  t.statusBar = StatusBar1;
  t.mdiTabs = AdvOfficeMDITabSet1;
  t.pager = PageControl1;
  t.frames = Frames;
  t.pages = TabSheets;
  t.twainFrame = Frame6;
  t.twainSources = ListBox4;
  t.openedItems = TCMBWIN;
  for (size_t i = 0; i < 5; ++i) {
    t.trees[i] = TreeOf(Kind(i));
    t.labels[i] = labels_[i];
  }
  for (GlowButton* b : ToolButtons) {
    const QString n = b->objectName();
    if (n == QLatin1String("TClrBtn") || n == QLatin1String("TOptnBtn"))
      t.plainToolButtons << b;
    else
      t.toolButtons << b;
  }
  t.helpButton = Button(QStringLiteral("THelpBtn"));
  t.pageButtons = PageButtons + PagerCloseButtons;
  ApplyMainWindowColors(t);
  paintPagerButtons();
  // The empty MDI area in the window's own gradient.
  QLinearGradient back(0, 0, 0, 1);
  back.setCoordinateMode(QGradient::ObjectMode);
  back.setColorAt(0, SchemeColor(AppGlobals.MainWindowColorTo));
  back.setColorAt(1, SchemeColor(AppGlobals.MainWindowColor).darker(115));
  mdiArea_->setBackground(back);
}

void TTessary1::paintPagerButtons() {
  // The current page's button wears the hot colours, the others the pages' own.
  const GlowColors set = GlowButtonColors();
  for (size_t i = 0; i < pagerButtons_.size(); ++i) {
    GlowButton* b = pagerButtons_[i];
    if (!b) continue;
    GlowColors c = set;
    const bool current = PageControl1->currentIndex() == int(i);
    c.color = c.mirrorColor = current ? set.hotColor : SchemeColor(AppGlobals.MainWindowColor);
    c.colorTo = c.mirrorColorTo = current ? set.hotColorTo : SchemeColor(AppGlobals.MainWindowColorTo);
    c.borderColor = SchemeColor(AppGlobals.MainWindowColorTo).darker(130);
    c.captionColor = SchemeColor(AppGlobals.MainWindowTextColor);
    b->setGlowColors(c);
    QFont f = b->font();
    f.setBold(current);
    b->setFont(f);
  }
}

// ---------------------------------------------------------------- start-up

void TTessary1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TTessary1::createSubFolders() {
  QStringList failed;
  for (const char* name : kSubFolders) {
    const QString path = QDir(AppGlobals.ProgramFolder).filePath(QString::fromLatin1(name));
    if (QFileInfo(path).isDir()) continue;
    if (!QDir().mkpath(path)) failed << QDir::toNativeSeparators(path);
  }
  // One notice for all of them; the start-up goes on without the folders.
  if (!failed.isEmpty())
    notices::error(QStringLiteral("These folders could not be created:\n") + failed.join(QLatin1Char('\n')), this);
}

void TTessary1::applyGeometry() {
  QRect r(SavedWindowLeft, SavedWindowTop, SavedWindowWidth, SavedWindowHeight);
  // Saved values from another screen layout must not put the window out of reach.
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect avail = s->availableGeometry();
    r.setWidth(std::clamp(r.width(), 200, std::max(200, avail.width())));
    r.setHeight(std::clamp(r.height(), 150, std::max(150, avail.height())));
    r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height() + 1)));
  }
  // Left and top place the frame: placing the inside there would push the
  // title bar off the top of the screen.
  resize(r.size());
  move(r.topLeft());
  // Before the window maps its frame is not known: the window system is
  // asked to place the frame itself.
  if (QWindow* w = windowHandle()) w->setFramePosition(r.topLeft());
}

void TTessary1::startScannerListing() {
  if (scannerListing_ || scannerListReady_) return;
  // Backends may probe the network for seconds: never on the GUI thread.
  auto* task = work::run(this, [](work::Control&) { return scanner::listDevices(); });
  scannerListing_ = task;
  task->onResult(this, [this](const QList<scanner::Device>& devices) {
    ListBox4->clear();
    for (const scanner::Device& d : devices) {
      auto* item = new QListWidgetItem(d.displayText(), ListBox4);
      item->setData(Qt::UserRole, d.name);
    }
    // The chooser opened while the list was on its way: as if it had been there.
    if (Frame6->isVisible() && ListBox4->count() > 0) ListBox4->setCurrentRow(0);
    scannerListReady_ = true;
    emit scannerListFilled();
  });
}

void TTessary1::FormShow() {
  NoticeCaption = NoticeCaptionText;
  AppGlobals.ProgramTitle = kTitle;
  AppGlobals.ProgramFolder = paths::programFolder();
  InitDefaults(WindowSettings, this);
  DefaultColors();
  DefaultOptions();
  SavedWindowLeft = 8, SavedWindowTop = 10, SavedWindowHeight = 550, SavedWindowWidth = 800;
  applyGeometry();

  const QString options = paths::join(AppGlobals.ProgramFolder, OptionsFile);
  if (LoadOptions(options, WindowSettings).isEmpty()) SaveOptions(options, WindowSettings);
  createSubFolders();
  // Two copies of the program share Temp: only the first may clear it.
  instanceLock_ = std::make_unique<QLockFile>(QDir(AppGlobals.ProgramFolder).filePath(QStringLiteral("Pelmora.lck")));
  instanceLock_->setStaleLockTime(0);
  if (!instanceLock_->tryLock(0)) instanceLock_.reset();
  if (instanceLock_) {  // another copy may be writing them
    RemoveSettingsLeftovers();
    backup::removeRestoreLeftovers(AppGlobals.ProgramFolder);
  }
  RemovePasswordChangeLeftovers();

  LoadColors();
  ApplyColors();
  applyGeometry();
  StatusPanels[3]->setFixedWidth(250);
  setStatusPanel(4, StatusPanels[4]->text(), 150);
  Timer1->start();
  Timer1Timer();

  for (const ItemKind& k : ItemKinds()) Trees->startLoader(k.kind);
  PageControl1->setCurrentIndex(0);

  if (LoadForm1) {
    LoadForm1->hide();
    delete LoadForm1;
    LoadForm1 = nullptr;
  }
  StartingUp = false;
}

bool TTessary1::ConnectWithLogin(const QString& fileName) { return ::ConnectWithLogin(fileName); }

void TTessary1::RestoreWhenFree() {
  // Reopened behind a modal window (a file chooser on a busy machine) the
  // item goes unseen, and the user may be choosing that very file: it waits
  // until no modal window is up at two looks in a row, by when the chooser's
  // own file is open, and is then left alone if it is on show. Nothing
  // reopens in a program that is ending.
  if (closed_) return;
  if (!QApplication::activeModalWidget() && !restoreWait_->isActive()) return RestoreLastItem();
  freeLooks_ = 0;
  restoreWait_->start();
  // The explorer does not wait: opened now, behind the modal window, it
  // stays behind the file the user picks there.
  if (AppGlobals.ExplorerAtStart) TSearchBtnClick();
}

void TTessary1::RestoreLastItem() {
  ReopenLastItem();
  if (AppGlobals.ExplorerAtStart) TSearchBtnClick();
}

void TTessary1::ReopenLastItem() {
  QString item = LastViewedItem;
  // A path may contain " - " too ("Artist - Song.mp3"): an existing file is a path.
  const bool isPath = !item.contains(QStringLiteral(" - ")) || (!item.isEmpty() && QFileInfo(item).isFile());
  if (isPath) {
    if (text::afterLastSeparator(item) == QLatin1String("Welcome.htm")) {
      item = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\Welcome.htm"));
      LastViewedItem = item;
    }
    if (!item.isEmpty() && QFileInfo(item).isFile() && !FileOnShow(item)) {
      AppGlobals.OpenPictureID = -1;
      AppGlobals.CurrentFile = item;
      AppGlobals.OpenFromFile = true;
      OpenFile(item);
      AppGlobals.OpenFromFile = false;
    }
  } else if (!PictureOnShow(NodeTextRecordId(item))) {
    OpenPictureRecord(item);
  }
}

// The album loader runs again after every restore, deletion, edit and
// import, and at the start it may end after the user has opened a file:
// an item a window shows already is not opened a second time.
bool TTessary1::FileOnShow(const QString& path) const {
  const QFileInfo wanted(path);
  const auto same = [&wanted](const QString& shown) { return !shown.isEmpty() && QFileInfo(shown) == wanted; };
  for (const QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    const auto* viewer = dynamic_cast<const windows::ShownFile*>(sub->widget());
    const auto* picture = dynamic_cast<const windows::ShownPicture*>(sub->widget());
    if ((viewer && same(viewer->shownFile())) || (picture && same(picture->shownPictureFile()))) return true;
  }
  return false;
}

bool TTessary1::PictureOnShow(qint64 id) const {
  if (id < 0) return false;
  for (const QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    const auto* picture = dynamic_cast<const windows::ShownPicture*>(sub->widget());
    if (picture && picture->shownPictureId() == id) return true;
  }
  return false;
}

void TTessary1::TSearchBtnClick() {
  RestorePager();
  // The explorer exists at most once: its opener hands back the one open.
  windows::open(windows::ExplorerRequest{});
}

void TTessary1::Timer1Timer() { StatusPanels[4]->setText(ClockText(QDateTime::currentDateTime())); }

QString TTessary1::ClockText(const QDateTime& now) { return QString(9, QLatin1Char(' ')) + datetext::dateTime(now); }

void TTessary1::Frame6DblClick() { Frame6->hide(); }

void TTessary1::ListBox4DblClick(QListWidgetItem* item) {
  if (item) SelectedScanSource = item->data(Qt::UserRole).toString();
  Frame6->hide();
}

// ---------------------------------------------------------------- closing

void TTessary1::ClearTempFolder() {
  // Never guess a folder: without a program folder there is nothing to clear.
  if (AppGlobals.ProgramFolder.isEmpty()) return;
  QDir temp(QDir(AppGlobals.ProgramFolder).filePath(QStringLiteral("Temp")));
  if (!temp.exists()) return;
  for (const QString& name : temp.entryList(QDir::Files | QDir::Hidden | QDir::System)) temp.remove(name);
}

bool TTessary1::FormCloseQuery() {
  // An edit typed into a record form or list editor is written before the
  // end, whether the form is still open or was closed; one that cannot be
  // written (shown) keeps the program open.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TDataForm*>(w); form && !form->keepPendingEdit()) return false;
  if (AppGlobals.UnsavedEdits &&
      !notices::question(QStringLiteral("You have Picture Edits that will be lost unless you save or close each "
                                        "Picture window. Do you want to Continue?"),
                         this))
    return false;
  if (AppGlobals.FindBusy || AppGlobals.AlbumLoaderBusy || AppGlobals.AlbumBuilderBusy)
    AppGlobals.Cancelled = true;
  else if (instanceLock_)
    ClearTempFolder();
  return true;
}

void TTessary1::FormClose() {
  AppGlobals.LastOpenedFile.clear();
  // Maximised or not, the geometry to come back to is the normal one.
  const QRect g = (isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
  const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
  SavedWindowLeft = g.left() - frameOffset.x();
  SavedWindowTop = g.top() - frameOffset.y();
  SavedWindowHeight = g.height();
  SavedWindowWidth = g.width();
  if (!AppGlobals.ProgramFolder.isEmpty())
    SaveOptions(paths::join(AppGlobals.ProgramFolder, OptionsFile), WindowSettings);
}

void TTessary1::closeEvent(QCloseEvent* e) {
  if (closed_) return e->accept();
  if (!FormCloseQuery()) return e->ignore();
  FormClose();
  closed_ = true;
  Timer1->stop();
  restoreWait_->stop();
  e->accept();
  QMainWindow::closeEvent(e);
  // Stay-on-top tool windows must not keep the program alive.
  QApplication::quit();
}
