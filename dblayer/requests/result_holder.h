// An engine result owned by a scope: freed when the scope ends, on every
// path, unless it was taken out with Release.
#pragma once

#include "engine/ks.h"

class tResultHolder {
 public:
  tResultHolder() = default;
  explicit tResultHolder(tKsResult result) : result_(result) {}
  ~tResultHolder() { ksClearResults(result_); }
  tResultHolder(const tResultHolder&) = delete;
  tResultHolder& operator=(const tResultHolder&) = delete;

  // The variable itself, for engine calls that fill or consume it.
  tKsResult& Ref() { return result_; }
  tKsResult Get() const { return result_; }
  tKsResult Release() {
    tKsResult r = result_;
    result_ = nullptr;
    return r;
  }

 private:
  tKsResult result_ = nullptr;
};
