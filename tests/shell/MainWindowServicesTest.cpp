/*
 * Checks the main window's clock text and its lookup of an item's path by kind and record id.
 */
#include "MainWindowFixture.h"

using namespace mainwindow_test;

TEST(TessaryServices, ClockShowsNineBlanksBeforeTheDate) {
  EXPECT_EQ(TTessary1::ClockText(QDateTime(QDate(2026, 2, 3), QTime(16, 7, 8))),
            QStringLiteral("         2/3/2026 4:07:08 PM"));
}

using PathById = MainWindowFixture;

TEST_F(PathById, ReadsEachKindsPathAndEmptyForAGoneRecord) {
  for (const ItemKind& k : ItemKinds()) {
    const QString path = QStringLiteral("/media/") + k.itemTable + QStringLiteral(".x");
    const qint64 id = addItem(k.kind, QStringLiteral("L"), QStringLiteral("n"), path);
    EXPECT_EQ(window->PathById(k.kind, id), path) << k.itemTable.toStdString();
    // The same id is read before and after its row goes, so the empty result comes from the
    // missing record.
    exec(QStringLiteral("DELETE FROM \"%1\" WHERE ID = ?").arg(k.itemTable), {id});
    EXPECT_EQ(window->PathById(k.kind, id), QString());
  }
  EXPECT_EQ(window->MusicPathById(-1), QString());
}
