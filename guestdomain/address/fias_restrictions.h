// What an address card may offer below a chosen object of the register:
// its actual descendants. For a planning structure (level 11) those are the
// actual rows whose parent it is; for any other level the actual rows whose
// codes lie under its codes (addr_obj_codes.h).
#pragma once

#include <string>

class TCustomConnection;

// The request condition of the actual descendants of the row AOID (a
// missing row raises the codes' look-up error).
std::string GetActualDescendantsCondition(TCustomConnection* Connection, const std::string& AOID);
// The condition selects the row Candidate.
bool IsRowInCondition(TCustomConnection* Connection, const std::string& Condition,
                      const std::string& Candidate);
bool HasActualDescendants(TCustomConnection* Connection, const std::string& AOID);
