// A key's check sum: a table with many records can keep the CRC-32 of a
// key's values in a field of its own, so that a post searches that one
// indexed field first and runs the full search only when the sum collides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/object.h"
#include "uiframework/input/compound_keys.h"

class TField;

// CRC-32 (reflected EDB88320) from FFFFFFFF, without the final inversion;
// every Count continues the same value.
class TDBCRCCounter : public TObject {
  KALO_CLASS(TDBCRCCounter, TObject)
 public:
  void Clear() { Value = 0xFFFFFFFFu; }
  // The text in the OEM code page; an empty text adds nothing.
  void Count(const std::string& Text);
  // Two bytes, little-endian.
  void Count(int16_t Value);
  // The field's stored bytes: texts and memos their OEM text (nothing when
  // empty), dates by their display text, others the type's whole size.
  void Count(TField* Field);
  void Count(const void* Buffer, uint16_t Length);

  uint32_t Value = 0xFFFFFFFFu;
};

// On the key: its check sum (data TEvent_CompoundControl_CRC; default: the
// items in order, a year-only item as the two bytes of its year).
inline constexpr std::string_view kEvCountCompoundKeyCRC = "5H1S9GKOB";
struct TEvent_CompoundControl_CRC {
  TDataSet* DataSet = nullptr;
  TCompoundKey* Key = nullptr;
  TDBCRCCounter* Counter = nullptr;
};

// Stores the key's sum into its CRCFieldName (nothing without one).
void CalculateCRC(TDataSet* DataSet, TCompoundKey* Key);
// Sends kEvCheckCompoundKeyCRC: with a check-sum field, the full check only
// when another record has the same sum.
void CheckKeyDuplicatesCRC(TDataSet* DataSet, TCompoundKey* Key);
