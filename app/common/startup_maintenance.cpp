#include "app/common/startup_maintenance.h"

#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "engine/ks.h"

bool IsPackingNeeded(tASubd* Database) {
  int32_t sum = 0;
  for (const char* name : {"REGISTRY", "REG_RF"}) {
    if (Database->Schema()->FindSubSchemaAddr(name) == nullptr) continue;
    // The table's own handler: the database keeps it open while it lives.
    tAHandler* handler = Database->SubSchemaOpen(name);
    if (handler == nullptr) continue;
    STATT state;
    if (const int16_t status = ksTableState(handler->GetHandle(), state); status != 0) {
      throw EKSException(status, name);
    }
    sum += state.AddCount + state.ModCount + state.DelCount;
    if (sum >= kPackingThreshold) return true;
  }
  return false;
}
