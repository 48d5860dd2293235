// The points at which the rich-text, syntax-editor, viewer and SQL-generator
// components raise bus events, so that the framework supplies its own
// dialogs, follows an export or a copy, and adjusts generated SQL. The
// components that take their places raise them through what is here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/widgets/controls.h"

class TFindDialog;

// A rich-text find (replace) action without a dialog yet asks the editor
// control for one (data: TEvent_RichDialogRequest; default: the standard
// dialog, owned by the editor's owner, unless a handler supplied one).
inline constexpr std::string_view kEvRichFindDialog = "5OBEPVDIZ";
inline constexpr std::string_view kEvRichReplaceDialog = "4QI5KOVEJ";
// The syntax editor's plain-text export, raised on the editor: started
// (after its text buffer was cleared; no data), finished (data: the address
// of a variable holding the export object), the export object about to be
// freed (no data).
inline constexpr std::string_view kEvTextExportStart = "FO1PPME4E";
inline constexpr std::string_view kEvTextExportDone = "G0T3VSWE6";
inline constexpr std::string_view kEvTextExportFree = "CUUQ0D9MM";
// The file viewer about to copy its selection (raised on its owner; no data).
inline constexpr std::string_view kEvViewerCopy = "4F9VXLO1Q";
// The SQL generator, on the application list: an INSERT built (data:
// TEvent_GenerateInsert), a SELECT about to be built (TEvent_GenerateSelect),
// the name of an Oracle object asked (tEvent_getOracleObjectName).
inline constexpr std::string_view kEvGenerateInsert = "L14AJP8L4";
inline constexpr std::string_view kEvGenerateSelect = "7UO1HKDYX";
inline constexpr std::string_view kEvOracleObjectName = "QXQKRZCO";

struct TEvent_RichDialogRequest {
  TControl* Editor;
  TFindDialog* Dialog;  // nil at the start
};
struct TEvent_GenerateInsert {
  std::string Table, Fields, Values;
  std::string Statement;  // the generated INSERT; handlers may change it
};
struct TEvent_GenerateSelect {
  TObject* Generator;
  uint8_t Flag;
  std::string Statement;  // empty at the start; non-empty is the result
};
struct tEvent_getOracleObjectName {
  std::string Name;
};

// The dialog of a rich-text find or replace action. The first execution
// asks the editor's handlers for one and makes the standard dialog when none
// supplies it; a dialog freed by whoever supplied it is forgotten, so the
// next execution asks again.
class TRichDialogSlot : public TObject {
 public:
  enum TKind : uint8_t { dkFind, dkReplace };
  explicit TRichDialogSlot(TKind Kind) : kind_(Kind) {}
  ~TRichDialogSlot() override;

  // Takes the dialog (asking for one first when there is none), sets its
  // find, replace (for a replace dialog) and close handlers, presets its
  // search text with Selection and shows it.
  TFindDialog* Execute(TControl* Editor, const std::string& Selection, TNotifyEvent OnFind,
                       TNotifyEvent OnReplace, TNotifyEvent OnClose);
  // Nil until asked and after the dialog was freed.
  TFindDialog* Dialog() const { return dialog_; }

  void hnd_DialogFree(TComEvent& event);

 private:
  void DefaultDialog(TComEvent& event);
  void Forget();

  TKind kind_;
  TFindDialog* dialog_ = nullptr;
};

// The INSERT statement as the kEvGenerateInsert handlers leave it.
std::string GeneratedInsert(TEvent_GenerateInsert Data);
// A SELECT statement: a handler's non-empty statement, else Build's.
std::string GenerateSelect(TObject* Generator, uint8_t Flag,
                           const std::function<std::string()>& Build);
// The Oracle object's name as the kEvOracleObjectName handlers leave it.
std::string OracleObjectName(const std::string& Name);
