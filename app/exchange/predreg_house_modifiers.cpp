/*
 * Turns the "housing" elements of a live address into two stores: values for named "ADDRESS"
 * fields, and typed modifiers for parts whose dictionary row names no field. Parse must run first,
 * because the other public methods read what it left in these stores. From them the parser builds
 * the search text for stored addresses, compares modifiers with those in "MDF_ADDR", and fills the
 * record of a new address. Malformed input is refused by an exception, while surplus elements
 * leave only a warning text.
 */
#include "app/exchange/predreg_house_modifiers.h"

#include <algorithm>
#include <tuple>

#include "app/exchange/predreg_dir_cache.h"
#include "app/exchange/predreg_import_errors.h"
#include "app/exchange/predreg_xml_importer.h"
#include "core/text/strings.h"
#include "guestdomain/address/address_utils.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

constexpr char kWrongAddress[] = "Неправильно заполнен адрес";

std::string RequiredAttr(const TXmlNode& Node, const char* Name) {
  return ReadImportAttribute(Node, Name, true);
}

// Value is quoted in the message as it was read, and Rule is the Russian end of the sentence that
// says what was expected. AddressConditions passes the parent's name as a literal, because Parse
// does not store it.
[[noreturn]] void NotPositive(const std::string& Parent, const std::string& Value,
                              const std::string& Rule) {
  throw EImportXMLNotIntAttribute(
      Format("%s. В подэлементе \"%s\" элемента \"%s\" значение \"%s\" %s", kWrongAddress,
             "housing", Parent.c_str(), Value.c_str(), Rule.c_str()));
}

}  // namespace

THouseModifiersParser::THouseModifiersParser(TCustomConnection* Connection,
                                             TDataBaseDirCache* Cache)
    : connection_(Connection), cache_(Cache) {}

void THouseModifiersParser::Collect(const Variant& Key, const std::string& Name,
                                    const std::string& Code, const std::string& Parent) {
  // The pair of dictionary key and upper-cased field name identifies a part, so the same part
  // given twice is refused even when its values are equal. For a plain modifier the name is empty
  // and the key alone decides.
  if (!collected_.emplace(Key.ToString(), os::UpperCase1251(Name)).second) {
    throw EImportXMLHousingDuplicate(
        Format("%s. В подэлементе \"%s\" элемента \"%s\" обнаружены повторяющиеся элементы (%s)",
               kWrongAddress, "housing", Parent.c_str(), Code.c_str()));
  }
}

void THouseModifiersParser::Parse(const TXmlNode& LiveAddress) {
  // A parser used again must not mix two addresses, so the collected parts go and the cached
  // conditions are marked as out of date.
  fields_.clear();
  modifiers_.clear();
  collected_.clear();
  conditionsBuilt_ = false;
  const std::string parent = LiveAddress.Name();
  int32_t count = 0;
  for (TXmlNode child = LiveAddress.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
    if (!child.IsElement() || child.Name() != "housing") continue;
    // The limit is tested before the attributes are read. With eight elements allowed, a ninth
    // sets the warning and ends the loop, so a malformed ninth element cannot refuse the file.
    if (++count > kMaxHousingElements) {
      warning_ = Format(
          "Превышено максимально допустимое количество элементов housing. Обработаны первые %d "
          "элементов",
          kMaxHousingElements);
      break;
    }
    const std::string table = RequiredAttr(child, "type");
    if (!SameText(table, kHousePartTable) && !SameText(table, "EXT_TPMD")) {
      throw EImportXMLWrongDictType(
          Format("В принимаемом файле указано неправильное имя справочника в подэлементе \"%s\" "
                 "элемента \"%s\". Ожидалось \"%s\", \"%s\", обнаружено \"%s\"",
                 "housing", parent.c_str(), kHousePartTable, "EXT_TPMD", table.c_str()));
    }
    const std::string code = RequiredAttr(child, "dictvalue");
    const std::string value = RequiredAttr(child, "value");
    Variant key;
    std::string name;
    // The dictionary row gives the modifier type as key and the "ADDRESS" field as name. The name
    // steers the branches below: empty means a modifier, two names have their own number checks,
    // and another name takes the value as it is.
    if (!cache_->Lookup(table, "ТипМодфДом", "Поле", "Название", code, key, name)) {
      std::string text = Format(
          "В подэлементе \"%s\" элемента \"%s\" не найдено значение \"%s\" в справочнике "
          "\"%s\"",
          "housing", parent.c_str(), code.c_str(), os::UpperCase1251(table).c_str());
      if (SameText(table, "EXT_TPMD"))
        text +=
            ". Возможно, пользовательские справочники для внешних программ заполнены "
            "некорректно";
      throw EImportXMLDictValueNotFound(text);
    }
    Collect(key, name, code, parent);
    if (name.empty()) {
      modifiers_.push_back({key.ToInteger(), value});
    } else if (SameText(name, "Квартира")) {
      int64_t number = 0;
      // Accepts 1 to 65535, so "0" and "65536" are both refused. The field then gets the text as
      // read, not the parsed number.
      if (!TryStrToInt64(value, number) || number <= 0 || number > 65535)
        NotPositive(parent, value, "(КВАРТИРА) должно быть положительным числом");
      fields_["Квартира"] = value;
    } else if (SameText(name, "НомерДома")) {
      int64_t number = 0;
      std::string letter;
      if (!SplitHouseNumberAndLetter(value, number, letter)) {
        NotPositive(parent, value,
                    "(ДОМ) должно быть положительным числом или начинаться с положительного "
                    "числа, например: 1, 123, 1A, 12/3");
      }
      if (!letter.empty()) {
        // A letter split off the house number counts as a part of its own, under key 0. Two house
        // numbers with letters that come from different dictionary keys therefore still collide
        // here.
        Collect(Variant(int32_t{0}), "ЛитераДома", "ЛИТЕРА ДОМА", parent);
        fields_["ЛитераДома"] = letter;
      }
      fields_["НомерДома"] = std::to_string(number);
    } else {
      fields_[name] = value;
    }
  }
}

const std::string& THouseModifiersParser::AddressConditions() {
  // The flag is set only after the whole loop succeeds. An exception halfway leaves no partial
  // text behind, and the next call builds it again. Without fields the text is empty and the
  // caller's own conditions stand alone.
  if (conditionsBuilt_) return conditions_;
  Owned<TDataSet> shape(OpenEmptyTable(connection_, "ADDRESS"));
  std::string conditions;
  for (const auto& [name, value] : fields_) {
    std::string spelled;
    // The dictionary may write a field name in another letter case than the table does, so the
    // table's spelling is looked up for the request. No match means that the dictionary row is
    // wrong, and the file's address is refused.
    for (int i = 0; i < shape->FieldCount(); ++i)
      if (SameText((*shape->Fields())[i]->FieldName(), name))
        spelled = (*shape->Fields())[i]->FieldName();
    if (spelled.empty()) {
      const std::string missing =
          Format("Поле \"%s\" отсутствует в таблице %s", name.c_str(), "\"ADDRESS\"");
      throw EImportXMLCaseInsensitiveFieldNameNotFound(
          Format("Справочник %s заполнен некорректно (указанное имя поля не соответствует "
                 "структуре БД): %s",
                 "\"EXT_TPMD\"", missing.c_str()));
    }
    std::string condition;
    if (!FieldEqualsCondition(*shape, spelled, value, condition))
      NotPositive("liveAddress", value,
                  Format("(%s) должно быть положительным числом", os::UpperCase1251(name).c_str()));
    conditions += condition;
  }
  conditions_ = conditions;
  conditionsBuilt_ = true;
  return conditions_;
}

bool THouseModifiersParser::HasSameModifiers(const Variant& Key) const {
  Owned<TDataSet> rows(SelectByCode(connection_, "MDF_ADDR", "КодАдреса", Key.ToString()));
  THouseNumberModifierDynArray stored;
  // No dataset counts as no stored modifiers, which equals an address read without them.
  if (rows)
    for (rows->First(); !rows->Eof(); rows->Next())
      stored.push_back({rows->FieldByName("ТипМодфДом")->AsInteger(),
                        os::UpperCase1251(rows->FieldByName("Модификат")->AsString())});
  // Compared per type of the cache, as sets of (type, value).
  const auto sorted = [](THouseNumberModifierDynArray List) {
    std::sort(List.begin(), List.end(), [](const auto& A, const auto& B) {
      return std::tie(A.ModifierType, A.Value) < std::tie(B.ModifierType, B.Value);
    });
    return List;
  };
  THouseNumberModifierDynArray mine = modifiers_;
  for (auto& m : mine) m.Value = os::UpperCase1251(m.Value);
  // Order and letter case do not matter: stored (3, "Б"), (1, "2") equals read (1, "2"), (3, "б").
  // The lengths must agree as well, so one extra stored modifier makes the addresses differ.
  return sorted(stored) == sorted(mine);
}

void THouseModifiersParser::ApplyFieldValues(TDataSet& Address) const {
  // The names are used without a check of their own. CreateAddress, which calls this, runs after
  // FindAddress, where AddressConditions has already refused names that the table lacks.
  for (const auto& [name, value] : fields_) Address.FieldByName(name)->SetAsString(value);
}

std::string THouseModifiersParser::ModifiersText() const {
  std::vector<std::string> parts;
  for (const auto& m : modifiers_)
    parts.push_back(
        Format("%s. %s", cache_->ModifierShortName(m.ModifierType).c_str(), m.Value.c_str()));
  return Join(parts, ", ");
}
