// The digest that every exported notification carries in its first
// `ds:DigestValue` element, by which the state system checks that the file
// reached it as the program wrote it.
//
// The digest is the MD5 of the document's DOM text (dom_text.h) taken with
// that element emptied and every character of code 32 or lower removed,
// hashed as UTF-16LE code units and written as 32 upper-case hexadecimal
// digits. It does not depend on the file's encoding, its blanks and line
// breaks, or on what the element held before.
#pragma once

#include <string>
#include <string_view>

enum TExportDigestResult : int {
  kExportDigestWritten = 0,
  kExportDigestFailed = 1,      // anything not below (logged)
  kExportDigestUnreadable = 2,  // the file is no well-formed XML (or cannot be read)
  kExportDigestNoElement = 3,   // it has no `ds:DigestValue` element
  kExportDigestNotSaved = 4,    // the new file could not be written; the old one is untouched
};

// Writes the digest into the file. Loading never touches the network, never
// loads a DTD and never substitutes entities. The new file replaces the old
// one only when whole (a temporary file beside it, synced and renamed), so a
// crash or a full disk leaves the package's file as it was. Every result but
// 0 is logged; nothing raises.
int UpdateExportFileDigest(const std::string& FileName);

// The same on bytes in memory: on 0, *Saved gets the document with its digest
// in the file's own encoding; 2 and 3 as above. Raises on failures of memory.
int DigestExportDocument(std::string_view Bytes, std::string* Saved, std::string* Error);
