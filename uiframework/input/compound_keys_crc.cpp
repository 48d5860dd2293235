/*
 * Computes a CRC over the field values that form a compound key, stores it in the key's check-sum
 * field and uses that field to narrow the search for duplicates. Both public functions send an
 * event on the key and pass a default handler, so a key can have its sum built or checked
 * differently. One counter runs through the key's items, so their order is part of the result. The
 * duplicate check does not recompute the sum, so CalculateCRC must run first when key values have
 * changed.
 */
#include "uiframework/input/compound_keys_crc.h"

#include <vector>

#include "core/bus/bus.h"
#include "core/checksum/crc_step.h"
#include "descriptions/native_str.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/intf_accessors.h"

namespace {

// The field's own spec, else the one its table describes.
ComPtr<IFieldSpec> FieldSpecOf(TField* Field) {
  ComPtr<IFieldSpec> spec;
  ComPtr<ITableSpec> table;
  if (TryExtractFieldSpec(Field, spec)) return spec;
  if (TryGetDataSetTableSpec(Field->DataSet(), table) &&
      table->TryGetFieldSpecByName(Field->FieldName(), spec))
    return spec;
  return ExtractFieldSpec(Field);
}

}  // namespace

void TDBCRCCounter::Count(const std::string& Text) {
  const std::string oem = os::AnsiToOem(Text);
  Count(oem.data(), static_cast<uint16_t>(oem.size()));
}

void TDBCRCCounter::Count(int16_t Value) {
  // The shift works on the unsigned value, so a negative number brings no sign bits into the
  // bytes. The year 2024 (0x07E8) is counted as E8, then 07.
  const auto v = static_cast<uint16_t>(Value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
  Count(bytes, 2);
}

void TDBCRCCounter::Count(TField* Field) {
  ComPtr<IDataTypeSpec> type = FieldSpecOf(Field)->GetDataTypeSpec();
  const DataType id = type->GetTypeId();
  // Texts and memos vary in length, so only their actual characters count, without padding.
  if (id == indASCII || id == indMemo) {
    Count(Field->Text());
    return;
  }
  const std::string text = id == indDate ? Field->DisplayText() : Field->Text();
  const auto size = static_cast<uint16_t>(type->GetSize());
  // The buffer starts zeroed, so bytes that StrToNative leaves untouched enter the sum as 0 and
  // equal values give equal sums. The one extra byte is never counted.
  std::vector<uint8_t> native(size + 1u, 0);
  StrToNative(text, type.get(), native.data());
  Count(native.data(), size);
}

void TDBCRCCounter::Count(const void* Buffer, uint16_t Length) {
  Value = UpDateCRC(Value, Buffer, Length);
}

namespace {

void DefaultCount(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundControl_CRC*>(event.Data);
  for (int i = 0; i < data->Key->GetCount(); ++i) {
    TCompoundFieldSpec* item = data->Key->GetItem(i);
    if (item->YearOnly) {
      data->Counter->Count(GetYearFromDate(data->DataSet, item->FieldName));
    } else {
      data->Counter->Count(data->DataSet->FieldByName(item->FieldName));
    }
  }
}

void DefaultCheckCRC(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundControl*>(event.Data);
  TCompoundKey* key = data->Key;
  if (!key->CRCFieldName.empty()) {
    // A temporary key whose only item is the check-sum field makes the first search compare
    // nothing but the sums.
    TCompoundKey sum({new TCompoundFieldSpec(key->CRCFieldName, false)}, key->TableName);
    tRootReq* request = nullptr;
    const bool collides = AreDuplicatesExist(data->DataSet, &sum, request);
    FreeRequest(request);
    if (!collides) return;
  }
  // Reached without a check-sum field or after a collision. Different keys can share a sum, so
  // only this full comparison decides.
  CheckKeyDuplicates(data->DataSet, key, true);
}

}  // namespace

void CalculateCRC(TDataSet* DataSet, TCompoundKey* Key) {
  if (Key->CRCFieldName.empty()) return;
  TDBCRCCounter counter;
  TEvent_CompoundControl_CRC data{DataSet, Key, &counter};
  SendEventEx(Key, kEvCountCompoundKeyCRC, &data, ProcToEventHandler(&DefaultCount));
  // The cast keeps the bits: a key of nothing but empty texts leaves the counter at FFFFFFFF and
  // stores -1.
  DataSet->FieldByName(Key->CRCFieldName)->SetAsInteger(static_cast<int32_t>(counter.Value));
}

void CheckKeyDuplicatesCRC(TDataSet* DataSet, TCompoundKey* Key) {
  TEvent_CompoundControl data{DataSet, Key};
  SendEventEx(Key, kEvCheckCompoundKeyCRC, &data, ProcToEventHandler(&DefaultCheckCRC));
}
