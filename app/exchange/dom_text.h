// The text of a parsed XML document as the notification digest sees it: the
// document written the way the state system's side writes a DOM document
// into one Unicode string (its "xml" text), not the way libxml2 saves it.
//
// The rules, which only matter once blanks and control characters are
// removed from the result (see export_file_digest.h):
// - a declaration is written only when the document had one, as
//   `<?xml version="V"?>` with ` standalone="yes|no"` when it was given;
//   the encoding is never written (the text is Unicode);
// - an element without children (or with empty text children only) is
//   written `<name/>`, every other one `<name>…</name>`;
// - an element's namespace declarations come first, in their order, then its
//   attributes in theirs, each as ` name="value"`;
// - text escapes `&`, `<` and `>`; attribute values escape `&`, `<`, `>` and
//   `"`; every other character is written as itself (no character
//   references: the text is Unicode, so nothing is outside its repertoire);
// - CDATA sections, comments, processing instructions and entity references
//   are written as they stood; a document type as libxml2 writes it.
#pragma once

#include <cstddef>
#include <string>

typedef struct _xmlDoc xmlDoc;

// Receives the text in UTF-8, gathered into runs of about 4 KB (a longer
// piece is a run of its own) so that its reader works on blocks rather than
// on names and values one by one. Every piece put holds whole characters and
// is never split, so a run ends between characters.
class TDomTextSink {
 public:
  void Put(const char* Text, size_t Size);
  void Put(const char* Text);
  void Put(char C) {
    if (used_ == sizeof(buffer_)) Flush();
    buffer_[used_++] = C;
  }
  // Hands what is gathered to Take.
  void Flush();

 protected:
  ~TDomTextSink() = default;
  virtual void Take(const char* Text, size_t Size) = 0;

 private:
  char buffer_[4096];
  size_t used_ = 0;
};

// Writes the text of Doc into Out, which has taken all of it on return.
void WriteDomText(const xmlDoc* Doc, TDomTextSink& Out);
// Appends the text of Doc to *Out.
void AppendDomText(const xmlDoc* Doc, std::string* Out);
