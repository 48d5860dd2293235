// A report formula evaluated 100,000 times through the run's calculation
// context with its compiled slot, against evaluating the same code object
// straight through the CPython C API (PyEval_EvalCode over the same
// globals) and taking its value the same way.
#include <Python.h>
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "uiframework/reports/calc_context.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_exec.h"

namespace {

constexpr int kEvaluations = 100000;
const char kFormula[] = "case(mod(17, 5) == 2, 3.5 * 4, 0)";

struct World {
  tFSCol report;
  tRWFExec exec;
  tRWFCalcCtx* ctx = nullptr;
  World() {
    exec.SetReport(&report, false);
    ctx = exec.GetCalcCtx();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_Calc(benchmark::State& state) {
  World& w = TheWorld();
  PyObject* compiled = nullptr;
  for (auto _ : state) {
    for (int i = 0; i < kEvaluations; ++i)
      benchmark::DoNotOptimize(w.ctx->Calc(kFormula, &compiled));
  }
  ReleaseCompiled(compiled);
}
BENCHMARK(BM_Calc)->Unit(benchmark::kMillisecond);

void BM_PyEval(benchmark::State& state) {
  World& w = TheWorld();
  PyObject* globals = w.ctx->Context().GlobalVars();
  PyObject* code = Py_CompileString(kFormula, "<formula>", Py_eval_input);
  for (auto _ : state) {
    for (int i = 0; i < kEvaluations; ++i) {
      PyObject* value = PyEval_EvalCode(code, globals, globals);
      benchmark::DoNotOptimize(pyObjectToVariant(value));
      Py_DECREF(value);
    }
  }
  Py_DECREF(code);
}
BENCHMARK(BM_PyEval)->Unit(benchmark::kMillisecond);

KALO_RATIO("report_calc_vs_pyeval", "BM_Calc", "BM_PyEval");

}  // namespace
