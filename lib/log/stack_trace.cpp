// Stack traces over libbacktrace.
#include "lib/log/stack_trace.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Deep enough for any real call chain; a runaway recursion is cut here.
constexpr size_t kMaxFrames = 256;

void IgnoreError(void* /*data*/, const char* /*message*/, int /*errnum*/) {}

// One state per process: it caches the debug information it has read.
backtrace_state* State() {
  static backtrace_state* state = backtrace_create_state(nullptr, 1, &IgnoreError, nullptr);
  return state;
}

std::string Demangled(const char* name) {
  if (name == nullptr) return std::string();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

int CollectPc(void* data, uintptr_t pc) {
  auto* trace = static_cast<std::vector<uintptr_t>*>(data);
  if (pc == static_cast<uintptr_t>(-1)) return 1;  // beyond the outermost frame
  trace->push_back(pc);
  return trace->size() >= kMaxFrames ? 1 : 0;
}

int TakeLine(void* data, uintptr_t /*pc*/, const char* file, int line, const char* function) {
  auto* location = static_cast<TCodeLocation*>(data);
  // The first answer is the innermost of any inlined calls: the exact place.
  if (location->SourceName.empty() && file != nullptr) {
    location->SourceName = file;
    location->LineNumber = line;
  }
  if (location->ProcedureName.empty() && function != nullptr) {
    location->ProcedureName = Demangled(function);
  }
  return location->SourceName.empty() ? 0 : 1;
}

void TakeSymbol(void* data, uintptr_t /*pc*/, const char* symbol, uintptr_t /*value*/,
                uintptr_t /*size*/) {
  auto* location = static_cast<TCodeLocation*>(data);
  if (location->ProcedureName.empty() && symbol != nullptr) {
    location->ProcedureName = Demangled(symbol);
  }
}

}  // namespace

std::vector<uintptr_t> CaptureStackTrace(const void* from) {
  std::vector<uintptr_t> trace;
  trace.reserve(64);
  backtrace_state* state = State();
  if (state == nullptr) return trace;
  backtrace_simple(state, 0, &CollectPc, &IgnoreError, &trace);
  // The addresses point into the call instructions: one before a return
  // address.
  const auto target = reinterpret_cast<uintptr_t>(from);
  auto found = std::find_if(trace.begin(), trace.end(), [&](uintptr_t pc) {
    return from != nullptr && (pc == target - 1 || pc == target);
  });
  if (found != trace.end()) trace.erase(trace.begin(), found);
  return trace;
}

TCodeLocation LookupCodeLocation(uintptr_t address) {
  TCodeLocation location;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr) {
    location.UnitName = info.dli_fname;
    const size_t slash = location.UnitName.find_last_of('/');
    if (slash != std::string::npos) location.UnitName.erase(0, slash + 1);
  }
  backtrace_state* state = State();
  if (state == nullptr) return location;
  backtrace_pcinfo(state, address, &TakeLine, &IgnoreError, &location);
  if (location.ProcedureName.empty()) {
    backtrace_syminfo(state, address, &TakeSymbol, &IgnoreError, &location);
  }
  return location;
}
