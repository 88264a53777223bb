#include "browse/ExplorerViews.h"

#include "browse/ExplorerImages.h"
#include "core/ExplorerFiles.h"
#include "core/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeView>
#include <QVBoxLayout>
#include <QSet>
#include <QUrl>

#include <algorithm>

FileFilterProxy::FileFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  // The file system model sorts; this model only filters.
  setDynamicSortFilter(true);
  setRecursiveFilteringEnabled(false);
}

void FileFilterProxy::setFileSystemModel(QFileSystemModel* model) {
  fs_ = model;
  setSourceModel(model);
}

void FileFilterProxy::setMasks(const QString& masks) {
  masks_ = masks;
  list_ = masks.trimmed().isEmpty() ? nullptr : std::make_unique<finder::MaskList>(masks);
  invalidateRowsFilter();
}

void FileFilterProxy::setRootFolder(const QString& folder) {
  root_ = fs_ ? QPersistentModelIndex(fs_->index(folder)) : QPersistentModelIndex();
  invalidateRowsFilter();
}

bool FileFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  // Only the listed folder's own items are filtered; its ancestors stay so
  // that the folder itself can be shown.
  if (!fs_ || !list_ || sourceParent != root_) return true;
  const QModelIndex i = fs_->index(sourceRow, 0, sourceParent);
  if (fs_->isDir(i)) return true;
  return list_->matches(fs_->fileName(i));
}

QStringList FileFilterProxy::mimeTypes() const {
  return {QStringLiteral("text/uri-list"), QString::fromLatin1(ExplorerDragMimeType)};
}

QMimeData* FileFilterProxy::mimeData(const QModelIndexList& indexes) const {
  QList<QUrl> urls;
  QStringList paths;
  QSet<QString> seen;
  for (const QModelIndex& i : indexes) {
    if (!fs_) break;
    // A row may come with all its cells or only with the one clicked.
    const QString path = fs_->filePath(mapToSource(i.siblingAtColumn(0)));
    if (seen.contains(path)) continue;
    seen.insert(path);
    paths << path;
    urls << QUrl::fromLocalFile(path);
  }
  if (paths.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setUrls(urls);
  data->setData(QString::fromLatin1(ExplorerDragMimeType), paths.join(QLatin1Char('\n')).toUtf8());
  return data;
}

Qt::ItemFlags FileFilterProxy::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
  f &= ~(Qt::ItemIsDropEnabled | Qt::ItemIsEditable);
  if (index.isValid()) f |= Qt::ItemIsDragEnabled;
  return f;
}

// ------------------------------------------------------------------ the pane

namespace {

// A view that tells its owner when a drag of its items starts and ends
// (the drag runs inside startDrag).
template <class Base>
class DragSourceView : public Base {
 public:
  explicit DragSourceView(QWidget* parent) : Base(parent) {}
  std::function<void()> started;
  std::function<void()> ended;

 protected:
  void startDrag(Qt::DropActions actions) override {
    if (started) started();
    Base::startDrag(actions);
    if (ended) ended();
  }
};

}  // namespace

// Cell lines in the detail view, in the list's text colour.
class GridLines : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool on = false;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(p, option, index);
    if (!on) return;
    p->save();
    QColor c = option.palette.color(QPalette::Text);
    c.setAlpha(90);
    p->setPen(c);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->drawLine(option.rect.topRight(), option.rect.bottomRight());
    p->restore();
  }
};

namespace {

// The lines text takes in width pixels.
QStringList wrappedLines(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(mode);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

QString joinedLines(QStringList lines) {
  // A line broken between words keeps its blank at its end.
  for (QString& l : lines) l = l.trimmed();
  return lines.join(QChar::LineSeparator);
}

}  // namespace

QString TwoLineCaption(const QString& name, const QFont& font, int width) {
  QString text = name;
  for (QChar& c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  QStringList lines = wrappedLines(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
  if (lines.size() <= 2) return joinedLines(lines);
  // Too long: the middle gives way, so that the start and the extension show.
  const QFontMetrics fm(font);
  for (int budget = 2 * width; budget > 0; budget -= std::max(1, fm.averageCharWidth())) {
    lines = wrappedLines(fm.elidedText(text, Qt::ElideMiddle, budget), font, width, QTextOption::WrapAnywhere);
    if (lines.size() <= 2) return lines.join(QChar::LineSeparator);
  }
  return fm.elidedText(text, Qt::ElideMiddle, width);
}

// The items of the list's icon styles, on a grid of equal cells: a folder
// of many thousand files is laid out without measuring every name. Large
// icons: each item fills its cell (the view measures one item only: uniform
// sizes), its name below in up to two lines. Small icons and the list: the
// name beside the icon, the item as wide as the name up to the cell, the
// name cut in the middle only beyond it; only the items in sight are
// measured.
class IconCaptions : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize cell;         // large icons; empty in the other styles
  int lineWidth = 0;  // small icons and list: the widest item

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (cell.isEmpty()) return QStyledItemDelegate::paint(p, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* view = opt.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    // The style keeps this margin at each side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    opt.text = TwoLineCaption(opt.text, opt.font, opt.rect.width() - 2 * margin);
    opt.features |= QStyleOptionViewItem::WrapText;
    opt.textElideMode = Qt::ElideNone;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!cell.isEmpty()) return cell;
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (lineWidth > 0) size.setWidth(std::min(size.width(), lineWidth));
    return size;
  }
};

namespace {
QAbstractFileIconProvider* iconProvider() {
  static ExplorerIconProvider provider;
  return &provider;
}
}  // namespace

ShellPane::ShellPane(bool withPlaces, QWidget* parent) : QWidget(parent) {
  treeModel_ = new QFileSystemModel(this);
  treeModel_->setIconProvider(iconProvider());
  treeModel_->setFilter(QDir::AllDirs | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
  treeModel_->setReadOnly(true);
  treeModel_->setRootPath(QStringLiteral("/"));

  listModel_ = new QFileSystemModel(this);
  listModel_->setIconProvider(iconProvider());
  listModel_->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  listModel_->setReadOnly(true);
  listModel_->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
  proxy_ = new FileFilterProxy(this);
  proxy_->setFileSystemModel(listModel_);
  connect(listModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (path != folder_ || !loading_) return;
    loading_ = false;
    emit folderLoaded(folder_);
  });

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("ShellSplitter"));
  split->setChildrenCollapsible(false);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(split);

  auto* left = new QSplitter(Qt::Vertical, split);
  left->setChildrenCollapsible(false);
  if (withPlaces) {
    places_ = new QListWidget(left);
    places_->setObjectName(QStringLiteral("Places"));
    places_->setToolTip(QStringLiteral("Home Folder, the whole File System and the Mounted Devices"));
    places_->setIconSize(QSize(18, 18));
    for (const auto& [caption, path] : placeFolders()) {
      auto* it = new QListWidgetItem(ExplorerGlyph(path == QDir::homePath() ? QStringLiteral("home")
                                                   : path == QLatin1String("/") ? QStringLiteral("disk")
                                                                                : QStringLiteral("device")),
                                     caption, places_);
      it->setData(Qt::UserRole, path);
      it->setToolTip(path);
    }
    connect(places_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { setFolder(it->data(Qt::UserRole).toString()); });
  }
  auto* tree = new DragSourceView<QTreeView>(left);
  tree_ = tree;
  tree_->setObjectName(QStringLiteral("PTShellTree1"));
  tree_->setModel(treeModel_);
  for (int c = 1; c < treeModel_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  tree_->setAnimated(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The tree learns the folders on the way down as it reads them: keep the
  // open folder in sight meanwhile.
  connect(treeModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (folder_.startsWith(path) && tree_->currentIndex().isValid()) tree_->scrollTo(tree_->currentIndex());
  });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (!syncing_ && i.isValid()) setFolder(treeModel_->filePath(i));
  });

  pages_ = new QStackedWidget(split);
  auto* list = new DragSourceView<QListView>(pages_);
  auto* details = new DragSourceView<QTreeView>(pages_);
  list_ = list;
  details_ = details;
  for (auto* v : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(details_)}) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    v->setDefaultDropAction(Qt::CopyAction);
    v->setToolTip(QStringLiteral("Drag Multiple Files to Photo Album or Play List."));
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
      if (i.isValid()) emit itemDoubleClicked(path(i), isFolder(i));
    });
    v->installEventFilter(this);
  }
  list->started = details->started = [this] { emit dragStarted(); };
  list->ended = details->ended = [this] { emit dragEnded(); };
  // Both styles are the one file list: the catalogue trees take drops from
  // either by this name.
  list_->setObjectName(windows::ExplorerFileListName);
  details_->setObjectName(windows::ExplorerFileListName);
  list_->setModel(proxy_);
  details_->setModel(proxy_);
  // One selection for both styles.
  QItemSelectionModel* own = details_->selectionModel();
  details_->setSelectionModel(list_->selectionModel());
  delete own;
  iconCaptions_ = new IconCaptions(list_);
  list_->setItemDelegate(iconCaptions_);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(500);
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setSelectionRectVisible(true);
  details_->setRootIsDecorated(false);
  details_->setItemsExpandable(false);
  details_->setUniformRowHeights(true);
  details_->setAllColumnsShowFocus(true);
  details_->header()->setSectionsClickable(true);
  details_->header()->setSortIndicatorShown(true);
  details_->header()->setSortIndicator(0, Qt::AscendingOrder);
  details_->setColumnWidth(0, 280);
  // The file system model sorts itself (folders first); the filter only filters.
  connect(details_->header(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) { listModel_->sort(column, order); });
  gridLines_ = new GridLines(details_);
  details_->setItemDelegate(gridLines_);
  pages_->addWidget(list_);
  pages_->addWidget(details_);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (i.isValid()) emit currentItemChanged(name(i));
  });
  tree_->installEventFilter(this);

  split->addWidget(left);
  split->addWidget(pages_);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({240, 640});
  if (places_) {
    places_->setMaximumHeight(places_->sizeHintForRow(0) * places_->count() + 2 * places_->frameWidth() + 4);
    left->setSizes({places_->maximumHeight(), 400});
  }
  setStyle(Details);
}

ShellPane::~ShellPane() = default;

QList<QPair<QString, QString>> ShellPane::placeFolders() {
  QList<QPair<QString, QString>> out{{QStringLiteral("Home"), QDir::homePath()},
                                     {QStringLiteral("File System"), QStringLiteral("/")}};
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    const QString root = s.rootPath();
    // Devices the user mounted, not the system's own file systems.
    const bool user = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
                      root.startsWith(QLatin1String("/run/media/"));
    if (!user || !s.isValid() || !s.isReady()) continue;
    const QString name = s.name().isEmpty() ? QFileInfo(root).fileName() : s.name();
    out.append({name, root});
  }
  return out;
}

QAbstractItemView* ShellPane::currentView() const {
  return style_ == Details ? static_cast<QAbstractItemView*>(details_) : static_cast<QAbstractItemView*>(list_);
}

QItemSelectionModel* ShellPane::selection() const { return list_->selectionModel(); }

bool ShellPane::setFolder(const QString& folder) {
  const QFileInfo fi(folder);
  if (folder.isEmpty() || !fi.isDir()) return false;
  const QString clean = QDir::cleanPath(fi.absoluteFilePath());
  if (clean == folder_) return true;
  folder_ = clean;
  // The model lists a folder it is pointed at afresh (and says when it is
  // done); pointed at the same folder again it lists nothing.
  loading_ = listModel_->rootPath() != clean;
  listModel_->setRootPath(clean);
  // Refused (the folder went meanwhile): nothing is coming.
  if (listModel_->rootPath() != clean) loading_ = false;
  proxy_->setRootFolder(clean);
  listRootChanged();
  showInTree(clean);
  emit folderChanged(clean);
  if (!loading_) emit folderLoaded(clean);
  return true;
}

void ShellPane::listRootChanged() {
  const QModelIndex root = proxy_->mapFromSource(listModel_->index(folder_));
  list_->setRootIndex(root);
  details_->setRootIndex(root);
  selection()->clear();
}

void ShellPane::showInTree(const QString& folder) {
  syncing_ = true;
  const QModelIndex i = treeModel_->index(folder);
  tree_->setCurrentIndex(i);
  tree_->scrollTo(i);
  syncing_ = false;
}

void ShellPane::setMasks(const QString& masks) {
  // What was picked stays picked where the new filter still lists it (a
  // folder always is): a filter chosen after the pick must not lose it.
  QStringList picked;
  for (int row : selectedRowNumbers()) picked << path(item(row));
  const QModelIndex was = selection()->currentIndex();
  const QString current = was.isValid() ? path(was) : QString();

  proxy_->setMasks(masks);
  // Filtering drops and rebuilds the rows, the root's among them.
  listRootChanged();

  QItemSelection keep;
  for (const QString& p : picked) {
    const QModelIndex i = proxy_->mapFromSource(listModel_->index(p));
    if (i.isValid()) keep.select(i, i);
  }
  if (!current.isEmpty())
    selection()->setCurrentIndex(proxy_->mapFromSource(listModel_->index(current)), QItemSelectionModel::NoUpdate);
  if (!keep.isEmpty()) selection()->select(keep, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString ShellPane::masks() const { return proxy_->masks(); }

void ShellPane::setStyle(int style) {
  if (style < LargeIcons || style > Details) return;
  style_ = style;
  if (style == Details) {
    pages_->setCurrentWidget(details_);
    return;
  }
  pages_->setCurrentWidget(list_);
  list_->setUpdatesEnabled(false);
  if (style == LargeIcons) {
    list_->setViewMode(QListView::IconMode);
    // In rows, also after the list style's columns.
    list_->setFlow(QListView::LeftToRight);
    list_->setIconSize(QSize(32, 32));
    list_->setWordWrap(true);
  } else {
    list_->setViewMode(QListView::ListMode);
    list_->setIconSize(QSize(16, 16));
    list_->setWordWrap(false);
    list_->setFlow(style == SmallIcons ? QListView::LeftToRight : QListView::TopToBottom);
  }
  fitIconCells();
  list_->setWrapping(true);
  list_->setMovement(QListView::Static);
  // QListView turns dragging off with a static movement (and again at each
  // view mode): the files are dragged out in every style, never moved
  // within the view; a press on empty space still draws the band.
  list_->setDragEnabled(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setUpdatesEnabled(true);
}

void ShellPane::fitIconCells() {
  const QFontMetrics fm(list_->font());
  iconCaptions_->cell = QSize();
  iconCaptions_->lineWidth = 0;
  if (style_ == LargeIcons) {
    // The icon and two lines of names of about fifteen letters each.
    iconCaptions_->cell = QSize(std::max(104, 15 * fm.averageCharWidth()), 32 + 2 * fm.lineSpacing() + 14);
    list_->setGridSize(iconCaptions_->cell + QSize(6, 6));
  } else if (style_ == SmallIcons || style_ == ListStyle) {
    // The small icon and a name of about twenty-five letters.
    iconCaptions_->lineWidth = std::max(196, 25 * fm.averageCharWidth());
    const int line = std::max(16, fm.lineSpacing());
    list_->setGridSize(QSize(iconCaptions_->lineWidth + 4, line + (style_ == SmallIcons ? 6 : 2)));
  }
  list_->setUniformItemSizes(style_ == LargeIcons);
}

void ShellPane::setGridLines(bool on) {
  gridLines_->on = on;
  details_->viewport()->update();
}

int ShellPane::count() const { return proxy_->rowCount(list_->rootIndex()); }

QModelIndex ShellPane::item(int row) const { return proxy_->index(row, 0, list_->rootIndex()); }

QString ShellPane::path(const QModelIndex& item) const {
  return listModel_->filePath(proxy_->mapToSource(item.siblingAtColumn(0)));
}

QString ShellPane::name(const QModelIndex& item) const {
  return listModel_->fileName(proxy_->mapToSource(item.siblingAtColumn(0)));
}

bool ShellPane::isFolder(const QModelIndex& item) const {
  return listModel_->isDir(proxy_->mapToSource(item.siblingAtColumn(0)));
}

// A click in the icon and list styles selects the name's cell only, one in
// the details style the whole row: a row is picked when any cell of it is.
std::vector<int> ShellPane::selectedRowNumbers() const {
  const QModelIndex root = list_->rootIndex();
  std::vector<int> rows;
  for (const QItemSelectionRange& r : selection()->selection()) {
    if (r.parent() != root) continue;
    for (int row = r.top(); row <= r.bottom(); ++row) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool ShellPane::isSelected(int row) const {
  const QModelIndex root = list_->rootIndex();
  for (const QItemSelectionRange& r : selection()->selection())
    if (r.parent() == root && r.top() <= row && row <= r.bottom()) return true;
  return false;
}

void ShellPane::setSelected(int row, bool selected) {
  const QModelIndex i = item(row);
  if (!i.isValid()) return;
  selection()->select(i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                             QItemSelectionModel::Rows);
}

void ShellPane::selectOnly(const std::function<bool(const QModelIndex&)>& pick) {
  QItemSelection chosen;
  const int n = count();
  int start = -1;
  for (int r = 0; r <= n; ++r) {
    const bool take = r < n && pick(item(r));
    if (take && start < 0) start = r;
    if (!take && start >= 0) {
      chosen.select(item(start), item(r - 1));
      start = -1;
    }
  }
  selection()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString ShellPane::selectedPath() const {
  const QModelIndex current = selection()->currentIndex();
  if (current.isValid() && selection()->isSelected(current)) return path(current);
  const std::vector<int> rows = selectedRowNumbers();
  return rows.empty() ? QString() : path(item(rows.front()));
}

void ShellPane::makeCurrent(const QString& p) {
  const QModelIndex i = proxy_->mapFromSource(listModel_->index(p));
  if (!i.isValid()) return;
  selection()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  currentView()->scrollTo(i);
}

void ShellPane::scrollToLast() {
  const int n = count();
  if (n > 0) currentView()->scrollTo(item(n - 1));
}

bool ShellPane::treeHasFocus() const { return tree_->hasFocus(); }

bool ShellPane::listHasFocus() const { return list_->hasFocus() || details_->hasFocus(); }

bool ShellPane::isListView(const QObject* o) const { return o && (o == list_ || o == details_); }

bool ShellPane::eventFilter(QObject* o, QEvent* e) {
  // A font chosen for the list: the icon cells grow or shrink with it.
  if (o == list_ && e->type() == QEvent::FontChange) fitIconCells();
  if (e->type() == QEvent::FocusIn) {
    if (o == tree_) emit treeEntered();
    if (isListView(o)) emit listEntered();
  }
  return QWidget::eventFilter(o, e);
}
