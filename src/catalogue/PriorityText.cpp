/*
 * Builds the ten priority texts once, on the first call, and hands callers a reference to that one
 * list, which stays valid until the program ends.
 */
#include "catalogue/PriorityText.h"

const QStringList& PriorityText() {
  static const QStringList texts = {
      QStringLiteral("10 - Extremely Valuable"), QStringLiteral("  9 - Very Valuable"),
      QStringLiteral("  8 - Considerable Value"), QStringLiteral("  7 - Valuable"),
      QStringLiteral("  6 - Not so Valuable"),    QStringLiteral("  5 - Of Little Value"),
      QStringLiteral("  4 - Keep"),               QStringLiteral("  3 - Keep but seldom use"),
      QStringLiteral("  2 - Need to Delete"),     QStringLiteral("  1 - Must GO"),
  };
  return texts;
}
