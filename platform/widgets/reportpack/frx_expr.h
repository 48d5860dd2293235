// The expressions a text cell may hold in its delimiters ("[" and "]"
// unless the cell says otherwise), without a script engine:
//   - a field reference: DS."Field" or <DS."Field"> (DS is the connector's
//     user name);
//   - a system variable: Date, Time, Page, Page#, TotalPages#, Line#;
//   - an aggregate: SUM, MIN, MAX, AVG or COUNT, as SUM(<DS."F">,Band,Flags)
//     with the band whose records count and the flags 1 (invisible bands
//     count too) and 2 (running total, never reset); COUNT(Band[,Flags]);
//   - any of these followed by a display format " #n<format>" (number),
//     " #d<format>" (date and time) or " #b<false>,<true>" (Boolean).
// Anything else is printed as it stands, delimiters included.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/variant.h"
#include "platform/widgets/reportpack/frx_component.h"

class TfrxCustomMemoView;

struct TfrxFieldRef {
  std::string DataSet;
  std::string Field;
};
// Whether Expr (blanks around allowed) is a field reference.
bool ParseFieldRef(std::string_view Expr, TfrxFieldRef* Ref);

struct TfrxAggregateCall {
  std::string Function;   // upper case
  TfrxFieldRef Argument;  // empty for COUNT
  std::string Band;
  int Flags = 0;
};
bool ParseAggregate(std::string_view Expr, TfrxAggregateCall* Call);

// What the engine answers the evaluator; false: not known.
class TfrxExprContext {
 public:
  virtual ~TfrxExprContext() = default;
  virtual bool FieldValue(const TfrxFieldRef& Ref, Variant* Value) = 0;
  virtual bool SystemVariable(const std::string& Name, Variant* Value) = 0;
  // The aggregate of the cell's expression Expr.
  virtual bool AggregateValue(const TfrxCustomMemoView* Memo, const std::string& Expr,
                              Variant* Value) = 0;
};

// The text the cell prints: its field's value when it is bound to one,
// else its text with its expressions replaced by their values.
std::string ExpandMemoText(const TfrxCustomMemoView* Memo, TfrxExprContext& Context);

// A value shown by a display format (kind, format string, decimal
// separator). Number formats take one conversion %[-][w][.p] with d, f, e,
// g, n (thousands separated) or m (money); another format shows the value
// plainly.
std::string FormatFrxValue(const Variant& Value, TfrxFormatKind Kind, const std::string& Format,
                           const std::string& DecimalSeparator);
// A value without format.
std::string PlainFrxValue(const Variant& Value);

// The expressions inside Text between Open and Close (nesting of the
// delimiters counted), for the engine's look for aggregates.
std::vector<std::string> MemoExpressions(const TfrxCustomMemoView* Memo);
// Marker the engine puts in place of TotalPages# until the count is known.
inline constexpr char kFrxTotalPagesMark[] = "\x01TotalPages\x01";
