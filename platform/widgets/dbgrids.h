// The data grid: the records of a dataset, as many as the grid shows, read
// through its data link; the grid follows the dataset's moves and moves it
// with the keys.
#pragma once

#include "platform/classes/dataset.h"
#include "platform/widgets/controls.h"

class QTableWidget;
class TDBGrid;

class TGridDataLink : public TDataLink {
  KALO_CLASS(TGridDataLink, TDataLink)
 public:
  explicit TGridDataLink(TDBGrid* Grid) : grid_(Grid) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TDBGrid* grid_;
};

class TDBGrid : public TWinControl {
  KALO_CLASS(TDBGrid, TWinControl)
 public:
  TDBGrid() : TDBGrid(nullptr) {}
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  // The rows shown, one per record of the link's buffer.
  int RowCount() const;
  std::string Cells(int Column, int Row) const;
  // The row of the dataset's current record.
  int Row() const;

  // Reads the link's records into the rows again.
  void Refresh();
  bool WidgetEvent(QEvent* Event) override;

 protected:
  void BoundsChanged() override;

 private:
  // The key as the key-down handlers left it moves the dataset.
  bool Navigate(uint16_t Key);
  void FitBuffer();

  QTableWidget* table_;
  TGridDataLink* link_;
};
