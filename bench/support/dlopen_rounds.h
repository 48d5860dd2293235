// Loading and unloading a shared library with dlopen/dlclose, Rounds times
// for each iteration of the state: the reference that the start and end of
// a library's units are measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

inline void DlopenRounds(benchmark::State& State, const char* Library, int Rounds) {
  for (auto _ : State) {
    for (int i = 0; i < Rounds; ++i) {
      void* library = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
      if (library == nullptr) {
        State.SkipWithError(dlerror());
        return;
      }
      dlclose(library);
    }
  }
}
