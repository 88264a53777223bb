// The slide show tables on a real catalogue file: what a save writes, what
// a second save under the same name keeps and replaces, and that a failed
// save leaves the stored show as it was.
#include "SlideShowFixture.h"

#include "browse/SlideShowStore.h"

namespace {

// The numeric settings all differ from one another, and so do the three components of each colour.
// A save or load that mixed up two columns would therefore fail the comparison of the settings.
SlideShow sampleShow(const QString& name) {
  SlideShow show;
  show.name = name;
  show.description = QStringLiteral("Summer");
  SlideShowSettings& s = show.settings;
  s.effectKind = 3;
  s.transition = 41;
  s.transitionSeconds = 7;
  s.pictureSeconds = 12;
  s.frameColor = RGBColor(1, 2, 3);
  s.frameWidth = 4;
  s.borderColor = RGBColor(200, 100, 50);
  s.borderWidth = 6;
  s.windowShare = 2;
  s.backgroundFrom = RGBColor(10, 20, 30);
  s.backgroundTo = RGBColor(40, 50, 60);
  s.omitFrame = true;
  s.centre = true;
  // The pictures stand in neither path order nor ID order (7, 3, 5), so a load that sorted them
  // instead of keeping the stored sequence would be noticed.
  show.pictures = {{QStringLiteral("/p/Artist - Title.jpg"), 7}, {QStringLiteral("/p/b.png"), 3}, {QStringLiteral("/p/a.jpg"), 5}};
  show.music = {{QStringLiteral("/m/one.wav"), 2}, {QStringLiteral("/m/two.ogg"), 9}};
  return show;
}

class SlideShowStoreTest : public SlideShowFixture {
 protected:
  // Each call makes another store object over the fixture's one database, so results have to come
  // from the tables and not from what an earlier object remembers.
  SlideShowStore store() { return SlideShowStore(database); }
};

TEST_F(SlideShowStoreTest, SaveThenLoadGivesBackEverySettingAndTheOrder) {
  auto s = store();
  const SlideShow show = sampleShow(QStringLiteral("Trip"));
  ASSERT_TRUE(s.save(show));
  const auto back = s.load(QStringLiteral("trip"));  // names ignore case
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->hasSettings);
  EXPECT_EQ(back->name, QStringLiteral("Trip"));
  EXPECT_EQ(back->description, QStringLiteral("Summer"));
  EXPECT_EQ(back->settings, show.settings);
  EXPECT_EQ(back->pictures, show.pictures);
  EXPECT_EQ(back->music, show.music);
  // Colours are stored as the catalogue's colour values, red lowest.
  EXPECT_EQ(count(QStringLiteral("SELECT FRAME_COLOR FROM SlideShowEffects")), 0x030201);
}

TEST_F(SlideShowStoreTest, SecondSaveKeepsOneRowAndItsCreationAndReplacesTheItemsExactly) {
  auto s = store();
  SlideShow show = sampleShow(QStringLiteral("Trip"));
  ASSERT_TRUE(s.save(show));
  // Back-dating the row makes a kept creation time distinguishable from a fresh one, even when
  // both saves fall in the same second. It has to happen before "Other" is saved, since the UPDATE
  // names no show and stamps whatever rows exist.
  ASSERT_TRUE(database->exec(QStringLiteral("UPDATE SlideShowEffects SET DateTimeCreated = '2001-02-03 04:05:06', "
                                            "DateLastUpdated = '2001-02-03 04:05:06'")));
  // Another show's rows stay untouched.
  ASSERT_TRUE(s.save(sampleShow(QStringLiteral("Other"))));

  // Only the case of the name changes, so this save must find the row of "Trip" and not add a
  // second one.
  show.name = QStringLiteral("TRIP");
  show.pictures = {{QStringLiteral("/p/a.jpg"), 5}, {QStringLiteral("/p/Artist - Title.jpg"), 7}};
  show.music = {};
  show.settings.transition = 3;
  ASSERT_TRUE(s.save(show));

  // NOCASE counts "Trip" and "TRIP" alike, so a second row under either spelling would give 2.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SlideShowEffects WHERE SlideShowName = 'TRIP' COLLATE NOCASE")), 1);
  const auto back = s.load(QStringLiteral("Trip"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->created, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
  EXPECT_GT(back->updated, back->created);
  EXPECT_EQ(back->settings.transition, 3);
  EXPECT_EQ(back->pictures, show.pictures);
  EXPECT_TRUE(back->music.empty());
  // Two pictures of this show and three of "Other" make 5. Had the old three been kept beside the
  // new two, the count would be 8.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SlideShowPictures")), 5);
  EXPECT_EQ(s.load(QStringLiteral("Other"))->music.size(), 2u);
}

TEST_F(SlideShowStoreTest, AFailedSaveLeavesTheStoredShowAsItWas) {
  auto s = store();
  const SlideShow show = sampleShow(QStringLiteral("Trip"));
  ASSERT_TRUE(s.save(show));
  SlideShow broken = show;
  broken.description = QStringLiteral("changed");
  // The path that makes the save fail is 261 characters long and comes after a good picture and a
  // changed description. A save that wrote piece by piece without undoing would leave one of those
  // behind.
  broken.pictures = {{QStringLiteral("/p/new.jpg"), 1}, {QStringLiteral("/") + QString(260, QLatin1Char('x')), 2}};
  QString error;
  EXPECT_FALSE(s.save(broken, &error));
  EXPECT_FALSE(error.isEmpty());
  const auto back = s.load(QStringLiteral("Trip"));
  EXPECT_EQ(back->description, QStringLiteral("Summer"));
  EXPECT_EQ(back->pictures, show.pictures);
  EXPECT_EQ(back->music, show.music);
}

TEST_F(SlideShowStoreTest, NamesComeInNameOrderAndBadNamesAreRefused) {
  auto s = store();
  // Saved out of order and in mixed case: sorting by character code would put "O'Hare" before
  // "beach". The quote and the semicolon must be stored as plain text.
  for (const char* n : {"beach", "Alps", "city", "O'Hare; DROP TABLE x"}) {
    SlideShow show;
    show.name = QString::fromLatin1(n);
    ASSERT_TRUE(s.save(show)) << n;
  }
  EXPECT_EQ(s.names(), (QStringList{"Alps", "beach", "city", "O'Hare; DROP TABLE x"}));
  SlideShow show;
  // A name of 26 characters is refused, and so is one of blanks only; the final count of 4 shows
  // that neither left a row.
  show.name = QString(26, QLatin1Char('n'));
  EXPECT_FALSE(s.save(show));
  show.name = QStringLiteral("   ");
  EXPECT_FALSE(s.save(show));
  EXPECT_EQ(s.names().size(), 4);
}

TEST_F(SlideShowStoreTest, AShowWithoutSettingsRowStillHasItsItems) {
  // The row is inserted directly so that the name exists among the pictures alone, and load has to
  // find the show without its settings row.
  ASSERT_TRUE(database->exec(QStringLiteral(
      "INSERT INTO SlideShowPictures (SlideShowName, PictFilePath, PictFileRecID) VALUES ('Loose', '/x.jpg', 4)")));
  const auto back = store().load(QStringLiteral("Loose"));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->hasSettings);
  EXPECT_EQ(back->pictures, (std::vector<SlideShowItem>{{QStringLiteral("/x.jpg"), 4}}));
}

TEST_F(SlideShowStoreTest, DescriptionsComeByPathAlsoWhenTheRecordMoved) {
  const qint64 a = addPicture(QStringLiteral("A"), QStringLiteral("/p/a.jpg"), QStringLiteral("first"));
  addPicture(QStringLiteral("A"), QStringLiteral("/p/b.jpg"), QStringLiteral("second"));
  // The path decides and the ID is only a hint: a wrong ID still finds "/p/b.jpg", while the valid
  // ID a must not lend its description to a path that has no record.
  const auto found = store().pictureDescriptions({{QStringLiteral("/p/a.jpg"), a},
                                                  {QStringLiteral("/p/b.jpg"), 999},  // ID of another time
                                                  {QStringLiteral("/p/gone.jpg"), a}});
  EXPECT_EQ(found.value(QStringLiteral("/p/a.jpg")), QStringLiteral("first"));
  EXPECT_EQ(found.value(QStringLiteral("/p/b.jpg")), QStringLiteral("second"));
  EXPECT_FALSE(found.contains(QStringLiteral("/p/gone.jpg")));
  EXPECT_TRUE(store().pictureBytes(a));
  EXPECT_FALSE(store().pictureBytes(12345));
}

}  // namespace
