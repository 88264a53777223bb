#pragma once
// A Qt table model over a db::DataSet for the data grids. Rows are read
// through valueAtRow, page by page as the view asks, so blobs are never
// loaded and a large table costs only the rows on screen. The record being
// appended shows as an extra last row until it is posted or cancelled.

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

struct ModelColumn {
  QString field;   // column of the dataset
  QString header;  // empty: no header text
};

class DataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataSetModel(db::DataSet* dataSet, QObject* parent = nullptr);

  void setColumns(std::vector<ModelColumn> columns);
  const std::vector<ModelColumn>& columns() const { return columns_; }
  db::DataSet* dataSet() const { return ds_; }
  // The grid row of the dataset's current record, -1 when none.
  int currentRow() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The text a grid or an editor shows for a stored value.
  static QString displayText(const QVariant& v);

 private:
  void reset();
  void stateChanged();
  void rowChanged(int row);
  int fieldOf(int column) const;

  QPointer<db::DataSet> ds_;
  std::vector<ModelColumn> columns_;
  mutable std::vector<int> fields_;  // resolved once the dataset is open
  bool insertRowShown_ = false;
};
