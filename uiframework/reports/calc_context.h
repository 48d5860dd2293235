// The calculation context of a report run: formulas, print conditions, the
// page title and the report's common functions are Python evaluated in one
// context a run, whose globals hold the report's helpers (param, sdiv,
// getresultname, setresultname, nodevalue, bindata_as_file, the module
// "rwfexec" holding them, and the preamble's MessageDlg, __pagetitle__, case
// and mod). The binary data of a record becomes a temporary file whose
// extension comes from the record's "Расширение" only when it is letters
// and digits (at most 10), so that data never names a path.
//
// Formulas are Python 3: a stored formula written for Python 2 is not
// rewritten (integer "/" gives a fraction, "<>" is a syntax error), since a
// rewrite of expression text cannot be told right in every case; "//" and
// "!=" are the forms to write.
#pragma once

#include <string>

#include "descriptions/python/py_engine.h"
#include "platform/rtl/variant.h"

typedef struct _typeobject PyTypeObject;

class tRWFExec;

inline constexpr char _SCommonCodeError[] = "Ошибка в тексте общих функций формы:\r\n";
inline constexpr char _SNoReportParam[] = "Отсутствует параметр(поле) отчета с именем \"%s\".";
inline constexpr char _SNoReportNode[] = "Отсутствует узел отчета с именем \"%s\".";
inline constexpr char _SNoNodeField[] = "Отсутствует поле \"%s\" узла отчета \"%s\".";
inline constexpr char _SNoBinData[] = "Узел отчета с именем \"%s\" не содержит бинарных данных.";

class tRWFCalcCtx {
 public:
  // Starts the engine when needed, runs the preamble, then the report's
  // common functions (their error raises with _SCommonCodeError first).
  explicit tRWFCalcCtx(tRWFExec* Exec);
  // The end of a run: the helpers are deleted (errors ignored).
  ~tRWFCalcCtx();
  tRWFCalcCtx(const tRWFCalcCtx&) = delete;
  tRWFCalcCtx& operator=(const tRWFCalcCtx&) = delete;

  // The value of Text (code page 866); with Compiled, compiled once into
  // *Compiled (owned by the caller, a new reference) and reused.
  Variant Calc(const std::string& Text, PyObject** Compiled = nullptr);
  // "__pagetitle__(Page)" in code page 866.
  std::string PageTitle(int Page);

  TPEContext& Context() { return context_; }
  // The type of nodevalue's answers (borrowed).
  PyTypeObject* NodeValueType() const { return reinterpret_cast<PyTypeObject*>(nodeValueType_); }
  tRWFExec* Exec;
  // Set by setresultname; empty: the report's name with ".RPT".
  std::string ResultName;

 private:
  TPEContext context_;
  PyObject* binding_ = nullptr;
  PyObject* nodeValueType_ = nullptr;
};

// Drops a compiled slot's reference.
void ReleaseCompiled(PyObject*& Compiled);
