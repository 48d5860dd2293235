// The column layout of a data grid: which fields show as columns and in
// which order, each column's caption, width and alignment, the focused
// column and whether the grid sizes its columns. A small tree of stored
// components, taken from a live grid, applied to one, and kept in binary
// component streams ("TPF0", platform/classes/component_format.h):
//
//   object GridLayout: TGridLayout     FocusedColumn (only when not 0),
//                                      AutoSizeColumns (only when False)
//     object Columns: TColumnInfo
//       object Item1: TColumnItem      Field, Caption (only when not empty),
//                                      Alignment (only when not caUndefined),
//       object Item2: TColumnItem ...  Width (always)
//
// Field and Caption are wide strings: UTF-8 or UTF-16, whichever is shorter
// (UTF-16 on a tie); integers take the smallest kind that holds them.
// Readers take the properties in any order and the items by any name; only
// the classes and the child name "Columns" matter, and a stored layout may
// name no class but these three (GridLayoutClasses).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "descriptions/components/factory.h"
#include "platform/classes/alignment.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/object_xml.h"

class TDBGrid;

// The alignment of a stored column; caUndefined: the field description's.
enum TColumnAlignment : uint8_t { caUndefined, caLeft, caRight, caCenter };
KALO_ENUM_TYPE(TColumnAlignment, "TColumnAlignment",
               {"caUndefined", "caLeft", "caRight", "caCenter"})

// caUndefined and caLeft give left.
TAlignment ConvertColumnToVCLAlignment(TColumnAlignment Alignment);

// Sent on the grid after a layout was applied and before the grid sizes its
// columns (data: TEvent_GridLayout_BeforeAutoSize); the layout keeps the
// answer.
inline constexpr std::string_view kEvGridLayoutBeforeAutoSize = "AEOMYBDW9";
struct TEvent_GridLayout_BeforeAutoSize {
  bool AutoSizeColumns;
};

inline constexpr char _SColumnInfoClosedDataSet[] =
    "Невозможно применить представление колонок на закрытом наборе данных";

class EColumnInfo_ClosedDataSet : public Exception {
  KALO_EXCEPTION(EColumnInfo_ClosedDataSet, Exception)
 public:
  EColumnInfo_ClosedDataSet() : Exception(_SColumnInfoClosedDataSet) {}
};

class TColumnItem : public factory::tSComponent {
  KALO_CLASS(TColumnItem, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;

  // The field's name in the dataset; a joined table's field qualified.
  std::string Field() const { return field_; }
  void SetField(std::string Value) { field_ = std::move(Value); }
  // Empty: the field's default title.
  std::string Caption() const { return caption_; }
  void SetCaption(std::string Value) { caption_ = std::move(Value); }
  TColumnAlignment Alignment() const { return alignment_; }
  void SetAlignment(TColumnAlignment Value) { alignment_ = Value; }
  // Pixels; 0: computed when the layout is applied.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }

 private:
  std::string field_;
  std::string caption_;
  TColumnAlignment alignment_ = caUndefined;
  int32_t width_ = 0;
};

// The columns: its owned TColumnItems in column order.
class TColumnInfo : public factory::tSComponent {
  KALO_CLASS(TColumnInfo, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;
  // The visible columns of the grid, "Item1", "Item2", ...; none when the
  // grid's only column has no field.
  TColumnInfo(TComponent* Owner, TDBGrid* Grid);

  std::vector<TColumnItem*> Items() const;
  // Replaces the grid's columns by the items whose field the dataset has
  // (others are skipped); a width of 0 is computed from the field. Nothing
  // for a nil grid; EColumnInfo_ClosedDataSet (columns kept) when the
  // dataset is not open.
  void Apply(TDBGrid* Grid);
};

class TGridLayout : public factory::tSComponent {
  KALO_CLASS(TGridLayout, factory::tSComponent)
 public:
  // Named "GridLayout", automatic sizing on, focused column 0, no columns
  // (a stream brings them).
  explicit TGridLayout(TComponent* Owner = nullptr);
  // The grid's columns, selected column and automatic sizing.
  TGridLayout(TComponent* Owner, TDBGrid* Grid);
  // With an empty column list named "Columns".
  static TGridLayout* CreateEmpty(TComponent* Owner);

  int32_t FocusedColumn() const { return focusedColumn_; }
  void SetFocusedColumn(int32_t Value) { focusedColumn_ = Value; }
  bool AutoSizeColumns() const { return autoSizeColumns_; }
  void SetAutoSizeColumns(bool Value) { autoSizeColumns_ = Value; }
  // The child "Columns"; nil without one. EInvalidCast when a stream gave
  // that name to a component of another class.
  TColumnInfo* Columns() const;

  // Shows the layout in the grid: the old columns go, the list's columns
  // come (TColumnInfo::Apply), the focused column is selected when there
  // is one, and kEvGridLayoutBeforeAutoSize decides the automatic sizing.
  // The grid's update bracket and sizing are restored on failure too.
  void Apply(TDBGrid* Grid);

 private:
  int32_t focusedColumn_ = 0;
  bool autoSizeColumns_ = true;
};

// Replaces the grid's columns by the layout's strictly: every item must
// name a field of the dataset (a contract violation otherwise, the columns
// added before staying); a width of 0 keeps the grid's default width. The
// grid's sizing ends as the layout says, on failure too.
void ApplyColumns(TDBGrid* Grid, TGridLayout* Layout);

// The classes a stored grid layout may name.
const TObjectXMLClasses& GridLayoutClasses();
// Writes the layout as a binary component stream at Stream's position.
void WriteGridLayout(TStream& Stream, TGridLayout* Layout);
// Reads a stored layout (the caller owns it). A class outside
// GridLayoutClasses raises EObjectXML; damaged bytes the reader's EReadError.
Owned<TGridLayout> ReadGridLayout(TStream& Stream);
