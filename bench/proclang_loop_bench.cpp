// A module loop of 50 million instructions (counter increment, long
// addition, comparison, conditional jump) on the procedural language's
// machine, against CPython running the same loop in the embedded
// interpreter. KALO_PROCLANG_INSTRUCTIONS sets another count for a quick run.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "dbui/proclang/app_proc.h"
#include "platform/rtl/coding.h"

namespace {

// Times one loop on two interpreters, each set up once and then run whole in every timed pass.
// LoopCode assembles the program as 16-bit words, which BM_ProcLangLoop loads once and runs from
// address 0. PythonLoop defines the matching function on its first call and keeps it. Both take
// their length from kIterations, so the ratio compares equal numbers of passes.
constexpr int kLoopInstructions = 9;
const int kInstructions = bench::RecordCount("KALO_PROCLANG_INSTRUCTIONS", 50000000);
// Rounds down to whole passes: 50,000,000 / 9 gives 5,555,555. A result of 0 still runs one pass,
// since both loops test at the end.
const int32_t kIterations = kInstructions / kLoopInstructions;

constexpr uint16_t kCounter = 600;
// Starts right behind the counter's four bytes, 600 to 603.
constexpr uint16_t kSum = 604;

// i += 1; s := s + i; if i < n: again.
std::vector<uint8_t> LoopCode() {
  // Goes into the code as two words, low half first: 5,555,555 is 0x54C563, so 0xC563 precedes
  // 0x0054.
  const auto n = static_cast<uint32_t>(kIterations);
  std::vector<uint16_t> w = {0x1009,
                             kCounter,  // 0: increment i
                             0x200B,
                             kSum,
                             4,
                             0x200B,
                             kCounter,
                             4,  // push s, i
                             0x200F,
                             6,
                             5,
                             0x200C,
                             kSum,
                             4,  // s := s + i
                             0x200B,
                             kCounter,
                             4,  // push i
                             0x200D,
                             static_cast<uint16_t>(n),
                             static_cast<uint16_t>(n >> 16),  // push n
                             0x2010,
                             0x10,
                             5,
                             0x1005,
                             0,  // i < n: to word 0
                             0x0000};
  std::string bytes;
  for (uint16_t v : w) PutFixed16(&bytes, v);
  std::vector<uint8_t> code(bytes.begin(), bytes.end());
  code.resize(code.size() + 16, 0);
  return code;
}

void BM_ProcLangLoop(benchmark::State& state) {
  TAppProc machine(1024, 4096);
  machine.SetCode(LoopCode());
  for (auto _ : state) {
    // A counter left at n by the previous run would end this one after a single pass.
    machine.ClearData();
    machine.Run(0);
    int32_t sum;
    std::memcpy(&sum, machine.DataAt(kSum, 4), 4);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ProcLangLoop)->Unit(benchmark::kMillisecond);

PyObject* PythonLoop() {
  static PyObject* fn = [] {
    Py_InitializeEx(0);
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    // The mask holds the sum to 32 bits, like the machine's four-byte sum; the full total would be
    // about 1.5e13.
    PyObject* r = PyRun_String(
        "def loop(n):\n"
        "  i = 0\n"
        "  s = 0\n"
        "  while True:\n"
        "    i += 1\n"
        "    s = (s + i) & 0xFFFFFFFF\n"
        "    if not i < n:\n"
        "      return s\n",
        Py_file_input, globals, globals);
    Py_XDECREF(r);
    // This reference is borrowed from globals, which is never released, so the function stays
    // valid.
    return PyDict_GetItemString(globals, "loop");
  }();
  return fn;
}

void BM_PythonLoop(benchmark::State& state) {
  PyObject* fn = PythonLoop();
  PyObject* args = Py_BuildValue("(i)", kIterations);
  for (auto _ : state) {
    PyObject* r = PyObject_CallObject(fn, args);
    benchmark::DoNotOptimize(r);
    Py_XDECREF(r);
  }
  Py_DECREF(args);
}
BENCHMARK(BM_PythonLoop)->Unit(benchmark::kMillisecond);

KALO_RATIO("proclang_loop_vs_python", "BM_ProcLangLoop", "BM_PythonLoop");

}  // namespace
