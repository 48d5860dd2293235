// The choice window of a related-object chooser: the related table's list
// in a modal window with the "Choice" layout. For a single choice the key of
// the record picked there is written into the chooser's field; for several
// records (a link table's key, with an adapter) the rows are marked, the
// marked records stand in a small bold browser above the rows, and on OK the
// link table is brought in line with the marks.
#pragma once

#include <string_view>

class TCustomForm;
class TDBObjectChoice;
class TMultiChoiceAdapter;
class TTableBrowser;

// On the chooser (data: TEvent_DBObjectChoice_PrepareChoiceBrowser; default:
// the same on the application list as kEvAppPrepareChoiceBrowser, whose
// default prepares the marks and the marked-records browser): set up the
// choice window before its dataset opens.
inline constexpr std::string_view kEvPrepareChoiceBrowser = "4HKQ1RKC";
inline constexpr std::string_view kEvAppPrepareChoiceBrowser = "BTPYXVESC";
// On the chooser (data: the choice window's dataset; default: when the
// chooser's field may change, the field's record check of the current
// record's key): check a candidate record; a refusal raises.
inline constexpr std::string_view kEvValidateChoiceCandidate = "IWTFNQ1N4";

inline constexpr char _SChoiceFieldReadOnly[] = "Значение в этом поле не может быть изменено.";

struct TEvent_DBObjectChoice_PrepareChoiceBrowser {
  TDBObjectChoice* Choice = nullptr;
  TCustomForm* Form = nullptr;
  TTableBrowser* Browser = nullptr;
  bool IsMultiChoice = false;
  TMultiChoiceAdapter* Adapter = nullptr;
};

// Opens the choice window for Choice. Without Adapter: true when a key was
// written into the field (OK with the focus in the grid). With Adapter (the
// caller's): true when the links changed. A field that may not change ends
// with the hint "Значение в этом поле не может быть изменено." at the
// chooser (a silent abort).
bool ChooseRecord(TDBObjectChoice* Choice, TMultiChoiceAdapter* Adapter);
