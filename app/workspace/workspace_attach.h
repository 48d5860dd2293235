// Where the program attaches the pieces that other parts of it build: the
// form handlers of a new card by table, the browser plug-ins and
// colourings, the access checkers of row commands, the scans' list form and
// the validators of a record controller. Each piece is an event routine of
// the slot registry under the class name the wiring uses (or, for a group
// of card handlers without one class, "CardHandlers_<TABLE>"); the routine
// gets the event as it came (its data record as the sender declares it).
// A name nobody registered is skipped.
#pragma once

#include <string>
#include <vector>

#include "core/bus/event.h"

// The routines a new card of Table gets, in order (table compared without
// letter case); empty for other tables.
std::vector<std::string> CardHandlerSlots(const std::string& Table);
// The plug-ins and colourings a browser of Table gets; AccessLevel is the
// user's, OnDesktop whether the browser lies on a desktop, Colored false
// for a browser inside a card section.
std::vector<std::string> BrowserSlots(const std::string& Table, int AccessLevel, bool OnDesktop,
                                      bool Colored);
// The access checkers of Table's row commands, in order: the disabled
// access first, then the lock checkers of the table (LockCheckerClasses).
std::vector<std::string> CheckerSlots(const std::string& Table);
// The validators a record controller of Table gets.
std::vector<std::string> ValidatorSlots(const std::string& Table);
// The frames a card of Table adds to its technical data, in order; each
// routine gets a TEvent_AddRegistrationLockFrame (the card and the panel)
// and places its frame below what the panel holds: the lock frame first,
// the registration check frame 10 pixels below it.
std::vector<std::string> TechDataFrameSlots(const std::string& Table);

// A browser inside a card section carries this attribute (no colouring).
inline constexpr char kSectionBrowserAttr[] = "B5ZLPMVTD";
// The scans' list form: its routine and frame.
inline constexpr char kScansListFormSlot[] = "TTableBrowserForm_List";

void hnd_PrepareCardForm(void*, TComEvent& Event);
void hnd_TableBrowserPrepare(void*, TComEvent& Event);
void hnd_CollectRowCommandCheckers(void*, TComEvent& Event);
void hnd_CreateTableBrowserForm(void*, TComEvent& Event);
// The program's own answer to an event that the guest domain answers too,
// with a handler of the same name: a namespace of its own keeps the two
// libraries' definitions apart in the one process.
namespace workspace {
void hnd_PrepareRecordController(void*, TComEvent& Event);
}  // namespace workspace
void hnd_PrepareTechDataFrame(void*, TComEvent& Event);
