/*
 * Keeps captions and table specs in step and announces changes on the bus, at once or, inside an
 * update bracket, when the outermost bracket closes.
 */
#include "uiframework/requests/sub_schemas.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"

int tSubSchemas::Add(const std::string& TableName, const std::string& Caption) {
  CheckConnection();
  // The lookup comes before both push_backs, so an unknown table raises while the two lists still
  // have the same length.
  ComPtr<ITableSpec> table =
      GetTableSpecByName(ExtractDBSchemaSpec(connection_).get(), TableName);
  captions_.push_back(Caption.empty() ? table->GetTitle(false) : Caption);
  tables_.push_back(table);
  Changed();
  return GetCount() - 1;
}

void tSubSchemas::Clear() {
  if (tables_.empty()) return;
  captions_.clear();
  tables_.clear();
  Changed();
}

void tSubSchemas::BeginUpdate() { ++updates_; }

void tSubSchemas::EndUpdate() {
  // An unmatched call stops at the zero test. With two open brackets the first call lowers the
  // count to 1 and returns.
  if (updates_ == 0 || --updates_ > 0 || !changed_) return;
  Changed();
}

void tSubSchemas::SetConnection(TCustomConnection* Value) {
  if (Value == connection_) return;
  // Stored before Clear, so a receiver of the change event already sees the new connection.
  connection_ = Value;
  Clear();
}

void tSubSchemas::CheckConnection() const {
  if (connection_ == nullptr)
    throw ELog(EError("tSubSchemas.CheckConnection: Отсутствует соединение с БД."), 1);
  if (!connection_->Connected()) throw ELog(EError("БД  не открыта."), 1);
}

void tSubSchemas::Changed() {
  changed_ = updates_ > 0;
  if (!changed_) SendEventDirectly(changedInfo_, nullptr);
}

void tSubSchemas::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvSubSchemasChanged) changedInfo_ = entry;
  TSBaseClass::EventListChange(id, entry);
}
