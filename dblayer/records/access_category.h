// Access categories: records of some tables carry a category
// ("КатгДоступ"), and a user sees only the records whose category does not
// exceed the user's own (AccessCategory). Nothing is restricted while the
// user access level (UserAccessLevel) is 0, and the catalogue of categories
// "S_ACCESS" never is.
#pragma once

class ITableSpec;
class tIARecord;

inline constexpr const char* kAccessCategoryField = "КатгДоступ";

// Whether the table, or the table of the record, is restricted.
bool NeedAccessCategoryRestrict(ITableSpec* table);
bool NeedAccessCategoryRestrict(const tIARecord* record);
// The user's category is at least the record's "КатгДоступ".
bool CheckAccessCategory(const tIARecord* record);
