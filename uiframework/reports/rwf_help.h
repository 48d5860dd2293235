// The list of operators and functions that the field editor offers for
// formulas and print conditions, and the two operations on an entry that
// comes from a Python module: its call text and the import line that the
// report's common code then needs.
//
// An entry is one text of three or four fields separated by "|": the name
// shown in the chooser, the description (both may carry blanks around
// them), the call template inserted into the expression and, optionally,
// the Python module that defines the function.
#pragma once

#include <string>
#include <string_view>

#include "lib/objects/string_collections.h"

// Entries in the order they were added (appended by position, never
// sorted); each at most 255 characters.
class tHelpCollection : public objlib::tStringCollection {
  KALO_CLASS(tHelpCollection, objlib::tStringCollection)
 public:
  tHelpCollection() : tStringCollection(8, 8) {}
  // Appends Entry (cut to 255 characters) at the end.
  void Append(const std::string& Entry);
  // Entry Index (0-based), for 0 <= Index < Count().
  std::string Entry(int Index) const;
};

// Sent on the application list after the built-in entries were added;
// handlers may append entries (LoadHelpInfo, for example).
inline constexpr std::string_view kEvCreateHelpRWF = "651CSSQSM";
struct TEvent_CreateHelpRWF {
  tHelpCollection* List;
};

// A new list (the caller's) with the 23 built-in entries of the string
// resources 8960 + i (name "|" description) and 8704 + i (template), then
// whatever the handlers of kEvCreateHelpRWF append. A failure frees the
// list and passes on.
tHelpCollection* CreateHelpRWF();

// Appends the entries that the Python module ModuleName publishes in its
// string attribute `rwfhelp` (one entry a line; empty lines and lines of
// other than three or four fields are skipped). A module that cannot be
// imported, has no such attribute or fails adds nothing. A nil List raises
// EError "LoadHelpInfo: Не задан объект списка справочных функций.".
void LoadHelpInfo(tHelpCollection* List, const std::string& ModuleName);

// The template of Entry (trimmed); with a module, "<module>.<template>".
std::string ExtractTemplateOfCall(const std::string& Entry);

// The 207-character header of the import block that stands at the start of
// a report's common code (code page 866) and the block's end line (13
// characters with its line break).
const std::string& ImportBlockHeader();
inline constexpr char kImportBlockEnd[] = "# </IMPORT>\r\n";

// Makes Code (the report's common code, code page 866) import the module of
// Entry: nothing for an entry without a module; else the import block is
// taken out of Code (or made anew), gets a line "import <module>" before its
// end line unless one of its lines contains both "import" and the module
// name (a plain substring test, so a longer name with the same beginning
// counts), and stands at the beginning of Code.
void InsertModuleName(std::string& Code, const std::string& Entry);
