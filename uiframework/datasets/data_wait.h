// The data layer's busy signal: a long operation of the framework's
// datasets (an open, which reads the selection over the engine) holds a
// TDataWait while it runs, so that a visual layer can show that the program
// is busy. Operations nest (a detail opened from its master's after-open):
// only the first begin and the last end reach DataWaitProc, so the visual
// side sees one busy span however deep the nesting.
//
// Main thread only.
#pragma once

// Called with true when the first operation begins and with false when the
// last one ends; nil: nobody shows anything. Must not throw.
using TDataWaitProc = void (*)(bool Busy);
extern TDataWaitProc DataWaitProc;

// Whether an operation is running now.
bool DataWaitActive();

// One long operation, from construction to destruction.
class TDataWait {
 public:
  TDataWait();
  ~TDataWait();
  TDataWait(const TDataWait&) = delete;
  TDataWait& operator=(const TDataWait&) = delete;
};
