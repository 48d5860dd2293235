// The code view of browsers over code tables (codifiers): the commands of
// the grid's code tree work on the engine table's selection. Showing adds
// the children, all descendants or the leaves of a code, as far as they
// meet the dataset's own requests; removing takes every code below a code
// out of the view (the code itself stays); going to the ancestor moves the
// cursor to the record of a code.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TMeridDB_Table;

// The commands, sent on the grid with TEvent_CodeViewCommand.
inline constexpr std::string_view kEvCodeViewShowChildren = "62CZ1IZ2W";
inline constexpr std::string_view kEvCodeViewShowDescendants = "DU78JQ0IW";
inline constexpr std::string_view kEvCodeViewShowLeaves = "BD02Q7608";
inline constexpr std::string_view kEvCodeViewRemoveChildren = "HEU5X1X5K";
inline constexpr std::string_view kEvCodeViewGoToAncestor = "8P5XQFIZS";
struct TEvent_CodeViewCommand {
  std::string Code;  // the stored code bytes of the current record
};
// Asked of a grid for its engine code-view handler (data:
// tKsCodeViewHandler*, nil on sending).
inline constexpr std::string_view kEvGetKsCodeViewHandler = "D5P5MD5L6";

// Which codes below a code.
enum class TCodeKind { kDescendants = 0, kLeaves = 1, kChildren = 2 };

// Adds the codes of that kind below Code that meet the table's own
// requests to what the table shows; nothing while it shows nothing.
void ShowCodes(TMeridDB_Table* Table, TCodeKind Kind, const std::string& Code);
// Takes every code below Code out of what the table shows.
void RemoveCodes(TMeridDB_Table* Table, const std::string& Code);
// Moves the cursor to the record whose CodeField holds Code (added to the
// view when it was not shown); nothing when no record has it.
void GoToCode(TMeridDB_Table* Table, const std::string& CodeField, const std::string& Code);

// The handler of one grid's code commands: the grid's dataset must be a
// TMeridDB_Table over a codifier. Dies with the grid; at most one a grid.
class tKsCodeViewHandler : public TSBaseClass {
  KALO_CLASS(tKsCodeViewHandler, TSBaseClass)
 public:
  // Grid is the code view's grid (a TDBGrid), CodeField the code field it
  // names (empty: the codifier's own code field).
  tKsCodeViewHandler(TSBaseClass* Grid, TMeridDB_Table* Table, const std::string& CodeField);
  // The grid's handler, nil when it has none.
  static tKsCodeViewHandler* Of(TSBaseClass* Grid);

 private:
  void hnd_Self(TComEvent& Event);
  void hnd_Children(TComEvent& Event);
  void hnd_Descendants(TComEvent& Event);
  void hnd_Leaves(TComEvent& Event);
  void hnd_Remove(TComEvent& Event);
  void hnd_Ancestor(TComEvent& Event);
  static const std::string& Code(TComEvent& Event);

  TMeridDB_Table* table_;
  std::string codeField_;
};
