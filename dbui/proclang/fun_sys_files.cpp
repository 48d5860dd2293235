// System functions on files: streams of the object library in object
// handles, byte and line input and output into variables and buffers of a
// known size, and running programs.
#include "core/sys/exec.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/proc_objects.h"
#include "lib/objects/dos_stream.h"

using objlib::tStream;

namespace {
constexpr uint16_t kCreateBits = 0x3C;
constexpr size_t kMaxLine = 255;

tStream* StreamOf(TProcLang& m, uint32_t handle) { return m.ObjectAs<tStream>(handle); }

// The bytes that ProcRead and ProcWrite move: the variable itself, or for
// an object reference the buffer it names (error 4 for any other object).
uint8_t* TransferBytes(TProcLang& m, const TVarRef& v, uint16_t size) {
  if (!(v.Type >= kVtFirstObject && v.Type <= kVtLastObject)) return m.DataAt(v.Offset, size);
  uint32_t handle;
  std::memcpy(&handle, m.DataAt(v.Offset, 4), 4);
  auto* buffer = m.ObjectAs<TProcBuffer>(handle);
  if (buffer == nullptr) m.SetError(kPeBadParams, "");
  if (size > buffer->Bytes.size()) m.SetError(kPeBadData, "");
  return buffer->Bytes.data();
}
}  // namespace

void FuncOpenFile(TProcLang& m) {
  uint16_t mode = m.Pop<uint16_t>();
  std::string name = m.PopStr();
  if ((mode >> 8) & kCreateBits) {
    std::string dir = ExtractFilePath(name);
    if (!dir.empty()) SCreateDirE(dir);
  }
  m.Push<uint32_t>(m.AddObject(new objlib::tDosStream(name, mode), true));
}

void FuncGetSize(TProcLang& m) {
  tStream* s = StreamOf(m, m.Pop<uint32_t>());
  m.Push<int32_t>(s ? s->GetSize() : 0);
}

void FuncGetFilePos(TProcLang& m) {
  tStream* s = StreamOf(m, m.Pop<uint32_t>());
  m.Push<int32_t>(s ? s->GetPos() : 0);
}

void ProcSeek(TProcLang& m) {
  int32_t position = m.Pop<int32_t>();
  if (tStream* s = StreamOf(m, m.Pop<uint32_t>())) s->Seek(position);
}

void ProcStrWrite(TProcLang& m) {
  std::string text = m.PopStr();
  if (tStream* s = StreamOf(m, m.Pop<uint32_t>())) s->WriteString(text);
}

void ProcWrite(TProcLang& m) {
  TVarRef v = m.PopVar();
  uint16_t size = m.Pop<uint16_t>();
  tStream* s = StreamOf(m, m.Pop<uint32_t>());
  if (s == nullptr) return;
  if (size == 0) {
    if (v.Type == kVtString) {
      s->WriteLine(m.VarStr(v.Offset));
    } else {
      s->Truncate();
    }
    return;
  }
  s->Write(TransferBytes(m, v, size), size);
}

void ProcRead(TProcLang& m) {
  TVarRef v = m.PopVar();
  uint16_t size = m.Pop<uint16_t>();
  tStream* s = StreamOf(m, m.Pop<uint32_t>());
  if (s == nullptr) return;
  if (size == 0) {
    if (v.Type == kVtString) m.SetVarStr(v.Offset, s->ReadLine().substr(0, kMaxLine));
    return;
  }
  // Checked before the read, so that a refused target leaves the stream
  // where it was.
  uint8_t* target = TransferBytes(m, v, size);
  s->Read(target, size);
}

void FuncFileExists(TProcLang& m) { m.Push<uint8_t>(SFileExistsE(m.PopStr()) ? 1 : 0); }

void FuncNewFileName(TProcLang& m) {
  std::string b = m.PopStr();
  std::string a = m.PopStr();
  std::string name;
  GetNewFileName(name, a, b);
  m.PushStr(name);
}

void FuncExecDos(TProcLang& m) {
  std::string command = m.PopStr();
  bool ok = false;
  try {
    // Split into arguments and started without a shell.
    ok = ExecProgram(command, "", true, true);
  } catch (const EError&) {
    ok = false;
  }
  m.Push<uint8_t>(ok ? 1 : 0);
}
