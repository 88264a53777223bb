#pragma once
// Binds editors to the fields of a db::DataSet the way data-aware controls
// behave: they show the current record, follow moves and state changes, and
// a user's change puts the dataset into edit mode and writes the field.
// Read-only editors only show.

#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class FieldBinder : public QObject {
  Q_OBJECT
 public:
  explicit FieldBinder(db::DataSet* dataSet, QObject* parent = nullptr);

  void bind(QLineEdit* edit, const QString& field);
  void bind(QPlainTextEdit* memo, const QString& field);
  void bind(QComboBox* box, const QString& field);  // an editable drop-down box
  void bind(QLabel* label, const QString& field);   // display only

  // Shows the current record in every bound editor.
  void refresh();
  // The field behind an editor, empty when it is not bound.
  QString fieldOf(const QWidget* w) const;
  // True for a bound editor the user may change.
  bool isEditable(const QWidget* w) const;
  // Writes a text into the editor's field as if the user had typed it;
  // false when the dataset refused (the editor then shows the field again).
  bool write(QWidget* w, const QString& text);

 signals:
  // A user's change reached the dataset (after it was written), typed or
  // through write().
  void edited(QWidget* w);

 private:
  struct Binding {
    QPointer<QWidget> widget;
    QString field;
  };
  void userChanged(QWidget* w, const QString& text);
  void show(const Binding& b);

  QPointer<db::DataSet> ds_;
  std::vector<Binding> bindings_;
  bool refreshing_ = false;
  QWidget* writing_ = nullptr;  // the editor whose text is being written: keeps its cursor
};
