/*
 * Translates between stored colour values and Qt colours. A plain value is split into its
 * channels, while a system value is looked up by its low byte in the palette passed in, with
 * several indexes sharing one palette role.
 */
#include "platform/Colour.h"

#include <QApplication>

QColor toQColor(TColor c, const QPalette& palette) {
  // Must come first: a system value's low bytes hold an index, so 0xFF00000F read as channels
  // would give red 15.
  if (!c.isSystem()) return QColor(c.red(), c.green(), c.blue());
  switch (c.Value & 0xFF) {
    case 0:
    case 15:
    case 4:
    case 12:
      return palette.color(QPalette::Button);
    case 1:
      return palette.color(QPalette::Dark);
    case 2:
    case 13:
      return palette.color(QPalette::Highlight);
    case 14:
    case 9:
      return palette.color(QPalette::HighlightedText);
    case 3:
    case 16:
      return palette.color(QPalette::Mid);
    case 5:
      return palette.color(QPalette::Base);
    case 6:
    case 21:
      return palette.color(QPalette::Shadow);
    case 7:
    case 8:
      return palette.color(QPalette::Text);
    case 17:
      return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
      return palette.color(QPalette::ButtonText);
    case 20:
      return palette.color(QPalette::Light);
    case 22:
      return palette.color(QPalette::Midlight);
    case 23:
      return palette.color(QPalette::ToolTipText);
    case 24:
      return palette.color(QPalette::ToolTipBase);
    // Indexes with no case of their own, such as 10, 11 and 19, take the window background.
    default:
      return palette.color(QPalette::Window);
  }
}

// Alpha is dropped, and a colour that came from a system value returns as plain RGB, no longer
// following the theme.
TColor fromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }
