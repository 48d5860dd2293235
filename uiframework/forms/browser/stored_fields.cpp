#include "uiframework/forms/browser/stored_fields.h"

#include "descriptions/qualified_name.h"

namespace {

// The join that produces Alias, or nil.
const tJoinItem* FindJoinByAlias(const std::vector<tJoinItem*>& Items, const std::string& Alias) {
  for (const tJoinItem* item : Items)
    if (item->Key() == Alias) return item;
  return nullptr;
}

}  // namespace

tFieldPath StoredFieldToPath(const ComPtr<ITableSpec>& Table, const std::string& Field,
                             const TJoinInfo* Joins) {
  tFieldPath path;
  path.Table = Table;
  const TQualifiedName name = StringToQualifiedName(Field);
  path.FieldName = name.Alias.empty() ? Field : name.FieldName;
  if (name.Alias.empty() || Joins == nullptr) return path;
  const std::vector<tJoinItem*> items = Joins->Items();
  TQualifiedName step = name;
  tJoinPathArray chain;
  // Each step goes one join back towards the main table; a sound chain
  // never uses a join twice, so more steps than joins means a cycle.
  for (size_t taken = 0; !step.Alias.empty(); ++taken) {
    const tJoinItem* join = FindJoinByAlias(items, step.Alias);
    if (join == nullptr || taken == items.size()) return path;
    chain.insert(chain.begin(), tJoinPath{AliasToTableName(step.Alias), step.FieldName});
    step = StringToQualifiedName(join->Source());
  }
  path.FieldName = step.FieldName;
  path.Joins = std::move(chain);
  return path;
}
