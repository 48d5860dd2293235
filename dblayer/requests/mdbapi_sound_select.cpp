#include "dblayer/requests/mdbapi_sound_select.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/text/phonetic.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "descriptions/snd_name.h"

namespace mdbapi {

namespace {

// The upper end of a prefix range: a letter above every letter of a key.
constexpr char kAboveKeys = '\xE0';
constexpr size_t kMaxSoundCode = 10;

// The code's letter followed by `number` (below 0 taken as 0) in at least
// three digits.
std::string SoundBound(char letter, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", std::max(number, 0));
  return std::string(1, letter) + digits;
}

}  // namespace

trMAB* SelectSound(tMAB& set, lOperation op, int16_t field, const char* text,
                   const uint8_t* tolerance) {
  TObject* table = set.Master();
  const int companion =
      (FieldFlag(table, field) & kFlagHasSound) != 0 ? FindSoundField(table, field) : -1;
  if (companion < 1) RaiseLogged("Выборка по созвучию: неверный номер поля");
  const std::string code = Soundex(text != nullptr ? text : "").substr(0, kMaxSoundCode);
  const int n = std::stoi(code.substr(1, 3));
  const int t = tolerance != nullptr ? *tolerance : 0;
  const int32_t length = FieldLength(table, companion);
  const std::string low = SearchValue(SoundBound(code[0], n - t), length);
  const std::string high = SearchValue(SoundBound(code[0], n + t), length);
  return set.Select(op, slInRange, static_cast<int16_t>(companion), low.data(), high.data());
}

trMAB* SelectOSK(tMAB& set, lOperation op, int16_t field, const char* text) {
  TObject* table = set.Master();
  const int found = FindOSKField(table, field);
  if (found < 1) RaiseLogged("Выборка по ОСК: неверный номер поля");
  const auto companion = static_cast<int16_t>(found);
  const int32_t length = FieldLength(table, companion);
  const std::string searched = text != nullptr ? text : "";
  const std::string key = StrToOSK_OEM(searched);
  if (key.size() > 2) {
    const std::string low = SearchValue(key, length);
    const std::string high = SearchValue(key + kAboveKeys, length);
    return set.Select(op, slInRange, companion, low.data(), high.data());
  }
  // A short key says little: the names that begin with the text itself are
  // taken as well, chosen within a copy of the set as the key's are.
  Owned<tMAB> copy(CopyRelTable(&set));
  const std::string low = SearchValue(searched, length);
  const std::string high = SearchValue(searched + kAboveKeys, length);
  trMAB* own =
      copy->Select(static_cast<lOperation>(op & 3), slInRange, companion, low.data(), high.data());
  const std::string value = SearchValue(key, length);
  trMAB* answer = set.Select(op, slEqual, companion, value.data(), nullptr);
  Owned<trMAB> fresh(answer != &set ? answer : nullptr);
  answer->LogicOper(opOr, own);
  fresh.release();
  return answer;
}

}  // namespace mdbapi
