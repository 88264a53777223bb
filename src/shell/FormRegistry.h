#pragma once
// The forms that live for the whole run, created once each at start-up in a
// fixed order (the main window first) and freed at exit in reverse order.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

struct FormEntry {
  const char* variable;  // "SetConf1"
  const char* className; // "TSetConf1"
  const char* caption;
  // Creates the form into its form variable; null while the form is not built.
  std::function<QWidget*()> create;
};

class FormRegistry {
 public:
  // The creation order, in one place.
  static const std::vector<FormEntry>& order();
  // Creates every available form, in order, while AppGlobals is still empty.
  static void createAll();
  static void destroyAll();
  // The created forms, in creation order.
  static const std::vector<QWidget*>& created();
};
