/*
 * Resolves a live address to an "ADDRESS" key by searching first and creating only when nothing
 * fits. Housing parts are parsed before the main part of the address is read, and the same parser
 * then serves both the search and the creation. Coded addresses go by object identifiers and
 * derive settlement and region from the address register; decomposed ones compare texts in a
 * linked row. The writes rely on the transaction that the caller has opened. A combined free-text
 * address takes none of these steps and is stored as plain text.
 */
#include "app/exchange/predreg_live_address.h"

#include <cmath>
#include <optional>

#include "app/common/address_objects.h"
#include "app/exchange/predreg_house_modifiers.h"
#include "app/exchange/predreg_import_errors.h"
#include "app/exchange/predreg_xml_importer.h"
#include "core/text/strings.h"
#include "guestdomain/triggers/house_number_modifiers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

// Values of "ТипАдреса". They keep the two searches apart and are written to new records, so both
// uses must stay in step.
constexpr int32_t kCodedAddress = 1;
constexpr int32_t kDecomposedAddress = 2;

std::string Text(TDataSet& Rows, const char* Field) {
  TField* f = Rows.FieldByName(Field);
  // A null field reads as an empty string, which lets the comparisons below treat a stored null
  // and an absent part as equal.
  return f->IsNull() ? std::string() : f->AsString();
}

// Of the rows, the actual one ("КодАктОбкт" 1, and of level Level when
// given) with the latest "UPDATEDATE" and then "STARTDATE".
std::optional<std::string> LatestActual(TDataSet& Rows, const char* Field, int32_t Level = 0) {
  std::optional<std::string> best;
  // A null date counts as -1e8, earlier than real dates but above these starting values. Rows with
  // null update dates tie with each other, and their start dates decide.
  double update = -1e9, start = -1e9;
  for (Rows.First(); !Rows.Eof(); Rows.Next()) {
    TField* actual = Rows.FieldByName("КодАктОбкт");
    if (actual->IsNull() || actual->AsInteger() != 1) continue;
    if (Level != 0 && Rows.FieldByName("КодУровИер")->AsInteger() != Level) continue;
    const auto day = [&](const char* name) {
      TField* f = Rows.FieldByName(name);
      // The time of day is cut off, so updates at 45000.2 and 45000.7 both count as day 45000 and
      // the later "STARTDATE" wins. On a full tie the row met first stays.
      return f->IsNull() ? -1e8 : std::floor(f->AsDateTime());
    };
    const double u = day("UPDATEDATE"), s = day("STARTDATE");
    if (!best || u > update || (u == update && s > start)) {
      best = Text(Rows, Field);
      update = u;
      start = s;
    }
  }
  return best;
}

Owned<TDataSet> Objects(TCustomConnection* DB, const char* Field, const std::string& Value) {
  return Owned<TDataSet>(SelectByCode(DB, "ADDROBJ", Field, Value));
}

// The "AOID" of the actual level-1 object of the region code.
std::optional<std::string> RegionOfCode(TCustomConnection* DB, const std::string& Code) {
  // The level is fixed at 1 because lower objects can carry the same region code.
  Owned<TDataSet> rows = Objects(DB, "REGIONCODE", Code);
  return LatestActual(*rows, "AOID", 1);
}

// The "КодАдреса" of the first address of the candidates (Conditions on
// "ADDRESS") that Accept takes and whose modifiers are the parser's.
Variant FindAddress(TCustomConnection* DB, THouseModifiersParser& Parser,
                    const std::string& Conditions, const std::function<bool(TDataSet&)>& Accept) {
  // Building the conditions can raise a refusal. That happens before CreateAddress runs, so a bad
  // housing field leaves no new address.
  Owned<TDataSet> rows(SelectByReqStr(DB, "ADDRESS", Conditions + Parser.AddressConditions()));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const Variant key = rows->FieldByName("КодАдреса")->AsVariant();
    // Accept comes first because HasSameModifiers opens a query on "MDF_ADDR" for each candidate
    // it is given. For coded addresses Accept lets everything pass.
    if (Accept(*rows) && Parser.HasSameModifiers(key)) return key;
  }
  return Variant::MakeNull();
}

// Appends the address (Fill sets its own fields) with the parser's house
// parts and modifiers, then Linked(key). The engine's transactions do not
// nest: the rows are written in the pre-registration's transaction, which
// covers these tables, so a failure leaves none of them behind.
Variant CreateAddress(TCustomConnection* DB, THouseModifiersParser& Parser,
                      const std::function<void(TDataSet&)>& Fill,
                      const std::function<void(const Variant&)>& Linked) {
  Owned<TDataSet> address(OpenEmptyTable(DB, "ADDRESS"));
  address->Append();
  Fill(*address);
  // Fill's fields and the housing parts must both be in the record before Post, as must the
  // readable list of modifiers in "ДопАтрибут".
  Parser.ApplyFieldValues(*address);
  address->FieldByName("ДопАтрибут")->SetAsString(Parser.ModifiersText());
  address->Post();
  // Nothing here assigns the key, so it is read after Post. The modifiers and the linked row
  // depend on the posted address and therefore follow it.
  const Variant key = address->FieldByName("КодАдреса")->AsVariant();
  ChangeHouseNumberModifiers(address.get(), true, true, Parser.Modifiers());
  // Coded addresses pass nullptr, and calling an empty std::function would throw.
  if (Linked) Linked(key);
  return key;
}

Variant CodedAddress(TCustomConnection* DB, THouseModifiersParser& Parser,
                     const std::string& AOID) {
  const std::string typeCondition = GetSelectStr("ТипАдреса", slEqual, kCodedAddress);
  // The identifier may be stored as a street or as a settlement, and the level of the object is
  // not yet known, so both fields are searched, the street first.
  for (const char* part : {"Улица", "НаселПункт"}) {
    const Variant found = FindAddress(DB, Parser, typeCondition + GetSelectStr(part, slEqual, AOID),
                                      [](TDataSet&) { return true; });
    if (!found.IsNull()) return found;
  }
  Owned<TDataSet> object = Objects(DB, "AOID", AOID);
  if (object->IsEmpty()) return Variant::MakeNull();
  object->First();
  const int32_t level = object->FieldByName("КодУровИер")->AsInteger();
  std::string street, settlement, regionCode;
  // These levels go to "Улица". The settlement is the actual version of the parent, found by
  // "PARENTGUID", and the region code comes from that parent's row. Without an actual parent no
  // address is made.
  if (level == 7 || level == 10) {
    street = AOID;
    Owned<TDataSet> parents = Objects(DB, "AOGUID", Text(*object, "PARENTGUID"));
    const std::optional<std::string> parent = LatestActual(*parents, "AOID");
    if (!parent) return Variant::MakeNull();
    settlement = *parent;
    Owned<TDataSet> parentRow = Objects(DB, "AOID", settlement);
    parentRow->First();
    regionCode = Text(*parentRow, "REGIONCODE");
  } else if (level == 3 || level == 4 || level == 6 || level == 9) {
    // Only an object that still has an actual version gets an address.
    Owned<TDataSet> versions = Objects(DB, "AOGUID", Text(*object, "AOGUID"));
    if (!LatestActual(*versions, "AOID")) return Variant::MakeNull();
    // The identifier that the caller passed is kept, even when the actual version of the object
    // has another "AOID".
    settlement = AOID;
    regionCode = Text(*object, "REGIONCODE");
  } else {
    return Variant::MakeNull();
  }
  const std::optional<std::string> region = RegionOfCode(DB, regionCode);
  // Creation comes last, so each of the early returns leaves the tables unwritten.
  if (!region) return Variant::MakeNull();
  return CreateAddress(
      DB, Parser,
      [&](TDataSet& A) {
        if (!street.empty()) A.FieldByName("Улица")->SetAsString(street);
        A.FieldByName("НаселПункт")->SetAsString(settlement);
        A.FieldByName("Регион")->SetAsString(*region);
        A.FieldByName("ТипАдреса")->SetAsInteger(kCodedAddress);
      },
      nullptr);
}

// Texts of the decomposed parts, empty where the file gives none. Region may also be "#" followed
// by a code. The other five must be in upper case, since only the stored side is converted when
// they are compared.
struct TDecomposed {
  std::string Region, District, City, Settlement, UrbanArea, Street;
};

// The "AOID"s of every version of the level-1 objects named Name.
std::vector<std::string> RegionVersions(TCustomConnection* DB, const std::string& Name) {
  std::vector<std::string> ids;
  // Going from name to "AOGUID" and back collects outdated versions too, so an address saved under
  // an older region version is still found. Repeated identifiers can occur and do not affect the
  // membership test.
  Owned<TDataSet> named = Objects(DB, "FORMALNAME", Name);
  for (named->First(); !named->Eof(); named->Next()) {
    if (named->FieldByName("КодУровИер")->AsInteger() != 1) continue;
    Owned<TDataSet> versions = Objects(DB, "AOGUID", Text(*named, "AOGUID"));
    for (versions->First(); !versions->Eof(); versions->Next())
      ids.push_back(Text(*versions, "AOID"));
  }
  return ids;
}

// The actual level-1 object for the region text: by its name, or for
// "#code" among the objects that the user dictionary "EXT_REG" lists.
std::string RegionObject(TCustomConnection* DB, const std::string& Region) {
  if (Region.empty()) return std::string();
  if (Region[0] != '#') {
    Owned<TDataSet> named = Objects(DB, "FORMALNAME", Region);
    return LatestActual(*named, "AOID", 1).value_or(std::string());
  }
  // For "#77" the dictionary is searched for "77". Entries whose object is gone or has no actual
  // version are passed over, and the first usable one is taken.
  Owned<TDataSet> listed(SelectByCode(DB, "EXT_REG", "FORMALNAME", Region.substr(1)));
  for (listed->First(); !listed->Eof(); listed->Next()) {
    Owned<TDataSet> object = Objects(DB, "AOID", Text(*listed, "AOID"));
    if (object->IsEmpty()) continue;
    object->First();
    Owned<TDataSet> versions = Objects(DB, "AOGUID", Text(*object, "AOGUID"));
    if (auto found = LatestActual(*versions, "AOID", 1)) return *found;
  }
  return std::string();
}

Variant DecomposedAddress(TCustomConnection* DB, THouseModifiersParser& Parser,
                          const TDecomposed& Parts) {
  // The regions an existing address may name: every version of the named
  // objects. A region text that names none (or "#code", whose object is
  // the one an address would get) stands for the region a new address gets.
  std::vector<std::string> regions;
  if (!Parts.Region.empty() && Parts.Region[0] != '#') regions = RegionVersions(DB, Parts.Region);
  // When no region is found the list holds one empty string, which matches addresses whose
  // "Регион" is null.
  if (regions.empty()) regions.push_back(RegionObject(DB, Parts.Region));
  const std::pair<const char*, const std::string*> texts[] = {{"Район", &Parts.District},
                                                              {"Город", &Parts.City},
                                                              {"НасПункт", &Parts.Settlement},
                                                              {"ГорРайон", &Parts.UrbanArea},
                                                              {"Улица", &Parts.Street}};
  const Variant found = FindAddress(
      DB, Parser, GetSelectStr("ТипАдреса", slEqual, kDecomposedAddress), [&](TDataSet& A) {
        if (std::find(regions.begin(), regions.end(), Text(A, "Регион")) == regions.end())
          return false;
        Owned<TDataSet> link(
            SelectByCode(DB, "A_N_FIAS", "КодАдреса", A.FieldByName("КодАдреса")->AsString()));
        // An address without its "A_N_FIAS" row has no texts to compare and cannot match.
        if (!link || link->IsEmpty()) return false;
        link->First();
        for (const auto& [field, value] : texts)
          if (os::UpperCase1251(Text(*link, field)) != *value) return false;
        return true;
      });
  if (!found.IsNull()) return found;
  // The search accepts many versions, but a new record needs a single region, so the actual one is
  // chosen here. Without one the address is still created, with "Регион" left unset.
  const std::string region = RegionObject(DB, Parts.Region);
  return CreateAddress(
      DB, Parser,
      [&](TDataSet& A) {
        if (!region.empty()) A.FieldByName("Регион")->SetAsString(region);
        A.FieldByName("ТипАдреса")->SetAsInteger(kDecomposedAddress);
      },
      [&](const Variant& Key) {
        Owned<TDataSet> link(OpenEmptyTable(DB, "A_N_FIAS"));
        link->Append();
        link->FieldByName("КодАдреса")->SetAsVariant(Key);
        for (const auto& [field, value] : texts)
          if (!value->empty()) link->FieldByName(field)->SetAsString(*value);
        link->Post();
      });
}

}  // namespace

void ResolveLiveAddress(TPredRegXMLImporter& Importer, const TXmlNode& LiveAddress, TDataSet& Row,
                        const std::function<void(const std::string&)>& Warn) {
  TCustomConnection* db = Importer.DB();
  const TXmlNode coded = LiveAddress.ChildElement("addressObject");
  const TXmlNode global = LiveAddress.ChildElement("addressObjectGlobal");
  const TXmlNode decomposed = LiveAddress.ChildElement("addressObjectDecomposed");
  // Free text is considered only when none of the three structured elements is present. This
  // branch returns before the housing elements are parsed.
  if (coded.IsNull() && global.IsNull() && decomposed.IsNull()) {
    const TXmlNode combined = LiveAddress.ChildElement("addressObjectCombined");
    if (!combined.IsNull() && !combined.FirstChild().IsNull())
      Row.FieldByName("АдрМЖСтрок")->SetAsString(combined.FirstChild().Text());
    return;
  }
  THouseModifiersParser parser(db, &Importer.Cache());
  parser.Parse(LiveAddress);
  // The warning is passed on before the address is resolved, so it is reported even if a later
  // step throws.
  if (!parser.Warning().empty()) Warn(parser.Warning());
  Variant key;
  // With several elements present, "addressObject" goes before the global one, and both go before
  // the decomposed one.
  if (!coded.IsNull() || !global.IsNull()) {
    const Variant aoid =
        !coded.IsNull()
            ? Importer.ReadDictElement(LiveAddress, "addressObject", true, {"ADDROBJ"}, "AOID",
                                       "AOID")
            : Importer.ReadDictElement(
                  LiveAddress, "addressObjectGlobal", true, {"ADDROBJ"}, "AOID", "AOGUID",
                  [](const std::string&, TDataSet& Rows, Variant& Value) {
                    // The rows share one global identifier and may be several versions of an
                    // object. The step replaces the looked-up key with the actual version.
                    Rows.First();
                    const std::string guid = Rows.FieldByName("AOGUID")->AsString();
                    std::string actual;
                    if (!SelectActualAddrObjByAOID(&Rows, actual)) {
                      // ReadDictElement catches this type and adds the element, value and
                      // dictionary to the message, so the text here can be short.
                      throw EImportXMLProcessDictRecError(
                          Format("Не найден актуальный адресный объект с глобальным кодом \"%s\"",
                                 guid.c_str()));
                    }
                    Value = actual;
                  });
    key = CodedAddress(db, parser, aoid.ToString());
  } else {
    const auto attr = [&](const char* Name) {
      return CleanedImportText(decomposed.Attribute(Name));
    };
    key = DecomposedAddress(db, parser,
                            {attr("region"), attr("district"), attr("city"), attr("settlement"),
                             attr("urbanarea"), attr("street")});
  }
  if (!key.IsNull() && !key.IsEmpty()) Row.FieldByName("КодАдреса")->SetAsVariant(key);
}
