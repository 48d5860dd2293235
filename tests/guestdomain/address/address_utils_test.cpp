#include "guestdomain/address/address_utils.h"

#include <gtest/gtest.h>

#include "tests/guestdomain/address/fias_fixture.h"

namespace {

TEST(AddressLookUps, TownDistrictAndMatchesOfStreets) {
  fias::Database db;
  struct Town {
    const char* street;
    const char* town;  // empty: none
  };
  const Town towns[] = {
      {"mtv-a", "m-a"},     // under a federal city
      {"mzp-a", "m-a"},     // through an intra-city territory of it
      {"tp-a", ""},         // under an ordinary region
      {"tvs-a", "tv-a"},    // in a city
      {"tvml-a", "tvm-a"},  // a settlement wins over its city
  };
  for (const Town& t : towns) {
    std::string town = "x";
    EXPECT_EQ(TryGetTownByStreet(db.C(), t.street, town), *t.town != 0) << t.street;
    EXPECT_EQ(town, t.town) << t.street;
  }
  std::string town;
  EXPECT_ANY_THROW(TryGetTownByStreet(db.C(), "nowhere", town));

  struct District {
    const char* street;
    int32_t district;  // 0: none
  };
  const District districts[] = {
      {"mtv-a", 5},  // one district has its OKATO
      {"tvs-a", 0},  // two have it
      {"tp-a", 0},   // no OKATO
      {"nowhere", 0},
  };
  for (const District& d : districts) {
    int32_t district = -1;
    EXPECT_EQ(TryGetDistrictByStreet(db.C(), d.street, district), d.district != 0) << d.street;
    EXPECT_EQ(district, d.district) << d.street;
  }

  EXPECT_TRUE(IsDistrictMatchTown(db.C(), "m-a", 5));
  EXPECT_FALSE(IsDistrictMatchTown(db.C(), "tv-a", 5));
  EXPECT_FALSE(IsDistrictMatchTown(db.C(), "m-a", 99));

  struct Match {
    const char* street;
    const char* town;
    bool matches;
  };
  const Match matches[] = {
      {"mtv-a", "m-a", true},
      {"mzp-a", "m-a", true},    // through the intra-city territory
      {"mzp-a", "tv-a", false},  // a territory of another town
      {"mzp-a", "mz-a", true},   // its direct parent
      {"tvs-a", "m-a", false},
      {"tvml-a", "tv-a", false},  // its parent is a settlement, not a territory
  };
  Owned<TMeridDB_Table> address(db.C()->OpenDataSet("ADDRESS", true));
  for (const Match& m : matches) {
    address->Append();
    address->FieldByName("Улица")->SetAsString(m.street);
    address->FieldByName("НаселПункт")->SetAsString(m.town);
    EXPECT_EQ(IsStreetMatchTown(address.get()), m.matches) << m.street;
    address->Cancel();
  }
}

}  // namespace
