// The phrases of request texts, the field-information procedures and the
// type rules of limits.
#include "dblayer/requests/req_const.h"

#include <array>
#include <utility>

namespace {

// Entries are found by the operation's number, so their order must follow RequestType: number 1538
// is 1536 + 2 and gives entry 2, "равно".
constexpr std::array<const char*, 34> kOpPhrase = {
    "",
    "между (без границ)",
    "равно",
    "больше",
    "больше или равно",
    "между",
    "меньше",
    "меньше или равно",
    "не лежит между (с границами)",
    "не равно",
    "не больше",
    "не лежит между (без границ)",
    "не меньше",
    "совпадает (с уч. рег.)",
    "совпадает (без уч. рег.)",
    "подчинено",
    "подчинено или равно",
    "лист",
    "лист или равно",
    "подчиненно непосредственно",
    "подчиненно непосредственно или равно",
    "в списке",
    "не входит в список",
    "присутствует",
    "отсутствует",
    "повторяется",
    "не повторяется",
    "условие пользователя",
    "созвучно",
    "уникально(ы)",
    "ОСК созвучно",
    "минимально",
    "максимально",
    "содержит текст по полнотекст. поиску",
};

// Runs parallel to kOpPhrase, so an operation must keep the same position in both: entry 5 pairs
// "между" with "значением".
constexpr std::array<const char*, 34> kOpValueWord = {
    "",           "значением", "значению", "значения", "значению", "значением",
    "значения",   "значению",  "значением", "значению", "значения", "значением",
    "значения",   "с шаблоном", "с шаблоном", "значению", "значению", "значения",
    "значению",   "значению",  "значению",  "значений", "значений", "значений",
    "значений",   "значения",  "значения",  "значению", "значению", "",
    "значению",   "",          "",          "с поисковым запросом",
};

// Bit 0 of the index stands for OR and bit 1 for negation: a negated OR is 1057 + 2 = 1059, entry
// 3.
constexpr std::array<const char*, 4> kLogicPhrase = {
    "все условия выполнены",
    "хотя бы одно из условий выполнено",
    "не все условия выполнены",
    "ни одно из условий не выполнено",
};

constexpr std::array<const char*, 6> kUnitWord = {
    "лет(год(а))", "месяц(ев(а))", "день(ей(я))", "квартал(ов(а))", "декад(у(ы))", "недель(ю(и))",
};

// Ordered as tRelPeriod, the six starts before the six ends. The end of a day is 1216 + 2 + 6 =
// 1224, entry 8, "завтра", in line with tRelLimit::ReCalc, which moves to the next day there.
constexpr std::array<const char*, 12> kPeriodPhrase = {
    "начало года", "начало месяца", "сегодня", "начало квартала", "начало декады", "начало недели",
    "конец года",  "конец месяца",  "завтра",  "конец квартала",  "конец декады",  "конец недели",
};

// A nullptr tells ReqString to try the next table; an empty string counts as found and ends the
// search.
template <size_t N>
const char* Entry(const std::array<const char*, N>& table, int id, int first) {
  const int i = id - first;
  return (i >= 0 && i < static_cast<int>(N)) ? table[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

TFieldInfoProc AppFieldInfoProc = nullptr;
TFieldInfoProc UserAF = UserAFNone;

intptr_t UserAFNone(void* /*data*/, int16_t /*kind*/, const std::string& /*name*/,
                    int32_t /*index*/) {
  return 0;
}

// Keeps two markers from standing side by side. After #3 a #2 also turns into #1, and a second #3
// is dropped.
void AddMarker(std::string& text, char c) {
  const char last = text.back();
  if (last == kMark1 || last == kMark2) return;
  if (last == kMark3) {
    if (c != kMark3) text.back() = kMark1;
    return;
  }
  text += c;
}

const char* ReqString(int id) {
  // The number ranges are disjoint (1056-1059, 1136-1169, 1194-1199, 1216-1227, 1536-1569), so the
  // order of the tables does not matter. A table that grows must not reach the next range.
  for (const char* s : {Entry(kLogicPhrase, id, 1056), Entry(kOpValueWord, id, 1136),
                        Entry(kUnitWord, id, 1194), Entry(kPeriodPhrase, id, 1216),
                        Entry(kOpPhrase, id, 1536)}) {
    if (s != nullptr) return s;
  }
  return "";
}

const char* OpPhrase(RequestType op) { return op <= slFullTextSearch ? ReqString(1536 + op) : ""; }

// The bound keeps a larger operation number out of the tables that follow: 58 would give 1194, a
// unit word.
const char* OpValueWord(RequestType op) {
  return op <= slFullTextSearch ? ReqString(1136 + op) : "";
}

DataType LimitType(RequestType op, DataType fieldType, bool isLow) {
  switch (op) {
    case slSound:
      // The two limits of this operation differ in type: text in the low one, a byte in the high
      // one.
      return isLow ? indASCII : indByte;
    case slOSK:
    case slWildCard:
    case slWildCase:
    case slFullTextSearch:
      return indASCII;
    case slEntryInList:
    case slNotEntryInList:
      return indLongInt;
    default:
      return fieldType;
  }
}

uint32_t LimitSpec(RequestType op, DataType type, uint32_t spec) {
  switch (op) {
    case slWildCard:
    case slWildCase:
    case slEntryInList:
    case slNotEntryInList:
    case slSound:
    case slOSK:
    case slFullTextSearch:
      return 0;
    case slInList:
    case slNotInList:
      return spec;
    default:
      // A text limit may have a length other than the field's, so its format is left open; the
      // list operations above keep the field's format even for texts.
      return type == indASCII ? 0 : spec;
  }
}

uint32_t SizeOfLimitValue(DataType type, uint32_t spec) {
  switch (type) {
    case indASCII:
    case indMemo:
    case indStr:
    case indCode:
    case indBinary:
    case indRecordId:
      // Only the low word counts as length: a spec of 0x00020014 takes 20 + 1 = 21 bytes.
      return (spec & 0xFFFF) + 1;
    default:
      return LenArray[type & 0x7F];
  }
}
