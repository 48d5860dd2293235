#include "uiframework/forms/grids/grid_layout.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_utils.h"
#include "descriptions/short_name.h"
#include "platform/classes/fields.h"
#include "platform/classes/filer.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/text_measure.h"

KALO_PUBLISHED(TColumnItem) {
  p.Property("Field", &TColumnItem::Field, &TColumnItem::SetField).WideString();
  p.Property("Caption", &TColumnItem::Caption, &TColumnItem::SetCaption).WideString();
  p.Property("Alignment", &TColumnItem::Alignment, &TColumnItem::SetAlignment).Default(caUndefined);
  p.Property("Width", &TColumnItem::Width, &TColumnItem::SetWidth);
}

KALO_PUBLISHED(TGridLayout) {
  p.Property("FocusedColumn", &TGridLayout::FocusedColumn, &TGridLayout::SetFocusedColumn)
      .Default(0);
  p.Property("AutoSizeColumns", &TGridLayout::AutoSizeColumns, &TGridLayout::SetAutoSizeColumns)
      .Default(true);
}

namespace {

constexpr char kColumnsName[] = "Columns";

[[maybe_unused]] const bool kRegistered = [] {
  RegisterClasses(
      {TGridLayout::StaticClass(), TColumnInfo::StaticClass(), TColumnItem::StaticClass()});
  return true;
}();

TColumnAlignment ToColumnAlignment(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify:
      return caRight;
    case taCenter:
      return caCenter;
    default:
      return caLeft;
  }
}

// What the schema knows of the dataset's fields: its table's description
// and the join description of joined fields.
struct TFieldDescriptions {
  explicit TFieldDescriptions(TDataSet* DataSet) {
    if (DataSet == nullptr || !TryGetDataSetTableSpec(DataSet, table)) return;
    schema = table->GetDBSchemaSpec();
    ComPtr<ISDataSetLayout> layout;
    if (TryGetIDataSetLayout(DataSet, layout)) joins = layout->GetJoinInfo();
  }
  // The field's description; false without one.
  bool Find(const std::string& FieldName, ComPtr<IFieldSpec>& Spec) const {
    return table &&
           TryGetFieldSpecByFieldName(schema.get(), table.get(), StoredName(FieldName), Spec);
  }
  // A short join name in its qualified form; other names as they are.
  std::string StoredName(const std::string& FieldName) const {
    if (!table || joins == nullptr || !IsShortName(FieldName)) return FieldName;
    return ShortNameToQualifiedNameString(schema.get(), joins, FieldName);
  }

  ComPtr<ITableSpec> table;
  ComPtr<IDBSchemaSpec> schema;
  TJoinInfo* joins = nullptr;
};

// Sets a grid column's title and alignment from an item.
void TitleFromItem(TColumn* Column, const TColumnItem* Item) {
  // An empty caption gives the default title back.
  Column->Title()->SetCaption(Item->Caption());
}

// A width for a column stored without one: the field's display width in
// average characters or its title, whichever is wider, and a margin.
int32_t ComputedWidth(TDBGrid* Grid, TField* Field) {
  return std::max(GetTextWidth(Grid, Field->DisplayWidth(), ' '),
                  GetTextWidth(Grid, Field->DisplayName())) +
         10;
}

// Keeps the grid's automatic sizing off (and an update bracket open when
// asked) until the end of a scope, then sets the sizing to `after`.
class TSizingOff {
 public:
  TSizingOff(TDBGrid* Grid, bool After, bool Update) : grid_(Grid), after_(After), update_(Update) {
    if (update_) grid_->BeginUpdate();
    grid_->SetAutoSizeColumns(false);
  }
  ~TSizingOff() {
    LogFailureOf("grid sizing", [&] {
      grid_->SetAutoSizeColumns(after_);
      if (update_) grid_->EndUpdate();
    });
  }
  void SetAfter(bool Value) { after_ = Value; }
  TSizingOff(const TSizingOff&) = delete;
  TSizingOff& operator=(const TSizingOff&) = delete;

 private:
  TDBGrid* grid_;
  bool after_;
  bool update_;
};

}  // namespace

TAlignment ConvertColumnToVCLAlignment(TColumnAlignment Alignment) {
  switch (Alignment) {
    case caRight:
      return taRightJustify;
    case caCenter:
      return taCenter;
    default:
      return taLeftJustify;
  }
}

// ---------------------------------------------------------------- TColumnInfo

TColumnInfo::TColumnInfo(TComponent* Owner, TDBGrid* Grid) : factory::tSComponent(Owner) {
  TDBGridColumns* columns = Grid->Columns();
  if (columns->Count() == 1 && columns->Items(0)->Field() == nullptr) return;
  TFieldDescriptions descriptions(Grid->DataLink()->DataSet());
  for (int c = 0; c < columns->Count(); ++c) {
    TColumn* column = columns->Items(c);
    if (!column->Visible()) continue;
    auto* item = new TColumnItem(this);
    item->SetName("Item" + std::to_string(ComponentCount()));
    item->SetWidth(column->Width());
    TColumnTitle* title = column->Title();
    if (title->Caption() != title->DefaultCaption()) item->SetCaption(title->Caption());
    TField* field = column->Field();
    if (field == nullptr) continue;
    item->SetField(descriptions.StoredName(field->FieldName()));
    ComPtr<IFieldSpec> spec;
    if (descriptions.Find(field->FieldName(), spec) && spec->GetAlignment() != column->Alignment())
      item->SetAlignment(ToColumnAlignment(column->Alignment()));
  }
}

std::vector<TColumnItem*> TColumnInfo::Items() const {
  std::vector<TColumnItem*> items;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* item = As<TColumnItem>(Components(i))) items.push_back(item);
  return items;
}

void TColumnInfo::Apply(TDBGrid* Grid) {
  if (Grid == nullptr) return;
  TDataSet* ds = Grid->DataLink()->DataSet();
  if (ds == nullptr || !ds->Active()) throw EColumnInfo_ClosedDataSet();
  TFieldDescriptions descriptions(ds);
  // The items whose field is there, decided before the grid changes.
  std::vector<std::pair<TColumnItem*, TField*>> shown;
  for (TColumnItem* item : Items())
    if (TField* field = ds->FindField(item->Field())) shown.emplace_back(item, field);
  bool sizing = Grid->AutoSizeColumns();
  TSizingOff off(Grid, sizing, true);
  Grid->Columns()->Clear();
  for (auto [item, field] : shown) {
    TColumn* column = Grid->Columns()->Add();
    column->SetFieldName(field->FieldName());
    column->SetWidth(item->Width() != 0 ? item->Width() : ComputedWidth(Grid, field));
    ComPtr<IFieldSpec> spec;
    if (item->Alignment() != caUndefined)
      column->SetAlignment(ConvertColumnToVCLAlignment(item->Alignment()));
    else if (descriptions.Find(field->FieldName(), spec))
      column->SetAlignment(spec->GetAlignment());
    TitleFromItem(column, item);
    column->SetVisible(true);
  }
}

// ---------------------------------------------------------------- TGridLayout

TGridLayout::TGridLayout(TComponent* Owner) : factory::tSComponent(Owner) { SetName("GridLayout"); }

TGridLayout::TGridLayout(TComponent* Owner, TDBGrid* Grid) : TGridLayout(Owner) {
  (new TColumnInfo(this, Grid))->SetName(kColumnsName);
  focusedColumn_ = Grid->SelectedIndex();
  autoSizeColumns_ = Grid->AutoSizeColumns();
}

TGridLayout* TGridLayout::CreateEmpty(TComponent* Owner) {
  auto* layout = new TGridLayout(Owner);
  (new TColumnInfo(layout))->SetName(kColumnsName);
  return layout;
}

TColumnInfo* TGridLayout::Columns() const {
  return TakeChild<TColumnInfo>(const_cast<TGridLayout*>(this), kColumnsName);
}

void TGridLayout::Apply(TDBGrid* Grid) {
  TSizingOff off(Grid, autoSizeColumns_, true);
  TDBGridColumns* columns = Grid->Columns();
  for (int c = 0; c < columns->Count(); ++c) columns->Items(c)->SetVisible(false);
  columns->Clear();
  if (TColumnInfo* info = Columns()) info->Apply(Grid);
  if (focusedColumn_ < columns->Count()) Grid->SetSelectedIndex(focusedColumn_);
  TEvent_GridLayout_BeforeAutoSize data{autoSizeColumns_};
  SendEvent(Grid, kEvGridLayoutBeforeAutoSize, &data);
  autoSizeColumns_ = data.AutoSizeColumns;
  off.SetAfter(autoSizeColumns_);
}

void ApplyColumns(TDBGrid* Grid, TGridLayout* Layout) {
  TSizingOff off(Grid, Layout->AutoSizeColumns(), false);
  TDataSet* ds = Grid->DataLink()->DataSet();
  TFieldDescriptions descriptions(ds);
  TDBGridColumns* columns = Grid->Columns();
  columns->BeginUpdate();
  try {
    columns->Clear();
    TColumnInfo* info = Layout->Columns();
    for (TColumnItem* item : info != nullptr ? info->Items() : std::vector<TColumnItem*>{}) {
      TColumn* column = columns->Add();
      try {
        column->SetFieldName(item->Field());
        TField* field = column->Field();
        Contract(field != nullptr);
        if (item->Width() != 0) column->SetWidth(item->Width());
        TitleFromItem(column, item);
        ComPtr<IFieldSpec> spec;
        if (item->Alignment() == caUndefined && descriptions.Find(field->FieldName(), spec))
          column->SetAlignment(spec->GetAlignment());
        else
          column->SetAlignment(ConvertColumnToVCLAlignment(item->Alignment()));
      } catch (...) {
        columns->Delete(column->Index());
        throw;
      }
    }
  } catch (...) {
    columns->EndUpdate();
    throw;
  }
  columns->EndUpdate();
}

// ---------------------------------------------------------------- streams

const TObjectXMLClasses& GridLayoutClasses() {
  static const TObjectXMLClasses classes{"TGridLayout", "TColumnInfo", "TColumnItem"};
  return classes;
}

void WriteGridLayout(TStream& Stream, TGridLayout* Layout) {
  WriteComponentToStream(&Stream, Layout);
}

Owned<TGridLayout> ReadGridLayout(TStream& Stream) {
  Owned<TComponent> root(ReadAllowedComponent(Stream, GridLayoutClasses()));
  auto* layout = As<TGridLayout>(root.get());
  if (layout == nullptr) throw EInvalidCast();
  root.release();
  return Owned<TGridLayout>(layout);
}
