/*
 * Builds filtered name lists for choosing where a value comes from, out of a parameter record or
 * through calls to a provider. Index counts places in the filtered list, not field or parameter
 * numbers, and stays -1 if the wanted name is missing or fails the type test.
 */
#include "uiframework/requests/param_lists.h"

#include "core/text/short_str.h"
#include "dblayer/records/int_record.h"
#include "platform/os/codepage.h"

namespace {
bool SameText(const std::string& a, const std::string& b) {
  return os::UpperCase1251(a) == os::UpperCase1251(b);
}
}  // namespace

std::vector<std::string> GetRecordFieldList(tIARecord* Record, const TItemSet& Types,
                                            int WantedSize, int& Index, const std::string& Name) {
  std::vector<std::string> names;
  Index = -1;
  for (int16_t n = 1; Record != nullptr && n <= Record->FieldNum(); ++n) {
    if (!TestTypeRecordField(Record, n, Types, WantedSize)) continue;
    // With field A of another type, B and C matching and Name "C", the result is {B, C} and Index
    // 1. Of equal names the last one sets Index.
    if (Record->FieldName(n) == Name) Index = static_cast<int>(names.size());
    names.push_back(Record->FieldName(n));
  }
  return names;
}

int SampleField(tIARecord* Record, DataType Type, int WantedSize) {
  const TItemSet types = ItemSetOf({Type});
  for (int16_t n = 1; Record != nullptr && n <= Record->FieldNum(); ++n)
    if (TestTypeRecordField(Record, n, types, WantedSize)) return n;
  return -1;
}

std::vector<std::string> GetGParamList(const tFieldInfoMethod& Provider, const TItemSet& Types,
                                       int WantedSize, int& Index, const std::string& Name) {
  std::vector<std::string> names;
  Index = -1;
  if (!Provider) return names;
  const auto count = static_cast<int32_t>(Provider(kFiCount, "", 0));
  for (int32_t i = 1; i <= count; ++i) {
    // The provider returns the name as a pointer inside an integer; the text is copied out before
    // the buffer is disposed of.
    auto* answer = reinterpret_cast<uint8_t*>(Provider(kFiName, "", i));
    const std::string name = ShortStrToString(answer);
    DisposeShortStr(answer);
    if (name.empty()) continue;
    const auto type = static_cast<int>(Provider(kFiDataType, name, 0));
    // The size is the low 16 bits of the answer: 0x30014 gives 0x14, that is 20.
    const auto size = static_cast<int>(Provider(kFiSpec, name, 0) & 0xFFFF);
    if (!TestDataType(type, size, Types, WantedSize)) continue;
    if (Index < 0 && SameText(name, Name)) Index = static_cast<int>(names.size());
    names.push_back(name);
  }
  return names;
}
