#include "platform/widgets/dbgrids.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include "platform/classes/fields.h"
#include "platform/widgets/qt_text.h"

void TGridDataLink::ActiveChanged() { grid_->Refresh(); }
void TGridDataLink::DataSetChanged() { grid_->Refresh(); }
void TGridDataLink::RecordChanged(TField*) { grid_->Refresh(); }

TDBGrid::TDBGrid(TComponent* AOwner) : TWinControl(AOwner, new QTableWidget) {
  table_ = static_cast<QTableWidget*>(Widget());
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->verticalHeader()->setVisible(false);
  link_ = new TGridDataLink(this);
}

TDBGrid::~TDBGrid() { FreeObject(link_); }

void TDBGrid::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  FitBuffer();
  Refresh();
}

void TDBGrid::BoundsChanged() {
  TWinControl::BoundsChanged();
  FitBuffer();
}

void TDBGrid::FitBuffer() {
  int rowHeight = table_->verticalHeader()->defaultSectionSize();
  int visible = (table_->height() - table_->horizontalHeader()->sizeHint().height()) / rowHeight;
  link_->SetBufferCount(visible < 1 ? 1 : visible);
}

void TDBGrid::Refresh() {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  if (ds == nullptr) {
    table_->setRowCount(0);
    table_->setColumnCount(0);
    return;
  }
  table_->setColumnCount(ds->FieldCount());
  for (int c = 0; c < ds->FieldCount(); ++c)
    table_->setHorizontalHeaderItem(
        c, new QTableWidgetItem(ToQString(ds->Fields()->Fields(c)->DisplayLabel())));
  int rows = link_->RecordCount();
  table_->setRowCount(rows);
  int active = link_->ActiveRecord();
  for (int r = 0; r < rows; ++r) {
    link_->SetActiveRecord(r);
    for (int c = 0; c < ds->FieldCount(); ++c)
      table_->setItem(r, c,
                      new QTableWidgetItem(ToQString(ds->Fields()->Fields(c)->DisplayText())));
  }
  link_->SetActiveRecord(active);
  table_->selectRow(active);
}

int TDBGrid::RowCount() const { return table_->rowCount(); }

std::string TDBGrid::Cells(int Column, int Row) const {
  QTableWidgetItem* item = table_->item(Row, Column);
  return item == nullptr ? std::string() : FromQString(item->text());
}

int TDBGrid::Row() const { return link_->Active() ? link_->ActiveRecord() : -1; }

bool TDBGrid::Navigate(uint16_t Key) {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  if (ds == nullptr) return false;
  switch (Key) {
    case VK_DOWN:
      ds->Next();
      return true;
    case VK_UP:
      ds->Prior();
      return true;
    case VK_NEXT:
      ds->MoveBy(link_->BufferCount());
      return true;
    case VK_PRIOR:
      ds->MoveBy(-link_->BufferCount());
      return true;
    case VK_HOME:
      ds->First();
      return true;
    case VK_END:
      ds->Last();
      return true;
    default:
      return false;
  }
}

bool TDBGrid::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(Event);
    uint16_t vk = VirtualKeyOf(e->key());
    if (vk == 0 || vk == VK_TAB) return TWinControl::WidgetEvent(Event);
    // The handlers of the key come before the grid's own navigation, which
    // works on the key as they left it.
    uint16_t key = KeyDown(vk, ShiftStateOf(e->modifiers()));
    return key == 0 || Navigate(key);
  }
  if (Event->type() == QEvent::Resize) FitBuffer();
  return TWinControl::WidgetEvent(Event);
}
