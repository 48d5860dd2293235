#include "dblayer/records/mem_record.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exception.h"

namespace {

constexpr const char* kMsgAddField = "Ошибка добавления поля в инт. запись";
constexpr size_t kLineDelta = 4;

bool HasOwnLength(DataType t) {
  return t == indASCII || t == indMemo || t == indStr || t == indCode || t == indBinary ||
         t == indRecordId;
}

bool HasTerminator(DataType t) {
  return t == indASCII || t == indMemo || t == indStr || t == indBinary;
}

std::string Short(const std::string& s) { return s.substr(0, 255); }

}  // namespace

tRecord::tRecord(int16_t count, const std::string& dataName, const std::string& dataFileName)
    : dataTitle_(Short(dataName)), dataFileName_(dataFileName.substr(0, 8)) {
  KeepsNameIndex = true;
  fields_.reserve(std::max<int16_t>(count, 0));
}

void tRecord::AddField(uint8_t type, uint16_t length, const std::string& name,
                       const std::string& fullName, const std::string& picture) {
  DataType t = BaseType(type);
  Descriptor d;
  d.type = type;
  d.declaredLen = HasOwnLength(t) ? length : LenStrArray[t];
  d.storedLen = HasTerminator(t)  ? static_cast<uint16_t>(length + 1)
                : HasOwnLength(t) ? length
                                  : LenArray[t];
  d.fullSize = static_cast<uint8_t>(length);
  if (!fields_.empty())
    d.offset = static_cast<uint16_t>(fields_.back().offset + fields_.back().storedLen);
  // Field numbers are 16-bit and so are offsets in the image: a field that
  // would wrap either is refused rather than laid over the first fields.
  size_t end = size_t{d.offset} + d.storedLen;
  if (fields_.size() >= 32767 || end > 65535 || (HasTerminator(t) && length == 65535)) {
    RaiseAnnounced(ELog(EError(kMsgAddField), 1));
  }
  d.name = Short(name);
  d.fullName = Short(fullName);
  d.picture = Short(picture);
  if (fields_.size() == fields_.capacity()) fields_.reserve(fields_.size() + kLineDelta);
  recordLen_ = static_cast<uint16_t>(recordLen_ + d.storedLen);
  FlatPlaces.push_back({d.type, d.offset});
  fields_.push_back(std::move(d));
  NamesChanged();
}

void tRecord::IntSetSpecific(int16_t n, int32_t bits) {
  Desc(n).specific = bits;
  recordLen_ = tIARecord::RecordLen();
}

void tRecord::CopyFieldDef(tIARecord* source, int16_t n) {
  DataType t = source->FieldType(n);
  uint16_t len = source->FieldLen(n);
  if (HasTerminator(t)) --len;
  AddField(source->IntFieldType(n), len, source->FieldSelfName(n), source->FullFieldSelfName(n),
           source->GetFieldPicture(n));
  int16_t m = FieldNum();
  SetSpecific(m, source->FieldSpecific(n));
  SetFullSize(m, static_cast<uint8_t>(source->FullSize(n)));
  IntSetAlias(m, source->FieldAliasName(n), source->FullFieldAliasName(n));
  // Floating fields carry decimals, codes and record identifiers their
  // information word.
  if (source->FieldCType(n) == 3) SetDecimal(m, source->GetFieldDecimals(n));
  if (t == indCode || t == indRecordId) {
    FieldInfoType info;
    source->FieldInfo(n, info);
    IntSetInfo(m, info);
  }
}

uint16_t tRecord::FormLen(int16_t n) const {
  uint16_t len = Desc(n).storedLen;
  return static_cast<uint16_t>(IntFieldCType(n) == 2 ? 2 * len : 2 * len + 1);
}

char* tRecord::GetMemForm(int16_t n) {
  Descriptor& d = Desc(n);
  if (d.range.empty()) d.range.assign(FormLen(n), '\0');
  return d.range.data();
}

void tRecord::FreeMemForm(int16_t n) { std::vector<char>().swap(Desc(n).range); }

void tRecord::SetRange(int16_t n, const void* low, const void* high) {
  int cls = IntFieldCType(n);
  if (cls == 0) return;
  uint16_t len = Desc(n).storedLen;
  char* block = GetMemForm(n) + (cls == 3 ? 1 : 0);
  std::memcpy(block, low, len);
  std::memcpy(block + len, high, len);
}

void tRecord::SetDecimal(int16_t n, uint8_t decimals) {
  if (IntFieldCType(n) == 3) GetMemForm(n)[0] = static_cast<char>(decimals);
}

uint8_t tRecord::IntGetFieldDecimals(int16_t n) const {
  const Descriptor& d = Desc(n);
  return IntFieldCType(n) == 3 && !d.range.empty() ? static_cast<uint8_t>(d.range[0]) : 0;
}

void tRecord::ReadBound(int16_t n, void* buffer, bool high) const {
  const Descriptor& d = Desc(n);
  DataType t = BaseType(d.type);
  if (t == indMemo || t == indBinary) return;
  if (d.range.empty()) {
    std::memset(buffer, 0, d.storedLen);
    return;
  }
  int cls = IntFieldCType(n);
  if (cls != 2 && cls != 3) return;
  size_t at = (cls == 3 ? 1 : 0) + (high ? d.storedLen : 0);
  std::memcpy(buffer, d.range.data() + at, d.storedLen);
}

void tRecord::IntGetFieldLow(int16_t n, void* buffer) const { ReadBound(n, buffer, false); }

void tRecord::IntGetFieldHigh(int16_t n, void* buffer) const { ReadBound(n, buffer, true); }

void tRecord::SetAlias(int16_t n, const std::string& aliasName, const std::string& aliasFullName) {
  CheckFNum(n);
  IntSetAlias(n, aliasName, aliasFullName);
}

void tRecord::SetFieldSelfName(int16_t n, const std::string& name) {
  CheckFNum(n);
  Desc(n).name = Short(name);
  NamesChanged();
}

void tRecord::SetFieldFullName(int16_t n, const std::string& name) {
  CheckFNum(n);
  Desc(n).fullName = Short(name);
}

void tRecord::IntSetAlias(int16_t n, const std::string& aliasName,
                          const std::string& aliasFullName) {
  Desc(n).aliasName = Short(aliasName);
  NamesChanged();
  Desc(n).aliasFullName = Short(aliasFullName);
}

void tRecord::SetInfo(int16_t n, FieldInfoType info) {
  CheckFNum(n);
  IntSetInfo(n, info);
}

void tRecord::IntSetInfo(int16_t n, FieldInfoType info) { Desc(n).info = info; }

uint16_t tRecord::ImageExtent() const {
  size_t extent = RecordLen();
  for (const Descriptor& d : fields_) extent = std::max<size_t>(extent, d.offset + d.storedLen);
  return static_cast<uint16_t>(extent);
}

uint16_t tRecord::IntFieldSize(int16_t n) const {
  const Descriptor& d = Desc(n);
  DataType t = BaseType(d.type);
  if (t == indASCII || t == indMemo)
    return static_cast<uint16_t>(strnlen(Data + d.offset, d.storedLen));
  if (t == indStr) return static_cast<uint8_t>(Data[d.offset]);
  return tIARecord::IntFieldSize(n);
}

std::string tRecord::IntFullFieldAliasName(int16_t n) const {
  const Descriptor& d = Desc(n);
  return d.aliasFullName.empty() ? d.aliasName : d.aliasFullName;
}

std::string tRecord::IntFullFieldSelfName(int16_t n) const {
  const Descriptor& d = Desc(n);
  return d.fullName.empty() ? d.name : d.fullName;
}

void tRecord::GetData(char* buffer) const { std::memcpy(buffer, Data, RecordLen()); }

void tRecord::SetToData(const char* buffer) { std::memcpy(Data, buffer, RecordLen()); }

void tRecord::IntGetField(int16_t n, void* buffer) const {
  const Descriptor& d = Desc(n);
  std::memcpy(buffer, Data + d.offset, d.storedLen);
  DataType t = BaseType(d.type);
  if (t == indASCII || t == indMemo || t == indBinary)
    static_cast<char*>(buffer)[d.declaredLen] = 0;
}

void tRecord::IntSetField(int16_t n, const void* buffer) {
  const Descriptor& d = Desc(n);
  size_t count = d.storedLen;
  DataType t = BaseType(d.type);
  if (t == indASCII || t == indMemo) {
    const void* nul = std::memchr(buffer, 0, d.storedLen);
    if (nul) count = static_cast<const char*>(nul) - static_cast<const char*>(buffer) + 1;
  }
  std::memcpy(Data + d.offset, buffer, count);
}

void tRecord::CopyDefinitionsTo(tRecord& target) const {
  target.fields_ = fields_;
  target.FlatPlaces = FlatPlaces;
  target.NamesChanged();
  target.recordLen_ = recordLen_;
}

Owned<tIARecord> tRecord::CopyIRec() {
  auto copy = MakeOwned<tRecord>(FieldNum(), dataTitle_, dataFileName_);
  CopyDefinitionsTo(*copy);
  return copy;
}

void tMemRecord::AllocateRecord() {
  owned_.resize(ImageExtent(), '\0');
  SetData(owned_.data());
}

void tMemRecord::SetData(char* data) {
  if (data != owned_.data()) std::vector<char>().swap(owned_);
  tRecord::SetData(data);
}

Owned<tIARecord> tMemRecord::CopyIRec() {
  Contract(Data != nullptr, "tMemRecord.CopyIRec: the record has no image");
  auto copy = MakeOwned<tMemRecord>(FieldNum(), DataName(), DataFName());
  CopyDefinitionsTo(*copy);
  copy->AllocateRecord();
  copy->SetToData(Data);
  return copy;
}
