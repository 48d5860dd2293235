// IdleWorker: an idle client that counts its runs, for tests of what the
// idle managers run.
#pragma once

#include "core/idle/idle.h"

struct IdleWorker {
  explicit IdleWorker(TIdleManager* Manager)
      : client(MakeOwned<TIdleClient>(Manager, TIdleMethod::Bind<&IdleWorker::Run>(this))) {}
  void Run() { ++runs; }
  int runs = 0;
  Owned<TIdleClient> client;
};
