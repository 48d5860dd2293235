// The join of a grouped condition as the join editor changes it: the text of
// a node, the removal of a table with the tables reached through it, and
// how the condition is fitted to a join whose tables changed. No windows.
#pragma once

#include <string>

class TObject;
class tLimitReq;
class tRSCollection;
class tRSItem;

// The first field of the table shorter than 255 bytes; -1 for none. The
// second form skips field Excluded.
int FindFirstGrpOpF1(TObject* Table);
int FindFirstGrpOpF2(TObject* Table, int Excluded);

// The path's specifying name, else the table's long name, else "База
// данных"; a node name goes in front with " : ".
std::string JoinNodeText(const tRSItem* Item);

// Frees item Index and every item below it; the first item stays.
void DeleteJoinSubtree(tRSCollection* Join, int Index);

// After tables were added or removed: the comparison becomes "в списке"
// unless it counts entries or distinct values (distinct with a function
// field also becomes "в списке"); a join of several tables or a function
// field makes the condition group on the first short field of its table
// (field -1), else that field becomes the condition's own; a function field
// moves to the first other short field.
void FitConditionToJoin(tLimitReq* Condition, const tRSCollection* Join);
