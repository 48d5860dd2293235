// Where compound keys come from and when they are checked. One dictionary
// cache per database link collects the rules of each table: static rules
// added by the application in code, the rules stored in the database's
// dictionary tables ("S_TABLES", "SLV_CLN"; read once per table, a table
// without rules remembered), and the fields the schema marks as unique. A
// general trigger of the link's connection checks every inserted or
// changed record inside the transaction of its post, so that a duplicate
// raises ECompoundError and nothing is stored.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "uiframework/input/compound_keys.h"

class TDBLink;
class TMeridConnection;

using TCompoundKeyDynArray = std::vector<TCompoundKey*>;

// The keys of one table, owned, in the order they were added.
class TDictionaryCacheItemList : public TObject {
  KALO_CLASS(TDictionaryCacheItemList, TObject)
 public:
  ~TDictionaryCacheItemList() override;
  void AddDictionaryItem(TCompoundKey* Key) { items_.push_back(Key); }
  TCompoundKey* GetItem(int Index) const { return items_.at(Index); }
  int GetCount() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<TCompoundKey*> items_;
};

// On the link: its cache writes itself into the data (no default).
inline constexpr std::string_view kEvFindDictionaryCache = "CWN3T389";
struct TEvent_FindDictionaryCache {
  class TDictionaryCache* Cache = nullptr;
};

// The dictionary tables and the configuration switch of their rules.
inline constexpr char kRulesTable[] = "S_TABLES";
inline constexpr char kRuleFieldsTable[] = "SLV_CLN";
inline constexpr char kRuleTableKeyField[] = "КодТаблицы";
inline constexpr char kDuplicateControlSetting[] = "КонтрВвод";
inline constexpr char _SDictionaryTablesMissing[] =
    "В структуре БД не обнаружен%s таблиц%s %s.\r\nОбратитесь к разработчику.";
inline constexpr char _SDictionaryFieldMissing[] =
    "В структуре таблицы %s отсутствует поле %s.\r\nОбратитесь к разработчику.";
inline constexpr char _SUniqueFieldRepeated[] =
    "Значение поля \"%s\" не может повторяться в таблице \"%s\".";

// Lives as long as its link.
class TDictionaryCache : public TSBaseClass {
  KALO_CLASS(TDictionaryCache, TSBaseClass)
 public:
  explicit TDictionaryCache(TDBLink* Link);

  // Takes over the key; keys of one table stay in the order added.
  void AddStaticRule(const std::string& TableName, TCompoundKey* Key);
  // The table's static rules, then its DB rules; empty for an empty name.
  // The keys stay the cache's.
  void FindTableKeys(const std::string& TableName, TCompoundKeyDynArray& Keys);
  // The check of a post: nothing while the dataset carries kDuplicateAttr;
  // each key of its table (sum first), then the table's unique fields.
  void CheckDuplicates(TDataSet* DataSet);

  // Whether the DB rules are used: the setting "КонтрВвод" as of the last
  // configuration update; false until then.
  bool Enabled = false;
  TMeridConnection* Connection() const { return connection_; }

 protected:
  ~TDictionaryCache() override;

 private:
  TDictionaryCacheItemList* DBRules(const std::string& TableName);
  void CheckUniqueFields(TDataSet* DataSet);
  static void AnswerFind(void* self, TComEvent& event);
  static void ConfigUpdated(void* self, TComEvent& event);

  TDBLink* link_;
  TMeridConnection* connection_;
  std::map<std::string, TDictionaryCacheItemList*> dbRules_;
  std::map<std::string, TDictionaryCacheItemList*> staticRules_;
  std::set<std::string> withoutDBRules_;
};

// The link's cache, made when it has none.
TDictionaryCache* GetDictionaryCache(TDBLink* Link);
bool FindDictionaryCache(TDBLink* Link, TDictionaryCache*& Cache);
// The cache of the dataset's connection's link; nothing without one.
void CheckDuplicates(TDataSet* DataSet);

// The handlers of a link being prepared (checks the dictionary tables,
// makes the cache, registers the duplicate trigger) and of a failed post
// (the user's decision, installed by the visual library through
// SetCompoundErrorHandler). Installing twice keeps one of each.
void InstallDuplicatesControl();
void RemoveDuplicatesControl();
