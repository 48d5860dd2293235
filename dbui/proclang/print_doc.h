// The print document of a module: the report layer's paged text document,
// whose finished lines go to the output stream in object slot 1 and whose
// page events run module routines.
#pragma once

#include <cstdint>
#include <string>

#include "dbui/proclang/proc_lang.h"
#include "uiframework/reports/abs_doc.h"

// What links the document and the machine: the routines of the page events
// and the code-page switch of the output.
class tWritePageData : public TObject {
  KALO_CLASS(tWritePageData, TObject)
 public:
  explicit tWritePageData(TProcLang& machine) : Machine(machine) {}
  // Event 49101 runs PageStart, 49102 PageEnd, each only when not 0.
  void PageEvent(uint16_t phase);
  // Appends a finished text to the stream in slot 1 (converted from OEM to
  // ANSI with switch -1); nothing when the slot holds no stream.
  void WriteText(const std::string& text);

  uint16_t PageStart = 0;
  uint16_t PageEnd = 0;
  TProcLang& Machine;
  int16_t Switch = 0;
};

class TProcDocument : public grTAbsDoc {
  KALO_CLASS(TProcDocument, grTAbsDoc)
 public:
  explicit TProcDocument(TProcLang& machine);
  tWritePageData& PageData() { return pageData_; }

 private:
  tWritePageData pageData_;
};
