/*
 * Two handlers for the data-change event edit the dataset's current record in place before it is
 * stored. The general trigger first sets the technical fields and then goes through the text
 * fields to derive their phonetic companions; the flush trigger goes through the fields once more
 * and fills whatever is still null. They share nothing but the dataset carried by the event, and
 * both pass over operations other than insert and modify. Registration does nothing for a
 * connection without a trigger container.
 */
#include "uiframework/datasets/app_triggers.h"

#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "core/text/phonetic.h"
#include "core/text/strings.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/snd_name.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/db_object_defs.h"

namespace {

// Upper-casing through code page 1251 makes Cyrillic names compare without regard to letter case.
std::string NameKey(const std::string& name) { return os::UpperCase1251(name); }

// Whole names are compared, so a blank around an entry of the list keeps it from matching.
bool Excluded(const std::vector<std::string>& excluded, const char* name) {
  const std::string key = NameKey(name);
  for (const std::string& e : excluded) {
    if (NameKey(e) == key) return true;
  }
  return false;
}

// Works in two passes: the first collects the fields to stamp, the second writes them. The clock
// is read once in between, so all dates and times of one change come from the same moment.
void StampTechnicalFields(TDataSet* ds, bool inserting) {
  const Variant attr = ds->get_Attr(kAttrNoTechFields);
  std::vector<std::string> excluded;
  if (!attr.IsNull()) {
    const std::string text = VarToStr(attr);
    // Leaves before any field lookup, so neither the change fields nor the entry fields are
    // touched.
    if (text == "*") return;
    excluded = Split(text, std::string(1, '\1'), true);
  }
  struct Tech {
    const char* name;
    bool insertOnly;
    int kind;  // 0 date, 1 time, 2 user
  };
  // An insert considers all six rows; a modify skips the insertOnly ones and considers the first
  // three.
  static const Tech kFields[] = {
      {kFldChangeDate, false, 0}, {kFldChangeTime, false, 1}, {kFldResponsible, false, 2},
      {kFldEntryDate, true, 0},   {kFldEntryTime, true, 1},   {kFldEnteredBy, true, 2},
  };
  // Runs parallel to kFields. An entry stays null when its field does not apply, is excluded or is
  // absent, and the second pass skips it.
  TField* found[std::size(kFields)] = {};
  bool anyDate = false;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    if (kFields[i].insertOnly && !inserting) continue;
    if (Excluded(excluded, kFields[i].name)) continue;
    found[i] = ds->FindField(kFields[i].name);
    anyDate = anyDate || (found[i] != nullptr && kFields[i].kind != 2);
  }
  double date = 0;
  double time = 0;
  // With only user fields found the clock is not read; date and time then stay 0 and are not used.
  if (anyDate) {
    tSDateTime now;
    CurrentDateTime(now);
    date = SDateToDateTime(now.Date);
    time = STimeToDateTime(now.Time);
  }
  for (size_t i = 0; i < std::size(kFields); ++i) {
    if (found[i] == nullptr) continue;
    switch (kFields[i].kind) {
      case 0:
        found[i]->SetAsDateTime(date);
        break;
      case 1:
        found[i]->SetAsDateTime(time);
        break;
      default:
        found[i]->SetValue(Variant(UserPrivateCode));
        break;
    }
  }
}

// Goes by the field spec's data type and not by the dataset's own type, so a field without a spec
// does not count as text.
bool IsTextField(TField* field) {
  ComPtr<IFieldSpec> spec;
  if (!TryExtractFieldSpec(field, spec)) return false;
  ComPtr<IDataTypeSpec> type = spec->GetDataTypeSpec();
  return type && type->GetTypeId() == indASCII;
}

// The first text field after `from` that is not named `skip`, when it is
// named `wanted`.
TField* Companion(TDataSet* ds, int from, const char* skip, const char* wanted) {
  for (int i = from + 1; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()->Fields(i);
    // Fields of other types may stand in between, but the first other text field ends the search.
    // With Name, Address, ОСК the key belongs to Address: from Name the search meets Address and
    // answers null.
    if (!IsTextField(f) || f->FieldName() == skip) continue;
    return f->FieldName() == wanted ? f : nullptr;
  }
  return nullptr;
}

void FillPhoneticFields(TDataSet* ds) {
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()->Fields(i);
    // The companions are text fields too; without this test a key followed by a sound field would
    // become a source itself and overwrite the sound made from the real text.
    if (field->FieldName() == kFldSearchKey || field->FieldName() == kFldSound) continue;
    if (!IsTextField(field)) continue;
    // The soundex works on OEM text; the dataset's text is 1251.
    if (TField* sound = Companion(ds, i, kFldSearchKey, kFldSound)) {
      sound->SetAsString(os::OemToAnsi(Soundex(os::AnsiToOem(field->AsString()))));
    }
    // Each search skips the other companion's name, so the two may follow the text in either
    // order.
    if (TField* key = Companion(ds, i, kFldSound, kFldSearchKey)) {
      key->SetAsString(StrToOSK_ANSI(field->AsString()));
    }
  }
}

void FlushNulls(TDataSet* ds) {
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()->Fields(i);
    // A read-only field keeps its null, as it cannot be assigned here.
    if (!f->IsNull() || f->ReadOnly()) continue;
    switch (f->DataType()) {
      case ftString:
      case ftBlob:
      case ftMemo:
      case ftFixedChar:
        f->SetAsString(" ");
        break;
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftLargeint:
      case ftFloat:
        f->SetValue(Variant(0));
        break;
      case ftBoolean:
        f->SetValue(Variant(false));
        break;
      case ftDate:
      case ftTime:
        // Dates and times both get the date-time equivalent of the zero SDate, not a TDateTime of
        // 0 set directly.
        f->SetAsDateTime(SDateToDateTime(0));
        break;
      case ftBytes:
        f->SetAsString(std::string(1, '\0'));
        break;
      // Types without a case above keep their null.
      default:
        break;
    }
  }
}

bool Writes(const TEvent_DataChange* data) {
  return data->Operation == DC_INSERT || data->Operation == DC_MODIFY;
}

}  // namespace

void AppGeneralTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (!Writes(data)) return;
  StampTechnicalFields(data->DataSet, data->Operation == DC_INSERT);
  FillPhoneticFields(data->DataSet);
}

void AppFlushTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (!Writes(data) || IsDBObject(data->DataSet)) return;
  FlushNulls(data->DataSet);
}

void RegisterApplicationTriggers(TObject* Connection) {
  ComPtr<ITriggerContainer> triggers;
  if (!Supports(Connection, ITriggerContainer::IID, triggers)) return;
  triggers->RegisterFlushTrigger(ProcToEventHandler(&AppFlushTrigger));
  triggers->RegisterGeneralTrigger(ProcToEventHandler(&AppGeneralTrigger));
}
