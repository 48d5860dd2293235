// The filter row of a data grid: one edit box per column, laid over the
// bottom of the column titles, where the user types a search mask for that
// column. The row filters nothing itself: when the user has stopped typing
// for the idle delay ("ВрАктивИнкМс", default 1000 ms) it announces on the
// grid which search is due, one column again or all columns, and whoever
// listens searches. It keeps the texts typed per field, refuses characters
// that the field's type cannot hold, and keeps the boxes on their columns.
//
// Its idle task runs on the grid's idle manager and is held back while the
// connection runs an asynchronous request. UI thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/widgets/graphics.h"

class TMDBGrid;
class TEdit;
class TField;
class TIdleClient;
class TControl;

// The text of a visible box changed (data: TEvent_mdbgrid_IncrementTextChanged).
inline constexpr std::string_view kEvGridFilterTextChanged = "62ZZNL05Y";
// A planned one-column search runs (data: TEvent_GridFilter_FieldIncrement).
inline constexpr std::string_view kEvGridFilterFieldIncrement = "KP93OM2VB";
// A planned all-column search runs (no data).
inline constexpr std::string_view kEvGridFilterFullIncrement = "7VTPBGLXJ";
// The grid's attribute that holds its filter row.
inline constexpr std::string_view kGridFilterAttr = "DH70Z3WUF";
// The attribute of a box: the name of its field.
inline constexpr std::string_view kFilterFieldAttr = "C5UEFO8W7";
// A field carrying this attribute turns its next text change into an
// all-column search.
inline constexpr std::string_view kForceFullIncrementAttr = "2Z7LPS0PQ";
// The idle delay in the project configuration.
inline constexpr char kIncrementDelayConfig[] = "ВрАктивИнкМс";
inline constexpr int32_t kDefaultIncrementDelayMs = 1000;

enum TDoIncrementMode : uint8_t { imNone, imCurrentColumn, imAllColumns };

struct TEvent_mdbgrid_IncrementTextChanged {
  TField* Field;
  std::string Text;
};
struct TEvent_GridFilter_FieldIncrement {
  TField* Field;
};

class TGridFilter : public TSBaseClass {
  KALO_CLASS(TGridFilter, TSBaseClass)
 public:
  // Joins the grid (its attribute kGridFilterAttr) and dies with it.
  explicit TGridFilter(TMDBGrid* Grid);
  ~TGridFilter() override;

  // Shows the row and focuses the box of the current column's field;
  // false when that column has no box.
  bool ShowFilterAndSetFocus();
  // When a box has the focus: selects its column, focuses the grid, hides
  // the row; false when no box had the focus.
  bool HideFilterAndSetFocus();
  bool IsFilterFocused() const { return GetFocusedFilter() != nullptr; }
  TEdit* GetFocusedFilter() const;
  // The height of the row; at least one box must exist.
  int32_t GetFilterHeight() const;
  // Empties every box and text and hides the row.
  void RemoveFilter();
  // Run a search now.
  void DoFieldIncrement(TField* Field);
  void DoFullIncrement();
  // While a search runs the row does not hide itself.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  bool GetUpdating() const { return updateCount_ > 0; }
  void SyncFilterControls();
  // Hiding is refused while any text is set.
  void SetFilterVisible(bool Value);
  bool FilterVisible() const { return visible_; }
  std::string GetLastIncrText(TField* Field) const;
  // An empty text removes the field's entry.
  void SetLastIncrText(TField* Field, const std::string& Text);
  TField* GetFieldByFilter(TEdit* Box) const;
  int32_t GetColNumberByControl(TEdit* Box) const;
  // The box of a field, nil when it has none.
  TEdit* FilterControl(const std::string& FieldName) const;
  // Which search a text change calls for.
  TDoIncrementMode GetDoIncrementMode(TField* Field, const std::string& NewText,
                                      const std::string& LastText);
  // The time without input after which a typed text is searched; from the
  // setting at creation, a package may set its own for a slow table.
  int32_t Delay() const { return delay_; }
  void SetDelay(int32_t Ms) { delay_ = Ms; }
  bool SearchPlanned() const { return planned_; }
  TField* PlannedField() const { return plannedField_; }
  TIdleClient* IdleClient() const { return idleClient_; }

 private:
  TEdit* getOrCreateFilterControl(TField* Field);
  void InternalSyncFilterControls();
  void Plan(TField* Field, bool AllColumns);
  void ClearPlan();
  void DoIdle();
  void DoFilter();
  void on_FilterTextChange(TObject* Sender);
  void on_FilterKeyPress(TObject* Sender, char& Key);
  void on_FilterEnter(TObject* Sender);
  void on_FilterExit(TObject* Sender);
  void hnd_BoxMessage(TComEvent& event);
  void hnd_DrawCell(TComEvent& event);
  void hnd_SyncAfter(TComEvent& event);
  void hnd_GridWndProc(TComEvent& event);
  void hnd_DatasetFields(TComEvent& event);
  void FocusGrid();

  std::map<std::string, int32_t> columnNumbers_;
  std::map<std::string, TEdit*> boxes_;
  std::map<std::string, std::string> lastTexts_;
  bool visible_ = false;
  bool clearing_ = false;
  bool planned_ = false;
  TIdleClient* idleClient_ = nullptr;
  int32_t updateCount_ = 0;
  TMDBGrid* grid_;
  TField* plannedField_ = nullptr;
  int32_t filterHeight_ = 0;
  int32_t delay_ = kDefaultIncrementDelayMs;
};
