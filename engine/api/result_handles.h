// The public handles of result sets and variable arrays and the engine's
// objects behind them.
#pragma once

#include "engine/ks.h"

class tReqResult;
class tVArray;

inline tReqResult* ResultOf(tKsResult result) { return reinterpret_cast<tReqResult*>(result); }
inline tKsResult HandleOf(tReqResult* result) { return reinterpret_cast<tKsResult>(result); }
inline tVArray* ArrayOf(tKsVArray array) { return reinterpret_cast<tVArray*>(array); }

// Runs `call` on the engine's object of an in-out handle and hands the
// object back as the handle.
template <class Object, class Handle, class Call>
auto Through(Handle& handle, Call call) {
  auto* object = reinterpret_cast<Object*>(handle);
  const auto st = call(object);
  handle = reinterpret_cast<Handle>(object);
  return st;
}
