// Deriving a table's kept mode and state bits from the open mode.
#include "engine/tables/open_mode.h"

uint32_t NormalOpenMode(uint32_t mode) {
  if ((mode & kOpenDataOnly) != 0) mode |= kOpenShared | kOpenNoWrite;
  if ((mode & (kOpenMaintain | kOpenRepair | kOpenNoJournal | kOpenAllWrite)) != 0) {
    mode &= ~kOpenShared;
  }
  return mode;
}

uint32_t StateOfMode(uint32_t mode) {
  uint32_t state = 0;
  if ((mode & kOpenNoWrite) != 0) state |= kTabReadOnly;
  if ((mode & kOpenDataOnly) != 0) state |= kTabReadOnly | kTabNoJournal;
  if ((mode & kOpenFlush) != 0) state |= kTabFlush;
  if ((mode & kOpenWriteWanted) != 0)
    state = (state | kTabMaintain) & ~(kTabReadOnly | kTabNoJournal);
  if ((mode & kOpenWeakWrite) != 0)
    state = (state | kTabReadOnly2) & ~(kTabReadOnly | kTabNoJournal);
  if ((mode & kOpenMaintain) != 0) state |= kTabMaintain;
  if ((mode & kOpenRepair) != 0) state |= kTabRepair | kTabNoJournal;
  if ((mode & kOpenNoJournal) != 0) state |= kTabJournalClosed;
  if ((mode & kOpenAllWrite) != 0) state = (state | kTabMaintain | kTabRepair) & ~kTabNoJournal;
  if ((mode & kOpenNoAdd) != 0) state |= kTabNoAdd;
  if ((mode & kOpenNoChange) != 0) state |= kTabNoChange;
  if ((mode & kOpenNoDelete) != 0) state |= kTabNoDelete;
  return state;
}
