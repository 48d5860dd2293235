/*
 * Turns the engine's table state into five comparable counters; a nonzero Status tells a failed
 * read from a refused one.
 */
#include "dblayer/tables/table_stamp.h"

bool ReadTableStamp(tKsTable Handle, tTableStamp& Stamp, int16_t& Status) {
  Status = 0;
  if (Handle == nullptr || ksIsTransactionalTable(Handle) != 0) return false;
  STATT state;
  Status = ksTableState(Handle, state);
  if (Status != 0) return false;
  Stamp = {state.PermCount, state.AddCount, state.ModCount, state.DelCount, state.SurrogateCounter};
  return true;
}
