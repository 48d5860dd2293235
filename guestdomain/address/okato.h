// OKATO codes of administrative territories: eleven digits in four levels,
// the region (the first 2 digits), the district or city (5), the
// settlement council or city district (8) and the settlement (all 11). A
// code's level is found from its significant length, the position of its
// last digit that is not "0".
#pragma once

#include <string>

inline constexpr int kOKATOLevels = 4;

// 0 for 0, 1 for 1..2, 2 for 3..5, 3 for 6..8, 4 for 9 and more. Contract:
// Length >= 0.
int GetOKATOLevelBySignificantLength(int Length);
// The number of digits a code of Level keeps (0, 2, 5, 8, 11). Contract:
// Level in 0..4.
int GetOKATOLengthByLevel(int Level);
int GetOKATOLevel(const std::string& Code);
// The code cut to the length of its level.
std::string TrimOKATO(const std::string& Code);
// The code with every digit behind the length of the level above its own
// set to "0"; a code of level 0 comes back unchanged.
std::string GetParentOKATO(const std::string& Code);
