#include "guestdomain/address/address_utils.h"

#include "core/text/strings.h"
#include "core/variants/variant_compare.h"
#include "dblayer/requests/requests.h"
#include "guestdomain/address/okato.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr char kAddrObj[] = "ADDROBJ";
constexpr char kDistricts[] = "S_DISTR";
// Far more than the register's levels.
constexpr int kMaxAncestors = 64;

// The rank of a level that can be a town (lower is better); -1 for others.
int TownRank(int Level) {
  constexpr int kRanking[] = {kSettlementLevel, kCityLevel, 9, kPlanningStructureLevel,
                              kRegionLevel};
  for (int i = 0; i < static_cast<int>(std::size(kRanking)); ++i) {
    if (kRanking[i] == Level) return i;
  }
  return -1;
}

std::string Text(TDataSet* DataSet, const char* Field) {
  return TrimSp(DataSet->FieldByName(Field)->AsString());
}

}  // namespace

bool TryGetTownByStreet(TCustomConnection* Connection, const std::string& StreetAOID,
                        std::string& TownAOID) {
  TownAOID.clear();
  std::string parent =
      TrimSp(VarToStr(GetFieldByKeyE(Connection, kAddrObj, "AOID", StreetAOID, "PARENTGUID")));
  int bestRank = TownRank(kRegionLevel);
  bool found = false;
  // The register is outside data: a cycle of parents must not hang the walk.
  for (int step = 0; step < kMaxAncestors && !parent.empty(); ++step) {
    Owned<TDataSet> rows(SelectByReqStr(
        Connection, kAddrObj,
        GetSelectStr("AOGUID", slEqual, parent) + GetSelectStr("КодАктОбкт", slEqual, 1),
        {"AOID", "PARENTGUID", "КодУровИер", "КодТипАдр"}));
    if (rows->RecordCount() != 1) break;
    const int level = rows->FieldByName("КодУровИер")->AsInteger();
    const int rank = TownRank(level);
    const bool federalCity = rows->FieldByName("КодТипАдр")->AsInteger() == kFederalCityAddressType;
    if (rank >= 0 && rank <= bestRank && (level != kRegionLevel || federalCity)) {
      bestRank = rank;
      TownAOID = Text(rows.get(), "AOID");
      found = true;
      if (level == kSettlementLevel) break;
    }
    parent = Text(rows.get(), "PARENTGUID");
  }
  return found;
}

bool TryGetDistrictByStreet(TCustomConnection* Connection, const std::string& StreetAOID,
                            int32_t& DistrictCode) {
  DistrictCode = 0;
  Variant okato;
  if (!GetFieldByKey(Connection, kAddrObj, "AOID", StreetAOID, "ОКАТО", okato)) return false;
  const std::string code = TrimSp(VarToStr(okato));
  if (okato.IsNull() || TrimOKATO(code).empty()) return false;
  Owned<TDataSet> rows(
      SelectByReqStr(Connection, kDistricts, GetSelectStr("ОКАТО", slEqual, code), {"КодГрРайон"}));
  if (rows->RecordCount() != 1 || rows->FieldByName("КодГрРайон")->IsNull()) return false;
  DistrictCode = rows->FieldByName("КодГрРайон")->AsInteger();
  return DistrictCode != 0;
}

bool SplitHouseNumberAndLetter(const std::string& Text, int64_t& Number, std::string& Letter) {
  size_t digits = 0;
  while (digits < Text.size() && Text[digits] >= '0' && Text[digits] <= '9') ++digits;
  Letter = Text.substr(digits);
  Number = 0;
  for (size_t i = 0; i < digits; ++i) {
    Number = Number * 10 + (Text[i] - '0');
    // Beyond the limit the exact value no longer matters.
    if (Number > kMaxHouseNumber) Number = kMaxHouseNumber + 1;
  }
  return Number >= 1 && Number <= kMaxHouseNumber;
}

bool IsDistrictMatchTown(TCustomConnection* Connection, const std::string& TownAOID,
                         int32_t DistrictCode) {
  Variant town;
  if (!GetFieldByKey(Connection, kDistricts, "КодГрРайон", DistrictCode, "AOID", town))
    return false;
  return dbIsVariantsEqual(Variant(TrimSp(VarToStr(town))), Variant(TownAOID));
}

bool IsStreetMatchTown(TDataSet* DataSet) {
  TCustomConnection* connection = ConnectionOfDataSet(DataSet);
  Owned<tRootReq> request(LoadRequestFromRes(connection, kAddrObj, kStreetOfTownRequest));
  for (const char* field : {"Улица", "НаселПункт"}) {
    SetReqParam(request.get(), field, Text(DataSet, field));
  }
  Owned<TDataSet> rows(SelectByRequest(connection, kAddrObj, request.get()));
  return !rows->IsEmpty();
}
