// The cell editor: a modal dialog over one report object with its text,
// its display format and its highlight on three sheets. A sheet is filled
// the first time it is shown and enabled, and only filled sheets are saved.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/widgets/graphics.h"

class TForm;
class TPageControl;
class TTabSheet;
class TMemo;
class TListBox;
class TEdit;
class TLabel;
class TActionList;
class TIdleClient;
class TfrxView;

inline constexpr char kCellEditorForm[] = "{33B54435-9683-4D3C-B616-7DD27E6D196C}";
// The sample shown on the highlight sheet.
inline constexpr char kHighlightSampleText[] = "Печатаемый текст ячейки отчета";
// The last entry of every format list but text's: the user's own string.
inline constexpr char kOtherFormatText[] = "другой";

// One format string of the format list, attached to its entry.
class TFormatString : public TObject {
  KALO_CLASS(TFormatString, TObject)
 public:
  explicit TFormatString(std::string Value) : Value(std::move(Value)) {}
  std::string Value;
};

class TCellEditor : public TSBaseClass {
  KALO_CLASS(TCellEditor, TSBaseClass)
 public:
  // Loads the form; a missing control raises the component look-up's error.
  explicit TCellEditor(TfrxView* View);

  // Shows the dialog modally; on Save writes the filled sheets into the view
  // and returns true; otherwise changes nothing.
  bool Execute();

  TForm* Form() const { return form_; }
  // Fills the active sheet when it is enabled and not filled yet (the page
  // change calls it too).
  void InitActiveSheet(TObject* Sender = nullptr);
  // What the format sheet's idle client does: the format string editable
  // only for the user's own string, the separator only for numbers.
  void UpdateFormatControls();

 protected:
  ~TCellEditor() override;

 private:
  enum Sheet { kTextSheet, kFormatSheet, kHighlightSheet, kSheetCount };

  void PrepareSheets();
  void InitTextSheet();
  void InitFormatSheet();
  void InitHighlightSheet();
  void SaveTextSheet();
  void SaveFormatSheet();
  void SaveHighlightSheet();
  void FreeFormatEntries();
  void FillFormatList(int Type);
  void hnd_DataTypes_Click(TComEvent& Event);
  void hnd_DataFormats_Click(TComEvent& Event);
  void hnd_HighLight_Execute(TComEvent& Event);
  void hnd_HighLight_Update(TComEvent& Event);
  void HighlightControlClick(TObject* Sender);
  // The controls of the highlight sheet show their actions' states.
  void ShowHighlightActions();
  bool OtherFormatChosen() const;

  TfrxView* view_;
  TForm* form_ = nullptr;
  TPageControl* sheets_;
  TTabSheet* pages_[kSheetCount];
  bool initialised_[kSheetCount] = {false, false, false};
  TMemo* memo_ = nullptr;
  TListBox *dataTypes_ = nullptr, *dataFormats_ = nullptr;
  TEdit *formatString_ = nullptr, *decimalPoint_ = nullptr;
  TLabel *formatStringLabel_ = nullptr, *decimalPointLabel_ = nullptr;
  // The format string of each entry of the format list, nil for the
  // user's own (the list's items keep no objects).
  std::vector<TFormatString*> entries_;
  TEdit* condition_ = nullptr;
  TMemo* textInstance_ = nullptr;
  TActionList* actions_ = nullptr;
  TColor initialBackground_ = clDefault;
  bool otherBackground_ = false;
  bool showingActions_ = false;
  TIdleClient* idleClient_ = nullptr;
};

// Runs the cell editor on View; true when the view changed.
bool EditCell(TfrxView* View);
