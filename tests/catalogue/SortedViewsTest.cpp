#include "catalogue/SortedViews.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <optional>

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
    const QByteArray desc = "d" + QByteArray::number(r.id);
    const QByteArray path = "/p/" + QByteArray::number(r.id) + ".jpg";
    packed.add(r.id, r.key ? QByteArrayView(r.key) : QByteArrayView(), r.size, QByteArrayView(r.created), desc, path,
               QByteArrayView(r.list));
  }
  const auto view = buildSortedView(std::move(packed), QLocale(QLocale::English, QLocale::UnitedStates), Kind::Picture);
  QStringList out;
  for (qsizetype g = 0; g < view->groupCount(); ++g) {
    out << view->rootText(g);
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
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(SortedView, KeysOrderByTheirColumns) {
  const SortKey keys[] = {SortKey::Name,        SortKey::Group, SortKey::SearchWord, SortKey::DateCreated,
                          SortKey::Size,        SortKey::Priority, SortKey::Location};
  const QStringList pictures{"PictureName", "PictGroup", "PictSearch1", "SDateCreated", "PictureSize", "FileType",
                             "PictPathName"};
  const QStringList music{"MusicName", "MusicGroup", "MusicSearch1", "SDateCreated", "FileSize", "FileType",
                          "MusicPathName"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(int(keys[i]), i + 1);
    EXPECT_EQ(SortKeyField(KindOf(Kind::Picture), keys[i]), pictures[i]);
    EXPECT_EQ(SortKeyField(KindOf(Kind::Music), keys[i]), music[i]);
  }
}

TEST(SortedView, LongKeysCompareBeyondTheirFirstEightBytes) {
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
  ASSERT_EQ(all.size(), 4);
  const auto view = buildSortedView(std::move(all), QLocale::c(), Kind::Video);
  QStringList items;
  for (qsizetype p = 0; p < view->itemCount(); ++p) items << view->itemText(p);
  EXPECT_EQ(items, (QStringList{"a - d3 - /3 - 3", "b - d1 - /1 - 1", "B - d4 - /4 - 4", "c - d2 - /2 - 2"}));
  EXPECT_EQ(view->groupCount(), 4);
}

// A tree filled with a million groups, on machines whose costs the pace
// learns as it goes: laying out costs more per row as the tree grows, and
// one step also pays for the row table moving when it doubles past 32 MiB.
// Every other step keeps the window waiting at most 50 ms, and the fill
// ends within fifty steps.
TEST(FillPace, StepsStayWithinFiftyMillisecondsAsTheTreeGrows) {
  struct Machine {
    const char* name;
    double rowNsEmpty, rowNsFull;  // laying out, per row held
    double newRowNs, addNs;        // per row added
    double moveMs;
  };
  const Machine machines[] = {
      {"quick", 15, 27, 150, 70, 0},
      {"slow", 20, 40, 300, 100, 0},
      {"table moves", 20, 35, 150, 70, 50},
  };
  constexpr size_t kGroups = 1000000;
  constexpr size_t kMovesAt = (size_t(32) << 20) / 40;
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.name);
    FillPace pace;
    size_t rows = 0;
    int steps = 0;
    while (rows < kGroups) {
      const size_t n = std::min(kGroups - rows, pace.rowsToAdd(rows));
      ASSERT_GT(n, 0u);
      const size_t after = rows + n;
      const double perRow = m.rowNsEmpty + (m.rowNsFull - m.rowNsEmpty) * double(after) / double(kGroups);
      const double addNs = m.addNs * double(n);
      double layoutNs = perRow * double(after) + m.newRowNs * double(n);
      const bool moves = rows < kMovesAt && after >= kMovesAt;
      if (moves) layoutNs += m.moveMs * 1e6;
      if (!moves) {
        EXPECT_LE((addNs + layoutNs) / 1e6, 50) << "step " << steps << " from " << rows << " rows adding " << n;
      }
      pace.measured(after, n, qint64(addNs), qint64(layoutNs));
      rows = after;
      ++steps;
    }
    EXPECT_LE(steps, 50);
  }
}
