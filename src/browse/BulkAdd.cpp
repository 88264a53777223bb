#include "browse/BulkAdd.h"

#include "platform/DialogParts.h"
#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/ExplorerFiles.h"
#include "core/FileStamps.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/Strings.h"
#include "platform/db/RowInserter.h"
#include "platform/work/Background.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <mutex>

namespace {

// A batch is committed after this many picture bytes or this long, so a
// cancel or a failure loses nothing already shown and nodes follow the
// records closely, while commits stay few.
constexpr qint64 kBatchBytes = qint64(512) << 20;
constexpr qint64 kBatchMillis = 1000;
// Files named per list in the report; the rest are counted.
constexpr int kReportLines = 12;
// A run shorter than this shows no progress window.
constexpr int kProgressDelayMs = 400;

bool isRegularFile(const QString& path) {
  std::error_code ec;
  // A pipe or device named like a picture would block the read.
  return std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
}

// The bytes of a picture file for its record. Empty with the reason when
// they cannot be stored; *size is the file's size when it could be read.
QString readPictureFile(const QString& path, QByteArray* bytes, qint64* size) {
  if (!isRegularFile(path)) return QStringLiteral("the file cannot be read");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("the file cannot be read (%1)").arg(f.errorString());
  *size = f.size();
  if (*size > MaxPictureFileBytes)
    return QStringLiteral("the picture is larger than %1 MB").arg(MaxPictureFileBytes / (1024 * 1024));
  QByteArray b(*size, Qt::Uninitialized);
  if (f.read(b.data(), *size) != *size) {
    *size = 0;
    return QStringLiteral("the file cannot be read (%1)").arg(f.errorString());
  }
  *bytes = std::move(b);
  return {};
}

qint64 storedSize(const QString& path) { return isRegularFile(path) ? FileSizeOf(path) : 0; }

}  // namespace

// ------------------------------------------------------------------ what is added

bool HasExtension(const ListedItem& item) { return !item.isFolder && !FileExtension(item.path).trimmed().isEmpty(); }

AddSelection SelectionToAdd(const std::vector<ListedItem>& items) {
  AddSelection out;
  int selected = 0;
  int lone = -1;
  for (int i = 0; i < int(items.size()); ++i) {
    const ListedItem& item = items[size_t(i)];
    if (!item.selected) continue;
    ++selected;
    if (HasExtension(item))
      out.files << item.path;
    else
      lone = i;
  }
  if (selected == 1 && lone >= 0) {
    out.files.clear();
    if (items[size_t(lone)].isFolder) {
      out.pass = AddSelection::Pass::EnterFolder;
      out.folder = items[size_t(lone)].path;
    } else {
      out.pass = AddSelection::Pass::ListedFiles;
    }
  }
  return out;
}

std::vector<int> FolderPassItems(const std::vector<ListedItem>& items) {
  std::vector<int> out;
  for (int i = 0; i < int(items.size()); ++i)
    if (HasExtension(items[size_t(i)])) out.push_back(i);
  return out;
}

QStringList FilesOfKind(Kind k, const QStringList& paths) {
  const ItemKind& kind = KindOf(k);
  QStringList out;
  for (const QString& p : paths) {
    const QString ext = FileExtension(p).trimmed();
    if (!ext.isEmpty() && FileTypeOf(ext).*(kind.fileFlag)) out << p;
  }
  return out;
}

// ------------------------------------------------------------------ the catalogue pass

AddOutcome AddFilesToCatalogue(const std::shared_ptr<db::Database>& database, const AddTarget& target,
                               const QStringList& files, work::Control& control, const CommittedRecords& committed) {
  const ItemKind& k = KindOf(target.kind);
  const bool pictures = !k.itemPictureField.isEmpty();
  QStringList columns{k.itemListField,  k.itemNameField,   k.itemFileNameField,          k.itemPathField,
                      k.itemDescField,  k.itemSearchField, k.itemGroupField,             QStringLiteral("FileType"),
                      QStringLiteral("DateCreated"), k.itemLastUpdatedField, QStringLiteral("SDateCreated"),
                      k.itemSizeField};
  constexpr int kSizeColumn = 11;
  if (pictures) columns << k.itemCommentsField << k.itemPictureField;

  AddOutcome out;
  const int total = int(files.size());
  db::RowInserter inserter(database, k.itemTable, columns);
  if (!inserter.valid()) {
    out.stopped = db::errorText(inserter.error());
    out.notReached = total;
    return out;
  }

  std::vector<AddedRecord> batch;  // written, not yet committed
  bool open = false;
  qint64 batchBytes = 0;
  QElapsedTimer batchTime;
  // The records of a batch the catalogue dropped are named, not counted.
  const auto lose = [&](const QString& reason) {
    for (const AddedRecord& r : batch) out.notAdded.push_back({files[r.file], reason});
    out.added -= int(batch.size());
    batch.clear();
  };
  const auto commit = [&]() -> bool {
    if (open) {
      open = false;
      db::Error e;
      if (!database->exec(QStringLiteral("COMMIT"), {}, &e)) {
        if (database->inTransaction()) database->exec(QStringLiteral("ROLLBACK"));
        lose(db::errorText(e));
        out.stopped = db::errorText(e);
        return false;
      }
    }
    if (!batch.empty()) {
      if (committed) committed(batch);
      batch.clear();
    }
    return true;
  };

  int i = 0;
  for (; i < total; ++i) {
    if (control.cancelled()) {
      out.cancelled = true;
      break;
    }
    if (!open) {
      // Without a transaction (one already open elsewhere) each record
      // commits itself: slower, never wrong.
      open = database->exec(QStringLiteral("BEGIN IMMEDIATE"));
      batchBytes = 0;
      batchTime.start();
    }
    const QString& path = files[i];
    const QString name = text::afterLastSeparator(path);
    control.progress(i, total, name);
    const QDateTime modified = QFileInfo(path).lastModified();
    QVariantList values{target.list,
                        name,
                        name,
                        path,
                        name + QStringLiteral(" Description"),
                        name,
                        target.group,
                        AutomaticPriority,
                        modified.isValid() ? QVariant(modified) : QVariant(),
                        QDateTime::currentDateTime(),
                        modified.isValid() ? SortableDateTime(modified) : QString(),
                        qint64(0)};
    QString bytesProblem;
    if (pictures) {
      QByteArray bytes;
      qint64 size = -1;
      bytesProblem = readPictureFile(path, &bytes, &size);
      values[kSizeColumn] = size >= 0 ? size : storedSize(path);
      batchBytes += bytes.size();
      values << QString() << (bytes.isEmpty() ? QVariant() : QVariant(std::move(bytes)));
    } else {
      values[kSizeColumn] = storedSize(path);
    }

    db::Error e;
    const qint64 id = inserter.insert(values, &e);
    values.clear();  // the picture's bytes go now: one file in memory at a time
    if (id == 0) {
      out.notAdded.push_back({path, db::errorText(e)});
      if (open && !database->inTransaction()) {
        // The catalogue dropped the whole transaction (disk full, I/O).
        open = false;
        lose(db::errorText(e));
        out.stopped = db::errorText(e);
        ++i;
        break;
      }
      continue;
    }
    if (!bytesProblem.isEmpty()) out.withoutBytes.push_back({path, bytesProblem});
    batch.push_back({i, id});
    ++out.added;
    if (batchBytes >= kBatchBytes || batchTime.elapsed() >= kBatchMillis) {
      if (!commit()) {
        ++i;
        break;
      }
    }
  }
  commit();
  out.notReached = total - i;
  control.progress(i, total, {});
  return out;
}

// ------------------------------------------------------------------ the report

namespace {

void appendFiles(QString& text, const QString& heading, const std::vector<FileProblem>& files) {
  if (files.empty()) return;
  text += QStringLiteral("\n\n") + heading;
  const int shown = std::min<int>(int(files.size()), kReportLines);
  for (int i = 0; i < shown; ++i) text += QStringLiteral("\n") + files[size_t(i)].path + QStringLiteral(" - ") + files[size_t(i)].reason;
  if (int(files.size()) > shown) text += QStringLiteral("\n... and %1 more.").arg(int(files.size()) - shown);
}

// "Photo Album - " from " Pictures Added to Photo Album - ".
QString listWords(const ItemKind& kind) {
  const QString marker = QStringLiteral(" Added to ");
  const qsizetype at = kind.addedReport.indexOf(marker);
  return at < 0 ? kind.addedReport.trimmed() + QLatin1Char(' ') : kind.addedReport.mid(at + marker.size());
}

}  // namespace

QString AddReportText(const ItemKind& kind, const QString& list, const AddOutcome& o) {
  QString text = QString::number(o.added) + kind.addedReport + list + QLatin1Char('.');
  if (o.cancelled && o.notReached > 0)
    text += QStringLiteral("\n\nCancelled: the other %1 files were not added.").arg(o.notReached);
  if (!o.stopped.isEmpty()) {
    text += QStringLiteral("\n\nThe catalogue could not be written: %1").arg(o.stopped);
    if (o.notReached > 0) text += QStringLiteral("\nThe other %1 files were not added.").arg(o.notReached);
  }
  appendFiles(text, QStringLiteral("Not added:"), o.notAdded);
  appendFiles(text, QStringLiteral("Added without the picture:"), o.withoutBytes);
  return text;
}

QString CatalogueNotOpenedText(const ItemKind& kind, const QString& list) {
  return QStringLiteral("The catalogue was not opened: no files were added to ") + listWords(kind) + list +
         QLatin1Char('.');
}

// ------------------------------------------------------------------ the adder

namespace {

// Adds write one after another: the one at the front runs.
QList<QPointer<BulkAdder>>& queue() {
  static QList<QPointer<BulkAdder>> q;
  return q;
}
std::array<int, 5>& busyCounts() {
  static std::array<int, 5> counts{};
  return counts;
}
int& liveAdders() {
  static int n = 0;
  return n;
}

// Messages and the progress window go above the window in use (the record
// form opened beside the add, often), else above the main window.
QWidget* frontWindow() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  return windows::mainForm();
}

// The record form shown with an add comes up while the add runs and may
// take the front after the report: the report goes over the form, or the
// form would cover the box that holds the program.
QWidget* reportWindow(Kind k) {
  static constexpr windows::Form forms[] = {windows::Form::PictInfo1, windows::Form::VidInfo1, windows::Form::MusInfo1,
                                            windows::Form::SndInfo1, windows::Form::DocInfo1};
  if (QWidget* form = windows::form(forms[size_t(k)]); form && form->isVisible()) return form;
  return frontWindow();
}

std::vector<ListedItem> snapshot(const ExplorerFileList& list) {
  std::vector<ListedItem> items;
  items.reserve(size_t(list.count()));
  for (int i = 0; i < list.count(); ++i) items.push_back({list.path(i), list.caption(i), list.isFolder(i), list.isSelected(i)});
  return items;
}

// Marks the folder pass's items selected in the explorer; their paths.
QStringList markFolderPass(ExplorerFileList& list) {
  const std::vector<ListedItem> items = snapshot(list);
  QStringList paths;
  for (int i : FolderPassItems(items)) {
    list.setSelected(i, true);
    paths << items[size_t(i)].path;
  }
  return paths;
}

// A node per record, under the list's node (at the top level when the list
// has none), unless the tree has it already (reloaded meanwhile).
void addItemNodes(QTreeWidget* tree, const ItemKind& kind, const QString& list, const QStringList& files,
                  const std::vector<AddedRecord>& records) {
  static const QList<QIcon> images = MakeTreeImages();
  QTreeWidgetItem* parent = FindListItem(tree, list);
  // A list not opened yet makes its items first: a load that began after
  // these records were committed counts them among its pending items, and
  // they would otherwise come twice when the list is opened.
  if (parent) FillListNode(parent);
  QSet<qint64> present;
  const int count = parent ? parent->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    const QTreeWidgetItem* n = parent ? parent->child(i) : tree->topLevelItem(i);
    const QVariant id = n->data(0, NodeIdRole);
    if (id.isValid()) present.insert(id.toLongLong());
  }
  QList<QTreeWidgetItem*> nodes;
  for (const AddedRecord& r : records) {
    if (present.contains(r.id)) continue;
    const QString& path = files[r.file];
    const QString name = text::afterLastSeparator(path);
    auto* node = new QTreeWidgetItem(QStringList{ItemNodeText(name, name + QStringLiteral(" Description"), path, r.id)});
    node->setData(0, NodeKindRole, int(kind.kind));
    node->setData(0, NodeListRole, list);
    node->setData(0, NodeIdRole, r.id);
    node->setIcon(0, images.value(kind.childImage));
    nodes << node;
  }
  if (parent)
    parent->addChildren(nodes);
  else
    tree->addTopLevelItems(nodes);
}

}  // namespace

struct BulkAdder::Shared {
  std::mutex mutex;
  std::vector<AddedRecord> committed;
  AddOutcome outcome;
};

int BulkAddsPending() { return liveAdders(); }

BulkAdder::BulkAdder(Kind k, QObject* parent) : QObject(parent), kind_(k), shared_(std::make_shared<Shared>()) {
  const ItemKind& kind = KindOf(k);
  target_ = {k, AppGlobals.*(kind.currentList), AppGlobals.CurrentGroup};
  ++busyCounts()[size_t(k)];
  AppGlobals.*(kind.builderBusy) = true;
  ++liveAdders();
}

BulkAdder::~BulkAdder() {
  if (!ended_) {
    // Freed with its owner (the program ends): the task is cancelled and
    // joined with this object, which commits what was written.
    const int left = --busyCounts()[size_t(kind_)];
    AppGlobals.*(KindOf(kind_).builderBusy) = left > 0;
    --liveAdders();
    queue().removeAll(this);
  }
}

BulkAdder* BulkAdder::start(Kind k) {
  ExplorerFileList* list = OpenExplorerFileList();
  if (!list) return nullptr;
  QObject* owner = nullptr;
  if (windows::Host* h = windows::host()) owner = h->mainWindow();
  auto* adder = new BulkAdder(k, owner);
  adder->takeSelection(list);
  return adder;
}

void BulkAdder::takeSelection(ExplorerFileList* list) {
  const AddSelection selection = SelectionToAdd(snapshot(*list));
  switch (selection.pass) {
    case AddSelection::Pass::Files:
      prepare(selection.files);
      return;
    case AddSelection::Pass::ListedFiles:
      prepare(markFolderPass(*list));
      return;
    case AddSelection::Pass::EnterFolder: {
      // The explorer shows the folder whose files are added.
      // An explorer closed before it listed the folder adds nothing.
      QPointer<QObject> explorer = dynamic_cast<QObject*>(list);
      QPointer<BulkAdder> self(this);
      waitingForFolder_ = true;
      if (explorer)
        connect(explorer, &QObject::destroyed, this, [this] {
          if (waitingForFolder_) end();
        });
      list->setFolder(selection.folder, [self, explorer, list] {
        if (!self || !explorer) return;
        self->waitingForFolder_ = false;
        self->takeFolderPass(list);
      });
      return;
    }
  }
}

void BulkAdder::takeFolderPass(ExplorerFileList* list) { prepare(markFolderPass(*list)); }

void BulkAdder::prepare(const QStringList& listed) {
  files_ = FilesOfKind(kind_, listed);
  const ItemKind& kind = KindOf(kind_);
  if (files_.isEmpty()) {
    finish(AddOutcome{});
    return;
  }
  const OpenResult opened = OpenCatalogDatabase(database_);
  if (opened != OpenResult::Opened) {
    // A failure has been shown already; a cancelled login is said here.
    if (opened == OpenResult::Cancelled)
      notices::show(AddReportCaption, CatalogueNotOpenedText(kind, target_.list), notices::Icon::Information,
                    frontWindow());
    end();
    return;
  }
  queue().append(this);
  if (queue().size() == 1) run();
}

void BulkAdder::run() {
  const auto shared = shared_;
  const auto database = database_;
  const AddTarget target = target_;
  const QStringList files = files_;
  auto* task = work::run(this, [shared, database, target, files](work::Control& control) {
    AddOutcome outcome = AddFilesToCatalogue(database, target, files, control, [&shared](const std::vector<AddedRecord>& r) {
      std::lock_guard lock(shared->mutex);
      shared->committed.insert(shared->committed.end(), r.begin(), r.end());
    });
    std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
  });
  task_ = task;
  connect(task, &work::Job::progress, this, [this](qint64 done, qint64, const QString& what) {
    addNodes();
    done_ = int(done);
    if (!what.isEmpty()) current_ = what;
    if (progressBar_) {
      progressBar_->setValue(done_);
      progressText_->setText(current_);
    }
  });
  const auto over = [this] {
    addNodes();
    AddOutcome outcome;
    {
      std::lock_guard lock(shared_->mutex);
      outcome = shared_->outcome;
    }
    finish(outcome);
  };
  connect(task, &work::Job::finished, this, over);
  connect(task, &work::Job::cancelled, this, over);
  connect(task, &work::Job::failed, this, [this](const QString& message) {
    addNodes();
    AddOutcome outcome;
    {
      std::lock_guard lock(shared_->mutex);
      outcome = shared_->outcome;
    }
    if (outcome.stopped.isEmpty()) outcome.stopped = message;
    finish(outcome);
  });
  QTimer::singleShot(kProgressDelayMs, this, [this] {
    if (!ended_ && !finishing_) showProgress();
  });
}

void BulkAdder::cancel() {
  if (auto* job = qobject_cast<work::Job*>(task_.data())) {
    job->cancel();
    return;
  }
  if (ended_) return;
  // Not started yet: nothing was written.
  AddOutcome outcome;
  outcome.cancelled = true;
  outcome.notReached = int(files_.size());
  finish(outcome);
}

void BulkAdder::addNodes() {
  std::vector<AddedRecord> records;
  {
    std::lock_guard lock(shared_->mutex);
    records.swap(shared_->committed);
  }
  if (records.empty()) return;
  if (firstAdded_ == 0) firstAdded_ = records.front().id;
  windows::Host* h = windows::host();
  QTreeWidget* tree = h ? h->catalogTree(kind_) : nullptr;
  if (!tree) return;
  const ItemKind& kind = KindOf(kind_);
  // A tree being rebuilt, or showing a sorted view, has no list node to take
  // the records: it is reloaded once the add is over.
  if (AppGlobals.*(kind.loaderBusy) || AppGlobals.*(kind.sorterBusy) || h->isTreeSorted(kind_)) {
    reloadTree_ = true;
    return;
  }
  addItemNodes(tree, kind, target_.list, files_, records);
}

void BulkAdder::showProgress() {
  if (progress_) return;
  auto* dialog = new QDialog(frontWindow(), Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  dialog->setObjectName(QStringLiteral("BulkAddProgress"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QString list = listWords(KindOf(kind_)) + target_.list;
  dialog->setWindowTitle(QStringLiteral("Adding Files to ") + list);
  GradientPanel* panel = DialogFrame(dialog);
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(14, 12, 14, 12);
  lay->setSpacing(8);
  auto* heading = new QLabel(QStringLiteral("Adding %1 files to %2").arg(files_.size()).arg(list), panel);
  progressText_ = new QLabel(panel);
  progressText_->setObjectName(QStringLiteral("ProgressText"));
  progressText_->setMinimumWidth(360);
  progressText_->setText(current_);
  progressBar_ = new QProgressBar(panel);
  progressBar_->setRange(0, int(files_.size()));
  progressBar_->setValue(done_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  GlowButton* cancelButton = DialogButton(panel, "CancelBtn", QStringLiteral("Cancel"),
                                          QStringLiteral("Stop adding; the files added so far stay"));
  buttons->addWidget(cancelButton);
  lay->addWidget(heading);
  lay->addWidget(progressText_);
  lay->addWidget(progressBar_);
  lay->addLayout(buttons);
  PaintForm(dialog, panel);
  PaintLabels({heading, progressText_});
  PaintGlowButtons({cancelButton});
  connect(cancelButton, &QPushButton::clicked, this, [this, cancelButton] {
    cancelButton->setEnabled(false);
    cancel();
  });
  progress_ = dialog;
  connect(dialog, &QObject::destroyed, this, [this] {
    progress_ = nullptr;
    progressText_ = nullptr;
    progressBar_ = nullptr;
  });
  dialog->show();
}

void BulkAdder::finish(const AddOutcome& outcome) {
  if (ended_ || finishing_) return;
  // The report waits for its OK: no progress window may come up meanwhile.
  finishing_ = true;
  if (progress_) progress_->close();
  // The record form, when it is up, shows them behind the report.
  if (firstAdded_ != 0) windows::open(windows::RecordsAddedRequest{kind_, firstAdded_});
  const ItemKind& kind = KindOf(kind_);
  notices::show(AddReportCaption, AddReportText(kind, target_.list, outcome), notices::Icon::Information,
                reportWindow(kind_));
  end();
}

void BulkAdder::end() {
  if (ended_) return;
  ended_ = true;
  if (progress_) progress_->close();
  const int left = --busyCounts()[size_t(kind_)];
  AppGlobals.*(KindOf(kind_).builderBusy) = left > 0;
  --liveAdders();
  if (reloadTree_)
    if (windows::Host* h = windows::host()) h->reloadTree(kind_);
  const bool wasRunning = !queue().isEmpty() && queue().first() == this;
  queue().removeAll(this);
  queue().removeAll(nullptr);
  if (wasRunning && !queue().isEmpty()) queue().first()->run();
  emit done();
  deleteLater();
}
