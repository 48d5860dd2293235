// The popup choice list: a borderless window at the mouse position with a
// list to pick one item from. It closes as abandoned on Escape or a click
// outside it.
#pragma once

#include <cstdint>

#include "platform/rtl/object.h"
#include "platform/widgets/point.h"
#include "uiframework/requests/req_utils.h"

class TStrings;

inline constexpr char kPopupListLayout[] = "{36E7A842-508B-421E-B670-73AE5A5B182E}";

// The first string resources of the request editors' popups: the list
// operations (4), the kinds of a limit (6, in LimitStyle order), the
// function comparisons of a group (4), the kinds of a condition (4) and
// the comparisons (35, in display order: op2st).
inline constexpr uint32_t kListOpTexts = 1056;
inline constexpr uint32_t kLimitKindTexts = 1184;
inline constexpr uint32_t kFunctionOpTexts = 1236;
inline constexpr uint32_t kConditionKindTexts = 1296;
inline constexpr uint32_t kComparisonTexts = 1600;
inline constexpr int kComparisonCount = 35;

// The chosen index, or -1 when the choice was abandoned. The window's
// top-left corner is at Point (screen coordinates); it widens to the widest
// item; the item at Selected (when >= 0) is selected first. Runs the event
// loop until the window hides.
int ShowSelectItemForm(TPoint Point, TStrings* Items, int Selected);
// The same over the members of Set: Value preselects its item; the answer
// is the chosen member, or the negative index when abandoned.
int ShowSelectItemForm(TPoint Point, TStrings* Items, int Value, const TItemSet& Set);
// The string resources First + i of the forms library for the members i of
// Set below Count, empty ones left out; a new list the caller frees.
Owned<TStrings> GetListFromRCFile(uint32_t First, int Count, const TItemSet& Set);
// The list from GetListFromRCFile shown as above; -1 for no list or an
// abandoned choice.
int SelectAction(TPoint Point, uint32_t First, int Count, int Value, const TItemSet& Set);
// The popup of the comparisons of Ops (members of RequestType) in their
// display order, Current preselected; slNone when abandoned.
RequestType SelectComparison(TPoint Point, RequestType Current, const TItemSet& Ops);
