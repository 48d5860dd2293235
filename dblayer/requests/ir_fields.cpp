/*
 * Gives scripts typed access to a record in memory without copying its data. CreateRecord lists
 * the field names and installs a handler that makes a typed field when it is first asked for. That
 * handler finds the source through GetSourceRecord, which asks the typed record by event, and
 * calls CreateIRField. The resulting adapter then answers the field's requests for its value
 * buffer and attributes straight from the source. The parts are joined by events and not by
 * ownership, so freeing either side cuts the link.
 */
#include "dblayer/requests/ir_fields.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/mdbapi.h"

using namespace Records;

namespace {

struct BitAttr {
  const char* name;
  int32_t bits;
};
// An entry's position is also its attribute index, which GetAttr and SetAttr use to find the bits.
constexpr BitAttr kBitAttrs[] = {
    {"PrimaryKey", kSpecUnique},     {"RecordId", kSpecMain},       {"SecondaryKey", kSpecKey},
    {"CanInput", kSpecInput},        {"CanEdit", kSpecEdit},        {"ShowInBrowser", kSpecBrowse},
    {"ShowInPanel", kSpecPanel},     {"Meaning", kSpecMeaning},     {"AutoIncrement", kSpecAutoInc},
    {"HideKeyField", kSpecKeyHidden}, {"NoEmpty", kSpecNotEmpty},
};
// With the 11 entries above, VisualWidth gets index 11, OriginalName 12 and OriginalFullName 13;
// they shift by themselves when an entry is added.
constexpr int16_t kBitCount = static_cast<int16_t>(std::size(kBitAttrs));
// Indexes after the bit attributes.
constexpr int16_t kVisualWidth = kBitCount;
constexpr int16_t kOriginalName = kBitCount + 1;
constexpr int16_t kOriginalFullName = kBitCount + 2;

// Several storage types share one typed field, so the mapping cannot be reversed: a kTypeBinary
// field may stand for a flag word, a set, binary data or a record id.
int32_t TypeIdOf(DataType type) {
  switch (type) {
    case indASCII:
    case indChar:
    case indMemo:
      return kTypeASCII;
    case indBoolean:
      return kTypeBoolean;
    case indDate:
      return kTypeDate;
    case indStr:
      return kTypeShortStr;
    case indTime:
      return kTypeTime;
    case indShortInt:
      return kTypeShortInt;
    case indByte:
      return kTypeByte;
    case indInteger:
      return kTypeSmallInt;
    case indWord:
    case indPeriod:
      return kTypeWord;
    case indLongInt:
      return kTypeLongInt;
    case indSingle:
      return kTypeSingle;
    case indReal:
      return kTypeReal;
    case indComp:
      return kTypeComp;
    case indDouble:
      return kTypeDouble;
    case indExtended:
      return kTypeExtended;
    case indCode:
      return kTypeCode;
    case indLargeInt:
      return kTypeInt64;
    case indWordFlag:
    case indSet:
    case indBinary:
    case indRecordId:
      return kTypeBinary;
    case indBcd:
    case indFMTBcd:
      Contract(false, "BCD fields have no typed field");
      return kTypeNone;
    default:
      return kTypeNone;
  }
}

}  // namespace

// The field stays in a local owner until the last step has passed, so Field is set only for a
// complete one. CreateField runs before the try block, and an error from it reaches the caller.
tIRFieldAdapter::tIRFieldAdapter(tIARecord* record, int16_t n) : record_(record), n_(n) {
  Owned<tField> field = CreateField(TypeIdOf(record->FieldType(n)));
  try {
    field->Name = mdbapi::FieldName(record, n);
    field->FullName = record->FullFieldName(n);
    // Only variable-length fields need their size from the record; the other types imply it.
    if (auto* varLen = dynamic_cast<tVarLenFields*>(field.get()))
      varLen->SetDataSize(mdbapi::FieldLength(record, n));
    InstallEventHandler(field.get(), kEvFieldValueBuffer,
                        TComEventHandler::Bind<&tIRFieldAdapter::hnd_FieldGetValueBuffer>(this));
    // The adapter keeps a bare pointer to the record and serves the field, so it closes with
    // whichever of the two goes first.
    auto close = TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this);
    InstallEventHandler(field.get(), kEvBeforeFree, close);
    InstallEventHandler(record, kEvBeforeFree, close);
    auto get = TAttrGetter::Bind<&tIRFieldAdapter::GetAttr>(this);
    auto set = TAttrSetter::Bind<&tIRFieldAdapter::SetAttr>(this);
    for (int16_t i = 0; i < kBitCount; ++i) field->AddAttr(kBitAttrs[i].name, i, get, set);
    field->AddAttr("VisualWidth", kVisualWidth, get, set);
    field->AddAttr("OriginalName", kOriginalName, get, NullSetAttr());
    field->AddAttr("OriginalFullName", kOriginalFullName, get, NullSetAttr());
  } catch (const Exception&) {
    return;  // the field goes; CreateIRField answers nil
  }
  // Ownership leaves the adapter here; from now on Field only refers to the object that
  // CreateIRField wraps again.
  Field = field.release();
}

// The address is fetched on each request and not remembered, and the field works directly on the
// record's bytes.
void tIRFieldAdapter::hnd_FieldGetValueBuffer(TComEvent& event) {
  *static_cast<char**>(event.Data) = record_->GetFieldAddr(n_);
  event.Handled = true;
}

Variant tIRFieldAdapter::GetAttr(int16_t index) {
  if (index < kBitCount) {
    int32_t bits = kBitAttrs[index].bits;
    // With Specific 0x5, CanInput (0x1) reads true and CanEdit (0x2) false.
    return Variant((record_->FieldSpecific(n_) & bits) == bits);
  }
  switch (index) {
    case kVisualWidth:
      return Variant(static_cast<int16_t>(record_->FullSize(n_)));
    case kOriginalName:
      return Variant(record_->FieldSelfName(n_));
    default:
      return Variant(record_->FullFieldSelfName(n_));
  }
}

void tIRFieldAdapter::SetAttr(int16_t index, const Variant& value) {
  if (index < kBitCount) {
    int32_t bits = kBitAttrs[index].bits;
    int32_t specific = record_->FieldSpecific(n_);
    // Other bits are kept: from 0x5, setting CanEdit gives 0x7, and clearing CanInput after that
    // gives 0x6.
    record_->SetSpecific(n_, value.ToBoolean() ? specific | bits : specific & ~bits);
  } else if (index == kVisualWidth) {
    record_->SetFullSize(n_, static_cast<uint8_t>(value.ToInteger()));
  }
}

tSourceRecHandler::tSourceRecHandler(tRecord* typed, tIARecord* source) : source_(source) {
  InstallEventHandler(typed, kEvIRSourceRecord, TComEventHandler::Bind<&tSourceRecHandler::hnd_Self>(this));
  InstallEventHandler(typed, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  // The end of the source only clears the pointer, while the end of the typed record closes the
  // handler. The typed record can therefore outlive its source.
  InstallEventHandler(source, kEvBeforeFree,
                      TComEventHandler::Bind<&tSourceRecHandler::hnd_SourceFreed>(this));
  auto get = TAttrGetter::Bind<&tSourceRecHandler::NameAttr>(this);
  typed->AddAttr("FullName", 1, get, NullSetAttr());
  typed->AddAttr("Name", 2, get, NullSetAttr());
}

void tSourceRecHandler::hnd_Self(TComEvent& event) {
  *static_cast<tSourceRecHandler**>(event.Data) = this;
  event.Handled = true;
}

void tSourceRecHandler::hnd_SourceFreed(TComEvent&) { source_ = nullptr; }

Variant tSourceRecHandler::NameAttr(int16_t index) {
  if (source_ == nullptr) return Variant(std::string());
  return Variant(index == 1 ? source_->DataName() : source_->DataFName());
}

tIARecord* GetSourceRecord(tRecord* typed) {
  // Stays null when no handler answers, as with a typed record made elsewhere.
  tSourceRecHandler* handler = nullptr;
  SendEvent(typed, kEvIRSourceRecord, &handler);
  return handler != nullptr ? handler->Source() : nullptr;
}

Owned<tField> CreateIRField(tIARecord* record, int16_t n) {
  record->CheckFNum(n);
  auto* adapter = new tIRFieldAdapter(record, n);
  if (adapter->Field == nullptr) {
    adapter->Free();
    return nullptr;
  }
  // The adapter is not returned; it lives on through the events it installed on the field and the
  // record.
  return Owned<tField>(adapter->Field);
}

Owned<tRecord> CreateRecord(tIARecord* record) {
  auto typed = MakeOwned<tRecord>();
  for (int n = 1; n <= record->FieldNum(); ++n) typed->Append(mdbapi::FieldName(record, n));
  new tSourceRecHandler(typed.get(), record);
  InstallEventHandler(typed.get(), kEvCreateField,
                      ProcToEventHandler([](void*, TComEvent& event) {
                        auto& e = *static_cast<tEvent_CreateField*>(event.Data);
                        tIARecord* source = GetSourceRecord(e.Record);
                        if (source == nullptr) return;
                        int n = mdbapi::FieldNum(source, e.FieldName);
                        if (n > 0) e.Field = CreateIRField(source, static_cast<int16_t>(n)).release();
                      }));
  return typed;
}
