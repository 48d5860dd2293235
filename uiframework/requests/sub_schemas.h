// The tables a schema tree shows as its roots: captions and table specs at
// the same positions, taken from a connection's schema.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/custom_connection.h"

// Sent to the list after its captions changed (no data).
inline constexpr std::string_view kEvSubSchemasChanged = "79CZEMLDJ";

class tSubSchemas : public TSBaseClass {
  KALO_CLASS(tSubSchemas, TSBaseClass)
 public:
  tSubSchemas() = default;

  // The table of that name in the connection's schema, under the caption
  // (the table's title when empty); its position. Without a connection
  // EError "tSubSchemas.CheckConnection: Отсутствует соединение с БД.", with
  // a closed one "БД  не открыта." (both logged); an unknown table raises
  // ETableSpecNotFound.
  int Add(const std::string& TableName, const std::string& Caption = std::string());
  void Clear();
  // Counted; the change is announced once, after the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int GetCount() const { return static_cast<int>(tables_.size()); }
  ComPtr<ITableSpec> GetSubSchema(int I) const { return tables_.at(I); }
  std::string GetSubName(int I) const { return tables_.at(I)->GetName(); }
  std::string GetTitle(int I) const { return captions_.at(I); }

  TCustomConnection* Connection() const { return connection_; }
  // A different connection empties the list; not owned.
  void SetConnection(TCustomConnection* Value);

 protected:
  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  void CheckConnection() const;
  void Changed();

  TCustomConnection* connection_ = nullptr;
  std::vector<std::string> captions_;
  std::vector<ComPtr<ITableSpec>> tables_;
  int updates_ = 0;
  bool changed_ = false;
  TEventInfo* changedInfo_ = nullptr;
};
