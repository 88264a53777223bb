#pragma once
// Slide shows as the catalogue keeps them: one settings row per show name in
// SlideShowEffects, the show's pictures in SlideShowPictures and its audio
// files in SlideShowMusic, both read back in the order they were saved (ID
// order), which is the playing order. Names compare without regard to case,
// as the tables' name indexes do.

#include "platform/Colour.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
struct Error;
}

// The longest show name the tables hold.
inline constexpr int kSlideShowNameLength = 25;
inline constexpr int kSlideShowDescLength = 150;

// The playback settings of a show, one per SlideShowEffects column.
struct SlideShowSettings {
  int effectKind = 0;        // RDEFFECT_IDX: 0 none, 1 transition, 2 rotation, 3 rotation and transition
  int transition = 0;        // TRANS_EFFECT: index in the transition list (transition number - 1)
  int transitionSeconds = 5; // TRANS_DELAY
  int pictureSeconds = 2;    // NUMB_SECS
  TColor frameColor = RGBColor(255, 0, 0);  // FRAME_COLOR
  int frameWidth = 0;        // FRAMEHEIGHT
  TColor borderColor{};      // WINDOWBDR_CLR
  int borderWidth = 0;       // WINDOWBDR_WIDTH
  int windowShare = 0;       // SLDSHWWINDPCT: 0 = 100 %, 1 = 75 %, 2 = 50 %, 3 = 25 %
  TColor backgroundFrom{};   // BBACKGROUND_CLR
  TColor backgroundTo{};     // EBACKGROUND_CLR
  bool omitFrame = false;    // OMITFRAME_FLG
  bool centre = false;       // SLDSHWSIZFLG
  friend bool operator==(const SlideShowSettings&, const SlideShowSettings&) = default;

  // What the editor starts a new show with.
  static SlideShowSettings editorStart();
  // What the runner plays with when a show has no settings row (and what an
  // album plays with): no effect, a red frame 3 pixels wide, all black.
  static SlideShowSettings runnerStart();
};

// A picture or audio file of a show: its full path and the ID of its record
// (in Pictures, or in Videos, Music or Sounds).
struct SlideShowItem {
  QString path;
  qint64 recordId = 0;
  friend bool operator==(const SlideShowItem&, const SlideShowItem&) = default;
};

struct SlideShow {
  QString name;
  QString description;
  SlideShowSettings settings = SlideShowSettings::editorStart();
  bool hasSettings = false;  // a SlideShowEffects row was found
  QDateTime created;         // DateTimeCreated
  QDateTime updated;         // DateLastUpdated
  std::vector<SlideShowItem> pictures;
  std::vector<SlideShowItem> music;
};

class SlideShowStore {
 public:
  explicit SlideShowStore(std::shared_ptr<db::Database> database);
  // On the catalogue, logging in as needed; nothing when the user cancelled
  // the login or the catalogue cannot be opened (already shown).
  static std::optional<SlideShowStore> open();

  // Every stored show name, in name order.
  QStringList names();
  // The show of that name: its settings row when there is one, and its
  // picture and audio rows in saved order. Nothing only on a read error.
  std::optional<SlideShow> load(const QString& name);
  // Updates the show's settings row (or adds one, stamping its creation),
  // then replaces its picture and audio rows with the show's, all in one
  // transaction: on any failure the stored show stays as it was. error, when
  // given, receives the reason for the user.
  bool save(const SlideShow& show, QString* error = nullptr);

  // The descriptions of the Pictures records with these paths (exactly), by
  // path; a path no record has is missing. recordIds (by path) are tried
  // first, as the fast way to the same records.
  QHash<QString, QString> pictureDescriptions(const std::vector<SlideShowItem>& pictures);
  // The stored bytes of a picture record; nothing when there is no such
  // record or it holds no picture.
  std::optional<QByteArray> pictureBytes(qint64 recordId);

  QString lastError() const { return lastError_; }
  db::Database& database() { return *db_; }

 private:
  bool fail(const QString& what, const db::Error& err);
  std::shared_ptr<db::Database> db_;
  QString lastError_;
};

// A picture record's stored bytes as a picture, fitted into at most `fitInto`
// when that is valid: by its content first, then as the format its file
// name's extension names (for formats that carry no signature). Nothing
// when neither reads.
std::optional<QImage> DecodeStoredPicture(const QByteArray& bytes, const QString& path, QSize fitInto = {});
