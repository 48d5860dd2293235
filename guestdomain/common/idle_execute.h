// Work that the program runs after login without holding up the user: a
// list of procedures over a connection, one procedure per idle pass of the
// application, in list order.
#pragma once

#include <cstddef>
#include <vector>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TIdleClient;

using TIdleExecuteProc = void (*)(TCustomConnection* Connection);

// Made with new and never freed by its creator: it frees itself after its
// last procedure ran, or with the connection, whichever comes first. A
// procedure that raises does not keep the later ones from running; its
// exception goes on to the idle loop's handler.
class TIdleExecute : public TSBaseClass {
  KALO_CLASS(TIdleExecute, TSBaseClass)
 public:
  TIdleExecute(TCustomConnection* Connection, std::vector<TIdleExecuteProc> Procs);
  ~TIdleExecute() override;

  // One idle pass: the next procedure.
  void OnIdle();

 private:
  // After a procedure: frees the executor when none is left, else waits for
  // the next pass.
  void Continue();

  TCustomConnection* FConnection;
  TIdleClient* FIdleClient;  // owned
  std::vector<TIdleExecuteProc> FProcs;
  size_t FNext = 0;
};
