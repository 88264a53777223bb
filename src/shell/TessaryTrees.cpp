// The main window's trees: list node lookup, list icons, what a click and a
// double-click do, playing a whole list, and the small services other
// windows call (paths by record ID, sortable dates, file sizes).

#include "platform/DateText.h"
#include "platform/Notices.h"
#include "shell/CatalogDb.h"
#include "shell/FileTypes.h"
#include "shell/FormRegistry.h"
#include "shell/Globals.h"
#include "shell/Tessary.h"
#include "shell/TreeLoaders.h"
#include "shell/WindowFactory.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The list name a node stands for: its item data, or for nodes made
// elsewhere the text before the first " - ".
QString listNameOf(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, NodeListRole);
  return v.isValid() ? v.toString() : NodeTextListName(node->text(0));
}

// The item's record ID: its item data, or the number after the text's last
// "-"; -1 when neither gives one.
qint64 recordIdOf(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, NodeIdRole);
  return v.isValid() ? v.toLongLong() : NodeTextRecordId(node->text(0));
}

// Counts the node itself and everything below it: a list with three items gives 4.
int nodeCount(const QTreeWidgetItem* node) {
  int n = 1;
  for (int i = 0; i < node->childCount(); ++i) n += nodeCount(node->child(i));
  return n;
}

// exec() returns only when the dialog has closed, so callers start their list after it. Its result
// is not used, and without such a dialog nothing happens.
void showQuickSlideShow() {
  for (QWidget* w : FormRegistry::created())
    if (w->objectName() == QLatin1String("QuikShow1"))
      if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
}

}  // namespace

// ---------------------------------------------------------------- lookup

int TTessary1::FindListNode(Kind k, const QString& name) const {
  const QTreeWidget* tree = TreeOf(k);
  // The index counts nodes depth first, parents before children, as NodeAtIndex does. With lists
  // of 3 and 2 items, the first list is 0 and the second is 4.
  int index = 0;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* root = tree->topLevelItem(i);
    const QVariant role = root->data(0, NodeListRole);
    // Nodes without a list name (no item data, no " - ") are no list nodes.
    if (role.isValid() || root->text(0).contains(QStringLiteral(" - ")))
      if (SameListName(listNameOf(root), name)) return index;
    // Roots that are no list nodes are counted too, or the later indexes would be off.
    index += nodeCount(root);
  }
  return -1;
}

// Turns an index from FindListNode back into its node. A negative index, its "not found", and one
// past the end both give null.
QTreeWidgetItem* TTessary1::NodeAtIndex(QTreeWidget* tree, int index) {
  if (index < 0) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (index-- == 0) return *it;
  return nullptr;
}

int TTessary1::FindIconPath(const QString& path) const {
  // Limited to the cache's size, as ListIconNext may equal it when the cache is full.
  const int last = std::min<int>(AppGlobals.ListIconNext, int(IconCache.size()) - 1);
  for (int slot = 0; slot <= last; ++slot)
    if (!IconCache[slot].isEmpty() && IconCache[slot] == path) return slot;
  return -1;
}

// Returns the image index of a list icon, loading the file at its first use; -1 means no image of
// its own. Paths are compared exactly, so another spelling of the same path takes another slot.
int TTessary1::ListIconIndex(const QString& iconPath) {
  const QString path = iconPath.trimmed();
  const int slot = FindIconPath(path);
  if (slot >= 0) return AppGlobals.ListIconBase + slot;
  const QString ext = QFileInfo(path).suffix().toUpper();
  if (ext != QLatin1String("BMP") && ext != QLatin1String("ICO")) return -1;
  // Slot k must stay image ListIconBase + k; a full cache gives the default image.
  const int next = AppGlobals.ListIconNext;
  // With a base of 10 and next 3 the list must hold 13 images, so the new one becomes image 13,
  // which is what a later cache hit returns as 10 + 3.
  if (next < 1 || next >= IconCache.size() || ImageList2.size() != AppGlobals.ListIconBase + next) return -1;
  const QPixmap image(path, ext.toLatin1().constData());
  // Nothing has been stored yet, so a file that fails to load is tried again at the next call.
  if (image.isNull()) return -1;
  ImageList2.append(QIcon(image));
  IconCache[next] = path;
  AppGlobals.ListIconNext = next + 1;
  return int(ImageList2.size()) - 1;
}

// Returns a reference, so callers can set the flag through it as well as read it. Documents leave
// the switch and share the text tree's flag.
bool& TTessary1::TreeSorted(Kind k) {
  switch (k) {
    case Kind::Picture: return AlbumTreeSorted;
    case Kind::Video: return VideoTreeSorted;
    case Kind::Music: return MusicTreeSorted;
    case Kind::Sound: return SoundTreeSorted;
    case Kind::Document: break;
  }
  return TextTreeSorted;
}

int& TTessary1::SelectedId(Kind k) {
  switch (k) {
    case Kind::Picture: return SelectedPictureId;
    case Kind::Video: return SelectedVideoId;
    case Kind::Music: return SelectedMusicId;
    case Kind::Sound: return SelectedSoundId;
    case Kind::Document: break;
  }
  return SelectedTextId;
}

// ---------------------------------------------------------------- selection

void TTessary1::NodeSelected(Kind k) {
  QTreeWidget* tree = TreeOf(k);
  const QTreeWidgetItem* node = tree->currentItem();
  if (!node) return;
  QString name;
  if (!node->parent()) {
    name = listNameOf(node);
  } else {
    name = listNameOf(node->parent());
    const qint64 id = recordIdOf(node);
    // An ID that is missing (-1) or too large for an int leaves the earlier selection in place.
    if (id >= 0 && id <= std::numeric_limits<int>::max()) SelectedId(k) = int(id);
  }
  LabelOf(k)->setText(name);
  // Clicking an item makes its parent list the current one. PlayList and the question in
  // TreeDblClick both read the name from here.
  AppGlobals.*(KindOf(k).currentList) = name;
}

void TTessary1::TreeDblClick(Kind k, QTreeWidgetItem* node) {
  if (StartingUp) return;
  // Callers may pass null to mean the tree's current node.
  if (!node) node = TreeOf(k)->currentItem();
  if (!node) return;
  const bool isItem = node->parent() != nullptr;
  const auto askPlayList = [k] {
    return notices::question(QStringLiteral("Do you want Play the entire List - ") + AppGlobals.*(KindOf(k).currentList) +
                             QStringLiteral(" ?"));
  };
  switch (k) {
    case Kind::Picture:
      if (isItem) {
        AppGlobals.OpenFromFile = false;
        OpenPictureRecord(recordIdOf(node), node->text(0));
      }
      break;
    case Kind::Video:
      if (isItem)
        PlayItem(k, recordIdOf(node));
      else if (askPlayList())
        PlayList(k);
      break;
    case Kind::Music:
    case Kind::Sound:
      // While a list is playing, double-clicks on music and sound do nothing, for single items as
      // well as for lists.
      if (AppGlobals.PlayListRunning) break;
      if (isItem) {
        PlayItem(k, recordIdOf(node));
      } else if (askPlayList()) {
        showQuickSlideShow();
        PlayList(k);
      }
      break;
    case Kind::Document:
      // A double-click on a document list itself opens nothing, as there is no list to play.
      if (isItem) OpenTextItem(recordIdOf(node));
      break;
  }
}

void TTessary1::SShowBtnClick() {
  if (AppGlobals.PlayListRunning) return;
  showQuickSlideShow();
  PlaySoundList();
}

void TTessary1::MShowBtnClick() {
  if (AppGlobals.PlayListRunning) return;
  showQuickSlideShow();
  PlayMusicList();
}

// ---------------------------------------------------------------- opening

QString TTessary1::PathById(Kind k, qint64 id) {
  const ItemKind& kind = KindOf(k);
  const auto database = CatalogDatabase();
  // No open catalogue or a negative ID gives an empty path, the same as a record that is not
  // found; callers test for that.
  if (!database || id < 0) return {};
  // Table and field names cannot be bound as SQL parameters, so they are inserted from the kind's
  // description; the ID is bound.
  return database
      ->scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"ID\" = ?").arg(kind.itemPathField, kind.itemTable),
               {id})
      .toString();
}

void TTessary1::OpenPictureRecord(const QString& nodeText) { OpenPictureRecord(NodeTextRecordId(nodeText), nodeText); }

void TTessary1::OpenPictureRecord(qint64 id, const QString& caption) {
  AppGlobals.CurrentFile.clear();
  if (id < 0 || id > std::numeric_limits<int>::max()) return;
  // Must be set before the window opens, because the window finds its record through it.
  AppGlobals.OpenPictureID = int(id);
  // The window reads the record in its first showing.
  AddChildWindow(windows::open(windows::Window::Picture, caption), caption);
}

void TTessary1::PlayItem(Kind k, qint64 id) {
  const QString path = PathById(k, id);
  // Set even when nothing opens, so a missing record clears the file of the previous item.
  AppGlobals.CurrentFile = path;
  const QString ext = FileExtension(path);
  if (ext.isEmpty()) return;  // a deleted record or a path without extension opens nothing
  ClassifyFileType(ext);
  AddChildWindow(windows::open(windows::Window::MediaPlayer, path), path);
}

void TTessary1::PlayVideoItem(const QString& nodeText) { PlayItem(Kind::Video, NodeTextRecordId(nodeText)); }
void TTessary1::PlayMusicItem(const QString& nodeText) { PlayItem(Kind::Music, NodeTextRecordId(nodeText)); }
void TTessary1::PlaySoundItem(const QString& nodeText) { PlayItem(Kind::Sound, NodeTextRecordId(nodeText)); }
void TTessary1::OpenTextItem(const QString& nodeText) { OpenTextItem(NodeTextRecordId(nodeText)); }

void TTessary1::OpenTextItem(qint64 id) {
  const QString path = PathById(Kind::Document, id);
  AppGlobals.CurrentFile = path;
  if (path.isEmpty()) return;
  if (path.contains(QStringLiteral(".com"))) {
    // An internet page: the document window shows it in its browser.
    FileTypeFlags = TFileTypeFlags{};
    // Set by hand instead of by ClassifyFileType, after a reset that drops what the previous file
    // left.
    FileTypeFlags.IsTextFile = true;
    FileTypeFlags.IsBrowserFile = true;
  } else {
    const QString ext = FileExtension(path);
    if (ext.isEmpty()) return;
    ClassifyFileType(ext);
  }
  AddChildWindow(windows::open(windows::Window::DocumentViewer, path), path);
}

// Plays the current list of a kind: collects the paths of its items in ListBox1 in tree order,
// then opens the first one.
void TTessary1::PlayList(Kind k) {
  ListBox1->clear();
  const int at = FindListNode(k, AppGlobals.*(KindOf(k).currentList));
  const QTreeWidgetItem* list = NodeAtIndex(TreeOf(k), at);
  if (!list) return;
  for (int i = 0; i < list->childCount(); ++i) {
    const QString path = PathById(k, recordIdOf(list->child(i)));
    // A record deleted since the tree was loaded has no path to play.
    if (!path.isEmpty()) ListBox1->addItem(path);
  }
  // Leaves before the flag is raised; otherwise an empty list would block music and sound
  // double-clicks with nothing playing.
  if (ListBox1->count() == 0) return;
  AppGlobals.PlayListRunning = true;
  OpenFile(ListBox1->item(0)->text());
}

// ---------------------------------------------------------------- services

QString TTessary1::SortableDateTime(const QDateTime& d) {
  const QString t = datetext::dateTimeOrDate(d);
  const int blank = t.indexOf(QLatin1Char(' '));
  const QString tail = t.left(t.size() - 1).mid(blank + 1);
  const QDate day = d.date();
  // Year first and two-digit month and day make text order follow date order: 15 June 2009 begins
  // "20090615".
  return QString::number(day.year()) + QStringLiteral("%1%2").arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.day(), 2, 10, QLatin1Char('0')) +
         QLatin1Char(' ') + tail;
}

// A file that cannot be opened counts as 0 bytes, so callers cannot tell it from an empty one.
qint64 TTessary1::FileSizeOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const qint64 size = f.size();
  return size < 0 ? 0 : size;
}

// The position is 1-based, but a missing character gives -1, not 0: the last "-" in "a-b-c" is at
// 4.
int TTessary1::LastCharPos(const QString& s, QChar c) {
  const int i = s.lastIndexOf(c);
  return i < 0 ? -1 : i + 1;
}
