#pragma once
// Shared by the password tool's tests: recorded notices, a filled catalogue
// and readers that check a file with a given password.

#include "platform/db/Database.h"
#include "vaskel/PasswordWindow.h"
#include "vaskel/VaskelDialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace vaskel_test {

// Presses OK and waits until the change it started has ended (its notice
// shown); false when nothing ended in time. OK returns at once: the change
// runs off the window's thread.
inline bool pressOk(TVaskel1& form) {
  QSignalSpy ended(&form, &TVaskel1::changeEnded);
  form.OKBtn->click();
  return !ended.isEmpty() || ended.wait(60000);
}

struct Notice {
  QString caption;
  QString text;
  vaskel::NoticeKind kind;
};

class RecordingDialogs : public vaskel::Dialogs {
 public:
  std::vector<Notice>* notices = nullptr;
  std::deque<QString>* fileNames = nullptr;
  QString* lastFolder = nullptr;
  void notice(QWidget*, const QString& caption, const QString& text, vaskel::NoticeKind kind) override {
    notices->push_back({caption, text, kind});
  }
  QString openFileName(QWidget*, const QString&, const QString& folder, const QString&) override {
    *lastFolder = folder;
    if (fileNames->empty()) return {};
    QString n = fileNames->front();
    fileNames->pop_front();
    return n;
  }
};

// Installs recording dialogs for its lifetime.
class InstalledDialogs {
 public:
  InstalledDialogs() {
    auto d = std::make_unique<RecordingDialogs>();
    d->notices = &notices;
    d->fileNames = &fileNames;
    d->lastFolder = &lastFolder;
    previous_ = vaskel::setDialogs(std::move(d));
  }
  ~InstalledDialogs() { vaskel::setDialogs(std::move(previous_)); }
  std::vector<Notice> notices;
  std::deque<QString> fileNames;
  QString lastFolder;
  QString lastText() const { return notices.empty() ? QString() : notices.back().text; }

 private:
  std::unique_ptr<vaskel::Dialogs> previous_;
};

inline QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows in lists, items with a picture blob, a group, a deleted row (so the
// next ID differs from the row count) and a schema version.
inline void fillCatalog(const QString& path) {
  db::Error e;
  auto d = db::Database::openExclusive(path, {}, &e);
  ASSERT_TRUE(d) << qPrintable(e.message);
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO PhotoAlbum (PhotoAlbum, PhotoAlbumDesc) VALUES ('Holiday', "
                                     "'Sea'), ('Family', 'Home')")));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, Picture) VALUES (?, ?, ?)"),
                        {QStringLiteral("Holiday"), QStringLiteral("Pic %1").arg(i), QByteArray(3000, char('a' + i))}));
  ASSERT_TRUE(d->exec(QStringLiteral("DELETE FROM Pictures WHERE PictureName = 'Pic 4'")));
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO VideoLists (VideoListName) VALUES ('Films')")));
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO Videos (VideoList, VideoName) VALUES ('Films', 'Clip')")));
  ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO Groups (GroupName) VALUES ('Friends')")));
  ASSERT_TRUE(d->exec(QStringLiteral("PRAGMA user_version = 7")));
}

// What a file holds, read through a private connection with the key.
struct Contents {
  bool opened = false;
  db::ErrorKind error = db::ErrorKind::None;
  std::map<QString, qint64> rows;  // per table
  qint64 userVersion = 0;
  qint64 nextPictureId = 0;  // the ID the next picture would get
  QByteArray blob;           // the picture of ID 2
};

inline Contents readWith(const QString& path, const QString& key) {
  Contents c;
  db::Error e;
  auto d = db::Database::openExclusive(path, key, &e);
  c.error = e.kind;
  if (!d) return c;
  c.opened = true;
  QStringList tables;
  {
    auto st = d->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'"));
    while (st.step()) tables << st.text(0);
  }
  for (const QString& t : tables)
    c.rows[t] = d->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)).toLongLong();
  c.userVersion = d->scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
  c.nextPictureId =
      d->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='Pictures'")).toLongLong() + 1;
  c.blob = d->scalar(QStringLiteral("SELECT Picture FROM Pictures WHERE ID = 2")).toByteArray();
  return c;
}

}  // namespace vaskel_test
