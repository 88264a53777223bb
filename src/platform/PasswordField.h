#pragma once
// A password field that shows each character typed as "*" instead of the
// style's bullet. Header only: the password tool uses it too.

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>

namespace passwordfield {

// The application's style, with "*" as the password character.
class StarStyle : public QProxyStyle {
 public:
  StarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Masks edit; switching its echo mode later keeps the "*".
inline void MaskWithStars(QLineEdit* edit) {
  auto* style = new StarStyle;
  style->setParent(edit);
  edit->setStyle(style);
  edit->setEchoMode(QLineEdit::Password);
}

}  // namespace passwordfield
