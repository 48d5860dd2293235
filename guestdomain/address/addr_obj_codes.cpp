#include "guestdomain/address/addr_obj_codes.h"

#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr char kLevelField[] = "КодУровИер";
constexpr char kActualField[] = "КодАктОбкт";

enum class TCodesCondition { Object, Descendants };

bool IsZeros(const std::string& Code) { return Code.find_first_not_of('0') == std::string::npos; }

class TAddrObjCodes : public TInterfacedObject, public IAddrObjCodes {
  KALO_CLASS(TAddrObjCodes, TInterfacedObject)
 public:
  TAddrObjCodes(std::array<std::string, kAddrObjPositions> Codes, int Position)
      : codes_(std::move(Codes)), position_(Position) {}

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IAddrObjCodes>(this, iid, out);
  }

  int GetHierLevel() override { return HierLevels[position_ - 1]; }

  bool HasParent(int& ParentPosition) override {
    for (int p = position_ - 1; p >= 1; --p) {
      if (!IsZeros(codes_[p - 1])) {
        ParentPosition = p;
        return true;
      }
    }
    return false;
  }

  bool TryGetParent(ComPtr<IAddrObjCodes>& Codes) override {
    int parent = 0;
    if (!HasParent(parent)) return false;
    auto copy = codes_;
    copy[position_ - 1] = std::string(copy[position_ - 1].size(), '0');
    Codes = ComPtr<IAddrObjCodes>(new TAddrObjCodes(copy, parent));
    return true;
  }

  void Clone(ComPtr<IAddrObjCodes>& Codes) override {
    Codes = ComPtr<IAddrObjCodes>(new TAddrObjCodes(codes_, position_));
  }

  void GetObjectCondition(bool OnlyActual, std::string& Condition) override {
    Condition = Build(TCodesCondition::Object, OnlyActual);
  }
  void GetDescendantsCondition(bool OnlyActual, std::string& Condition) override {
    Condition = Build(TCodesCondition::Descendants, OnlyActual);
  }

  void GetParentsCondition(bool OnlyActual, std::string& Condition) override {
    std::string ancestors;
    ComPtr<IAddrObjCodes> current(this);
    ComPtr<IAddrObjCodes> parent;
    while (current->TryGetParent(parent)) {
      std::string one;
      parent->GetObjectCondition(false, one);
      ancestors += GetListSelects(opAnd, false, one);
      current = parent;
    }
    if (ancestors.empty()) {
      Condition = GetSelectStr("AOID", slEqual, std::string());
      return;
    }
    Condition = GetListSelects(opOr, false, ancestors);
    if (OnlyActual) Condition += GetSelectStr(kActualField, slEqual, 1);
  }

 private:
  std::string Build(TCodesCondition Kind, bool OnlyActual) const {
    std::string limits;
    for (int p = 1; p <= position_; ++p) {
      limits += GetSelectStr(CodeFieldNames[p - 1], slEqual, codes_[p - 1]);
    }
    const int32_t level = HierLevels[position_ - 1];
    switch (Kind) {
      case TCodesCondition::Object:
        limits += GetSelectStr(kLevelField, slEqual, level);
        break;
      case TCodesCondition::Descendants:
        limits += GetSelectStr(kLevelField, slGreat, level);
        break;
      default:
        throw EError(Format(SUnknownCodesCondition, static_cast<int>(Kind)));
    }
    if (OnlyActual) limits += GetSelectStr(kActualField, slEqual, 1);
    return limits;
  }

  std::array<std::string, kAddrObjPositions> codes_;
  int position_;  // 1..9
};

int PositionOfLevel(int Level) {
  for (int p = 1; p <= kAddrObjPositions; ++p) {
    if (HierLevels[p - 1] == Level) return p;
  }
  throw EError(Format(SBadAddrObjLevel, Level));
}

}  // namespace

void GetAddrObjCodesFromRec(TDataSet* DataSet, ComPtr<IAddrObjCodes>& Codes) {
  Contract(DataSet != nullptr && !DataSet->IsEmpty(),
           "Набор данных адресного объекта отсутствует или пуст");
  const int position = PositionOfLevel(DataSet->FieldByName(kLevelField)->AsInteger());
  std::array<std::string, kAddrObjPositions> codes;
  for (int p = 1; p <= kAddrObjPositions; ++p) {
    TField* field = DataSet->FieldByName(CodeFieldNames[p - 1]);
    std::string code = TrimSp(field->AsString());
    // An empty stored code reads as the zeros of an unused position.
    if (code.empty()) code = std::string(static_cast<size_t>(std::max(field->Size(), 1)), '0');
    codes[p - 1] = code;
  }
  Codes = ComPtr<IAddrObjCodes>(new TAddrObjCodes(codes, position));
}

void GetAddrObjCodesByKey(TCustomConnection* Connection, const std::string& AOID,
                          ComPtr<IAddrObjCodes>& Codes) {
  std::vector<std::string> fields(CodeFieldNames.begin(), CodeFieldNames.end());
  fields.push_back(kLevelField);
  Owned<TDataSet> row(
      SelectByReqStr(Connection, "ADDROBJ", GetSelectStr("AOID", slEqual, AOID), fields));
  if (row->IsEmpty()) throw EError(Format(SAddrObjNotFound, AOID.c_str()));
  GetAddrObjCodesFromRec(row.get(), Codes);
}
