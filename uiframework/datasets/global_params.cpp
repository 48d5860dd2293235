/*
 * Answers the request layer's questions about global parameters from two sources, the
 * configuration record and three session values. Each provider is a procedure that keeps the one
 * installed before it and hands on what it does not know. Counts add up along the chain, while
 * names, addresses, types and specs come from the first provider that recognises the parameter.
 * Session date and time live in shared variables, refreshed when an application of a request
 * starts.
 */
#include "uiframework/datasets/global_params.h"

#include <array>

#include "core/dates/sdate.h"
#include "core/text/short_str.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_const.h"
#include "descriptions/db_const.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/fconfig.h"

namespace {

constexpr int32_t kSpecBrowse = 0x4;

// Asks the earlier procedure, or gives none when this provider is the first in the chain.
intptr_t Pass(TFieldInfoProc previous, void* data, int16_t kind, const std::string& name,
              int32_t index, intptr_t none) {
  return previous != nullptr ? previous(data, kind, name, index) : none;
}

// Allocates a new short string on each call, also for an empty name, so the caller can free the
// answer in the same way.
intptr_t NameAnswer(const std::string& name) {
  return reinterpret_cast<intptr_t>(NewShortStr(name));
}

// --- configuration ---

TFieldInfoProc gCnfPrevious = nullptr;

// Needs an existing FConfigure; both callers test it first.
bool IsBrowsable(int16_t n) { return (FConfigure->FieldSpecific(n) & kSpecBrowse) != 0; }

int32_t BrowsableCount() {
  if (FConfigure == nullptr) return 0;
  int32_t count = 0;
  for (int16_t n = 1; n <= FConfigure->FieldNum(); ++n) count += IsBrowsable(n) ? 1 : 0;
  return count;
}

// The field of the index-th browsable field (1-based); 0 when none.
int16_t BrowsableField(int32_t index) {
  if (FConfigure == nullptr || index < 1) return 0;
  for (int16_t n = 1; n <= FConfigure->FieldNum(); ++n) {
    // The index drops only on browsable fields. With fields 2 and 4 browsable and index 2, field 2
    // lowers it to 1 and field 4 to 0, so 4 is returned.
    if (IsBrowsable(n) && --index == 0) return n;
  }
  return 0;
}

intptr_t CnfFieldInfo(void* data, int16_t kind, const std::string& name, int32_t index) {
  TFieldInfoProc prev = gCnfPrevious;
  switch (kind) {
    case kFiCount:
      return BrowsableCount() + Pass(prev, data, kind, name, index, 0);
    case kFiParamNumber: {
      int16_t n = IsDefault(name);
      if (n < 0 && prev != nullptr) return prev(data, kind, name, index);
      return n;
    }
    case kFiName:
    case kFiTitle: {
      // The earlier procedure's parameters come first. If it counts 3, index 4 becomes own index
      // 1, while index 2 becomes -1, finds no field and goes on to that procedure with its
      // original value.
      int32_t own =
          prev != nullptr ? index - static_cast<int32_t>(prev(data, kFiCount, "", 0)) : index;
      int16_t n = BrowsableField(own);
      if (n > 0) return NameAnswer(FConfigure->FieldName(n));
      return prev != nullptr ? prev(data, kind, name, index) : NameAnswer("");
    }
    case kFiValueAddr:
    case kFiDataType:
    case kFiSpec:
    case kFiParamFlags: {
      // Looked up by name among all fields of the record, so a field without the browse bit is
      // answered too. Without a record the number is -2 and the question is passed on.
      int16_t n = IsDefault(name);
      if (n <= 0) return Pass(prev, data, kind, name, kind == kFiValueAddr ? 0 : index, 0);
      if (kind == kFiValueAddr) return reinterpret_cast<intptr_t>(mdbapi::FieldAddr(FConfigure, n));
      if (kind == kFiDataType) return mdbapi::FieldType(FConfigure, n);
      if (kind == kFiSpec) return mdbapi::FieldSpec(FConfigure, n);
      return mdbapi::FieldFlag(FConfigure, n);
    }
    default:
      return Pass(prev, data, kind, name, index, 0);
  }
}

// --- session ---

TFieldInfoProc gSnsPrevious = nullptr;
// Value addresses of these variables are handed out, so they have static storage: a refresh
// changes the contents while the address stays valid.
SDate gSessionDate = 0;
STime gSessionTime = 0;

// The position is the parameter number that SessionValue switches on: 1 the user code, 2 the time,
// 3 the date. Reordering the names means changing SessionValue as well.
constexpr std::array<const char*, 3> kSessionNames = {"КодПользов", "Текущее Время",
                                                      "Текущая Дата"};

int32_t SessionNumber(const std::string& name) {
  for (size_t i = 0; i < kSessionNames.size(); ++i) {
    if (AnsiSameText(name, kSessionNames[i])) return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

// Expects a number from 1 to 3; anything other than 1 or 2 is treated as the date.
intptr_t SessionValue(int32_t number, int16_t kind) {
  switch (kind) {
    case kFiValueAddr:
      if (number == 1) return reinterpret_cast<intptr_t>(&UserPrivateCode);
      return number == 2 ? reinterpret_cast<intptr_t>(&gSessionTime)
                         : reinterpret_cast<intptr_t>(&gSessionDate);
    case kFiDataType:
      return number == 1 ? UserPrivateCodeType : number == 2 ? uint8_t{indTime} : uint8_t{indDate};
    case kFiSpec:
      return number == 1 ? UserPrivateCodeSize : LenArray[number == 2 ? indTime : indDate];
    default:
      return 0x2000;
  }
}

intptr_t SnsFieldInfo(void* data, int16_t kind, const std::string& name, int32_t index) {
  TFieldInfoProc prev = gSnsPrevious;
  switch (kind) {
    case kFiCount:
      return static_cast<intptr_t>(kSessionNames.size()) + Pass(prev, data, kind, name, index, 0);
    case kFiParamNumber: {
      int32_t number = SessionNumber(name);
      if (number > 0) return number;
      // An unknown name gives -1 at the end of the chain, since 0 is what SessionNumber uses for
      // no match.
      return Pass(prev, data, kind, name, index, -1);
    }
    case kFiName:
    case kFiTitle: {
      int32_t own =
          prev != nullptr ? index - static_cast<int32_t>(prev(data, kFiCount, "", 0)) : index;
      if (own >= 1 && own <= static_cast<int32_t>(kSessionNames.size())) {
        return NameAnswer(kSessionNames[own - 1]);
      }
      return prev != nullptr ? prev(data, kind, name, index) : NameAnswer("");
    }
    case kFiValueAddr:
    case kFiDataType:
    case kFiSpec:
    case kFiParamFlags: {
      int32_t number = SessionNumber(name);
      if (number > 0) return SessionValue(number, kind);
      return Pass(prev, data, kind, name, kind == kFiValueAddr ? 0 : index, 0);
    }
    // Reaches this provider through the default branch of the configuration provider when that one
    // stands in front. Both values are taken here, so reads during one application agree.
    case kFiApplyStart:
      gSessionDate = Today();
      gSessionTime = CurrentTime();
      return 0;
    default:
      return Pass(prev, data, kind, name, index, 0);
  }
}

}  // namespace

// Call once: a second call would store this provider, directly or through the chain, as its own
// predecessor, and a question passed on would recurse without end. The same holds for
// InstallCnfParam.
void InstallSnsParam() {
  gSnsPrevious = AppFieldInfoProc;
  AppFieldInfoProc = &SnsFieldInfo;
}

void InstallCnfParam() {
  gCnfPrevious = AppFieldInfoProc;
  AppFieldInfoProc = &CnfFieldInfo;
}
