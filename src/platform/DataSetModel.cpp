/*
 * Keeps grid views in step with a dataset by turning its signals into model resets or single-row
 * updates. Opening, closing and entering or leaving an insert rebuild the whole model; other
 * changes repaint the current row. Cell reads map the grid column to a dataset field through a
 * lazily filled cache, then take the value from the stored row or the edit buffer and turn it into
 * text.
 */
#include "platform/DataSetModel.h"

#include "platform/DateText.h"

DataSetModel::DataSetModel(db::DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), ds_(dataSet) {
  connect(ds_, &db::DataSet::rowsReset, this, &DataSetModel::reset);
  connect(ds_, &db::DataSet::stateChanged, this, &DataSetModel::stateChanged);
  connect(ds_, &db::DataSet::rowChanged, this, &DataSetModel::rowChanged);
  // The signal's argument is ignored: the whole row is repainted, whichever value changed.
  connect(ds_, &db::DataSet::valueChanged, this, [this](int) { rowChanged(currentRow()); });
}

void DataSetModel::setColumns(std::vector<ModelColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  // Cleared by hand because fieldOf notices only a changed count; new columns of the same number
  // would otherwise keep the old field indexes.
  fields_.clear();
  endResetModel();
}

void DataSetModel::reset() {
  beginResetModel();
  fields_.clear();
  // Changed only here, inside a reset, so the views always learn of the extra row appearing or
  // going.
  insertRowShown_ = ds_ && ds_->state() == db::DataSetState::Insert;
  endResetModel();
}

void DataSetModel::stateChanged() {
  const bool inserting = ds_ && ds_->state() == db::DataSetState::Insert;
  // A reset is needed only when the extra row comes or goes or the dataset is closed; elsewhere a
  // row update is enough and leaves the view's selection alone.
  if (inserting != insertRowShown_ || !ds_ || !ds_->active()) {
    reset();
    return;
  }
  rowChanged(currentRow());
}

void DataSetModel::rowChanged(int row) {
  // Also drops the -1 of currentRow, and an insert row the model doesn't show yet: with 5 records,
  // row 5 is refused until reset has run.
  if (row < 0 || row >= rowCount() || columns_.empty()) return;
  emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

int DataSetModel::currentRow() const {
  if (!ds_ || !ds_->active()) return -1;
  // The record being appended sits just after the stored ones: with 5 records, it is row 5.
  if (ds_->state() == db::DataSetState::Insert) return ds_->recordCount();
  return ds_->row();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !ds_ || !ds_->active()) return 0;
  return ds_->recordCount() + (insertRowShown_ ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

int DataSetModel::fieldOf(int column) const {
  // Filled on first use after a clear. A column without a field gives -1, which data shows as an
  // empty cell.
  if (fields_.size() != columns_.size()) {
    fields_.clear();
    for (const ModelColumn& c : columns_) fields_.push_back(ds_ ? ds_->fieldIndex(c.field) : -1);
  }
  return column >= 0 && column < int(fields_.size()) ? fields_[size_t(column)] : -1;
}

QString DataSetModel::displayText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::QDateTime) return datetext::dateTime(v.toDateTime());
  return v.toString();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !ds_ || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int field = fieldOf(index.column());
  if (field < 0) return {};
  QVariant v;
  // Has to be tested before valueAtRow is used, as this row is not among the stored records.
  if (insertRowShown_ && index.row() == ds_->recordCount())
    v = ds_->valueAt(field);  // the edit buffer of the record being appended
  else
    v = ds_->valueAtRow(index.row(), field);
  return displayText(v);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  if (section < 0 || section >= int(columns_.size())) return {};
  return columns_[size_t(section)].header;
}
