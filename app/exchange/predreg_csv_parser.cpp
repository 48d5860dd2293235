#include "app/exchange/predreg_csv_parser.h"

#include <map>
#include <set>

#include "app/common/person_texts.h"
#include "app/exchange/predreg_dir_cache.h"
#include "guestdomain/address/address_utils.h"
#include "guestdomain/common/gst_const.h"
#include "guestdomain/triggers/house_number_modifiers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr int32_t kDecomposedAddress = 2;
constexpr int32_t kModifierType1 = 1;
constexpr int32_t kModifierType3 = 3;
// Modifier types an address found for a CSV line must not carry.
constexpr int32_t kForeignModifierTypes[] = {2, 4};

std::string Text(TDataSet& Rows, const char* Field) {
  TField* f = Rows.FieldByName(Field);
  return f->IsNull() ? std::string() : f->AsString();
}

int32_t Whole(TDataSet& Rows, const char* Field) {
  TField* f = Rows.FieldByName(Field);
  return f->IsNull() ? 0 : f->AsInteger();
}

bool ParseWhole(const std::string& Text, int32_t& Value) {
  int64_t number = 0;
  if (!TryStrToInt64(Text, number) || number < INT32_MIN || number > INT32_MAX) return false;
  Value = static_cast<int32_t>(number);
  return true;
}

// "dd.mm.yyyy", optionally followed by a time: the date separator is ".".
bool ParseDate(const std::string& Text, TDateTime& Value) {
  const std::string date = Text.substr(0, Text.find(' '));
  if (date.find_first_of("/-") != std::string::npos) return false;
  return TryStrToDateTime(Text, Value);
}

// The fields of "A_N_FIAS" that the address columns fill, in the order of
// the columns region, district, city, settlement and street.
constexpr const char* kAddressTexts[] = {"Регион", "Район", "Город", "НасПункт", "Улица"};

// The columns of a line in the order they are read: the column, the
// "PREDREG" field, its kind and, for a code, its dictionary and the field
// that gets an unknown code's text (none: a message).
enum TColumnKind : uint8_t { kText, kDate, kNumber, kDict, kAddress, kProfession };
struct TColumn {
  int32_t N;
  const char* Field;
  TColumnKind Kind;
  const char* Table = nullptr;
  const char* TextField = nullptr;
};
constexpr TColumn kColumns[] = {
    {3, "Фамилия", kText},
    {4, "ФамилияЛат", kText},
    {5, "Имя", kText},
    {6, "ИмяЛат", kText},
    {7, "Отчество", kText},
    {8, "ОтчествЛат", kText},
    {9, "КодПола", kDict, "S_SEX"},
    {10, "ДатаРожден", kDate},
    {11, "МестоРожд", kDict, "S_STATE"},
    {12, "Регион", kText},
    {13, "Район", kText},
    {14, "Город", kText},
    {15, "НасПункт", kText},
    {16, "КодГос-ва", kDict, "S_STATE"},
    {17, "Вид ДУЛ", kDict, "S_DOCUM"},
    {18, "Серия ДУЛ", kText},
    {19, "Номер ДУЛ", kText},
    {20, "Выдан ДУЛ", kDate},
    {22, "Срок ДУЛ", kDate},
    {23, "КодОргФМС", kDict, "S_FMS", "КемВыдан"},
    {24, "КодАдреса", kAddress},
    {33, "АдрПрежРег", kAddress},
    {42, "Вид ДПП", kDict, "S_DOCUM"},
    {43, "Серия ДПП", kText},
    {44, "Номер ДПП", kText},
    {45, "Выдан ДПП", kDate},
    {46, "ПДействС", kDate},
    {47, "Срок ДПП", kDate},
    {48, "ПКатегория", kDict, "VIS_CATG"},
    {49, "ПКратность", kDict, "VIS_MULT"},
    {50, "ПИдентиф", kText},
    {51, "ПСрок", kNumber},
    {53, "ПКодОргФМС", kDict, "S_FMS", "ПКемВыдан"},
    {54, "ПНомерРеш", kText},
    {55, "ПДатаРеш", kDate},
    {60, "МСерия", kText},
    {61, "МНомер", kText},
    {62, "МКодКПП", kDict, "S_KPP"},
    {63, "МДатаВъезд", kDate},
    {64, "МСрокПреб", kDate},
    {65, "ЗФамилия", kText},
    {66, "ЗФамилЛат", kText},
    {67, "ЗИмя", kText},
    {68, "ЗИмяЛат", kText},
    {69, "ЗОтчество", kText},
    {70, "ЗОтчестЛат", kText},
    {71, "ЗКодПола", kDict, "S_SEX"},
    {72, "ЗДатаРожд", kDate},
    {73, "ЗКодГос-ва", kDict, "S_STATE"},
    {74, "ЗКодВидДок", kDict, "S_DOCUM"},
    {75, "ЗСерия", kText},
    {76, "ЗНомерДок", kText},
    {77, "ЗКодОргФМС", kDict, "S_FMS", "ЗКемВыдан"},
    {78, "ЗДатаВыдач", kDate},
    {80, "ЗСрокДейст", kDate},
    {81, "ЗМестоРожд", kDict, "S_STATE"},
    {82, "ЗРегион", kText},
    {83, "ЗРайон", kText},
    {84, "ЗГород", kText},
    {85, "ЗНасПункт", kText},
    {86, "Комната", kText},
    {87, "ДатаРегист", kDate},
    {88, "ДатаУбытия", kDate},
    {89, "ПКодЦелиВ", kDict, "GR_PURP"},
    {90, "МКодЦели", kDict, "S_PURPOS"},
    {92, "КодПрофес", kProfession},
};

}  // namespace

bool IsPredRegCSVRecord(const std::string& Line) {
  return Line.size() >= 96 && (Line[0] == '0' || Line[0] == '1') && Line[1] == ';';
}

std::vector<std::string> SplitPredRegCSVLine(const std::string& Line) {
  std::vector<std::string> fields;
  size_t from = 0;
  while (fields.size() < static_cast<size_t>(kPredRegCSVFieldCount)) {
    const size_t to = Line.find(';', from);
    fields.push_back(os::UpperCase1251(TrimmedText(Line.substr(from, to - from))));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  fields.resize(kPredRegCSVFieldCount);
  return fields;
}

TPredRegCSVParser::TPredRegCSVParser(TCustomConnection* Connection,
                                     const Variant& RegistrationAddress)
    : connection_(Connection),
      registrationAddress_(RegistrationAddress),
      cache_(MakeOwned<TTerritoryDictionaryCache>(Connection)) {}

TPredRegCSVParser::~TPredRegCSVParser() = default;

std::string TPredRegCSVParser::MessageList() const {
  std::string list;
  for (const std::string& message : messages_) {
    if (!list.empty()) list += ";\r\n";
    list += " - " + message;
  }
  return list;
}

std::string TPredRegCSVParser::DescribePerson() const {
  if (fields_.empty()) return std::string();
  try {
    return DescribePersonForImportLog(Column(3), Column(5), Column(7), Column(88), Column(87),
                                      Column(10));
  } catch (const std::exception&) {
    return std::string();
  }
}

bool TPredRegCSVParser::Storable(int32_t N) {
  try {
    AnsiToOemChecked(Column(N));
    return true;
  } catch (const Exception& e) {
    messages_.push_back(Format("Не удаётся сохранить поле %d (\"%s\"): %s", N, Column(N).c_str(),
                               e.Message().c_str()));
    return false;
  }
}

void TPredRegCSVParser::SetText(int32_t N, const char* Field) {
  if (!Column(N).empty() && Storable(N)) row_->FieldByName(Field)->SetAsString(Column(N));
}

bool TPredRegCSVParser::Recognised(int32_t N, const char* Kind, bool Parsed) {
  if (Column(N).empty()) return false;
  if (!Parsed) {
    messages_.push_back(
        Format("Не удаётся распознать поле %d как %s (\"%s\").", N, Kind, Column(N).c_str()));
  }
  return Parsed;
}

void TPredRegCSVParser::SetDate(int32_t N, const char* Field) {
  TDateTime value = 0;
  if (Recognised(N, "дату", ParseDate(Column(N), value)))
    row_->FieldByName(Field)->SetAsDateTime(value);
}

void TPredRegCSVParser::SetNumber(int32_t N, const char* Field) {
  int32_t value = 0;
  if (Recognised(N, "число", ParseWhole(Column(N), value)))
    row_->FieldByName(Field)->SetAsInteger(value);
}

void TPredRegCSVParser::SetDict(int32_t N, const char* Field, const char* Table,
                                const char* TextField) {
  const std::string& code = Column(N);
  if (code.empty()) return;
  if (const int32_t key = cache_->Lookup(Table, code); key != 0) {
    row_->FieldByName(Field)->SetAsInteger(key);
  } else if (TextField != nullptr) {
    SetText(N, TextField);
  } else {
    messages_.push_back(
        Format("Не удаётся найти значение \"%s\" в справочнике %s.", code.c_str(), Table));
  }
}

void TPredRegCSVParser::SetProfession(int32_t N, const char* Field) {
  const std::string& text = Column(N);
  if (text.empty()) return;
  if (const int32_t key = cache_->Lookup("S_PROF", text); key != 0) {
    row_->FieldByName(Field)->SetAsInteger(key);
    return;
  }
  // Not a code: perhaps the profession's name itself.
  Owned<TDataSet> named(SelectByCode(connection_, "S_PROF", "Профессия", text));
  for (named->First(); !named->Eof(); named->Next()) {
    if (IsHiddenDictRecord(*named)) continue;
    row_->FieldByName(Field)->SetAsVariant(named->FieldByName("КодПрофес")->AsVariant());
    return;
  }
  messages_.push_back(
      Format("Не удаётся сопоставить значение \"%s\" со справочником %s.", text.c_str(), "S_PROF"));
}

Variant TPredRegCSVParser::FindAddress(const std::vector<std::string>& Texts, int32_t House,
                                       const std::string& Letter, int32_t Apartment,
                                       const THousingModifiers& Modifiers) const {
  Owned<TDataSet> candidates(SelectByReqStr(connection_, "ADDRESS",
                                            GetSelectStr("ТипАдреса", slEqual, kDecomposedAddress) +
                                                GetSelectStr("НомерДома", slEqual, House)));
  for (candidates->First(); !candidates->Eof(); candidates->Next()) {
    if (Text(*candidates, "ЛитераДома") != Letter || Whole(*candidates, "Квартира") != Apartment)
      continue;
    const std::string key = candidates->FieldByName("КодАдреса")->AsString();
    Owned<TDataSet> texts(SelectByCode(connection_, "A_N_FIAS", "КодАдреса", key));
    if (!texts || texts->IsEmpty()) continue;
    texts->First();
    bool same = true;
    for (size_t i = 0; same && i < std::size(kAddressTexts); ++i)
      same = Text(*texts, kAddressTexts[i]) == Texts[i];
    if (!same) continue;
    // The modifiers of types 1 to 4 must be exactly the line's: each of
    // types 1 and 3 with the line's value or absent when the line has none,
    // types 2 and 4 absent.
    std::map<int32_t, std::set<std::string>> stored;
    Owned<TDataSet> modifiers(SelectByCode(connection_, "MDF_ADDR", "КодАдреса", key));
    for (modifiers->First(); !modifiers->Eof(); modifiers->Next())
      stored[Whole(*modifiers, "ТипМодфДом")].insert(Text(*modifiers, "Модификат"));
    const auto matches = [&](int32_t Type, const std::string& Value) {
      const auto found = stored.find(Type);
      if (Value.empty()) return found == stored.end();
      return found != stored.end() && found->second.count(Value) != 0;
    };
    bool foreign = false;
    for (int32_t type : kForeignModifierTypes) foreign |= stored.count(type) != 0;
    if (!foreign && matches(kModifierType1, Modifiers.Type1()) &&
        matches(kModifierType3, Modifiers.Type3()))
      return candidates->FieldByName("КодАдреса")->AsVariant();
  }
  return Variant();
}

Variant TPredRegCSVParser::CreateAddress(const std::vector<std::string>& Texts, int32_t House,
                                         const std::string& Letter, int32_t Apartment,
                                         const THousingModifiers& Modifiers) const {
  Owned<TDataSet> address(OpenTable(connection_, "ADDRESS"));
  address->Append();
  address->FieldByName("ТипАдреса")->SetAsInteger(kDecomposedAddress);
  address->FieldByName("НомерДома")->SetAsInteger(House);
  if (!Letter.empty()) address->FieldByName("ЛитераДома")->SetAsString(Letter);
  address->FieldByName("Квартира")->SetAsInteger(Apartment);
  address->Post();
  const Variant key = address->FieldByName("КодАдреса")->AsVariant();
  if (!Modifiers.Empty()) {
    THouseNumberModifierDynArray list;
    if (!Modifiers.Type3().empty()) list.push_back({kModifierType3, Modifiers.Type3()});
    if (!Modifiers.Type1().empty()) list.push_back({kModifierType1, Modifiers.Type1()});
    ChangeHouseNumberModifiers(address.get(), true, true, list);
  }
  Owned<TDataSet> texts(OpenTable(connection_, "A_N_FIAS"));
  texts->Append();
  texts->FieldByName("КодАдреса")->SetAsVariant(key);
  for (size_t i = 0; i < std::size(kAddressTexts); ++i)
    if (!Texts[i].empty()) texts->FieldByName(kAddressTexts[i])->SetAsString(Texts[i]);
  texts->Post();
  return key;
}

void TPredRegCSVParser::SetAddress(int32_t First, const char* Field) {
  // region, district, city, settlement, modifier 1, street, house,
  // modifier 3, apartment
  const auto column = [&](int32_t Offset) -> const std::string& { return Column(First + Offset); };
  // A text the database cannot hold leaves the line without this address
  // rather than with a part of it written.
  bool storable = true;
  for (int32_t offset = 0; offset < 8; ++offset) storable &= Storable(First + offset);
  if (!storable) return;
  const std::vector<std::string> texts = {column(0), column(1), column(2), column(3), column(5)};
  int64_t number = 0;
  std::string letter;
  int32_t house = 0, apartment = 0;
  if (SplitHouseNumberAndLetter(column(6), number, letter)) {
    house = static_cast<int32_t>(number);
    if (!ParseWhole(column(8), apartment)) apartment = 0;
  }
  const Owned<THousingModifiers> modifiers = MakeOwned<THousingModifiers>(column(4), column(7));
  Variant key = FindAddress(texts, house, letter, apartment, *modifiers);
  if (key.IsEmpty()) {
    if (!makeAddresses_) throw TPredRegCSVNewAddressNeeded();
    key = CreateAddress(texts, house, letter, apartment, *modifiers);
  }
  row_->FieldByName(Field)->SetAsVariant(key);
}

void TPredRegCSVParser::FillColumns() {
  for (const TColumn& c : kColumns) {
    switch (c.Kind) {
      case kText:
        SetText(c.N, c.Field);
        break;
      case kDate:
        SetDate(c.N, c.Field);
        break;
      case kNumber:
        SetNumber(c.N, c.Field);
        break;
      case kDict:
        SetDict(c.N, c.Field, c.Table, c.TextField);
        break;
      case kAddress:
        SetAddress(c.N, c.Field);
        break;
      case kProfession:
        SetProfession(c.N, c.Field);
        break;
    }
  }
}

Variant TPredRegCSVParser::ParseLine(const std::string& Line) {
  fields_ = SplitPredRegCSVLine(Line);
  messages_.clear();
  Owned<TDataSet> row(OpenTable(connection_, "PREDREG"));
  row_ = row.get();
  struct Reset {
    TDataSet*& row;
    ~Reset() { row = nullptr; }
  } reset{row_};
  row->Append();
  try {
    FillColumns();
  } catch (...) {
    // A line given up halfway leaves nothing pending in the dataset.
    row->Cancel();
    throw;
  }
  if (!registrationAddress_.IsNull() && !registrationAddress_.IsEmpty())
    row->FieldByName("Адрес М/П")->SetAsVariant(registrationAddress_);
  row->FieldByName("КодРежВвод")->SetAsInteger(2);
  if (row->FieldByName("КодГос-ва")->IsNull()) {
    if (Column(1) != "0") {
      row->Cancel();
      return Variant();
    }
    row->FieldByName("КодГос-ва")->SetAsInteger(kPredRegCSVDefaultState);
  }
  try {
    row->Post();
  } catch (...) {
    // Nothing of the refused record stays pending in the dataset.
    row->Cancel();
    throw;
  }
  return row->FieldByName("КодПредРег")->AsVariant();
}
