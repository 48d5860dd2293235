// The field-comparison kind: operands, set-up, checks, copy, parameter
// answers and text.
#include "dblayer/requests/record_req.h"

#include "core/dates/sdate.h"
#include "core/text/words.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/number_text.h"

namespace {

constexpr TypeClassMask kEveryClass = 0x1FE;  // every class but tcNone

TypeClass ClassOf(const tRecordRequestHnd& h, int slot) { return GetTypeClass(h.OperandType(slot)); }

// An operand slot without a usable field has class tcNone and fits any mask, so an empty slot does
// not rule out a comparison class by itself.
bool Fits(TypeClass c, TypeClassMask mask) { return c == tcNone || (mask & tcm(c)) != 0; }

// Indexed by Operation, so the order must stay that of opEq to opGe.
const char* const kOperations[] = {"равно", "не равно", "меньше", "меньше или равно", "больше", "больше или равно"};

std::string Part(int32_t n, const char* one, const char* few, const char* many) {
  return std::to_string(n) + " " + GetWordForm(n, one, few, many);
}

void Join(std::string& text, const std::string& part) {
  if (!text.empty()) text += " ";
  text += part;
}

// The new handler is not stored here: its constructor hangs it on the request's events, and the
// kEvBeforeFree one closes it together with the node.
const tUserKind kRecordKind{kRecordKindId, "Сравнение полей", [](tUserReq* req) { new tRecordRequestHnd(req); }};

}  // namespace

TypeClass GetTypeClass(uint8_t type) {
  switch (BaseType(type)) {
    case indASCII:
    case indChar:
    case indStr:
      return tcText;
    case indDate:
      return tcDate;
    case indTime:
      return tcTime;
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indLargeInt:
      return tcInteger;
    case indSingle:
    case indReal:
    case indComp:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return tcReal;
    case indCode:
      return tcCode;
    case indRecordId:
      return tcRecordId;
    default:
      return tcNone;
  }
}

int16_t GetAnyField(TObject* descr, TypeClassMask mask) {
  if (descr == nullptr) return -1;
  const int count = mdbapi::FieldCount(descr);
  for (int n = 1; n <= count; ++n) {
    if ((mask & tcm(GetTypeClass(mdbapi::FieldType(descr, n)))) != 0) return static_cast<int16_t>(n);
  }
  return -1;
}

PTransferInfo GetAnyFieldTransInfo(TObject* descr, TypeClassMask mask) {
  const int16_t field = GetAnyField(descr, mask);
  if (field < 0) return nullptr;
  PTransferInfo path = NewTransInfo(1);
  // The path begins at the descriptor itself. Correct compares this first Table with the
  // descriptor of the request's table to tell whether an operand still belongs to it.
  path->Items[0] = {descr, -1, field};
  return path;
}

tRecordRequestHnd::tRecordRequestHnd(tUserReq* req) : Req(req) {
  using H = tRecordRequestHnd;
  InstallEventHandler(req, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(req, kEvUserReqInit, TComEventHandler::Bind<&H::hnd_Init>(this));
  InstallEventHandler(req, kEvUserReqCopy, TComEventHandler::Bind<&H::hnd_Copy>(this));
  InstallEventHandler(req, kEvUserReqApply, TComEventHandler::Bind<&H::hnd_Apply>(this));
  InstallEventHandler(req, kEvUserReqVisParams, TComEventHandler::Bind<&H::hnd_Text>(this));
  InstallEventHandler(req, kEvUserReqReCalc, TComEventHandler::Bind<&H::hnd_ReCalc>(this));
  InstallEventHandler(req, kEvUserReqSetUp, TComEventHandler::Bind<&H::hnd_SetUp>(this));
  InstallEventHandler(req, kEvGetRecordHandler, TComEventHandler::Bind<&H::hnd_Get>(this));
  InstallEventHandler(req, kEvUserReqCanChangeParam, TComEventHandler::Bind<&H::hnd_CanChange>(this));
}

tRecordRequestHnd::~tRecordRequestHnd() {
  for (PTransferInfo& path : operands_) DisposeTransInfo(path);
}

// The old path is disposed of first, so `path` must be neither the one already in this slot nor
// one held by another slot; callers pass a new path, a copy or null. The slot is not checked and
// has to be 1 to 4.
void tRecordRequestHnd::SetOperand(int slot, PTransferInfo path) {
  DisposeTransInfo(operands_[slot - 1]);
  operands_[slot - 1] = path;
}

DataType tRecordRequestHnd::OperandType(int slot) const {
  if (slot < 1 || slot > 4 || operands_[slot - 1] == nullptr || operands_[slot - 1]->Items.empty()) return indNone;
  // The last step of a path names the compared field; the steps before it only lead to its table.
  const tTransferEntry& last = operands_[slot - 1]->Items.back();
  if (last.Table == nullptr || last.DstField < 1) return indNone;
  return BaseType(mdbapi::FieldType(mdbapi::DescrOf(last.Table), last.DstField));
}

uint16_t tRecordRequestHnd::OperandLen(int slot) const {
  // OperandType has already checked the slot number, the path and its last step, so the access
  // below needs no checks of its own.
  if (OperandType(slot) == indNone) return 0;
  const tTransferEntry& last = operands_[slot - 1]->Items.back();
  return static_cast<uint16_t>(mdbapi::FieldLength(mdbapi::DescrOf(last.Table), last.DstField));
}

// Derives the class from operands 1 and 2. The combined date-time class is not chosen here, only
// kept while operands 1 and 2 fit dates and 3 and 4 fit times, or else dropped to 0, which Correct
// and ApplyRecordRequest treat as not comparable.
void tRecordRequestHnd::CheckCompareType() {
  const TypeClass c[4] = {ClassOf(*this, 1), ClassOf(*this, 2), ClassOf(*this, 3), ClassOf(*this, 4)};
  if (CompareType == tcDateTime) {
    const bool stays = Fits(c[0], tcm(tcDate)) && Fits(c[1], tcm(tcDate)) && Fits(c[2], tcm(tcTime)) &&
                       Fits(c[3], tcm(tcTime));
    if (!stays) CompareType = 0;
    return;
  }
  const auto both = [&](TypeClassMask mask) { return Fits(c[0], mask) && Fits(c[1], mask); };
  // Numbers come first because their two classes mix: integer with integer gives tcInteger,
  // integer with real gives tcReal. Two empty operands also end here, as tcInteger.
  if (both(tcm(tcInteger) | tcm(tcReal))) {
    CompareType = both(tcm(tcInteger)) ? tcInteger : tcReal;
  } else {
    CompareType = 0;
    // At least one operand has a class at this point, so at most one entry can match and the order
    // of the list does not matter. Text with an empty slot gives tcText; text with a date matches
    // nothing and leaves 0.
    for (TypeClass k : {tcText, tcTime, tcDate, tcCode, tcRecordId}) {
      if (both(tcm(k))) {
        CompareType = k;
        break;
      }
    }
  }
}

// Slots 1 to 4 hold years, months, days and seconds for dates; for other classes slot 1 alone
// holds the difference. The answer depends on CompareType, so CheckCompareType has to run first
// after an operand change.
TypeClassMask tRecordRequestHnd::SlotMask(int slot) const {
  if (slot == 2 || slot == 3) return tcm(tcInteger);
  if (slot == 4) return tcm(tcTime);
  switch (CompareType) {
    case tcReal:
      // A real difference may come from an integer parameter: the mask is 2 | 4 = 6. The reverse
      // is not allowed, an integer comparison accepts mask 2 only.
      return tcm(tcInteger) | tcm(tcReal);
    case tcDate:
    case tcDateTime:
      return tcm(tcInteger);
    default:
      return tcm(static_cast<TypeClass>(CompareType));
  }
}

void tRecordRequestHnd::CheckParam(int slot, TypeClassMask mask) {
  if (slot < 1 || slot > 4 || ParamType[slot - 1] == ptConst) return;
  std::string& name = ParamName[slot - 1];
  bool good = false;
  if (ParamType[slot - 1] == ptParamRec) {
    tIARecord* params = Req != nullptr ? Req->GetParamRec() : nullptr;
    const int16_t n = params != nullptr ? params->FieldFromName(name) : -1;
    // The number is tested before FieldType is called, so an unknown name, which gives no field
    // number from 1 up, ends as a bad parameter.
    good = n >= 1 && (mask & tcm(GetTypeClass(params->FieldType(n)))) != 0;
  } else if (ParamType[slot - 1] == ptGlobal) {
    tRootReq* root = Req != nullptr ? Req->GetRoot() : nullptr;
    good = root != nullptr && root->FieldInfo() &&
           (mask & tcm(GetTypeClass(static_cast<uint8_t>(root->FieldInfo()(kFiDataType, name, 0))))) != 0;
  }
  // The slot falls back to its constant, so the values in vYears to vReal take effect again in
  // place of the parameter.
  if (!good) {
    name.clear();
    ParamType[slot - 1] = ptConst;
  }
}

void tRecordRequestHnd::Reset() {
  DifferenceType = dtNone;
  for (int s = 0; s < 4; ++s) {
    ParamName[s].clear();
    ParamType[s] = ptConst;
    SetOperand(s + 1, nullptr);
  }
  vYears = vMonths = vDays = vTime = 0;
  vReal = 0;
  Operation = opEq;
  if (Req == nullptr) return;
  TObject* table = Req->GetTable();
  PTransferInfo first = GetAnyFieldTransInfo(table != nullptr ? mdbapi::DescrOf(table) : nullptr, kEveryClass);
  SetOperand(1, first);
  // Each slot frees its own path, so operand 2 gets a copy; sharing `first` would dispose of it
  // twice.
  SetOperand(2, first != nullptr ? CopyTransInfo(first) : nullptr);
  CheckCompareType();
}

bool tRecordRequestHnd::UsesParams() const {
  // Counts the slots the current class reads: years, months, days and time for date-time, the
  // first three for a date, one otherwise. Leftover parameters in later slots are ignored.
  const int used = CompareType == tcDateTime ? 4 : CompareType == tcDate ? 3 : 1;
  for (int s = 0; s < used; ++s) {
    if (ParamType[s] != ptConst) return true;
  }
  return false;
}

// Checks and repairs in one pass, so a call can change operands, difference type and parameters
// even when it returns true. On false, hnd_SetUp discards the state through Reset.
bool tRecordRequestHnd::Correct() {
  if (Req == nullptr) return true;
  TObject* table = Req->GetTable();
  TObject* descr = table != nullptr ? mdbapi::DescrOf(table) : nullptr;
  for (int s = 1; s <= 4; ++s) {
    const tTransferInfo* path = operands_[s - 1];
    if (path == nullptr || path->Items.empty()) continue;
    if (path->Items.front().Table == descr) continue;
    // Operands 1 and 2 are needed by every comparison, 3 and 4 only by date-time. A foreign path
    // in an unused slot is simply dropped instead of failing the request.
    if (s <= 2 || CompareType == tcDateTime) return false;
    SetOperand(s, nullptr);
  }
  if (Operation > opGe || DifferenceType > dtAtMost) return false;
  if (Operation == opLe || Operation == opGe) {
    // With "or equal" operations a distance of 0 must pass, so an exact difference becomes an
    // upper bound and a lower bound is removed. KeepOrdered and KeepMoments rely on this: for opLe
    // and opGe they accept only dtNone and dtAtMost.
    if (DifferenceType == dtEqual) DifferenceType = dtAtMost;
    if (DifferenceType == dtAtLeast) DifferenceType = dtNone;
  }
  // Must come before the parameter checks, since SlotMask reads the class computed here.
  CheckCompareType();
  if (CompareType == 0) return false;
  // Equality tests and the text, code and record id classes take no difference, so their
  // parameters are left unchecked.
  if (Operation <= opNe || CompareType == tcText || CompareType == tcCode || CompareType == tcRecordId) return true;
  CheckParam(1, SlotMask(1));
  if (CompareType == tcDate || CompareType == tcDateTime) {
    CheckParam(2, SlotMask(2));
    CheckParam(3, SlotMask(3));
  }
  if (CompareType == tcDateTime) CheckParam(4, SlotMask(4));
  return true;
}

void tRecordRequestHnd::hnd_Init(TComEvent& /*event*/) { Reset(); }

void tRecordRequestHnd::hnd_SetUp(TComEvent& /*event*/) {
  if (!Correct()) Reset();
}

void tRecordRequestHnd::hnd_ReCalc(TComEvent& /*event*/) {
  const bool global = ParamType[0] == ptGlobal || ParamType[1] == ptGlobal ||
                      (CompareType == tcDateTime && (ParamType[2] == ptGlobal || ParamType[3] == ptGlobal));
  tRootReq* root = Req->GetRoot();
  if (global && root != nullptr && root->FieldInfo()) root->FieldInfo()(kFiApplyStart, "", 0);
}

void tRecordRequestHnd::hnd_Copy(TComEvent& event) {
  auto* copy = *static_cast<tUserReq**>(event.Data);
  if (copy == nullptr) return;
  // The constructor binds the new handler to the copied node, which then owns its lifetime. Paths
  // are duplicated because each handler frees its own.
  auto* other = new tRecordRequestHnd(copy);
  for (int s = 1; s <= 4; ++s) other->SetOperand(s, operands_[s - 1] != nullptr ? CopyTransInfo(operands_[s - 1]) : nullptr);
  other->Operation = Operation;
  other->DifferenceType = DifferenceType;
  for (int s = 0; s < 4; ++s) {
    other->ParamName[s] = ParamName[s];
    other->ParamType[s] = ParamType[s];
  }
  other->vYears = vYears;
  other->vMonths = vMonths;
  other->vDays = vDays;
  other->vTime = vTime;
  other->vReal = vReal;
  // Copied rather than recomputed, since CheckCompareType cannot arrive at tcDateTime from the
  // operands.
  other->CompareType = CompareType;
}

void tRecordRequestHnd::hnd_Get(TComEvent& event) { *static_cast<tRecordRequestHnd**>(event.Data) = this; }

void tRecordRequestHnd::hnd_CanChange(TComEvent& event) {
  // Other handlers answer first; once one has refused the change, the user is not asked again
  // here.
  PassEvent(event);
  auto* data = static_cast<tUserReqCanChangeData*>(event.Data);
  if (!data->Result) return;
  int slot = 0;
  for (int s = 1; s <= 4 && slot == 0; ++s) {
    if (ParamType[s - 1] != ptConst && ParamName[s - 1] == data->Name) slot = s;
  }
  if (slot == 0) return;
  std::string& name = ParamName[slot - 1];
  switch (data->Mode) {
    case 0:
      if (AskOkCancel("Удаляемый параметр используется в запросе. Продолжить?")) {
        // The cleared name no longer refers to the deleted parameter, and it also keeps the
        // renaming at the end from running.
        name.clear();
      } else {
        data->Result = false;
      }
      break;
    case 1:
      // The changed parameter still has a class this slot accepts, so no question is needed and
      // the slot just follows a possible new name below.
      if (data->Descr != nullptr && (SlotMask(slot) & tcm(GetTypeClass(data->Descr->Type))) != 0) break;
      if (AskOkCancel("Изменяемый параметр используется в запросе. Продолжить?")) {
        name.clear();
      } else {
        data->Result = false;
      }
      break;
    default:
      data->Result = false;
  }
  // Reached with a non-empty name only when the parameter stays in use; the slot then takes over
  // its current name.
  if (data->Result && !name.empty() && data->Descr != nullptr) name = data->Descr->Name;
}

std::string DifferenceDateText(int32_t years, int32_t months, int32_t days) {
  std::string text;
  const auto low16 = [](int32_t n) { return static_cast<int32_t>(static_cast<uint16_t>(n)); };
  if (years != 0) Join(text, Part(low16(years), "год", "года", "лет"));
  if (months != 0) Join(text, Part(low16(months), "месяц", "месяца", "месяцев"));
  // This noun has one form for both the "few" and the "many" count, hence the repeated word.
  if (days != 0) Join(text, Part(low16(days), "сутки", "суток", "суток"));
  return text;
}

// The words stand in the accusative because they follow "на" in DifferenceText. For example, 3661
// seconds give "1 час 1 минуту 1 секунду", and 0 gives an empty text, which the caller replaces.
std::string DifferenceTimeText(int32_t seconds) {
  int h = 0, m = 0, s = 0;
  TimeToHMS(seconds, h, m, s);
  std::string text;
  if (h != 0) Join(text, Part(h, "час", "часа", "часов"));
  if (m != 0) Join(text, Part(m, "минуту", "минуты", "минут"));
  if (s != 0) Join(text, Part(s, "секунду", "секунды", "секунд"));
  return text;
}

std::string tRecordRequestHnd::OperandText(int slot) const {
  const tTransferInfo* path = operands_[slot - 1];
  if (path == nullptr || OperandType(slot) == indNone) return "<нет>";
  const tTransferEntry& last = path->Items.back();
  std::string text = mdbapi::FieldName(mdbapi::DescrOf(last.Table), last.DstField);
  const std::string pathName = GetSpecifyName(path);
  if (!pathName.empty()) text += " [" + pathName + "]";
  return text;
}

std::string tRecordRequestHnd::DifferenceText() const {
  std::string d;
  if (DifferenceType == dtNone) {
    d = "на произвольное значение";
  } else if (UsesParams()) {
    // A date difference can mix constants and parameters over several slots, so no single name is
    // shown.
    if (CompareType == tcDate || CompareType == tcDateTime) {
      d = std::string(1, kMark1) + "значение/параметры";
    } else {
      d = std::string(1, kMark1) + (ParamType[0] == ptParamRec ? "параметр запроса" : "параметр") + kMark1 +
          ParamName[0];
    }
  } else {
    std::string v;
    switch (CompareType) {
      case tcInteger:
        v = std::to_string(vYears);
        break;
      case tcReal:
        v = FloatToStr(static_cast<double>(vReal));
        break;
      case tcDate:
        v = DifferenceDateText(vYears, vMonths, vDays);
        if (v.empty()) v = "0 суток";
        break;
      case tcTime:
        v = DifferenceTimeText(vTime);
        if (v.empty()) v = "0 секунд";
        break;
      case tcDateTime: {
        v = DifferenceDateText(vYears, vMonths, vDays);
        const std::string t = DifferenceTimeText(vTime);
        if (!t.empty()) v += v.empty() ? t : " " + t;
        if (v.empty()) v = "0 суток";
        break;
      }
      default:
        return "";
    }
    d = std::string(1, kMark1) + v;
    // Every branch leaves a mark at the front of `d`, which the prefixes below need as separator.
    // An integer difference of at least 5 reads "не менее чем на", mark, "значение", mark, "5".
    if (CompareType != tcDate && CompareType != tcDateTime) d = std::string(1, kMark1) + "значение" + d;
  }
  switch (DifferenceType) {
    case dtEqual:
      if (Operation == opLe || Operation == opGe) return "";
      return "на" + d;
    case dtAtLeast:
      return "не менее чем на" + d;
    case dtAtMost:
      return "не более чем на" + d;
    default:
      return d;
  }
}

void tRecordRequestHnd::hnd_Text(TComEvent& event) {
  std::string& text = static_cast<tUserReqVisData*>(event.Data)->Text;
  if (Req->HasPath()) text += "для свойства [" + Req->GetSpecifyName() + "]";
  std::string head = std::string(1, kMark2) + (CompareType == tcDateTime ? "дата-время" : "поле");
  // An existing text that ends with the closing mark is continued: that mark is removed and the
  // new heading starts with kMark1 instead of kMark2.
  if (!text.empty() && text.back() == kMark3) {
    text.pop_back();
    head[0] = kMark1;
  }
  text += head + kMark1;
  const std::string word = Operation <= opGe ? kOperations[Operation] : "";
  // The strict words "меньше" and "больше" take the genitive; the others end in "равно" and take
  // the dative.
  const char* fieldWord = Operation == opLt || Operation == opGt ? "поля" : "полю";
  if (CompareType == tcDateTime) {
    text += OperandText(1) + kMark3 + "-" + kMark2 + OperandText(3) + kMark1 + word + kMark1 + OperandText(2) +
            kMark3 + "-" + kMark2 + OperandText(4) + kMark3;
  } else {
    text += OperandText(1) + kMark1 + word + kMark3 + fieldWord + kMark2 + OperandText(2) + kMark3;
  }
  // The same cases in which Correct skips the difference parameters: no difference is described
  // where none is applied.
  if (Operation < opLt || Operation > opGe || CompareType == tcText || CompareType == tcCode ||
      CompareType == tcRecordId) {
    return;
  }
  const std::string d = DifferenceText();
  if (d.empty()) return;
  // The closing mark written above becomes a separator, and a new one is put after the difference.
  text.back() = kMark1;
  text += d + kMark3;
}

void tRecordRequestHnd::hnd_Apply(TComEvent& event) {
  auto* data = static_cast<tUserReqApplyData*>(event.Data);
  data->Failed = !ApplyRecordRequest(*this, *data);
}

tRecordRequestHnd* GetRecRequest(tUserReq* req) { return FindKindHandler<tRecordRequestHnd>(req, kEvGetRecordHandler); }

void RegisterRecordKind() { RegisterKind(kRecordKind); }
void UnRegisterRecordKind() { UnRegisterKind(kRecordKind); }
