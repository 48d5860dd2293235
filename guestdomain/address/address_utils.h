// Look-ups over the address register ("ADDROBJ") and its district
// dictionary ("S_DISTR") that address cards and triggers share: the town of
// a street, the district of a street by its OKATO code, whether a district
// or a street belongs to a town, and the split of a house number into its
// number and letter.
//
// Missing rows are answered by the result (false, empty); database errors
// pass on.
#pragma once

#include <cstdint>
#include <string>

class TCustomConnection;
class TDataSet;

inline constexpr int64_t kMaxHouseNumber = 65000;
// Hierarchy levels of the register that the rules below name.
inline constexpr int kRegionLevel = 1;
inline constexpr int kCityLevel = 4;
inline constexpr int kIntraCityLevel = 5;
inline constexpr int kSettlementLevel = 6;
inline constexpr int kPlanningStructureLevel = 11;
// "КодТипАдр" of a region that is a city of federal significance.
inline constexpr int kFederalCityAddressType = 3;

// The nearest actual ancestor of the street that can be a town: a
// settlement (6) wins at once, then a city (4), the levels 9 and 11, and a
// region (1) only when it is a federal city. The walk up stops at an
// identifier that does not name exactly one actual row. A missing street
// raises the key look-up's error.
bool TryGetTownByStreet(TCustomConnection* Connection, const std::string& StreetAOID,
                        std::string& TownAOID);
// The "КодГрРайон" of the only "S_DISTR" row whose "ОКАТО" is the street's
// (a street without a significant OKATO code has none).
bool TryGetDistrictByStreet(TCustomConnection* Connection, const std::string& StreetAOID,
                            int32_t& DistrictCode);
// Number: the leading digits (0 when there are none), Letter: the rest.
// True when the number lies in 1..kMaxHouseNumber.
bool SplitHouseNumberAndLetter(const std::string& Text, int64_t& Number, std::string& Letter);
// The district's "S_DISTR" row names that town; false when it is missing.
bool IsDistrictMatchTown(TCustomConnection* Connection, const std::string& TownAOID,
                         int32_t DistrictCode);
// The library's stored request over "ADDROBJ" with the text parameters
// "Улица" and "НаселПункт": the street's row when its parent is the
// settlement, or an intra-city territory (level 5) whose parent is.
inline constexpr char kStreetOfTownRequest[] = "{13B06966-9255-4C00-B1E8-7980C5CD35CB}";
// The stored request finds the street ("Улица" of DataSet) in the
// settlement ("НаселПункт").
bool IsStreetMatchTown(TDataSet* DataSet);

inline constexpr char SDistrictNotMatchTown[] =
    "Внутригородской округ/район не соответствует выбранному населённому пункту";
inline constexpr char SStreetNotMatchTown[] =
    "Улица не соответствует выбранному населённому пункту";
