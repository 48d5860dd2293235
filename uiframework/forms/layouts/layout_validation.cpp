// Validation of stored list layouts; see layout_validation.h.
#include "uiframework/forms/layouts/layout_validation.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "descriptions/qualified_name.h"
#include "lib/log/log_print.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/forms/grids/grid_layout.h"

namespace {

class TValidation {
 public:
  explicit TValidation(ITableSpec* Table) : table_(Table), schema_(Table->GetDBSchemaSpec()) {}

  // Whether the qualified field name refers to something the schema lacks.
  bool MustDrop(const std::string& QualifiedField) {
    TQualifiedName name;
    try {
      name = StringToQualifiedName(QualifiedField);
    } catch (const EInvalidQualifiedName&) {
      return true;  // nothing can be found by a broken name
    }
    if (dropped_.count(name.Alias) != 0) return true;
    ComPtr<ITableSpec> table(table_);
    if (!name.Alias.empty() && !FindTable(AliasToTableName(name.Alias), table)) return true;
    return !HasField(table.get(), name.FieldName);
  }

  // A join whose source, target table or target field is gone; its alias
  // (or the table part of its target) joins the dropped names.
  bool MustDropJoin(tJoinItem* Item) {
    TQualifiedName target;
    try {
      target = StringToQualifiedName(Item->Target());
    } catch (const EInvalidQualifiedName&) {
      target = TQualifiedName{};
    }
    bool drop = MustDrop(Item->Source());
    ComPtr<ITableSpec> table;
    if (!drop && !target.Alias.empty()) {
      drop = !FindTable(AliasToTableName(target.Alias), table) ||
             (!target.FieldName.empty() && !HasField(table.get(), target.FieldName));
    }
    if (drop) dropped_.insert(Item->Alias().empty() ? target.Alias : Item->Alias());
    return drop;
  }

  void Log() const {
    if (missingTables_.empty() && messages_.empty()) return;
    std::string text = _SLayoutNotMatchDB;
    for (const std::string& name : missingTables_)
      text += "\r\n" + Format(_SLayoutTableNotFound, name.c_str());
    for (const std::string& message : messages_) text += "\r\n" + message;
    LogPrintLine(text);
    LogMessage(std::string(_SLayoutLoadErrors) + "\r\n" + text);
  }

 private:
  bool FindTable(const std::string& Name, ComPtr<ITableSpec>& Table) {
    if (schema_ && schema_->TryGetTableSpecByName(Name, Table)) return true;
    if (std::find(missingTables_.begin(), missingTables_.end(), Name) == missingTables_.end())
      missingTables_.push_back(Name);
    return false;
  }
  bool HasField(ITableSpec* Table, const std::string& Field) {
    if (IsFieldInTable(Table, Field)) return true;
    messages_.push_back(Format(_SLayoutFieldNotFound, Field.c_str(), Table->GetName().c_str()));
    return false;
  }

  ITableSpec* table_;
  ComPtr<IDBSchemaSpec> schema_;
  std::set<std::string> dropped_;
  std::vector<std::string> missingTables_;
  std::vector<std::string> messages_;
};

// Frees the owned components of Owner of class T that Drop picks, after
// looking at all of them (a later item may depend on an earlier verdict).
template <class T, class Pred>
void DropItems(TComponent* Owner, Pred Drop) {
  if (Owner == nullptr) return;
  std::vector<TComponent*> gone;
  for (int i = 0; i < Owner->ComponentCount(); ++i)
    if (auto* item = As<T>(Owner->Components(i)); item != nullptr && Drop(item))
      gone.push_back(item);
  for (TComponent* item : gone) FreeObject(item);
}

}  // namespace

void ValidateLayout(TDataSetLayout* DataSetLayout, TGridLayout* GridLayout, ITableSpec* TableSpec) {
  if (TableSpec == nullptr) return;
  TValidation check(TableSpec);
  if (DataSetLayout != nullptr) {
    DropItems<tJoinItem>(DataSetLayout->JoinInfo(),
                         [&](tJoinItem* item) { return check.MustDropJoin(item); });
    DropItems<tSortItem>(DataSetLayout->SortInfo(),
                         [&](tSortItem* item) { return check.MustDrop(item->Field()); });
  }
  if (GridLayout != nullptr) {
    DropItems<TColumnItem>(GridLayout->Columns(),
                           [&](TColumnItem* item) { return check.MustDrop(item->Field()); });
  }
  check.Log();
}
