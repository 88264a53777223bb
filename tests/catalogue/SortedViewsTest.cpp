/*
 * Checks the sorted, grouped views that buildSortedView makes from packed rows: which rows share a
 * root, in what order roots and items come, and how their texts read. Small tables go through
 * shape(), which flattens a view into lines that are compared with literal expectations. Two
 * further tests fill separate SortRows and join them with append() before building, the larger one
 * checking the result against a std::stable_sort of generated rows. Rows are moved into
 * buildSortedView, and the view is then read by position, a group being a half-open range of item
 * positions.
 */
#include "catalogue/SortedViews.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct Row {
  qint64 id;
  const char* key;  // nullptr: NULL
  const char* list;
  std::optional<qint64> size = std::nullopt;
  const char* created = "";
};

// Root texts, each followed by its items' texts (indented).
QStringList shape(SortKey key, std::initializer_list<Row> rows) {
  SortRows packed(key);
  for (const Row& r : rows) {
    // Both texts follow from the ID, so an expected line shows which row it came from: ID 2 gives
    // d2 and /p/2.jpg.
    const QByteArray desc = "d" + QByteArray::number(r.id);
    const QByteArray path = "/p/" + QByteArray::number(r.id) + ".jpg";
    // A default QByteArrayView is null, while one made from "" is empty but not null. That keeps
    // NULL and blank keys apart on the way in, though both show as an empty text.
    packed.add(r.id, r.key ? QByteArrayView(r.key) : QByteArrayView(), r.size, QByteArrayView(r.created), desc, path,
               QByteArrayView(r.list));
  }
  // The locale is fixed because the expected texts depend on it: 1234567 reads 1,234,567 and dates
  // read 12/31/2010.
  const auto view = buildSortedView(std::move(packed), QLocale(QLocale::English, QLocale::UnitedStates), Kind::Picture);
  QStringList out;
  for (qsizetype g = 0; g < view->groupCount(); ++g) {
    out << view->rootText(g);
    // Positions run through the whole view and do not restart in a group. The two leading spaces
    // tell an item from a root whose text might otherwise look alike.
    for (qsizetype p = view->groupBegin(g); p < view->groupEnd(g); ++p) out << QStringLiteral("  ") + view->itemText(p);
  }
  return out;
}

}  // namespace

TEST(SortedView, GroupsFollowTheKeysIndexOrder) {
  struct Case {
    const char* what;
    QStringList got;
    QStringList expected;
  };
  // The views are built while this array is filled, before the first comparison. In the size case,
  // NULL (ID 4) sorts ahead of 0 (ID 3), yet both fall under one root, which takes its list name D
  // from the first of them. In the case about letter case, beach 1, Beach 2 and beach 3 tie and
  // stay in ID order, so the text changes twice and beach gets two roots.
  const Case cases[] = {
      {"a group shared by two albums names the first record's album",
       shape(SortKey::Group, {{1, "Family Pictures", "Holidays"}, {2, "Birds", "Nature"},
                              {3, "Family Pictures", "Birthdays"}, {4, "Family Pictures", "Holidays"}}),
       {"Birds - Nature", "  Birds - d2 - /p/2.jpg - 2", "Family Pictures - Holidays",
        "  Family Pictures - d1 - /p/1.jpg - 1", "  Family Pictures - d3 - /p/3.jpg - 3",
        "  Family Pictures - d4 - /p/4.jpg - 4"}},
      {"sizes show thousands separators, and nothing for 0 (NULL counts as 0)",
       shape(SortKey::Size, {{1, nullptr, "A", 1234567}, {2, nullptr, "B", 1234567}, {3, nullptr, "C", 0},
                             {4, nullptr, "D", std::nullopt}, {5, nullptr, "E", 999}}),
       {" - D", "   - d4 - /p/4.jpg - 4", "   - d3 - /p/3.jpg - 3", "999 - E", "  999 - d5 - /p/5.jpg - 5",
        "1,234,567 - A", "  1,234,567 - d1 - /p/1.jpg - 1", "  1,234,567 - d2 - /p/2.jpg - 2"}},
      {"an empty key (NULL or blank) still gets a root of its own",
       shape(SortKey::Name, {{1, "Rose", "A"}, {2, "", "B"}, {3, nullptr, "C"}}),
       {" - C", "   - d3 - /p/3.jpg - 3", "   - d2 - /p/2.jpg - 2", "Rose - A", "  Rose - d1 - /p/1.jpg - 1"}},
      {"keys that differ only in case sort together but make separate roots",
       shape(SortKey::Name, {{1, "beach", "A"}, {2, "Beach", "B"}, {3, "beach", "C"}, {4, "apple", "D"}, {5, "Zoo", "E"}}),
       {"apple - D", "  apple - d4 - /p/4.jpg - 4", "beach - A", "  beach - d1 - /p/1.jpg - 1", "Beach - B",
        "  Beach - d2 - /p/2.jpg - 2", "beach - C", "  beach - d3 - /p/3.jpg - 3", "Zoo - E",
        "  Zoo - d5 - /p/5.jpg - 5"}},
      {"equal keys go by record ID, whatever order the rows came in",
       shape(SortKey::Name, {{5, "Same", "A"}, {2, "Same", "B"}, {9, "Same", "C"}, {1, "Other", "D"}}),
       {"Other - D", "  Other - d1 - /p/1.jpg - 1", "Same - B", "  Same - d2 - /p/2.jpg - 2",
        "  Same - d5 - /p/5.jpg - 5", "  Same - d9 - /p/9.jpg - 9"}},
      // The sortable date text orders 10 o'clock before 9 and February
      // before December, where the shown text would not.
      {"dates group by the sortable text and show DateCreated",
       shape(SortKey::DateCreated, {{1, "20101231 9:00:00 A", "A", std::nullopt, "2010-12-31 09:00:00"},
                                    {2, "20101231 10:00:00 A", "B", std::nullopt, "2010-12-31 10:00:00"},
                                    {3, "20100201 2/1/201", "C", std::nullopt, "2010-02-01 00:00:00"},
                                    {4, "20101231 9:00:00 A", "D", std::nullopt, "2010-12-31 09:00:00"}}),
       {"2/1/2010 - C", "  2/1/2010 - d3 - /p/3.jpg - 3", "12/31/2010 10:00:00 AM - B",
        "  12/31/2010 10:00:00 AM - d2 - /p/2.jpg - 2", "12/31/2010 9:00:00 AM - A",
        "  12/31/2010 9:00:00 AM - d1 - /p/1.jpg - 1", "  12/31/2010 9:00:00 AM - d4 - /p/4.jpg - 4"}},
  };
  // EXPECT rather than ASSERT, so one wrong case does not hide those after it; the text in what
  // names the case.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(SortedView, KeysOrderByTheirColumns) {
  // The order matters: position i here must match position i in both column lists and the
  // enumerator value i + 1.
  const SortKey keys[] = {SortKey::Name,        SortKey::Group, SortKey::SearchWord, SortKey::DateCreated,
                          SortKey::Size,        SortKey::Priority, SortKey::Location};
  const QStringList pictures{"PictureName", "PictGroup", "PictSearch1", "SDateCreated", "PictureSize", "FileType",
                             "PictPathName"};
  const QStringList music{"MusicName", "MusicGroup", "MusicSearch1", "SDateCreated", "FileSize", "FileType",
                          "MusicPathName"};
  for (int i = 0; i < 7; ++i) {
    // Pins the numeric values 1 to 7, so that reordering the enumerators fails here.
    EXPECT_EQ(int(keys[i]), i + 1);
    EXPECT_EQ(SortKeyField(KindOf(Kind::Picture), keys[i]), pictures[i]);
    EXPECT_EQ(SortKeyField(KindOf(Kind::Music), keys[i]), music[i]);
  }
}

TEST(SortedView, LongKeysCompareBeyondTheirFirstEightBytes) {
  // "/photos/" is exactly eight bytes long. With case folded, IDs 1, 3 and 4 agree on all eight
  // and are told apart by what follows: nothing, then a.jpg, then b.jpg. ID 2 is one byte shorter
  // and, as a prefix of the others, comes first.
  EXPECT_EQ(shape(SortKey::Location, {{1, "/photos/b.jpg", "A"}, {2, "/photos", "B"}, {3, "/PHOTOS/a.jpg", "C"},
                                      {4, "/photos/", "D"}}),
            (QStringList{"/photos - B", "  /photos - d2 - /p/2.jpg - 2", "/photos/ - D", "  /photos/ - d4 - /p/4.jpg - 4",
                         "/PHOTOS/a.jpg - C", "  /PHOTOS/a.jpg - d3 - /p/3.jpg - 3", "/photos/b.jpg - A",
                         "  /photos/b.jpg - d1 - /p/1.jpg - 1"}));
}

TEST(SortedView, PartsReadSideBySideSortAsOne) {
  SortRows first(SortKey::Name), second(SortKey::Name);
  first.add(1, "b", std::nullopt, {}, "d1", "/1", "A");
  first.add(2, "c", std::nullopt, {}, "d2", "/2", "A");
  second.add(3, "a", std::nullopt, {}, "d3", "/3", "B");
  second.add(4, "B", std::nullopt, {}, "d4", "/4", "B");
  SortRows all(SortKey::Name);
  all.append(std::move(first));
  all.append(std::move(second));
  // Stops the test here if append() lost or doubled rows, before a view is built from them.
  ASSERT_EQ(all.size(), 4);
  const auto view = buildSortedView(std::move(all), QLocale::c(), Kind::Video);
  QStringList items;
  for (qsizetype p = 0; p < view->itemCount(); ++p) items << view->itemText(p);
  // The parts interleave: a and B come from the second, b and c from the first. b and B tie when
  // folded, so ID 1 goes before ID 4, and their differing bytes still make two groups, which gives
  // four in all.
  EXPECT_EQ(items, (QStringList{"a - d3 - /3 - 3", "b - d1 - /1 - 1", "B - d4 - /4 - 4", "c - d2 - /2 - 2"}));
  EXPECT_EQ(view->groupCount(), 4);
}

// Tables large enough to be sorted on several cores come out as a plain
// sort of the same rows puts them: keys that differ only in case, share long
// beginnings, are NULL, empty or negative, equal keys by ID; and the groups
// break where the keys' bytes do. The rows come in two parts, as two
// readers hand them over.
TEST(SortedView, LargeTablesSortAsAPlainSortDoes) {
  struct Row {
    qint64 id;
    std::optional<QByteArray> key;  // nullopt: NULL
    std::optional<qint64> size;
    QByteArray folded;  // the key with A to Z folded, as the index compares it
  };
  const char* const words[] = {"beach", "Beach", "BEACH", "birds", "b", "", "zoo", "Zoo"};
  // A fixed seed gives the same table on every run, so a failure can be repeated.
  quint64 seed = 0x2545F4914F6CDD1Dull;
  const auto next = [&seed](quint32 below) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, because the low bits of such a generator repeat after short
    // periods. The result lies in 0 to below - 1, so below must not be 0.
    return quint32(seed >> 33) % below;
  };
  std::vector<Row> table;
  for (qint64 id = 1; id <= 100000; ++id) {
    Row r{id, std::nullopt, std::nullopt, {}};
    switch (next(4)) {
      case 0: r.key = QByteArray(words[next(8)]); break;
      // Paths alike for their first thirty bytes and more.
      case 1: r.key = QByteArray("/home/user/Pictures/Album ") + QByteArray::number(next(40)) + "/IMG_" + QByteArray::number(next(5000)) + ".JPG"; break;
      case 2: r.key = QByteArray("img_") + QByteArray::number(next(100000)); break;
      // Half of this quarter keeps no key, so about one row in eight is NULL. The others start
      // with IMG_ where the case above writes img_, which yields keys that differ only in case.
      default: if (next(2) == 0) r.key = QByteArray("IMG_") + QByteArray::number(next(100000)); break;
    }
    // About one row in fifty has no size; the rest lie between -100 and 1899, so many rows share a
    // size. The cast comes before the subtraction because unsigned arithmetic would wrap: 5 - 100
    // would become 4294967201.
    if (next(50) != 0) r.size = qint64(next(2000)) - 100;
    r.folded = r.key.value_or(QByteArray());
    for (char& c : r.folded)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    table.push_back(std::move(r));
  }
  for (const SortKey key : {SortKey::Name, SortKey::Size}) {
    SCOPED_TRACE(int(key));
    const bool bySize = key == SortKey::Size;
    SortRows first(key), second(key);
    for (const Row& r : table) {
      // The parts are of unequal length, 45000 and 55000 rows, and every ID in the first is below
      // those in the second.
      SortRows& into = r.id <= 45000 ? first : second;
      into.add(r.id, r.key ? QByteArrayView(*r.key) : QByteArrayView(), r.size, {}, "d", "/p", "L");
    }
    SortRows all(key);
    all.append(std::move(first));
    all.append(std::move(second));
    const auto view = buildSortedView(std::move(all), QLocale::c(), Kind::Picture);

    std::vector<const Row*> expected;
    for (const Row& r : table) expected.push_back(&r);
    // The pointers were pushed in ID order, and a stable sort leaves equal elements as they stood,
    // so ties end up by ID without the comparison looking at it.
    std::stable_sort(expected.begin(), expected.end(), [&](const Row* a, const Row* b) {
      if (bySize) {
        // When just one of the two is NULL, that one goes first, even ahead of negative sizes.
        if (a->size.has_value() != b->size.has_value()) return !a->size.has_value();
        return a->size.value_or(0) < b->size.value_or(0);
      }
      if (a->key.has_value() != b->key.has_value()) return !a->key.has_value();
      return a->folded < b->folded;
    });
    std::vector<qint64> expectedIds, gotIds;
    std::vector<qsizetype> expectedStarts, gotStarts;
    for (size_t p = 0; p < expected.size(); ++p) {
      expectedIds.push_back(expected[p]->id);
      // Groups break on the original key bytes, not the folded ones that set the order. NULL
      // counts as 0 or as an empty key, but only neighbours are compared: the NULL sizes at the
      // front are followed by negative ones, so they do not join the rows of size 0 further on.
      // The test p > 0 makes position 0 start a group.
      const bool same = p > 0 && (bySize ? expected[p]->size.value_or(0) == expected[p - 1]->size.value_or(0)
                                         : expected[p]->key.value_or(QByteArray()) ==
                                               expected[p - 1]->key.value_or(QByteArray()));
      if (!same) expectedStarts.push_back(qsizetype(p));
    }
    for (qsizetype p = 0; p < view->itemCount(); ++p) gotIds.push_back(view->itemId(p));
    for (qsizetype g = 0; g < view->groupCount(); ++g) gotStarts.push_back(view->groupBegin(g));
    // Where the view first parts from the plain sort (-1: nowhere).
    const auto firstDifference = [](const auto& got, const auto& wanted) {
      const size_t n = std::min(got.size(), wanted.size());
      for (size_t i = 0; i < n; ++i)
        if (got[i] != wanted[i]) return qint64(i);
      // When one list is the beginning of the other, the difference is where the shorter ends:
      // lengths 3 and 5 give 3.
      return got.size() == wanted.size() ? qint64(-1) : qint64(n);
    };
    EXPECT_EQ(firstDifference(gotIds, expectedIds), -1);
    EXPECT_EQ(firstDifference(gotStarts, expectedStarts), -1);
    // The starts do not say where the last group ends, so that is checked on its own.
    EXPECT_EQ(view->groupEnd(view->groupCount() - 1), view->itemCount());
  }
}
