// The main window's tree commands: what a double-click does, playing a
// whole list, opening items by record ID, and deleting the selected items.

#include "core/CatalogDb.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/Strings.h"
#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"

#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

namespace {

qint64 recordIdOf(const QTreeWidgetItem* node) { return CatalogTrees::RecordIdOf(node); }

void showQuickSlideShow() { windows::open(windows::QuickSlideShowRequest{}); }

}  // namespace

// ---------------------------------------------------------------- selection

void TTessary1::NodeSelected(Kind k) { Trees->NodeSelected(k); }

void TTessary1::TreeDblClick(Kind k, QTreeWidgetItem* node) {
  if (StartingUp) return;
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
      if (AppGlobals.PlayListRunning) break;
      if (isItem) {
        PlayItem(k, recordIdOf(node));
      } else if (askPlayList()) {
        showQuickSlideShow();
        PlayList(k);
      }
      break;
    case Kind::Document:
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

void TTessary1::OpenPictureRecord(const QString& nodeText) { OpenPictureRecord(NodeTextRecordId(nodeText), nodeText); }

void TTessary1::OpenPictureRecord(qint64 id, const QString& caption) {
  AppGlobals.CurrentFile.clear();
  if (id < 0 || id > std::numeric_limits<int>::max()) return;
  // The window reads the record in its first showing.
  windows::open(windows::PictureRequest{QString(), false, false, int(id), caption});
}

void TTessary1::PlayItem(Kind k, qint64 id) {
  const QString path = PathById(k, id);
  AppGlobals.CurrentFile = path;
  const QString ext = FileExtension(path);
  if (ext.isEmpty()) return;  // a deleted record or a path without extension opens nothing
  windows::open(windows::PlayerRequest{path, ClassifyFileType(ext)});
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
    FileTypeFlags.IsTextFile = true;
    FileTypeFlags.IsBrowserFile = true;
  } else {
    const QString ext = FileExtension(path);
    if (ext.isEmpty()) return;
    ClassifyFileType(ext);
  }
  windows::open(windows::DocumentRequest{path, FileTypeFlags});
}

void TTessary1::PlayList(Kind k) {
  ListBox1->clear();
  const int at = FindListNode(k, AppGlobals.*(KindOf(k).currentList));
  QTreeWidgetItem* list = NodeAtIndex(TreeOf(k), at);
  if (!list) return;
  FillListNode(list);
  for (int i = 0; i < list->childCount(); ++i) {
    const QString path = PathById(k, recordIdOf(list->child(i)));
    // A record deleted since the tree was loaded has no path to play.
    if (!path.isEmpty()) ListBox1->addItem(path);
  }
  if (ListBox1->count() == 0) return;
  AppGlobals.PlayListRunning = true;
  OpenFile(ListBox1->item(0)->text());
}

// ---------------------------------------------------------------- deleting

void TTessary1::DeleteSelectedItems(Kind k) {
  const ItemKind& kind = KindOf(k);
  QTreeWidget* tree = TreeOf(k);
  if (!tree || tree->topLevelItemCount() == 0) return;
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  if (selected.isEmpty()) {
    notices::show(QStringLiteral("Error"), kind.deleteNoSelection, notices::Icon::Warning, this);
    return;
  }
  if (!notices::question(kind.deleteQuestion, this)) return;
  WaitCursor wait;
  std::shared_ptr<db::Database> database;
  // A cancelled login (or a catalogue that cannot be opened, already
  // reported) deletes nothing and leaves the tree as it is.
  if (OpenCatalogDatabase(database) != OpenResult::Opened) return;

  // Item nodes only; list nodes, and nodes whose record ID is not known
  // (yet), are skipped.
  QList<qint64> ids;
  ids.reserve(selected.size());
  for (const QTreeWidgetItem* node : selected) {
    if (!node->parent()) continue;
    const qint64 id = CatalogTrees::RecordIdOf(node);
    if (id >= 0) ids << id;
  }
  // In file order: neighbouring records share pages.
  std::sort(ids.begin(), ids.end());
  // All or nothing: a failure leaves every record in place.
  db::Error e;
  {
    db::Transaction t(*database);
    bool ok = t.ok();
    if (!ok) e = database->lastError();
    db::Statement del = ok ? database->prepare(QStringLiteral("DELETE FROM %1 WHERE \"ID\" = ?")
                                                   .arg(text::quotedIdentifier(kind.itemTable)),
                                               &e)
                           : db::Statement();
    ok = ok && del.valid();
    for (qsizetype i = 0; ok && i < ids.size(); ++i) {
      del.reset();
      del.bind(1, ids[i]);
      del.step(&e);
      ok = !e;
    }
    // A commit refused (the file locked meanwhile) must not leave the
    // transaction open on the shared connection.
    if (ok && !t.commit(&e)) database->exec(QStringLiteral("ROLLBACK"));
  }
  if (e) notices::error(db::errorText(e), this);
  // Rebuilt either way: after a failure the tree shows what is stored.
  Trees->startLoader(k);
}
