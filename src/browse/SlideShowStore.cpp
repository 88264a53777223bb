/*
 * Reads and writes slide shows in the catalogue database. A show is spread over three tables, one
 * row of effect settings plus one row for each picture and audio file, tied together by the show's
 * name compared without regard to case. Loading gathers the three into one value, and saving
 * replaces them inside a single transaction, so a failure leaves the stored show as it was.
 * Failures in loading, saving and listing names put a message into lastError_. The remaining
 * functions look up picture descriptions and fetch and decode the stored picture data.
 */
#include "browse/SlideShowStore.h"

#include "core/CatalogDb.h"
#include "platform/db/Database.h"
#include "platform/image/ImageRead.h"

#include <QFileInfo>

#include <QSet>

namespace {

// The order of these 13 columns is a contract: effectValues(), effectsFrom() and the UPDATE in
// save() follow it by position. A column added or moved here must be changed in all of them, or
// values land in the wrong fields without an error.
const QString kEffectColumns = QStringLiteral(
    "\"RDEFFECT_IDX\", \"TRANS_EFFECT\", \"TRANS_DELAY\", \"NUMB_SECS\", \"FRAME_COLOR\", \"FRAMEHEIGHT\", "
    "\"WINDOWBDR_CLR\", \"WINDOWBDR_WIDTH\", \"SLDSHWWINDPCT\", \"BBACKGROUND_CLR\", \"EBACKGROUND_CLR\", "
    "\"OMITFRAME_FLG\", \"SLDSHWSIZFLG\"");

// One value for each effect column, in the same order; colours are stored as their plain integer
// value.
QVariantList effectValues(const SlideShowSettings& s) {
  return {s.effectKind,         s.transition,        s.transitionSeconds, s.pictureSeconds, s.frameColor.Value,
          s.frameWidth,         s.borderColor.Value, s.borderWidth,       s.windowShare,    s.backgroundFrom.Value,
          s.backgroundTo.Value, s.omitFrame,         s.centre};
}

// Columns 0..12 of a row selected with kEffectColumns.
SlideShowSettings effectsFrom(const db::Statement& st, int first) {
  SlideShowSettings s;
  // Positions count from the first effect column, so the caller can select other columns before
  // them; load() has four and passes 4.
  auto i = [&](int k) { return int(st.int64(first + k)); };
  s.effectKind = i(0);
  s.transition = i(1);
  s.transitionSeconds = i(2);
  s.pictureSeconds = i(3);
  s.frameColor = TColor(i(4));
  s.frameWidth = i(5);
  s.borderColor = TColor(i(6));
  s.borderWidth = i(7);
  s.windowShare = i(8);
  s.backgroundFrom = TColor(i(9));
  s.backgroundTo = TColor(i(10));
  s.omitFrame = st.int64(first + 11) != 0;
  s.centre = st.int64(first + 12) != 0;
  return s;
}

}  // namespace

// What the editor begins with; the fields not set here keep the defaults of the structure.
SlideShowSettings SlideShowSettings::editorStart() {
  SlideShowSettings s;
  s.effectKind = 1;
  s.transition = 0;
  s.transitionSeconds = 5;
  s.pictureSeconds = 2;
  s.frameColor = RGBColor(255, 0, 0);
  s.frameWidth = 0;
  s.borderColor = RGBColor(255, 255, 255);
  s.borderWidth = 0;
  s.windowShare = 0;
  s.backgroundFrom = clGreen;
  s.backgroundTo = clGray;
  return s;
}

SlideShowSettings SlideShowSettings::runnerStart() {
  SlideShowSettings s;
  s.effectKind = 0;
  // Lies beyond the list on purpose of the range rule in TransitionNumber(), which turns an index
  // past the end into the last transition. It counts only when an effect with a transition is
  // chosen.
  s.transition = 1000;
  s.transitionSeconds = 5;
  s.pictureSeconds = 2;
  s.frameColor = RGBColor(255, 0, 0);
  s.frameWidth = 3;
  s.borderColor = clBlack;
  s.backgroundFrom = clBlack;
  s.backgroundTo = clBlack;
  return s;
}

SlideShowStore::SlideShowStore(std::shared_ptr<db::Database> database) : db_(std::move(database)) {}

std::optional<SlideShowStore> SlideShowStore::open() {
  auto database = CatalogDatabase();
  // No store exists without a database, so the other methods use db_ without testing it.
  if (!database) return std::nullopt;
  return SlideShowStore(std::move(database));
}

bool SlideShowStore::fail(const QString& what, const db::Error& err) {
  // An error handed in wins; when it is empty the connection's last error supplies the text. The
  // result is false in either case, so callers can return it directly.
  lastError_ = what + QStringLiteral(": ") + db::errorText(err ? err : db_->lastError());
  return false;
}

QStringList SlideShowStore::names() {
  QStringList out;
  db::Error err;
  auto st = db_->prepare(
      QStringLiteral("SELECT \"SlideShowName\" FROM \"SlideShowEffects\" ORDER BY \"SlideShowName\" COLLATE NOCASE, \"ID\""),
      &err);
  while (st.step(&err)) out << st.text(0);
  if (err) fail(QStringLiteral("The slide show names cannot be read"), err);
  return out;
}

// A show without a settings row is still loaded: hasSettings keeps its default, the name stays as
// asked for, and the items are read all the same. Nothing is returned only when a query fails.
std::optional<SlideShow> SlideShowStore::load(const QString& name) {
  SlideShow show;
  show.name = name;
  db::Error err;
  {
    // With several rows of the same name the lowest ID wins, which is also the row that save()
    // updates.
    auto st = db_->prepare(QStringLiteral("SELECT \"SlideShowName\", \"SlideShowDesc\", \"DateTimeCreated\", "
                                          "\"DateLastUpdated\", %1 FROM \"SlideShowEffects\" "
                                          "WHERE \"SlideShowName\" = ? COLLATE NOCASE ORDER BY \"ID\" LIMIT 1")
                               .arg(kEffectColumns),
                           &err);
    st.bind(1, name);
    if (st.step(&err)) {
      show.hasSettings = true;
      // Takes over the stored spelling, which may differ in case from the name asked for.
      show.name = st.text(0);
      show.description = st.text(1);
      show.created = st.value(2).toDateTime();
      show.updated = st.value(3).toDateTime();
      show.settings = effectsFrom(st, 4);
    }
    if (err) {
      fail(QStringLiteral("The slide show cannot be read"), err);
      return std::nullopt;
    }
  }
  const auto items = [&](const QString& table, const QString& pathColumn, const QString& idColumn,
                         std::vector<SlideShowItem>& out) {
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // come from the fixed literals below. The name, which is user input, is bound.
    auto st = db_->prepare(QStringLiteral("SELECT \"%2\", \"%3\" FROM \"%1\" WHERE \"SlideShowName\" = ? COLLATE NOCASE "
                                          "ORDER BY \"ID\"")
                               .arg(table, pathColumn, idColumn),
                           &err);
    st.bind(1, name);
    while (st.step(&err)) out.push_back({st.text(0), st.int64(1)});
    // The loop ends both at the last row and on an error; err tells the two apart.
    return !err;
  };
  if (!items(QStringLiteral("SlideShowPictures"), QStringLiteral("PictFilePath"), QStringLiteral("PictFileRecID"),
             show.pictures) ||
      !items(QStringLiteral("SlideShowMusic"), QStringLiteral("MusicFilePath"), QStringLiteral("MusicFileRecID"),
             show.music)) {
    fail(QStringLiteral("The slide show cannot be read"), err);
    return std::nullopt;
  }
  return show;
}

bool SlideShowStore::save(const SlideShow& show, QString* error) {
  const auto refuse = [&](const QString& why) {
    lastError_ = why;
    if (error) *error = why;
    return false;
  };
  const QString name = show.name;
  // Only the test trims the name; it is stored with its blanks as given.
  if (name.trimmed().isEmpty()) return refuse(QStringLiteral("A slide show needs a name."));
  if (name.size() > kSlideShowNameLength)
    return refuse(QStringLiteral("A slide show name has at most %1 characters.").arg(kSlideShowNameLength));

  // Taken once, so the settings row and the item rows of one save carry the same time.
  const QDateTime now = QDateTime::currentDateTime();
  db::Transaction t(*db_);
  db::Error err;
  // Each exit through here leaves before the commit, and the caller gets the same text as
  // lastError_.
  const auto failed = [&](const QString& what) {
    fail(what, err);
    if (error) *error = lastError_;
    return false;  // the transaction rolls back
  };
  if (!t.ok()) return failed(QStringLiteral("The slide show cannot be saved"));

  // Decides between changing the row and adding one. Saving "holiday" over "Holiday" finds the old
  // row and changes its spelling instead of making a second show.
  const QVariant id = db_->scalar(QStringLiteral("SELECT \"ID\" FROM \"SlideShowEffects\" WHERE \"SlideShowName\" = ? "
                                                 "COLLATE NOCASE ORDER BY \"ID\" LIMIT 1"),
                                  {name}, &err);
  if (err) return failed(QStringLiteral("The slide show cannot be saved"));
  QVariantList values{name, show.description};
  // Name, description and 13 effect values make 15; each branch adds two more for its 17
  // placeholders.
  values += effectValues(show.settings);
  bool written = false;
  if (id.isValid()) {
    // The creation date is not among the updated columns, so it survives; the ID comes last
    // because it belongs to the WHERE clause.
    values << now << id;
    written = db_->exec(QStringLiteral("UPDATE \"SlideShowEffects\" SET \"SlideShowName\" = ?, \"SlideShowDesc\" = ?, "
                                       "\"RDEFFECT_IDX\" = ?, \"TRANS_EFFECT\" = ?, \"TRANS_DELAY\" = ?, "
                                       "\"NUMB_SECS\" = ?, \"FRAME_COLOR\" = ?, \"FRAMEHEIGHT\" = ?, "
                                       "\"WINDOWBDR_CLR\" = ?, \"WINDOWBDR_WIDTH\" = ?, \"SLDSHWWINDPCT\" = ?, "
                                       "\"BBACKGROUND_CLR\" = ?, \"EBACKGROUND_CLR\" = ?, \"OMITFRAME_FLG\" = ?, "
                                       "\"SLDSHWSIZFLG\" = ?, \"DateLastUpdated\" = ? WHERE \"ID\" = ?"),
                        values, &err);
  } else {
    values << now << now;
    written = db_->exec(QStringLiteral("INSERT INTO \"SlideShowEffects\" (\"SlideShowName\", \"SlideShowDesc\", %1, "
                                       "\"DateTimeCreated\", \"DateLastUpdated\") "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(kEffectColumns),
                        values, &err);
  }
  if (!written) return failed(QStringLiteral("The slide show settings cannot be saved"));

  const auto replace = [&](const QString& table, const QString& pathColumn, const QString& idColumn,
                           const std::vector<SlideShowItem>& items) {
    // The old rows go first, whatever the case of their name, so pictures taken out of the show
    // disappear and none is doubled. An empty list simply leaves no rows.
    if (!db_->exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"SlideShowName\" = ? COLLATE NOCASE").arg(table), {name},
                   &err))
      return false;
    auto st = db_->prepare(QStringLiteral("INSERT INTO \"%1\" (\"SlideShowName\", \"%2\", \"%3\", \"DateCreated\") "
                                          "VALUES (?, ?, ?, ?)")
                               .arg(table, pathColumn, idColumn),
                           &err);
    if (!st.valid()) return false;
    // One prepared statement serves all items and needs a reset before it is bound again. Rows are
    // inserted in list order, and load() reads them back by ID.
    for (const SlideShowItem& item : items) {
      st.reset();
      st.bindAll({name, item.path, item.recordId, now});
      st.step(&err);
      if (err) return false;
    }
    return true;
  };
  if (!replace(QStringLiteral("SlideShowPictures"), QStringLiteral("PictFilePath"), QStringLiteral("PictFileRecID"),
               show.pictures))
    return failed(QStringLiteral("The pictures of the slide show cannot be saved"));
  if (!replace(QStringLiteral("SlideShowMusic"), QStringLiteral("MusicFilePath"), QStringLiteral("MusicFileRecID"),
               show.music))
    return failed(QStringLiteral("The audio files of the slide show cannot be saved"));
  // Until this succeeds nothing is kept, neither the settings nor the items.
  if (!t.commit(&err)) return failed(QStringLiteral("The slide show cannot be saved"));
  lastError_.clear();
  return true;
}

QHash<QString, QString> SlideShowStore::pictureDescriptions(const std::vector<SlideShowItem>& pictures) {
  QHash<QString, QString> out;
  QSet<QString> missing;
  db::Error err;
  // The ID alone is not enough: it may now belong to another picture, whose description would be
  // wrong. Only a row with both the ID and the path counts.
  auto byId = db_->prepare(
      QStringLiteral("SELECT \"PictDesc\" FROM \"Pictures\" WHERE \"ID\" = ? AND \"PictPathName\" = ?"), &err);
  for (const SlideShowItem& p : pictures) {
    // A show may hold the same picture twice; its description is looked up once.
    if (out.contains(p.path)) continue;
    byId.reset();
    byId.bindAll({p.recordId, p.path});
    if (byId.step())
      out.insert(p.path, byId.text(0));
    else
      missing.insert(p.path);
  }
  if (missing.isEmpty()) return out;
  // Records that moved to another ID: one pass over the paths (no index on
  // them) rather than one per picture.
  auto all = db_->prepare(QStringLiteral("SELECT \"PictPathName\", \"PictDesc\" FROM \"Pictures\" ORDER BY \"ID\""), &err);
  // Stops as soon as the last missing path is found, which can spare most of the table.
  while (!missing.isEmpty() && all.step()) {
    const QString path = all.text(0);
    // remove() is true only the first time, so among records with the same path the one with the
    // lowest ID supplies the text. Paths found nowhere are absent from the result.
    if (missing.remove(path)) out.insert(path, all.text(1));
  }
  return out;
}

std::optional<QByteArray> SlideShowStore::pictureBytes(qint64 recordId) {
  db::Error err;
  auto st = db_->prepare(QStringLiteral("SELECT \"Picture\" FROM \"Pictures\" WHERE \"ID\" = ?"), &err);
  st.bind(1, recordId);
  // An unknown ID, a failed read and a record without a picture all give nothing; callers cannot
  // tell them apart.
  if (!st.step(&err) || st.isNull(0)) return std::nullopt;
  return st.blob(0);
}

std::optional<QImage> DecodeStoredPicture(const QByteArray& bytes, const QString& path, QSize fitInto) {
  imagefiles::ReadOptions options;
  options.fitInto = fitInto;
  // The first attempt goes by the data alone, since the path's extension may not match what is
  // stored.
  auto read = imagefiles::ReadImageData(bytes, {}, {}, options);
  if (!read.ok()) {
    // The extension serves as a hint for a second attempt: "a.b.tga" gives "tga". Without one
    // there is nothing new to try.
    const QString ext = QFileInfo(path).suffix();
    if (ext.isEmpty()) return std::nullopt;
    read = imagefiles::ReadImageData(bytes, {}, ext, options);
    if (!read.ok()) return std::nullopt;
  }
  // A member of a local is not moved by a plain return, so the move is spelled out.
  return std::move(read.image);
}
