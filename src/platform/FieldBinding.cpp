/*
 * Keeps bound widgets and the dataset's current record in step, in both directions. Dataset
 * signals lead to show(), which turns a field into text and puts it in its widget; a user's change
 * goes through userChanged() to write(), which changes the dataset and so may set off those same
 * signals. Two members break that circle: refreshing_ marks changes made by show(), and writing_
 * names the widget that show() must leave alone.
 */
#include "platform/FieldBinding.h"

#include "platform/DataSetModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

FieldBinder::FieldBinder(db::DataSet* dataSet, QObject* parent) : QObject(parent), ds_(dataSet) {
  connect(ds_, &db::DataSet::currentChanged, this, &FieldBinder::refresh);
  connect(ds_, &db::DataSet::stateChanged, this, &FieldBinder::refresh);
  connect(ds_, &db::DataSet::rowsReset, this, &FieldBinder::refresh);
  // Changes to rows other than the current one are not on display, so they need no refresh.
  connect(ds_, &db::DataSet::rowChanged, this, [this](int row) {
    if (ds_ && row == ds_->row()) refresh();
  });
  connect(ds_, &db::DataSet::valueChanged, this, [this](int field) {
    if (!ds_) return;
    const QString name = ds_->fieldNames().value(field);
    for (const Binding& b : bindings_)
      if (b.field.compare(name, Qt::CaseInsensitive) == 0) show(b);
  });
}

void FieldBinder::bind(QLineEdit* edit, const QString& field) {
  bindings_.push_back({edit, field});
  // textEdited comes only from the user's typing, not from setText(), so showing a record does not
  // write it back.
  connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& t) { userChanged(edit, t); });
  show(bindings_.back());
}

void FieldBinder::bind(QPlainTextEdit* memo, const QString& field) {
  bindings_.push_back({memo, field});
  // textChanged also fires for setPlainText(), so without the refreshing_ test each move to
  // another record would count as an edit.
  connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
    if (!refreshing_) userChanged(memo, memo->toPlainText());
  });
  show(bindings_.back());
}

void FieldBinder::bind(QComboBox* box, const QString& field) {
  box->setEditable(true);
  // Without NoInsert, pressing Enter would add the typed text to the drop-down list.
  box->setInsertPolicy(QComboBox::NoInsert);
  bindings_.push_back({box, field});
  connect(box, &QComboBox::activated, this, [this, box](int i) { userChanged(box, box->itemText(i)); });
  connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box](const QString& t) { userChanged(box, t); });
  show(bindings_.back());
}

void FieldBinder::bind(QLabel* label, const QString& field) {
  bindings_.push_back({label, field});
  show(bindings_.back());
}

QString FieldBinder::fieldOf(const QWidget* w) const {
  for (const Binding& b : bindings_)
    if (b.widget == w) return b.field;
  return {};
}

bool FieldBinder::isEditable(const QWidget* w) const {
  if (fieldOf(w).isEmpty() || !w->isEnabled()) return false;
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return !m->isReadOnly();
  if (qobject_cast<const QComboBox*>(w)) return true;
  return false;
}

void FieldBinder::show(const Binding& b) {
  // The pointer is null once the widget has been destroyed; its binding stays in the list and is
  // passed over.
  if (!b.widget || b.widget == writing_) return;
  // Putting the former value back, not false, keeps the mark set when one show() runs inside
  // another.
  const bool was = refreshing_;
  refreshing_ = true;
  const QString text = ds_ && ds_->active() ? DataSetModel::displayText(ds_->value(b.field)) : QString();
  // Typing stops at the column's width, as in data-bound edits; a longer
  // value that came another way is shown whole (never cut) for the save to
  // refuse by name.
  const auto limit = [&](QLineEdit* e) {
    const int size = ds_ && ds_->active() ? ds_->fieldSize(b.field) : 0;
    // For a size of 10, a stored text of 14 characters raises the limit to 14. It must be set
    // before the text, because setText() cuts at the limit. 32767 is QLineEdit's own default.
    e->setMaxLength(size > 0 ? std::max(size, int(text.size())) : 32767);
  };
  if (auto* e = qobject_cast<QLineEdit*>(b.widget.data())) {
    limit(e);
    // Setting an equal text would still move the cursor and drop the undo history.
    if (e->text() != text) e->setText(text);
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget.data())) {
    if (m->toPlainText() != text) m->setPlainText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(b.widget.data())) {
    if (c->lineEdit()) limit(c->lineEdit());
    // A stored text that matches no entry is shown as it is.
    const int i = c->findText(text, Qt::MatchExactly);
    // With no match i is -1, which clears the edit line, so the text is set after the index.
    if (c->currentIndex() != i) c->setCurrentIndex(i);
    if (c->currentText() != text) c->setEditText(text);
  } else if (auto* l = qobject_cast<QLabel*>(b.widget.data())) {
    if (l->text() != text) l->setText(text);
  }
  refreshing_ = was;
}

void FieldBinder::refresh() {
  for (const Binding& b : bindings_) show(b);
}

void FieldBinder::userChanged(QWidget* w, const QString& text) {
  if (!refreshing_) write(w, text);
}

bool FieldBinder::write(QWidget* w, const QString& text) {
  const QString field = fieldOf(w);
  bool ok = ds_ && ds_->active() && !field.isEmpty();
  // Set before edit(), because a refresh signalled by edit() would otherwise put the old value
  // over what the user has just typed.
  writing_ = w;
  if (ok && !ds_->editing()) ok = ds_->edit();
  if (ok) ok = ds_->setValue(field, text);
  writing_ = nullptr;
  if (!ok) {
    // This works only after writing_ is cleared, since show() skips that widget.
    for (const Binding& b : bindings_)
      if (b.widget == w) show(b);
    return false;
  }
  emit edited(w);
  return true;
}
