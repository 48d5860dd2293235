/*
 * Translates records to a component tree and back, so that they can be streamed as published
 * properties. SetRecord fills the tree from a live record: a child named FieldsList holds one
 * component per field, and component n - 1 stands for field n. After loading, AfterLoad runs
 * DoLoaded once, which makes the record from that tree, and RecoverRecord hands it out. The memory
 * variant adds the field values on top of the base class's steps. ownsRecord_ tells the destructor
 * whether to free the record: a built one is owned, one given to SetRecord is borrowed.
 */
#include "uiframework/requests/record_factories.h"

#include <vector>

#include "core/dates/old_sdate.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/requests/limit_value.h"
#include "uiframework/requests/stored_variant.h"

// A name's position is its bit in the property's set and has to match the same position in
// kFieldFlagBits; moving a name here alone ties it to another flag.
const TTypeInfo kFieldFlagsType{
    tkSet,
    "tFieldFlags",
    {"tfInput",    "tfEdit",     "tfOpVisual",    "tfVisual",    "tfMean",  "tfAutoSet",
     "tfNotVisEd", "tfCompute",  "tfMustInput",   "tfNotVisRef", "tfData",  "tfKey",
     "tfUnical",   "tfSuperUn",  "tfCodeSign",    "tfCodeList",  "tfAlias", "tfMixed",
     "tfDouble",   "tfValue",    "tfRef",         "tfMixer",     "tfSound", "tfDefault",
     "tfAlgoritm", "tfDate2000", "tfDelIfBadRef", "tfOSK"},
    nullptr};
// The set's bits are the attribute byte's own bits, so the seven names cover kVisBits: fvNull at
// position 3 is the value 8.
const TTypeInfo kFieldVisFlagsType{
    tkSet,
    "tFieldVisFlags",
    {"fvLeftTrim", "fvCenter", "fvRightTrim", "fvNull", "fvLeadNull", "fvSummary", "fvPoint"},
    nullptr};

namespace {

constexpr uint8_t kVisBits = 0x7F;

bool HasInfo(DataType t) { return t == indCode || t == indRecordId; }

// A date of the older numbering in a value buffer, moved to the current one.
void ConvertOldDate(char* value, uint32_t size) {
  // The two bytes are converted in place; a shorter buffer is left alone.
  if (size >= 2) EncodeFixed16(value, ConvertOldSDateValue(DecodeFixed16(value)));
}

}  // namespace

uint64_t FieldFlagsToSet(uint32_t word) {
  uint64_t set = 0;
  for (size_t i = 0; i < kFieldFlagBits.size(); ++i) {
    // Recognized bits are cleared from word, so whatever remains after the loop is unknown. That
    // raises, since the set has no place for it and the flag would be lost on the way back.
    if ((word & kFieldFlagBits[i]) != 0) {
      set |= uint64_t{1} << i;
      word &= ~kFieldFlagBits[i];
    }
  }
  if (word != 0) throw ELog(EError(Format(_SUnknownFieldFlags, word)), 1);
  return set;
}

uint32_t FieldSetToFlags(uint64_t set) {
  uint32_t word = 0;
  for (size_t i = 0; i < kFieldFlagBits.size(); ++i) {
    // Bits of the set past the table's last position are ignored.
    if ((set >> i) & 1) word |= kFieldFlagBits[i];
  }
  return word;
}

uint64_t FieldVisToSet(uint8_t vis) {
  // 0x81 raises and reports 0x80, while 0x09 passes through unchanged.
  if ((vis & ~kVisBits) != 0)
    throw ELog(EError(Format(_SUnknownFieldVisFlags, vis & ~kVisBits)), 1);
  return vis;
}

// ---- TRecordField_common ----

void TRecordField_common::DefineProperties(TFiler* Filer) {
  TReqOwnerComponent::DefineProperties(Filer);
  using F = TRecordField_common;
  // These three Variants are streamed through their own reader and writer procedures, and each is
  // written only when it is not empty, so a field without bounds or data adds nothing to the
  // stream.
  Filer->DefineProperty("MinVal", TReaderProc::Bind<&F::ReadMinVal>(this),
                        TWriterProc::Bind<&F::WriteMinVal>(this), !minVal_.IsEmpty());
  Filer->DefineProperty("MaxVal", TReaderProc::Bind<&F::ReadMaxVal>(this),
                        TWriterProc::Bind<&F::WriteMaxVal>(this), !maxVal_.IsEmpty());
  Filer->DefineProperty("Data", TReaderProc::Bind<&F::ReadData>(this),
                        TWriterProc::Bind<&F::WriteData>(this), !data_.IsEmpty());
}

void TRecordField_common::ReadMinVal(TReader* Reader) { minVal_ = ReadStoredVariant(Reader); }
void TRecordField_common::WriteMinVal(TWriter* Writer) { WriteStoredVariant(Writer, minVal_); }
void TRecordField_common::ReadMaxVal(TReader* Reader) { maxVal_ = ReadStoredVariant(Reader); }
void TRecordField_common::WriteMaxVal(TWriter* Writer) { WriteStoredVariant(Writer, maxVal_); }
void TRecordField_common::ReadData(TReader* Reader) { data_ = ReadStoredVariant(Reader); }
void TRecordField_common::WriteData(TWriter* Writer) { WriteStoredVariant(Writer, data_); }

// ---- TRecordFactory ----

TRecordFactory::~TRecordFactory() {
  if (ownsRecord_) FreeObject(record_);
}

tRecord* TRecordFactory::CreateObject() {
  auto* list = As<TReqOwnerComponent>(Child("FieldsList"));
  const int count = list != nullptr ? list->ComponentCount() : 0;
  // The names are cut to 255 characters, the most a short string can hold.
  return new tRecord(static_cast<int16_t>(count), recName_.substr(0, 255), subName_.substr(0, 255));
}

void TRecordFactory::SetRecord(tRecord* Record) {
  record_ = Record;
  ownsRecord_ = false;
  // Marks the tree as complete, so AfterLoad does not build a second record over the borrowed one.
  loaded_ = true;
  recName_ = Record->DataName();
  auto* list = new TReqComponentList();
  InsertComponent(list);
  list->SetName("FieldsList");
  for (int16_t n = 1; n <= Record->FieldNum(); ++n) {
    auto* f = new TRecordField_1v();
    list->InsertComponent(f);
    f->SetName("Item" + std::to_string(n));
    const DataType type = BaseType(Record->FieldType(n));
    f->SetFieldType(type);
    const uint16_t length = Record->FieldLen(n);
    // MaxLen is what DoLoaded later passes to AddField. For a memo it is one less than the field's
    // length, so 101 gives 100; codes and record identifiers use the byte length, other types the
    // full width.
    f->SetMaxLen(type == indMemo ? static_cast<uint16_t>(length - 1)
                 : HasInfo(type) ? length
                                 : Record->FullSize(n));
    f->SetFldName(Record->FieldSelfName(n));
    f->SetFullName(Record->FullFieldSelfName(n));
    f->SetPicture(Record->GetFieldPicture(n));
    f->SetDecimal(Record->GetFieldDecimals(n));
    f->SetAliasName(Record->FieldAliasName(n));
    f->SetAliasFName(Record->FullFieldAliasName(n));
    if (HasInfo(type)) {
      FieldInfoType info;
      Record->FieldInfo(n, info);
      f->SetInfo(info);
    }
    f->SetFlag(FieldFlagsToSet(static_cast<uint32_t>(Record->FieldSpecific(n))));
    f->SetVisFlag(FieldVisToSet(Record->FieldVis(n)));
    // Memo and binary fields get no bounds.
    if (type != indMemo && type != indBinary) {
      std::vector<char> low(length, '\0'), high(length, '\0');
      Record->GetFieldLow(n, low.data());
      Record->GetFieldHigh(n, high.data());
      auto set = [&](const std::vector<char>& bound,
                     void (TRecordField_common::*setter)(const Variant&)) {
        // A bound of nothing but zero bytes counts as unset. If the other bound is set, the
        // zero-filled buffer in DoLoaded restores it; if neither is, no range is set at all.
        for (char c : bound) {
          if (c != 0) {
            (f->*setter)(ValueAsVariant(type, bound.data(), length));
            return;
          }
        }
      };
      set(low, &TRecordField_common::SetMinVal);
      set(high, &TRecordField_common::SetMaxVal);
    }
  }
}

void TRecordFactory::AfterLoad() {
  if (loaded_) return;
  // Set first, so a call made during DoLoaded returns without building again.
  loaded_ = true;
  DoLoaded();
}

void TRecordFactory::DoLoaded() {
  // CreateObject supplies the record's class, so TMemRecordFactory gets a tMemRecord here. Owned
  // frees the record if a later step raises.
  Owned<tRecord> record(CreateObject());
  auto* list = As<TReqOwnerComponent>(Child("FieldsList"));
  for (int i = 0; list != nullptr && i < list->ComponentCount(); ++i) {
    auto* f = As<TRecordField_common>(list->Components(i));
    // Rejecting a foreign component here is what lets TMemRecordFactory::DoLoaded cast the list's
    // components without a check.
    if (f == nullptr) throw EInvalidCast();
    record->AddField(f->FieldType(), f->MaxLen(), f->FldName(), f->FullName(), f->Picture());
    const auto n = static_cast<int16_t>(record->FieldNum());
    if (!f->AliasName().empty() || !f->AliasFName().empty()) {
      record->SetAlias(n, f->AliasName(), f->AliasFName());
    }
    record->SetSpecific(n, static_cast<int32_t>(FieldSetToFlags(f->Flag())));
    // The property's set is wider than the attribute byte; the mask keeps its seven defined bits.
    record->SetVis(n, static_cast<uint8_t>(f->VisFlag() & kVisBits));
    if (f->Decimal() != 0) record->SetDecimal(n, f->Decimal());
    const DataType type = BaseType(f->FieldType());
    if (HasInfo(type)) record->SetInfo(n, f->Info());
    // SetRange takes both bounds at once, so a missing one goes in as zero bytes: with MaxVal 10
    // and a null MinVal, low stays all zero.
    if (!f->MinVal().IsNull() || !f->MaxVal().IsNull()) {
      const uint16_t length = record->FieldLen(n);
      std::vector<char> low(length, '\0'), high(length, '\0');
      auto put = [&](const Variant& v, std::vector<char>& bound) {
        if (v.IsNull()) return;
        VariantToValue(v, f->FieldType(), bound.data(), length);
        // The date is converted after it is in the buffer, because the conversion works on the
        // stored two-byte form.
        if (f->OldDates() && type == indDate) ConvertOldDate(bound.data(), length);
      };
      put(f->MinVal(), low);
      put(f->MaxVal(), high);
      record->SetRange(n, low.data(), high.data());
    }
  }
  record_ = record.release();
  ownsRecord_ = true;
}

tRecord* TRecordFactory::RecoverRecord() {
  // Builds the record first if that has not happened. The factory then lets go of it, so the
  // destructor frees nothing and a second call gives null. A record that came through SetRecord is
  // returned as the same pointer, not a copy.
  AfterLoad();
  tRecord* result = record_;
  record_ = nullptr;
  ownsRecord_ = false;
  return result;
}

// ---- TMemRecordFactory ----

tRecord* TMemRecordFactory::CreateObject() {
  auto* list = As<TReqOwnerComponent>(Child("FieldsList"));
  const int count = list != nullptr ? list->ComponentCount() : 0;
  return new tMemRecord(static_cast<int16_t>(count), RecName().substr(0, 255),
                        SubName().substr(0, 255));
}

void TMemRecordFactory::SetRecord(tRecord* Record) {
  TRecordFactory::SetRecord(Record);
  // A record without data has no values to copy, so its fields keep an empty Data.
  if (!Record->DataIsSet()) return;
  auto* list = As<TReqOwnerComponent>(Child("FieldsList"));
  for (int16_t n = 1; n <= Record->FieldNum(); ++n) {
    // The cast relies on the base SetRecord, which has just filled the list with its own field
    // components in field order.
    auto* f = static_cast<TRecordField_common*>(list->Components(n - 1));
    f->SetData(ValueAsVariant(Record->FieldType(n), Record->GetFieldAddr(n), Record->FieldLen(n)));
  }
}

void TMemRecordFactory::DoLoaded() {
  // The order matters: the base step defines the fields, the image is allocated for them, and then
  // GetFieldAddr has an address to give.
  TRecordFactory::DoLoaded();
  auto* record = static_cast<tMemRecord*>(record_);
  record->AllocateRecord();
  // A tree without FieldsList gives a record of zero fields, so the loop does not run and the null
  // list is not used.
  auto* list = As<TReqOwnerComponent>(Child("FieldsList"));
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    auto* f = static_cast<TRecordField_common*>(list->Components(n - 1));
    const uint16_t length = record->FieldLen(n);
    char* value = record->GetFieldAddr(n);
    VariantToValue(f->Data(), f->FieldType(), value, length);
    if (f->OldDates() && BaseType(f->FieldType()) == indDate) ConvertOldDate(value, length);
  }
}

// ---- published properties ----

KALO_PUBLISHED(TRecordField_common) {
  using F = TRecordField_common;
  p.Property("FieldType", &F::FieldType, &F::SetFieldType);
  p.Property("MaxLen", &F::MaxLen, &F::SetMaxLen);
  p.Property("FldName", &F::FldName, &F::SetFldName);
  p.Property("FullName", &F::FullName, &F::SetFullName);
  p.Property("Picture", &F::Picture, &F::SetPicture);
  p.Property("Decimal", &F::Decimal, &F::SetDecimal).Default(0);
  p.Property("AliasName", &F::AliasName, &F::SetAliasName);
  p.Property("AliasFName", &F::AliasFName, &F::SetAliasFName);
  p.Property("BytesForCode", &F::BytesForCode, &F::SetBytesForCode).Default(0);
  p.Property("PosPerPart", &F::PosPerPart, &F::SetPosPerPart).Default(0);
  p.Property("BytesForIdentifier", &F::BytesForIdentifier, &F::SetBytesForIdentifier).Default(0);
  p.Property("BitsForNetAddr", &F::BitsForNetAddr, &F::SetBitsForNetAddr).Default(0);
  // The set travels through a signed 64-bit value; the 28 flag names stay well below the sign bit.
  p.OrdProperty(
      "Flag", &kFieldFlagsType,
      [](const TObject* o) { return int64_t(static_cast<const F*>(o)->Flag()); },
      [](TObject* o, int64_t v) { static_cast<F*>(o)->SetFlag(static_cast<uint64_t>(v)); });
  p.OrdProperty(
      "VisFlag", &kFieldVisFlagsType,
      [](const TObject* o) { return int64_t(static_cast<const F*>(o)->VisFlag()); },
      [](TObject* o, int64_t v) { static_cast<F*>(o)->SetVisFlag(static_cast<uint64_t>(v)); });
}
KALO_PUBLISHED(TRecordFactory) {
  p.Property("RecName", &TRecordFactory::RecName, &TRecordFactory::SetRecName);
  p.Property("SubName", &TRecordFactory::SubName, &TRecordFactory::SetSubName);
}

TComponent* NewRecordFactory(TObject* Obj, TComponent* Owner) {
  if (Obj == nullptr) return nullptr;
  // The object's own class name decides, so a descendant of tRecord under another name gives null
  // and not a factory that would treat it as a plain record.
  const std::string name = Obj->ClassName();
  TRecordFactory* made = SameText(name, "tRecord")      ? new TRecordFactory()
                         : SameText(name, "tMemRecord") ? new TMemRecordFactory()
                                                        : nullptr;
  if (made == nullptr) return nullptr;
  return PlaceFactory(made, Owner,
                      [&](TRecordFactory* f) { f->SetRecord(static_cast<tRecord*>(Obj)); });
}

std::vector<TClass> RecordFactoryClasses() {
  return {TRecordFactory::StaticClass(), TMemRecordFactory::StaticClass(),
          TRecordField_common::StaticClass(), TRecordField_1v::StaticClass(),
          TRecordField::StaticClass()};
}
