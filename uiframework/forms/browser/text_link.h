// The linked text of a browser ("Связь с текстом..."): the texts that other
// tables keep for a record of this one, found through the schema. A table T
// offers its text for a field F of the browser's table when T is visible to
// the user, holds text (a memo field, or it is a text table of the
// connection) and has a unique link key K of the same field class as F,
// where F is a key field. The user picks one of these texts from a list;
// the text then opens in a docked text box that follows the browser's
// current record (answered by the text-box windows, kEvOpenLinkedText).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TDataSet;
class TTableBrowser;

// Open the text of a linked table in a docked text box on the browser's
// desktop (application; data: TEvent_OpenLinkedText; no default). The
// text box selects the records of Table whose KeyField equals the
// browser's current BrowserField and shows TextField.
inline constexpr std::string_view kEvOpenLinkedText = "V8RB3NXQ5";
struct TEvent_OpenLinkedText {
  TTableBrowser* Browser = nullptr;
  std::string Table;
  std::string TextField;
  std::string KeyField;
  std::string BrowserField;
};

inline constexpr char _STextFieldsListCaption[] = "Список текстовых полей";

// One text the browser's table can reach.
struct TLinkedText {
  std::string Field;      // F, of the browser's table
  std::string Title;      // T's title
  std::string Table;      // T
  std::string TextField;  // "Text" for a text table, else a memo field of T
  std::string KeyField;   // K
};

// The texts of the browser's table, in schema order, then field order.
std::vector<TLinkedText> FindLinkedTexts(TTableBrowser* Browser);
// The command: the list of texts in a grid dialog, and the chosen text
// opened (kEvOpenLinkedText). Nothing when there are none or on Cancel.
void ShowTextLink(TTableBrowser* Browser);
