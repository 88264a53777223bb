/*
 * Holds a colour in one 32-bit value whose top byte tells the two kinds apart: 0xFF marks a system
 * colour, and the constants below build both kinds at compile time. Plain colours can be read
 * channel by channel; system ones have to go through toQColor with a palette before they can be
 * painted. fromQColor leads back, giving plain colours.
 */
#pragma once
// Colour values as the settings files store them: $00BBGGRR, red in the
// lowest byte, or a system colour ($FF0000nn) resolved through the palette.

#include <QColor>
#include <QPalette>

#include <cstdint>

struct TColor {
  std::int32_t Value = 0;
  constexpr TColor() = default;
  constexpr explicit TColor(std::int32_t v) : Value(v) {}
  // The cast to unsigned matters because a system value is negative as a signed number. The whole
  // top byte has to be 0xFF; any other value there counts as plain.
  constexpr bool isSystem() const { return (std::uint32_t(Value) & 0xFF000000u) == 0xFF000000u; }
  // The channel readers are meaningful for plain colours only: on clBtnFace, red() returns the
  // index 15.
  constexpr int red() const { return Value & 0xFF; }
  constexpr int green() const { return (Value >> 8) & 0xFF; }
  constexpr int blue() const { return (Value >> 16) & 0xFF; }
  // Compares stored values, not what is seen on screen, so clWindow and clWhite differ even when
  // the palette's base colour is white.
  friend constexpr bool operator==(TColor a, TColor b) { return a.Value == b.Value; }
  friend constexpr bool operator!=(TColor a, TColor b) { return a.Value != b.Value; }
};

// Each part must be 0 to 255, since nothing is masked and a larger one would spill into the next
// channel. For example, r 0x12, g 0x34, b 0x56 give 0x563412.
constexpr TColor RGBColor(int r, int g, int b) { return TColor(std::int32_t(r | (g << 8) | (b << 16))); }
// Index 5 becomes 0xFF000005. toQColor looks at the low byte only, so an index has to stay below
// 256.
constexpr TColor SystemColor(int index) { return TColor(std::int32_t(0xFF000000u | std::uint32_t(index))); }

// The system colours the settings name.
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// Written blue, green, red, the reverse of web notation: clMaroon's 0x000080 is red 128, and
// clCream's 0xF0FBFF is red 255, green 251, blue 240.
inline constexpr TColor clBlack = TColor(0x000000);
inline constexpr TColor clMaroon = TColor(0x000080);
inline constexpr TColor clGreen = TColor(0x008000);
inline constexpr TColor clOlive = TColor(0x008080);
inline constexpr TColor clNavy = TColor(0x800000);
inline constexpr TColor clPurple = TColor(0x800080);
inline constexpr TColor clTeal = TColor(0x808000);
inline constexpr TColor clGray = TColor(0x808080);
inline constexpr TColor clSilver = TColor(0xC0C0C0);
inline constexpr TColor clRed = TColor(0x0000FF);
inline constexpr TColor clLime = TColor(0x00FF00);
inline constexpr TColor clYellow = TColor(0x00FFFF);
inline constexpr TColor clBlue = TColor(0xFF0000);
inline constexpr TColor clFuchsia = TColor(0xFF00FF);
inline constexpr TColor clAqua = TColor(0xFFFF00);
inline constexpr TColor clWhite = TColor(0xFFFFFF);
inline constexpr TColor clCream = TColor(0xF0FBFF);
inline constexpr TColor clMedGray = TColor(0xA4A0A0);

// The widget's palette resolves system colours, so they follow the desktop theme.
QColor toQColor(TColor c, const QPalette& palette = QPalette());
TColor fromQColor(const QColor& c);
