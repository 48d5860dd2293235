// Call-backs when the value of one named field of a dataset changes, by
// editing or by moving to another record, or when a value derived from it
// does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/variant.h"

enum TChangeType : uint8_t { ct_ValueChange, ct_RecordChange };
// Bit n stands for the change type of ordinal n.
using TSetOfChangeType = uint8_t;
constexpr TSetOfChangeType ChangeTypeBit(TChangeType Type) {
  return static_cast<TSetOfChangeType>(1u << Type);
}
inline constexpr TSetOfChangeType kAllChangeTypes = 3;

// On a field-value notifier (data: TEvent_FieldValueChanged; default: its
// OnValueChanged) and on a related-value notifier (data:
// TEvent_RelatedValueChanged; default: its OnValueChanged).
inline constexpr std::string_view kEvFieldValueChanged = "HHZ9B57F";
inline constexpr std::string_view kEvRelatedValueChanged = "JJS7I7IOB";

using TValueChangedEvent =
    Delegate<void(TField* AField, const Variant& APrevValue, TChangeType AChangeType)>;
struct TEvent_FieldValueChanged {
  TField* Field = nullptr;
  Variant PrevValue;
  TChangeType ChangeType = ct_ValueChange;
};

class TFHDataSetFieldValueChangeNotifier : public TSBaseClass {
  KALO_CLASS(TFHDataSetFieldValueChangeNotifier, TSBaseClass)
 public:
  // Freed with Owner. An open dataset is taken up at once (its current
  // record counts as a record change when it has one).
  TFHDataSetFieldValueChangeNotifier(TSBaseClass* Owner, TDataSet* DataSet,
                                     const std::string& FieldName, TSetOfChangeType NotifyOn,
                                     TValueChangedEvent OnValueChanged);

 private:
  void OpenStep();
  void NewValue(TChangeType ChangeType);
  void hnd_AfterOpen(TComEvent& event);
  void hnd_AfterCancel(TComEvent& event);
  void hnd_RecordPrepared(TComEvent& event);
  void hnd_FieldChange(TComEvent& event);
  static void DefaultNotify(void* self, TComEvent& event);

  TDataSet* FDataSet = nullptr;  // self-clearing
  std::string FFieldName;
  TField* FField = nullptr;  // self-clearing
  Variant FLastValue;
  TSetOfChangeType FNotifyOn;
  bool FHasValue = false;
  TValueChangedEvent FOnValueChanged;
};

using TValueByFieldValue = Delegate<Variant(const Variant& AFieldValie)>;
using TRelatedValueChangedEvent =
    Delegate<void(const Variant& ANewValue, const Variant& AOldValue, TChangeType AChangeType)>;
struct TEvent_RelatedValueChanged {
  Variant NewValue;
  Variant OldValue;
  TChangeType ChangeType = ct_ValueChange;
};

// The same for ValueByFieldValue of the field's value: a record change
// always counts, a value change only when the derived value differs.
class TFHFieldRelatedValueChangeNotifier : public TSBaseClass {
  KALO_CLASS(TFHFieldRelatedValueChangeNotifier, TSBaseClass)
 public:
  TFHFieldRelatedValueChangeNotifier(TSBaseClass* Owner, TDataSet* DataSet,
                                     const std::string& FieldName, TSetOfChangeType NotifyOn,
                                     TValueByFieldValue ValueByFieldValue,
                                     TRelatedValueChangedEvent OnValueChanged);

 private:
  void FieldValueChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  static void DefaultNotify(void* self, TComEvent& event);

  TSetOfChangeType FNotifyOn;
  Variant FLastValue;
  bool FHasValue = false;
  TValueByFieldValue FValueByFieldValue;
  TRelatedValueChangedEvent FOnValueChanged;
};
