/*
 * Gathers the formula functions offered to report authors and keeps the import block of a report's
 * common code matched to the ones they pick. A list starts from string resources and is then
 * handed to event handlers, which may extend it, for example with entries published by a Python
 * module. An entry stays one plain text throughout; it is split at "|" again whenever its call or
 * its module is needed. Texts from Python arrive as UTF-8 and are stored in code page 1251, while
 * the import block is handled in code page 866.
 */
#include "uiframework/reports/rwf_help.h"

#include <Python.h>

#include <memory>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "core/text/short_str.h"
#include "core/text/strings.h"
#include "descriptions/python/py_engine.h"
#include "platform/os/codepage.h"
#include "platform/os/dynlib.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace {

// Any object of this library tells its load address.
const char kMarker = 0;
constexpr int kBuiltInCount = 23;
constexpr uint32_t kNameResource = 8960;
constexpr uint32_t kTemplateResource = 8704;

std::string ResourceString(uint32_t Id) {
  std::string text;
  // "#" before a decimal number is the Windows way to name a resource by its integer identifier,
  // so 8960 is looked up as "#8960".
  if (!FindModuleResource(os::ModuleBaseOf(&kMarker), RT_STRING, "#" + std::to_string(Id), &text))
    throw EError(Format("Не найдена строка ресурса %d", static_cast<int>(Id)));
  return text;
}

// Field N (1-based) of an entry; empty when it has fewer.
std::string FieldOf(const std::string& Entry, size_t N) {
  const std::vector<std::string> parts = Split(Entry, "|", false);
  // N must be at least 1: a 0 would pass this test and index before the first part.
  return N <= parts.size() ? parts[N - 1] : std::string();
}

// Defines the list builder and runs it; every Python error gives None.
constexpr char kHelpScript[] =
    "def CreateHelpList(HelpModuleName):\n"
    "    module = __import__(HelpModuleName)\n"
    "    result = []\n"
    "    for line in str(module.rwfhelp).split('\\n'):\n"
    "        if line.strip(' ') == '':\n"
    "            continue\n"
    "        if len(line.split('|')) not in (3, 4):\n"
    "            continue\n"
    "        result.append(line)\n"
    "    return result\n"
    "try:\n"
    "    HelpList = CreateHelpList(HelpModuleName)\n"
    "except:\n"
    "    HelpList = None\n";

}  // namespace

void tHelpCollection::Append(const std::string& Entry) {
  // A short string keeps its length in one byte, hence the cut at 255. A longer entry loses its
  // tail, which is where the template and module fields stand.
  AtInsert(Count(), NewShortStr(Entry.substr(0, 255)));
}

std::string tHelpCollection::Entry(int Index) const {
  return ShortStrToString(static_cast<const uint8_t*>(At(Index)));
}

tHelpCollection* CreateHelpRWF() {
  // Owned here until the release at the end, so an exception from a missing resource or from a
  // handler frees the list.
  auto list = std::make_unique<tHelpCollection>();
  for (uint32_t i = 0; i < kBuiltInCount; ++i) {
    const std::string nameAndTitle = ResourceString(kNameResource + i);
    // "Sum|Adds" with the template "Sum(x)" becomes "Sum|Adds|Sum(x)". Field 4 stays empty, and so
    // no import is made, unless the template text itself holds a "|".
    list->Append(FieldOf(nameAndTitle, 1) + "|" + FieldOf(nameAndTitle, 2) + "|" +
                 ResourceString(kTemplateResource + i));
  }
  // Handlers get a bare pointer to a list that is still owned here: they may append to it but must
  // not free it.
  TEvent_CreateHelpRWF data{list.get()};
  SendEvent(GetAppEventList(), kEvCreateHelpRWF, &data);
  return list.release();
}

void LoadHelpInfo(tHelpCollection* List, const std::string& ModuleName) {
  if (List == nullptr)
    throw ELog(EError("LoadHelpInfo: Не задан объект списка справочных функций."), 1);
  if (!pyEngineExists()) pyCreateEngine();
  TPEContext context(true);
  // Python takes UTF-8 here. The call gives a new reference, which is dropped on both paths below,
  // whether storing it raises or not.
  PyObject* name = PyUnicode_FromString(os::Cp1251ToUtf8(ModuleName).c_str());
  if (name == nullptr) pyRaiseError();
  try {
    pyDictSetItemString(context.GlobalVars(), "HelpModuleName", name);
  } catch (...) {
    Py_DECREF(name);
    throw;
  }
  Py_DECREF(name);
  // The script reads HelpModuleName from these globals and leaves HelpList in them, so the name
  // has to be stored before the run.
  context.ExecString(kHelpScript);
  PyObject* help = pyDictGetItemString(context.GlobalVars(), "HelpList");
  if (help == Py_None || !PyList_Check(help)) return;
  for (Py_ssize_t i = 0; i < PyList_Size(help); ++i) {
    // PyList_GetItem lends its reference and must not be released; PyObject_Str gives a new one
    // that must be.
    PyObject* text = PyObject_Str(PyList_GetItem(help, i));
    if (text == nullptr) pyRaiseError();
    // The pointer leads into the text object's own buffer, so the bytes are copied into entry
    // before the release. The null test waits until after it, so that a failed conversion does not
    // leak the object.
    const char* utf8 = PyUnicode_AsUTF8(text);
    const std::string entry = utf8 != nullptr ? os::Utf8ToCp1251(utf8) : std::string();
    Py_DECREF(text);
    if (utf8 == nullptr) pyRaiseError();
    List->Append(entry);
  }
}

// "Sum|Adds| Sum(x) |mymod" gives "mymod.Sum(x)"; without the fourth field it gives "Sum(x)".
std::string ExtractTemplateOfCall(const std::string& Entry) {
  const std::string call = TrimmedText(FieldOf(Entry, 3));
  const std::string module = TrimmedText(FieldOf(Entry, 4));
  return module.empty() ? call : module + "." + call;
}

const std::string& ImportBlockHeader() {
  // Converted once and kept. It must match the common code byte for byte, since the block is found
  // by a plain search for this text.
  static const std::string header = os::AnsiToOem(
      "# Этот блок сформирован автоматически для обеспечения работоспособности\r\n"
      "# функций Python, использованных в формулах отчёта. Его изменение может\r\n"
      "# привести к невозможности вызова этих функций.\r\n"
      "# <IMPORT>\r\n");
  return header;
}

void InsertModuleName(std::string& Code, const std::string& Entry) {
  const std::string module = TrimmedText(FieldOf(Entry, 4));
  if (module.empty()) return;
  const std::string& header = ImportBlockHeader();
  std::string block;
  const size_t start = Code.find(header);
  if (start != std::string::npos) {
    // The search starts behind the header, so an end line standing earlier in the code cannot be
    // taken for this block's. With no end line after the header, nothing is cut out and a new
    // block is made.
    const size_t end = Code.find(kImportBlockEnd, start + header.size());
    if (end != std::string::npos) {
      // sizeof counts the terminating zero, hence the 1 taken off here and below.
      const size_t stop = end + sizeof(kImportBlockEnd) - 1;
      block = Code.substr(start, stop - start);
      Code.erase(start, stop - start);
    }
  }
  if (block.empty()) {
    block = header + "import " + module + "\r\n" + kImportBlockEnd;
  } else {
    // The import lines lie between the end of the header and this offset, where the end line
    // begins.
    const size_t endLine = block.size() - (sizeof(kImportBlockEnd) - 1);
    bool imported = false;
    size_t pos = header.size();
    while (pos < endLine && !imported) {
      size_t eol = block.find_first_of("\r\n", pos);
      if (eol == std::string::npos || eol > endLine) eol = endLine;
      const std::string line = block.substr(pos, eol - pos);
      imported = line.find("import") != std::string::npos && line.find(module) != std::string::npos;
      // Steps over CR LF or either one alone, so an empty line still moves pos forward and the
      // loop ends.
      pos = eol;
      if (pos < block.size() && block[pos] == '\r') ++pos;
      if (pos < block.size() && block[pos] == '\n') ++pos;
    }
    if (!imported) block.insert(endLine, "import " + module + "\r\n");
  }
  // The block returns to the front even when the module was already imported, so code that had
  // been typed above it ends up below it.
  Code = block + Code;
}
