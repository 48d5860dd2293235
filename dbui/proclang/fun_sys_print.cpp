// System functions of the print document (object slot 0, its output stream
// in slot 1): creation, page settings, output files and the filling of line
// templates.
#include <memory>

#include "core/sys/files.h"
#include "dblayer/records/type_to_str.h"
#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/print_doc.h"
#include "lib/objects/dos_stream.h"
#include "uiframework/shell/shell_utils.h"

namespace {
constexpr char kNullDevice[] = "/dev/null";
// Read and write, others may read and write.
constexpr uint16_t kOpenReadWrite = 0x42;
constexpr uint16_t kDocBadFormFeed = 218;

TProcDocument* DocOrNull(TProcLang& m) { return m.ObjectAs<TProcDocument>(m.Slot(kDocSlot)); }

// For functions that cannot work without a document. ProcDonePageObj and FuncFlipTheSwitch use
// DocOrNull instead, because they have an answer for an empty slot.
TProcDocument& Doc(TProcLang& m) {
  TProcDocument* doc = DocOrNull(m);
  if (doc == nullptr) m.SetError(kPeBadParams, "");
  return *doc;
}

// The document's status becomes the machine's error, which stops the
// program after the instruction.
void Sync(TProcLang& m, TProcDocument& doc) {
  // A zero status is not copied, so an error the machine already holds is not wiped out.
  if (doc.ErrorCode() != 0) m.SetErrorCode(doc.ErrorCode());
}

void FreeSlot(TProcLang& m, int k) {
  m.FreeHandle(m.Slot(k));
  // Cleared along with the object, so that the slot never keeps the handle of something freed.
  m.SetSlot(k, 0);
}

void SetStream(TProcLang& m, objlib::tStream* stream) {
  // The previous stream goes first, then the machine owns the new one. A null stream just leaves
  // the slot empty.
  FreeSlot(m, kDocStreamSlot);
  m.SetSlot(kDocStreamSlot, stream ? m.AddObject(stream, true) : 0);
}

// The member pointer lets the four byte settings share one body; the value is stored without a
// range check.
void SetPageByte(TProcLang& m, uint8_t grTPage::*field) {
  uint8_t v = m.Pop<uint8_t>();
  Doc(m).Page().*field = v;
}
void GetPageByte(TProcLang& m, uint8_t grTPage::*field) { m.Push<uint8_t>(Doc(m).Page().*field); }
}  // namespace

void ProcCreateDoc(TProcLang& m) {
  FreeSlot(m, kDocSlot);
  auto* doc = new TProcDocument(m);
  m.SetSlot(kDocSlot, m.AddObject(doc, true));
  // Output goes to the null device, which discards it, until FuncSetFName names a file.
  SetStream(m, new objlib::tDosStream(kNullDevice, kOpenReadWrite));
  // Tested last, when document and stream are both in their slots and owned by the machine, so a
  // failed start leaves nothing without an owner.
  if (doc->ErrorCode() != 0) m.SetError(kPeInit, "");
}

void FuncSetFName(TProcLang& m) {
  uint16_t mode = m.Pop<uint16_t>();
  std::string name = m.PopStr();
  // Mode 0 starts a new file and any other mode appends to an existing one. Mode 2 leaves the
  // choice to FileOverridge: true becomes 0, false becomes 1.
  if (mode == 2) mode = FileOverridge ? 0 : 1;
  // The old stream is released before the name is tested and opened, since it may be the same
  // file. If the opening fails, slot 1 therefore stays empty.
  SetStream(m, nullptr);
  objlib::tDosStream* stream = nullptr;
  try {
    bool exists = SFileExistsE(name);
    if (mode != 0 && exists) {
      stream = new objlib::tDosStream(name, kOpenReadWrite);
      // Writing starts at the current position, so it is moved to the end to keep what the file
      // holds.
      stream->Seek(stream->GetSize());
    } else {
      // Also reached in append mode when the file does not exist yet.
      stream = new objlib::tDosStream(name, objlib::kDosStreamCreate);
    }
  } catch (const objlib::EStreamException&) {
    // A file that cannot be opened is no program error: the module gets 0 and decides for itself.
    stream = nullptr;
  }
  SetStream(m, stream);
  m.Push<uint8_t>(stream != nullptr ? 1 : 0);
}

void ProcInitPageObj(TProcLang& m) {
  uint16_t pageEnd = m.Pop<uint16_t>();
  uint16_t pageStart = m.Pop<uint16_t>();
  TProcDocument& doc = Doc(m);
  // Both bounds are stored before Activate, so that they are in place when the document starts.
  doc.PageData().PageStart = pageStart;
  doc.PageData().PageEnd = pageEnd;
  doc.Activate();
  Sync(m, doc);
}

void ProcDonePageObj(TProcLang& m) {
  if (TProcDocument* doc = DocOrNull(m)) {
    // The document is closed down while its stream is still in slot 1. Its status is copied before
    // FreeSlot, after which doc no longer points to anything valid.
    doc->Deactivate();
    uint16_t status = doc->ErrorCode();
    FreeSlot(m, kDocSlot);
    FreeSlot(m, kDocStreamSlot);
    if (status != 0) m.SetErrorCode(status);
    return;
  }
  // Without a document there may still be a stream, and it is released all the same.
  FreeSlot(m, kDocStreamSlot);
}

void ProcSetSizePage(TProcLang& m) { SetPageByte(m, &grTPage::Length); }
void ProcSetBeginTop(TProcLang& m) { SetPageByte(m, &grTPage::HeadLine); }
void ProcSetBeginBottom(TProcLang& m) { SetPageByte(m, &grTPage::FootLine); }
void ProcSetBeginUser(TProcLang& m) { SetPageByte(m, &grTPage::BodyStart); }

void ProcSetFormFeed(TProcLang& m) {
  uint8_t v = m.Pop<uint8_t>();
  TProcDocument& doc = Doc(m);
  // Form feed modes are 0, 1 and 2. A larger value sets the error and the page keeps its earlier
  // mode.
  if (v > 2) {
    m.SetErrorCode(kDocBadFormFeed);
    return;
  }
  doc.Page().FormFeed = v;
}

void ProcSetEmptyStr(TProcLang& m) {
  std::string s = m.PopStr();
  Doc(m).Page().BlankLine = s;
}

void FuncGetSizePage(TProcLang& m) { GetPageByte(m, &grTPage::Length); }
void FuncGetBeginTop(TProcLang& m) { GetPageByte(m, &grTPage::HeadLine); }
void FuncGetBeginBottom(TProcLang& m) { GetPageByte(m, &grTPage::FootLine); }
void FuncGetBeginUser(TProcLang& m) { GetPageByte(m, &grTPage::BodyStart); }
void FuncGetFormFeed(TProcLang& m) { GetPageByte(m, &grTPage::FormFeed); }
void FuncGetEmptyStr(TProcLang& m) { m.PushStr(Doc(m).Page().BlankLine); }

void ProcSetOptions(TProcLang& m) {
  bool on = m.Pop<uint8_t>() != 0;
  uint16_t mask = m.Pop<uint16_t>();
  TProcDocument& doc = Doc(m);
  // Only the bits in mask change. With flags 5, switching mask 2 on gives 7 and switching mask 4
  // off gives 1.
  doc.SetFlags(on ? (doc.Flags() | mask) : (doc.Flags() & ~mask));
}

void ProcSetCurrentPage(TProcLang& m) {
  uint16_t page = m.Pop<uint16_t>();
  Doc(m).SetPageNumber(page);
}
void FuncGetCurrentPage(TProcLang& m) { m.Push<uint16_t>(Doc(m).PageNumber()); }
void FuncGetCurrentLine(TProcLang& m) { m.Push<uint16_t>(Doc(m).CurrentLine()); }

void ProcNewPage(TProcLang& m) {
  TProcDocument& doc = Doc(m);
  doc.NewPage();
  // Starting a page can fail inside the document, and without this step the machine would run on
  // unaware of it.
  Sync(m, doc);
}

void ProcSetContinuity(TProcLang& m) {
  bool on = m.Pop<uint8_t>() != 0;
  TProcDocument& doc = Doc(m);
  doc.SetContinuity(on);
  Sync(m, doc);
}

void ProcSetAppendMode(TProcLang& m) {
  bool on = m.Pop<uint8_t>() != 0;
  Doc(m).SetAppendMode(on);
}

void FuncFlipTheSwitch(TProcLang& m) {
  int16_t v = m.Pop<int16_t>();
  TProcDocument* doc = DocOrNull(m);
  if (doc == nullptr) {
    // With no document there is no stored switch, and the answer is 1 whatever was asked.
    m.Push<int16_t>(1);
    return;
  }
  // Only -1 and 1 are stored. Any other value, such as 0, just reads the current switch.
  if (v == -1 || v == 1) doc->PageData().Switch = v;
  m.Push<int16_t>(doc->PageData().Switch);
}
