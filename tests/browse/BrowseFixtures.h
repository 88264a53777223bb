#pragma once
// What the viewer and player tests share: a program folder with the
// recording host and notices, and the catalogue's record forms made as at
// start-up (the windows add records through them).

#include "TestSupport.h"

#include "catalogue/CatalogueRegistry.h"
#include "catalogue/RecordForm.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/db/Database.h"

#include <QTest>

#include <functional>

namespace browse_test {

inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
  return QTest::qWaitFor(done, testing_support::scaledMs(ms));
}

// The record forms and the other catalogue forms, made for the test and
// freed at its end.
class CatalogueForms {
 public:
  CatalogueForms() {
    RegisterCatalogueWindows();
    windows::createForms();
  }
  ~CatalogueForms() { windows::destroyForms(); }
};

class CatalogueFolder {
 protected:
  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notes;
  testing_support::RecordingHost host;

  CatalogueFolder() {
    AppGlobals.CurrentVideoList = QStringLiteral("Clips");
    AppGlobals.CurrentMusicList = QStringLiteral("Tunes");
    AppGlobals.CurrentSoundList = QStringLiteral("Noises");
    AppGlobals.CurrentDocList = QStringLiteral("Papers");
    AppGlobals.CurrentGroup = QStringLiteral("Current");
    AppGlobals.PlayerRecordID = -1;
  }
  std::shared_ptr<db::Database> catalog() { return db::Database::open(folder.catalog(), {}, nullptr); }
  int count(Kind k) {
    return catalog()->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(KindOf(k).itemTable)).toInt();
  }
  qint64 addItem(Kind k, const QString& name, const QString& path) {
    const ItemKind& d = KindOf(k);
    catalog()->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\",\"%3\",\"%4\",\"%5\",FileType) VALUES (?,?,?,?,?)")
                        .arg(d.itemTable, d.itemListField, d.itemNameField, d.itemPathField, d.itemDescField),
                    {AppGlobals.*(d.currentList), name, path, name + QStringLiteral(" desc"), QStringLiteral("  4 - Keep")});
    return catalog()->lastInsertId();
  }
};

}  // namespace browse_test
