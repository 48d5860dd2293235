/*
 * Answers a request for the description of a record, given by table name and key, with one line of
 * text. The handler finds the table in kDescriptions, loads the record and hands it to that
 * entry's function, which feeds its fields to a TObjectDescriptionBuilder. Where the text lies in
 * another table, the function follows a key field to the row there, through DescribeLinked for a
 * whole description or AddPart for a single value. The functions keep no state between calls, and
 * the handler is put in place by InstallGuestcoreObjectDescriptions(true).
 */
#include "guestdomain/wiring/guestcore_object_descriptions.h"

#include <string_view>
#include <vector>

#include "core/bus/bus.h"
#include "guestdomain/wiring/object_description_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/object_descriptions.h"

namespace {

// Each key field has the same name in the referring table and in the table it points to;
// DescribeLinked relies on that, using one name for both sides of the lookup.
constexpr char kPersonKey[] = "КодЛица";
constexpr char kPersonRFKey[] = "КодЛицаРФ";
constexpr char kAddressKey[] = "КодАдреса";

// Name, given name and patronymic, then the birth date.
TObjectDescriptionBuilder& AddPersonCore(TObjectDescriptionBuilder& b) {
  // A null field adds nothing and AddSeparator trims first, so without a patronymic the comma
  // follows the given name directly.
  return b.AddStrFromFieldName("Фамилия")
      .AddStrFromFieldName("Имя")
      .AddStrFromFieldName("Отчество")
      .AddSeparator(',')
      .AddPart("д.р. %s", "ДатаРожден");
}

std::string PersonCore(TDataSet* DataSet) {
  TObjectDescriptionBuilder b(DataSet);
  return AddPersonCore(b).GetDescription();
}

// Describe of the Table row whose KeyField equals the dataset's field of
// the same name; false when the field is null or there is no such row.
bool DescribeLinked(TDataSet* DataSet, const char* Table, const char* KeyField,
                    std::string (*Describe)(TDataSet*), std::string& Text) {
  if (DataSet->FieldByName(KeyField)->IsNull()) return false;
  TMeridDB_Record* rec = nullptr;
  const bool found = GetFullRecByKey(Table, KeyField, DataSet, KeyField, rec);
  // Holds the record on both outcomes and keeps it alive while Describe reads it. Text is left as
  // it was when no row is found.
  const Owned<TMeridDB_Record> owned(rec);
  if (found) Text = Describe(rec);
  return found;
}

std::string Person(TDataSet* DataSet) {
  TObjectDescriptionBuilder b(DataSet);
  return AddPersonCore(b)
      .AddSeparator(',')
      .AddPart("гр-во %s", "Гос-во", "S_STATE", "КодГос-ва")
      .GetDescription();
}

std::string LegalRepresentative(TDataSet* DataSet) {
  std::string text;
  // A PERSON row that exists decides the text even if its description comes out empty; PERS_RF is
  // tried only when the first key is null or matches no row.
  if (DescribeLinked(DataSet, "PERSON", kPersonKey, &PersonCore, text)) return text;
  DescribeLinked(DataSet, "PERS_RF", kPersonRFKey, &PersonCore, text);
  return text;
}

std::string Document(TDataSet* DataSet) {
  return TObjectDescriptionBuilder(DataSet)
      .AddPart("", "ВидДокум", "S_DOCUM", "КодВидДок")
      .AddSeparator(',')
      .AddPart("серия %s", "Серия")
      .AddPart("N %s", "НомерДокум")
      .AddSeparator(',')
      .AddPart("выдан %s", "ДатаВыдачи")
      .AddPart("до %s", "СрокДейств")
      .GetDescription();
}

// Number and date of the registration, then the guest of PersonTable.
std::string Registration(TDataSet* DataSet, const std::string& PersonTable,
                         const std::string& PersonKey) {
  // Each of the four person parts runs its own lookup of the same row. A missing row just leaves
  // them out, and GetDescription strips the comma left at the end.
  return TObjectDescriptionBuilder(DataSet)
      .AddPart("№ Рег. %s", "N регистр")
      .AddPart("Дата рег. %s", "ДатаРегист")
      .AddSeparator(',')
      .AddPart("", "Фамилия", PersonTable, PersonKey)
      .AddPart("", "Имя", PersonTable, PersonKey)
      .AddPart("", "Отчество", PersonTable, PersonKey)
      .AddSeparator(',')
      .AddPart("д.р. %s", "ДатаРожден", PersonTable, PersonKey)
      .GetDescription();
}

std::string ForeignerRegistration(TDataSet* DataSet) {
  return Registration(DataSet, "PERSON", kPersonKey);
}

std::string CitizenRegistration(TDataSet* DataSet) {
  return Registration(DataSet, "PERS_RF", kPersonRFKey);
}

// An address outside the register: its district, city, settlement and
// street as typed, kept in "A_N_FIAS".
std::string FreeTextAddress(TDataSet* Address) {
  std::string text;
  DescribeLinked(
      Address, "A_N_FIAS", kAddressKey,
      [](TDataSet* parts) {
        return TObjectDescriptionBuilder(parts)
            .AddStrFromFieldName("Район")
            .AddSeparator(',')
            .AddStrFromFieldName("Город")
            .AddSeparator(',')
            .AddStrFromFieldName("НасПункт")
            .AddSeparator(',')
            .AddStrFromFieldName("Улица")
            .GetDescription();
      },
      text);
  return text;
}

// The register keeps the full name of an object from the object up to the
// region; an address reads from the region down, so the parts are reversed.
bool RegisterObjectName(TDataSet* Address, const char* Field, std::string& Text) {
  if (Address->FieldByName(Field)->IsNull()) return false;
  TMeridDB_Record* rec = nullptr;
  const bool found = GetRecByKey("ADDROBJ", "AOID", Address, Field, {"ПолнНазвОб"}, rec);
  const Owned<TMeridDB_Record> owned(rec);
  if (!found) return false;
  const std::string full = rec->FieldByName("ПолнНазвОб")->AsString();
  std::vector<std::string_view> parts;
  // Splits at ", ": "c, b, a" gives the parts c, b and a, from which the loop below builds "a, b,
  // c". On the last part end is npos, and substr cuts the oversized count down to the rest of the
  // string. The parts are views, so full must stay unchanged until they are copied.
  for (size_t begin = 0;;) {
    const size_t end = full.find(", ", begin);
    parts.emplace_back(std::string_view(full).substr(begin, end - begin));
    if (end == std::string::npos) break;
    begin = end + 2;
  }
  TObjectDescriptionBuilder b(Address);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    b.AddSeparator(',').AddPartStr("%s", std::string(*it));
  }
  Text = b.GetDescription();
  return true;
}

std::string RegisterAddress(TDataSet* Address) {
  std::string text;
  // The settlement is looked up only when the street is null or has no register row; a street row
  // with an empty name still counts as found.
  if (!RegisterObjectName(Address, "Улица", text)) RegisterObjectName(Address, "НаселПункт", text);
  return text;
}

std::string Address(TDataSet* DataSet) {
  std::string start;
  switch (DataSet->FieldByName("ТипАдреса")->AsInteger()) {
    case 1:
      start = RegisterAddress(DataSet);
      break;
    case 2:
      start = FreeTextAddress(DataSet);
      break;
    default:
      break;
  }
  // When start is empty the first AddSeparator adds nothing and the line begins with the house.
  // With start "X, Y", house 5, letter А and flat 7 it reads "X, Y, д. 5 А, кв. 7".
  return TObjectDescriptionBuilder(DataSet, start)
      .AddSeparator(',')
      .AddPart("д. %s", "НомерДома")
      .AddPart("", "ЛитераДома")
      .AddSeparator(',')
      .AddPart("", "ДопАтрибут")
      .AddSeparator(',')
      .AddPart("кв. %s", "Квартира")
      .AddPart("", "ЛитераКв")
      .GetDescription();
}

std::string HotelAddress(TDataSet* DataSet) {
  std::string text;
  DescribeLinked(DataSet, "ADDRESS", kAddressKey, &Address, text);
  return text;
}

// The handler stops at the first entry with the requested name, so a second entry for the same
// table would have no effect.
constexpr TGetObjectDescriptionFuncRecord kDescriptions[] = {
    {"ADDR_REG", &HotelAddress},
    {"ADDRESS", &Address},
    {"DOCUMENT", &Document},
    {"HOSTSIDE", &PersonCore},
    {"LEG_REPR", &LegalRepresentative},
    {"PERS_RF", &PersonCore},
    {"PERSON", &Person},
    {"REG_RF", &CitizenRegistration},
    {"REGISTRY", &ForeignerRegistration},
};

void hnd_GetObjectDescription(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(Event.Data);
  for (const TGetObjectDescriptionFuncRecord& entry : kDescriptions) {
    if (data->TableName != entry.TableName) continue;
    TMeridDB_Record* rec = nullptr;
    const bool found =
        GetFullRecByKey(data->Connection, data->TableName, data->KeyFieldName, data->KeyValue, rec);
    const Owned<TMeridDB_Record> owned(rec);
    // Without a record the request's result, its description and the handled flag all stay as they
    // came.
    if (!found) return;
    data->Result = true;
    data->Description = entry.Func(rec);
    Event.Handled = !data->Description.empty();
    return;
  }
}

}  // namespace

std::span<const TGetObjectDescriptionFuncRecord> GuestcoreObjectDescriptions() {
  return kDescriptions;
}

void InstallGuestcoreObjectDescriptions(bool Install) {
  SetupAppEventHandler(kEvGetObjectDescription, ProcToEventHandler(&hnd_GetObjectDescription),
                       Install);
}
