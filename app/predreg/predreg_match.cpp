/*
 * Builds the request texts that look for a pre-registration's person and document in the database.
 * PersonMatch and DocumentMatch only pick pairs of field names, and EqualLimits turns such pairs
 * into typed comparisons with the current pre-registration's values. The link functions give
 * limits over DOCUMENT that reach registrations and representatives through a transfer path, while
 * OwnersOf goes the other way, from a document to persons. Limits placed side by side form a list,
 * which a group then joins with "and" or "or".
 */
#include "app/predreg/predreg_match.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/request_text.h"

namespace predreg {

// Each pair has the searched table's field first and the pre-registration's second; swapping them
// would look up each name in the wrong dataset. LatinNames matters only for a guest searched in
// PERSON, the other cases ignore it.
TPersonMatch PersonMatch(TWhose Whose, bool Russian, bool LatinNames) {
  if (Whose == TWhose::Representative) {
    if (Russian) {
      return {"PERS_RF",
              "КодЛицаРФ",
              {{"Фамилия", "ЗФамилия"},
               {"Имя", "ЗИмя"},
               {"Отчество", "ЗОтчество"},
               {"ДатаРожден", "ЗДатаРожд"},
               {"МестоРожд", "ЗМестоРожд"},
               {"Регион", "ЗРегион"},
               {"Район", "ЗРайон"},
               {"Город", "ЗГород"},
               {"НасПункт", "ЗНасПункт"},
               {"КодГос-ва", "ЗКодГос-ва"}},
              {{"КодПола", "ЗКодПола"}}};
    }
    // The plain and the Latin name fields are both compared here, so both must agree. НасПункт is
    // in the strict set for PERSON but in the loose one for PERS_RF.
    return {"PERSON",
            "КодЛица",
            {{"Фамилия", "ЗФамилия"},
             {"Имя", "ЗИмя"},
             {"Отчество", "ЗОтчество"},
             {"ФамилияЛат", "ЗФамилЛат"},
             {"ИмяЛат", "ЗИмяЛат"},
             {"ОтчествЛат", "ЗОтчестЛат"},
             {"КодГос-ва", "ЗКодГос-ва"},
             {"ДатаРожден", "ЗДатаРожд"},
             {"МестоРожд", "ЗМестоРожд"}},
            {{"КодПола", "ЗКодПола"}, {"НасПункт", "ЗНасПункт"}}};
  }
  if (Russian) {
    return {"PERS_RF",
            "КодЛицаРФ",
            {{"Фамилия", "Фамилия"},
             {"Имя", "Имя"},
             {"Отчество", "Отчество"},
             {"ДатаРожден", "ДатаРожден"},
             {"МестоРожд", "МестоРожд"},
             {"Регион", "Регион"},
             {"Район", "Район"},
             {"Город", "Город"},
             {"НасПункт", "НасПункт"},
             {"КодГос-ва", "КодГос-ва"}},
            {{"КодПола", "КодПола"}}};
  }
  // With LatinNames the guest's three names are held against the Лат fields alone, and the plain
  // name fields of PERSON take no part.
  TFieldPairs names =
      LatinNames
          ? TFieldPairs{{"ФамилияЛат", "Фамилия"}, {"ИмяЛат", "Имя"}, {"ОтчествЛат", "Отчество"}}
          : TFieldPairs{{"Фамилия", "Фамилия"}, {"Имя", "Имя"}, {"Отчество", "Отчество"}};
  names.insert(
      names.end(),
      {{"КодГос-ва", "КодГос-ва"}, {"ДатаРожден", "ДатаРожден"}, {"МестоРожд", "МестоРожд"}});
  return {"PERSON", "КодЛица", names, {{"КодПола", "КодПола"}, {"НасПункт", "НасПункт"}}};
}

// Passed whole to EqualLimits, these pairs must all hold together, so one differing value, such as
// the expiry in СрокДейств, rules a document out.
TFieldPairs DocumentMatch(TWhose Whose) {
  if (Whose == TWhose::Representative) {
    return {{"КодВидДок", "ЗКодВидДок"},  {"Серия", "ЗСерия"},          {"НомерДокум", "ЗНомерДок"},
            {"ДатаВыдачи", "ЗДатаВыдач"}, {"СрокДейств", "ЗСрокДейст"}, {"КемВыдан", "ЗКемВыдан"},
            {"КодОргФМС", "ЗКодОргФМС"}};
  }
  return {{"КодВидДок", "Вид ДУЛ"},    {"Серия", "Серия ДУЛ"},     {"НомерДокум", "Номер ДУЛ"},
          {"ДатаВыдачи", "Выдан ДУЛ"}, {"СрокДейств", "Срок ДУЛ"}, {"КемВыдан", "КемВыдан"},
          {"КодОргФМС", "КодОргФМС"}};
}

namespace {

// An empty source compares as the empty value of the searched field's type,
// so that a field left empty on both sides matches.
std::string EqualLimit(TField* Target, TField* Source) {
  const std::string& name = Target->FieldName();
  // The target's type, not the source's, decides how the value is written: for an integer field a
  // null source gives 0 and the text 12 gives the number 12.
  const bool empty = Source->IsNull() || Source->AsString().empty();
  switch (Target->DataType()) {
    case ftString:
    case ftFixedChar:
      return GetSelectStr(name, slEqual, empty ? std::string() : Source->AsString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
      return GetSelectStr(name, slEqual, empty ? 0 : Source->AsInteger());
    case ftLargeint:
      return GetSelectStrByLargeInt(name, slEqual, empty ? 0 : Source->AsLargeInt());
    case ftDate:
      return GetSelectStrByDateTime(name, slEqual, empty ? 0.0 : Source->AsDateTime());
    default:
      // Types not listed get the source field itself, without a substitute for an empty value.
      return GetSelectStr(name, slEqual, Source);
  }
}

// The order is table, its field, linked field, linked table: DOCUMENT, КодДокум, ДокумИГ, REGISTRY
// leads from a document to the registrations naming it. All four are plain strings, so the
// compiler does not notice a swap.
std::string Transfer(const char* Table, const char* Field, const char* LinkField,
                     const char* LinkTable) {
  return GetTransferInfo({Table, Field, LinkField, LinkTable});
}

std::string Or(const std::string& Limits) { return GetListSelects(opOr, false, Limits); }

}  // namespace

std::string All(const std::string& Limits) { return GetListSelects(opAnd, false, Limits); }

std::string EqualLimits(TDataSet* Fields, TDataSet* PreReg, const TFieldPairs& Pairs) {
  std::string limits;
  for (const auto& [target, source] : Pairs)
    limits += EqualLimit(Fields->FieldByName(target), PreReg->FieldByName(source));
  return All(limits);
}

TDocumentLinks DocumentLinks(bool Russian) {
  return Russian ? TDocumentLinks{"REG_RF", "ДокумРФ", "СвязьРФ", "КодЛицаРФ"}
                 : TDocumentLinks{"REGISTRY", "ДокумИГ", "СвязьИГ", "КодЛица"};
}

std::string LinkedToPerson(const TDocumentLinks& Links, int32_t Person) {
  // The two limits differ only in their path: for Person 12 and the REGISTRY links, КодЛица must
  // be 12 in a linked REGISTRY row or in a linked LEG_REPR row.
  return Or(
      GetSelectStr(Links.PersonField, slEqual, Person,
                   Transfer("DOCUMENT", "КодДокум", Links.DocumentField, Links.Registration)) +
      GetSelectStr(Links.PersonField, slEqual, Person,
                   Transfer("DOCUMENT", "КодДокум", "КодДокум", "LEG_REPR")));
}

std::string UsedWithRelation(const TDocumentLinks& Links, bool Own) {
  return GetSelectStr(Links.RelationField, Own ? slEqual : slNotEqual, 1,
                      Transfer("DOCUMENT", "КодДокум", Links.DocumentField, Links.Registration));
}

std::string UsedByRepresentative() {
  // Comparing the representative's key with 0 serves as a test that a linked row exists.
  return GetSelectStr("КодЗакПред", slNotEqual, 0,
                      Transfer("DOCUMENT", "КодДокум", "КодДокум", "LEG_REPR"));
}

std::string NotReferenced() {
  const std::string used = GetSelectStr("КодРегистр", slNotEqual, 0,
                                        Transfer("DOCUMENT", "КодДокум", "ДокумИГ", "REGISTRY")) +
                           GetSelectStr("КодРегистр", slNotEqual, 0,
                                        Transfer("DOCUMENT", "КодДокум", "ДокПрСтор", "REGISTRY")) +
                           GetSelectStr("КодРегРФ", slNotEqual, 0,
                                        Transfer("DOCUMENT", "КодДокум", "ДокумРФ", "REG_RF")) +
                           UsedByRepresentative();
  // The second argument, true, negates the whole group: not (a or b or c or d). A single use, for
  // instance as ДокПрСтор, is thus enough to exclude a document.
  return GetListSelects(opOr, true, used);
}

std::string OwnersOf(const TDocumentLinks& Links, int32_t Document) {
  // One side is made a std::string so that characters are compared; two char pointers would
  // compare addresses.
  const char* personTable = Links.PersonField == std::string("КодЛица") ? "PERSON" : "PERS_RF";
  // The path goes to the group, not to each limit. With separate paths, a person registered with
  // document 8 under relation 1 and with document 9 under relation 2 would pass as the owner of 9.
  const std::string path =
      Transfer(personTable, Links.PersonField, Links.PersonField, Links.Registration);
  // Both conditions on the same registration.
  return GetListSelects(opAnd, false,
                        GetSelectStr(Links.RelationField, slEqual, 1) +
                            GetSelectStr(Links.DocumentField, slEqual, Document),
                        path);
}

}  // namespace predreg
