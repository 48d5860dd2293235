// The access-category cut of a result set: the records a user of the
// current access category may see (see dblayer/records/access_category.h).
#pragma once

class tMAB;
class trMAB;

// ANDs `set` in place with the records whose "КатгДоступ" does not exceed
// AccessCategory and answers it. For sets of tables that need the cut
// (NeedAccessCategoryRestrict); a set without that field raises
// EDBException 15 naming it, a nil set EDBException 1.
trMAB* SelectByAccessCategory(tMAB* set);
