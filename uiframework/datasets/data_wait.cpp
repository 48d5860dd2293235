/*
 * Counts nested operations in one file-level counter and calls the hook only on its steps between
 * zero and one.
 */
#include "uiframework/datasets/data_wait.h"

TDataWaitProc DataWaitProc = nullptr;

namespace {

int gDepth = 0;

}  // namespace

bool DataWaitActive() { return gDepth > 0; }

TDataWait::TDataWait() {
  if (gDepth++ == 0 && DataWaitProc != nullptr) DataWaitProc(true);
}

TDataWait::~TDataWait() {
  if (--gDepth == 0 && DataWaitProc != nullptr) DataWaitProc(false);
}
