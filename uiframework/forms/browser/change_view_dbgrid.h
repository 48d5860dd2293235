// The view settings dialog of a grid: the columns (with captions and text
// alignment) and the sort fields of a table's grid, picked from the tree of
// the table's fields and of the tables its reference fields reach, and,
// for a table browser window, the window's caption. The dialog is the form
// resource kChangeViewDBGridLayout; the two lists and the tree are its
// components "VisualFields", "SortFields" and "MergesTree"
// (field_visualiser.h, merges_tree_struct.h), bound here to each other
// through their bus events. On OK the grid description is rebuilt
// (view_settings.h); the table browser applies it (browser_layouts.h).
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "uiframework/forms/grids/field_path.h"
#include "uiframework/forms/pictures/image_indexes.h"

class TAction;
class TControl;
class TDataSet;
class TEdit;
class TForm;
class TGridInfo;
class tFieldVisualiser;
class tMergesTreeStructVisualiser;
class tNodeAdapter;

inline constexpr char kChangeViewDBGridLayout[] = "{E7EFF564-C49C-453D-91E6-30E4571D1B1C}";
inline constexpr char _SChangeViewDBGridCaption[] = "Настройка представления таблицы \"%s\"";
inline constexpr char _SFieldTypeNotForList[] =
    "Поле данного типа невозможно добавить в список полей для %s";
inline constexpr char _SForColumns[] = "визуализации";
inline constexpr char _SForSorting[] = "сортировки";

class tChangeViewDBGrid : public TSBaseClass {
  KALO_CLASS(tChangeViewDBGrid, TSBaseClass)
 public:
  tChangeViewDBGrid();
  ~tChangeViewDBGrid() override;
  tChangeViewDBGrid(const tChangeViewDBGrid&) = delete;
  tChangeViewDBGrid& operator=(const tChangeViewDBGrid&) = delete;

  // Shows the dialog modally over GridInfo (which must outlive the call)
  // and DataSet's connection. True when the user confirmed a non-empty
  // column list: GridInfo then holds the new columns, joins and sort (and,
  // with CaptionEditable, the caption); false leaves it as it was. The
  // dialog is freed on every path.
  bool Execute(TDataSet* DataSet, TGridInfo* GridInfo, bool CaptionEditable);

  // While Execute runs, nil outside.
  TForm* Dialog() const { return dialog_; }
  tFieldVisualiser* ColumnsList() const { return columns_; }
  tFieldVisualiser* SortList() const { return sorts_; }
  tMergesTreeStructVisualiser* MergesTree() const { return tree_; }
  TAction* Action(const std::string& Name) const;

 private:
  void Load();
  void Hook(bool On);
  void Fill();
  void Store();

  void ButtonClick(TObject* Sender);
  void hnd_ActionExecute(TComEvent& Event);
  void hnd_ActionUpdate(TComEvent& Event);
  void hnd_CheckInsertField(TComEvent& Event);
  void hnd_ItemImages(TComEvent& Event);
  void hnd_ItemDblClick(TComEvent& Event);
  void hnd_DeleteSelected(TComEvent& Event);
  void hnd_FieldVisible(TComEvent& Event);
  void hnd_FieldMergeExists(TComEvent& Event);
  void hnd_DragOver(TComEvent& Event);
  void hnd_DragDrop(TComEvent& Event);

  // The list view of the list that has the input focus, the sort list
  // asked first when SortFirst; nil when neither has it.
  tFieldVisualiser* FocusedList(bool SortFirst) const;
  tFieldVisualiser* ListOf(TObject* Control) const;
  bool HasSelection(tFieldVisualiser* List) const;
  // The path of a field node of the tree.
  tFieldPath NodePath(tNodeAdapter* Node) const;
  // The tree's selected nodes (its single selected node when none is
  // multiply selected).
  std::vector<tNodeAdapter*> SelectedNodes() const;
  bool TreeDragAllowed() const;

  void ChangeOrder(tFieldVisualiser* List, const std::string& Key);
  void MoveSelected(tFieldVisualiser* List, bool Up);
  void SetAlignment(int32_t Alignment);
  bool AlignmentChecked(int32_t Alignment) const;
  void ToggleTreeFields();
  void SelectInTree(tFieldVisualiser* List);
  // The selected field nodes that List lacks, before the item with
  // BeforeKey (at the end for empty), in order, with the insertion check.
  void InsertNodes(tFieldVisualiser* List, const std::string& BeforeKey);
  void RepaintAll();
  // The picture's index in the tree's image list (-1: none), looked up by
  // the tree once its stored list has filled itself.
  int32_t ImageIndex(tMergeTreeImage Image) const;

  TGridInfo* info_ = nullptr;
  TForm* dialog_ = nullptr;
  tMergesTreeStructVisualiser* tree_ = nullptr;
  tFieldVisualiser* sorts_ = nullptr;
  tFieldVisualiser* columns_ = nullptr;
  TEdit* captionEdit_ = nullptr;
  TDataSet* dataSet_ = nullptr;
  bool captionEditable_ = false;
};
