// The document's line and page routines.
#include "dbui/proclang/print_doc.h"

#include "dbui/proclang/fun_sys.h"
#include "lib/objects/stream.h"
#include "platform/os/codepage.h"

void tWritePageData::PageEvent(uint16_t phase) {
  uint16_t entry = phase == kDocHead ? PageStart : (phase == kDocFoot ? PageEnd : 0);
  if (entry != 0) Machine.Run(entry);
}

void tWritePageData::WriteText(const std::string& text) {
  auto* stream = Machine.ObjectAs<objlib::tStream>(Machine.Slot(kDocStreamSlot));
  if (stream == nullptr) return;
  stream->WriteString(Switch == -1 ? os::OemToAnsi(text) : text);
}

// The page data is a member, built after the base: the delegates only keep
// its address, and the document calls them only once it is built.
TProcDocument::TProcDocument(TProcLang& machine)
    : grTAbsDoc(tDocUserProc::Bind<&tWritePageData::PageEvent>(&pageData_),
                tDocWriteProc::Bind<&tWritePageData::WriteText>(&pageData_)),
      pageData_(machine) {}
