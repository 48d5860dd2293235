#include "dbui/auth/fill_rights.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dbui/auth/role_priorities.h"
#include "dbui/auth/table_scan.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/authorization.h"

namespace {

enum TActionObjectKind : int32_t { kAlgorithmObject = 1, kTableObject = 2, kDeskItemObject = 3 };
enum TRightKind : int32_t { kGranted = 1, kDenied = 2 };

constexpr char _SNoAlgorithm[] =
    "FillRights: не удалось получить код алгоритма. Возможно, нарушена целостность БД. Код "
    "объекта действия: %d.";
constexpr char _SNoTable[] =
    "FillRights: не удалось получить имя таблицы. Возможно, нарушена целостность БД. Код объекта "
    "действия: %d.";
constexpr char _SNoDeskItem[] =
    "FillRights: не удалось получить код интерактивного элемента. Возможно, нарушена целостность "
    "БД. Код объекта действия: %d.";

// Key -> text of a table, for the keys asked only.
std::unordered_map<int32_t, std::string> TextsOf(tASubd* db, const char* table, const char* key,
                                                 const char* value, bool bytes = false) {
  std::unordered_map<int32_t, std::string> texts;
  TTableScan scan(db, table);
  const int16_t k = scan.Field(key), v = scan.Field(value);
  while (scan.Next()) texts[scan.Int(k)] = bytes ? scan.Bytes(v) : scan.Text(v);
  return texts;
}

std::unordered_map<int32_t, int32_t> IntsOf(tASubd* db, const char* table, const char* key,
                                            const char* value) {
  std::unordered_map<int32_t, int32_t> ints;
  TTableScan scan(db, table);
  const int16_t k = scan.Field(key), v = scan.Field(value);
  while (scan.Next()) ints[scan.Int(k)] = scan.Int(v);
  return ints;
}

template <class Map>
typename Map::mapped_type Find(const Map& map, int32_t key) {
  auto it = map.find(key);
  return it == map.end() ? typename Map::mapped_type() : it->second;
}

// The attributes of the right objects named, by right object.
std::unordered_map<int32_t, TAttributeRecordArray> Attributes(
    tASubd* db, const std::unordered_set<int32_t>& objects) {
  const auto ids = TextsOf(db, "RTATTR", "АтрибСуб", "ВнутрИдент");
  std::unordered_map<int32_t, TAttributeRecordArray> attributes;
  TTableScan scan(db, "RTRTOBAT");
  const int16_t object = scan.Field("КодОбъПрав"), attribute = scan.Field("АтрибСуб"),
                value = scan.Field("Знач.Атриб");
  while (scan.Next()) {
    if (!objects.contains(scan.Int(object))) continue;
    attributes[scan.Int(object)].push_back({Find(ids, scan.Int(attribute)), scan.Text(value)});
  }
  return attributes;
}

}  // namespace

void FillRightsCache(TAuthorization* Authorization, tASubd* Database, int32_t UserRole) {
  const std::vector<TEffectiveRight> rights =
      EffectiveElemRights(Database, ExpandRoles(Database, StartingRoles(Database, UserRole)));
  if (rights.empty()) return;
  std::unordered_set<int32_t> objects;
  for (const TEffectiveRight& right : rights) objects.insert(right.RightObject);
  const auto attributes = Attributes(Database, objects);
  const auto subjects = TextsOf(Database, "RTSUBJ", "СубъекДств", "ВнутрИдент");
  const auto kinds = IntsOf(Database, "RTOBJ", "ОбъектДств", "ВидОбДств");
  const auto algorithmOf = IntsOf(Database, "RTOBJALG", "ОбъектДств", "КодАлгорС");
  const auto algorithms = TextsOf(Database, "RTALGS", "КодАлгорС", "ВнутрИдент");
  const auto tableOf = IntsOf(Database, "RTOBJTAB", "ОбъектДств", "КодТаблицы");
  const auto tables = TextsOf(Database, "S_TABLES", "КодТаблицы", "Таблица");
  const auto deskItems = TextsOf(Database, "RTOBJDSK", "ОбъектДств", "КодМеню", true);

  for (const TEffectiveRight& right : rights) {
    if (right.RightKind != kGranted && right.RightKind != kDenied)
      throw EAuthorization(Format("FillRights: некорректный вид права - %d.", right.RightKind));
    const bool granted = right.RightKind == kGranted;
    const TAttributeRecordArray& attrs = Find(attributes, right.RightObject);
    const int32_t object = right.ActionObject;
    switch (Find(kinds, object)) {
      case kAlgorithmObject: {
        const std::string code = Find(algorithms, Find(algorithmOf, object));
        if (code.empty()) throw EAuthorization(Format(_SNoAlgorithm, object));
        Authorization->AddRightToCache(new TAlgorithmRight(code, attrs, granted));
        break;
      }
      case kTableObject: {
        const std::string table = Find(tables, Find(tableOf, object));
        if (table.empty()) throw EAuthorization(Format(_SNoTable, object));
        Authorization->AddRightToCache(
            new TTableRight(table, attrs, granted, Find(subjects, right.Subject)));
        break;
      }
      case kDeskItemObject: {
        auto item = deskItems.find(object);
        if (item == deskItems.end() || item->second.empty())
          throw EAuthorization(Format(_SNoDeskItem, object));
        Authorization->AddRightToCache(new TDeskMenuItemRight(item->second, attrs, granted));
        break;
      }
      default:
        break;
    }
  }
}
