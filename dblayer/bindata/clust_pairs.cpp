// Clustered binary data: the pair lists of databases (clust_bindata.h).
#include "dblayer/bindata/clust_bindata.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/text_compare.h"

namespace {

struct tPair {
  std::string Owner;
  std::string Cluster;
};

struct tPairList {
  TSchemaDef* Schema = nullptr;
  std::vector<tPair> Pairs;  // sorted by owner name
};

// Every database's list, keyed by the database object; the UI thread only.
std::map<TObject*, tPairList>& Lists() {
  static std::map<TObject*, tPairList> lists;
  return lists;
}

void DropList(void*, TComEvent& event) { Lists().erase(static_cast<TObject*>(event.Data)); }

// The schema field of the table's first main-key field.
tpSchemaField* MainKeyField(const TSubSchema* table) {
  for (const tpSubSchemaField* field : table->Fields()) {
    if ((field->GetFieldFlag() & kSfMain) != 0) return field->get_SchemaField();
  }
  return nullptr;
}

bool HasFieldOn(const TSubSchema* table, const tpSchemaField* schemaField) {
  const auto& fields = table->Fields();
  return std::any_of(fields.begin(), fields.end(), [&](const tpSubSchemaField* f) {
    return f->get_SchemaField() == schemaField;
  });
}

// The table's first binary field on a schema field other than `key`.
tpSchemaField* BinaryFieldOf(const TSubSchema* table, const tpSchemaField* key) {
  for (const tpSubSchemaField* field : table->Fields()) {
    tpSchemaField* schemaField = field->get_SchemaField();
    if (schemaField != nullptr && schemaField != key && schemaField->GetFieldType() == indBinary) {
      return schemaField;
    }
  }
  return nullptr;
}

bool IsClusterTableOf(const TSubSchema* table, const tpSchemaField* key) {
  const auto typeOf = [&](const char* name) {
    const int i = table->FindField(name);
    const tpSchemaField* f = i >= 1 ? table->GetSchFieldFN(i - 1) : nullptr;
    return f != nullptr ? f->GetFieldType() : indNone;
  };
  return HasFieldOn(table, key) && typeOf(kClusterNumberField) == indLongInt &&
         typeOf(kClusterUsedField) == indWord && BinaryFieldOf(table, key) != nullptr;
}

}  // namespace

void MakeClustBinDataSubsInfo(TObject* database, TSchemaDef* schema) {
  if (database == nullptr || schema == nullptr || Lists().count(database) != 0) return;
  tPairList list;
  list.Schema = schema;
  const int count = schema->get_SubSchemaCount();
  for (int i = 0; i < count; ++i) {
    const TSubSchema* owner = schema->get_SubSchema(i);
    const tpSchemaField* key = MainKeyField(owner);
    if (key == nullptr) continue;
    for (int j = 0; j < count; ++j) {
      const TSubSchema* cluster = schema->get_SubSchema(j);
      if (j != i && IsClusterTableOf(cluster, key)) {
        list.Pairs.push_back({owner->GetSubSchemaName(), cluster->GetSubSchemaName()});
        break;
      }
    }
  }
  std::stable_sort(list.Pairs.begin(), list.Pairs.end(), [](const tPair& a, const tPair& b) {
    return AnsiCompareText(a.Owner, b.Owner) < 0;
  });
  Lists().emplace(database, std::move(list));
  InstallEventHandler(database, kEvBeforeFree, ProcToEventHandler(&DropList));
}

int GetClustBinDataSubInfo(TObject* database, TSchemaDef* schema, const std::string& table,
                           tClustBinDataNames& names) {
  if (database == nullptr) {
    tASubd* main = GetMainSUBD();
    if (main == nullptr) return 0;
    database = main;
    schema = main->Schema();
  }
  MakeClustBinDataSubsInfo(database, schema);
  const auto found = Lists().find(database);
  if (found == Lists().end()) return 0;
  const tPairList& list = found->second;
  const auto byOwner = std::lower_bound(
      list.Pairs.begin(), list.Pairs.end(), table,
      [](const tPair& p, const std::string& name) { return AnsiCompareText(p.Owner, name) < 0; });
  const tPair* pair = nullptr;
  int kind = 0;
  if (byOwner != list.Pairs.end() && AnsiCompareText(byOwner->Owner, table) == 0) {
    pair = &*byOwner;
    kind = 1;
  } else {
    for (const tPair& p : list.Pairs) {
      if (AnsiCompareText(p.Cluster, table) == 0) {
        pair = &p;
        kind = 2;
        break;
      }
    }
  }
  if (pair == nullptr) return 0;
  names.Owner = pair->Owner;
  names.ClusterTable = pair->Cluster;
  names.IdField.clear();
  names.BinaryField.clear();
  const TSubSchema* owner = list.Schema->FindSubSchemaAddr(pair->Owner);
  const tpSchemaField* key = owner != nullptr ? MainKeyField(owner) : nullptr;
  if (key != nullptr) names.IdField = key->GetFieldName();
  const TSubSchema* cluster = list.Schema->FindSubSchemaAddr(pair->Cluster);
  if (cluster != nullptr && key != nullptr) {
    if (const tpSchemaField* binary = BinaryFieldOf(cluster, key)) {
      names.BinaryField = binary->GetFieldName();
    }
  }
  return kind;
}

