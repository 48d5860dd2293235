// The main-key check: records whose main key holds the empty value cannot
// be referred to nor found by key, so they are deleted outright.
#include <vector>

#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/integrity_tables.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

namespace {

// Answers false when the user stopped during the collection.
bool CollectKeyedTables(TSchemaDef* Schema, std::vector<TSubSchema*>& Tables) {
  for (int i = 0; i < Schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = Schema->get_SubSchema(i);
    const uint8_t kind = table->GetSubSchemaKind();
    if ((kind == kSubKindEngine || kind == kSubKindCodifier) && table->MainKeyField() != nullptr) {
      Tables.push_back(table);
    }
    if (!ContinueCheck()) return false;
  }
  return true;
}

// The number of records with an empty key deleted.
int32_t DeleteEmptyKeys(tASubd* Database, TSubSchema* Table) {
  Owned<tTabSelect> selection = OpenSelection(Database, Table->GetSubSchemaName());
  if (selection == nullptr) return 0;
  const std::string key = FieldNameOf(Table->MainKeyField());
  selection->KeyRecovery();
  selection->KeySelect(opAnd, ftEqual, key, EmptyValueOf(selection.get(), key).data());
  const int32_t found = selection->tItemNum();
  if (found == 0) return 0;
  DeleteSelected(selection.get());
  return found;
}

}  // namespace

TIntegrityCheck_CheckNullKeys::TIntegrityCheck_CheckNullKeys()
    : TAbstractIntegrityCheckItem("Корректность главных ключей") {}

void TIntegrityCheck_CheckNullKeys::Execute(tASubd* Database) {
  int32_t deleted = 0;
  try {
    SetState(kCheckRunning);
    LogWriteLine(Name());
    std::vector<TSubSchema*> tables;
    SetCheckStatus(false, "Сбор сведений о подсхемах с главным ключом...");
    if (CollectKeyedTables(Database->Schema(), tables) &&
        SetCheckStatusAndProgress(true, "Проверка главных ключей на нулевое значение:", 0)) {
      for (size_t i = 0; i < tables.size(); ++i) {
        const std::string& name = tables[i]->GetSubSchemaName();
        try {
          if (const int32_t n = DeleteEmptyKeys(Database, tables[i]); n > 0) {
            deleted += n;
            LogWriteFormat("%sПодсхема \"%s\" - удалена запись с нулевым кодом",
                           MakeIndent(1).c_str(), name.c_str());
          }
        } catch (const Exception& e) {
          LogWriteFormat("%s*** Не удалось обработать подсхему \"%s\".", MakeIndent(1).c_str(),
                         name.c_str());
          if (RemovableException(e)) throw;
        }
        const double fraction = tables.size() == 1 ? 1.0 : double(i) / double(tables.size() - 1);
        if (!SetCheckProgress(true, fraction)) break;
      }
    }
    if (deleted > 0) {
      LogWriteFormat("%s* Всего удалено %d записей, содержащих нулевое значение главного ключа",
                     MakeIndent(1).c_str(), static_cast<int>(deleted));
    }
    SetState(deleted > 0 || IsCheckStopped() ? kCheckFailed : kCheckPassed);
  } catch (...) {
    SetState(kCheckFailed);
  }
}
