/*
 * Checks how a text view divides text into rows and how selection, scrolling and copying refer
 * back to the original string. Positions count UTF-16 units of the text as given, line breaks
 * included, while rows are what the view lays out. The two are compared through rowOf,
 * firstVisibleRow and the clipboard.
 */
#include "platform/TextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

TEST(TextView, RowsFollowEveryKindOfLineBreakAndSplitLongLines) {
  struct Case {
    QString text;
    int rows;
  };
  // Two full rows and a rest of five characters, hence three rows.
  const QString longLine(TextView::MaxRowChars * 2 + 5, QLatin1Char('x'));
  const Case cases[] = {
      {QString(), 1},
      {QStringLiteral("one"), 1},
      {QStringLiteral("a\r\nb\rc\nd"), 4},
      {QStringLiteral("ends with a break\n"), 1},
      {QStringLiteral("\n\n"), 2},
      {longLine, 3},
      {longLine + QStringLiteral("\nshort"), 4},
  };
  TextView view;
  for (const Case& c : cases) {
    view.setPlainText(c.text);
    EXPECT_EQ(view.rowCount(), c.rows) << c.text.left(20).toStdString();
    EXPECT_EQ(view.text(), c.text);  // kept exactly as given
  }

  view.setPlainText(QStringLiteral("a\r\nb\rc"));
  // In "a\r\nb\rc" the breaks take positions 1, 2 and 4, so "b" is at 3 and "c" at 5.
  EXPECT_EQ(view.rowOf(0), 0);
  EXPECT_EQ(view.rowOf(3), 1);  // "b"
  EXPECT_EQ(view.rowOf(5), 2);  // "c"

  // A character made of two halves is never cut between rows.
  QString pairs(TextView::MaxRowChars - 1, QLatin1Char('y'));
  // The pair would straddle the row limit, so it moves whole to the second row, together with "z".
  pairs += QString::fromUtf16(u"\U0001F600") + QStringLiteral("z");
  view.setPlainText(pairs);
  EXPECT_EQ(view.rowCount(), 2);
  EXPECT_EQ(view.rowOf(TextView::MaxRowChars - 1), 1);
}

TEST(TextView, SelectionScrollsIntoViewAndCopiesTheOriginalText) {
  TextView view;
  view.resize(300, 200);
  view.show();
  QString text;
  for (int i = 0; i < 2000; ++i) text += QStringLiteral("line %1\tend\n").arg(i);
  text += QStringLiteral("bell\x07 here");
  view.setPlainText(text);
  const qsizetype at = text.indexOf(QStringLiteral("line 1500"));
  view.setSelection(at, 9);
  EXPECT_EQ(view.selectedText(), "line 1500");
  const int first = view.firstVisibleRow();
  EXPECT_LE(first, 1500);
  // With the check above, this puts row 1500 among the first ten visible rows.
  EXPECT_GT(first + 10, 1500);

  // Control characters are drawn as symbols but copied as they are.
  const qsizetype bell = text.indexOf(QStringLiteral("bell"));
  view.setSelection(bell, 6);
  // Painting comes before the copy, so symbols leaking from drawing into the text would show up.
  view.grab();
  view.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bell\x07 "));

  view.clearSelection();
  EXPECT_EQ(view.selectionStart(), -1);
  EXPECT_EQ(view.selectedText(), QString());
  view.selectAll();
  EXPECT_EQ(view.selectionLength(), text.size());
}
