// Field adapters: typed records (typed_record.h) over an in-memory record,
// for scripts. `CreateRecord` makes a typed record whose fields mirror
// those of the record; each typed field reads and writes the bytes of its
// field in the record image, and shows the field's properties as
// attributes:
//   "PrimaryKey" 0x4000, "RecordId" 0x8000, "SecondaryKey" 0x2000,
//   "CanInput" 0x1, "CanEdit" 0x2, "ShowInBrowser" 0x4, "ShowInPanel" 0x8,
//   "Meaning" 0x10, "AutoIncrement" 0x20, "HideKeyField" 0x40,
//   "NoEmpty" 0x100: true when all the bits are set in the field's
//   Specific; writing a Boolean sets or clears them;
//   "VisualWidth": the full display size, written through SetFullSize;
//   "OriginalName", "OriginalFullName": the field's own names (read-only).
//
// Type of the typed field by data type: ASCII, Char, Memo ASCII; Str
// ShortStr (also of 255 characters); ShortInt the signed byte; Byte the
// unsigned one; Integer SmallInt; Word and Period Word; Code; the binary
// kinds (WordFlag, Set, Binary, RecordId) Binary; the others their like.
//
// The record is not owned. Once it is freed the typed record and its
// fields stay, every value access raises EFieldBufferNotAssigned and
// GetSourceRecord answers nil.
#pragma once

#include <cstdint>
#include <string_view>

#include "dblayer/records/int_record.h"
#include "dblayer/records/typed_record.h"

// Sent on a typed record with a `tSourceRecHandler*` (nil to start) that
// the record's source handler sets to itself.
inline constexpr std::string_view kEvIRSourceRecord = "KZGW1N943";

// One per typed field made: answers the field's value buffer and
// attributes; dies with the field or the record.
class tIRFieldAdapter : public TSBaseClass {
  KALO_CLASS(tIRFieldAdapter, TSBaseClass)
 public:
  // Makes the typed field over field n (a bad number raises the record's
  // wrong-number error before anything is made; Bcd fields fail the
  // contract). A set-up error frees the field and leaves Field nil.
  tIRFieldAdapter(tIARecord* record, int16_t n);

  // The field made; the typed record that asked for it owns it.
  Records::tField* Field = nullptr;

 private:
  void hnd_FieldGetValueBuffer(TComEvent& event);
  Variant GetAttr(int16_t index);
  void SetAttr(int16_t index, const Variant& value);

  tIARecord* record_;
  int16_t n_;
};

// One per typed record made by CreateRecord: knows its source record.
class tSourceRecHandler : public TSBaseClass {
  KALO_CLASS(tSourceRecHandler, TSBaseClass)
 public:
  // Declares the typed record's read-only "FullName" (DataName) and "Name"
  // (DataFName), empty once the source is gone.
  tSourceRecHandler(Records::tRecord* typed, tIARecord* source);

  tIARecord* Source() const { return source_; }

 private:
  void hnd_Self(TComEvent& event);
  void hnd_SourceFreed(TComEvent& event);
  Variant NameAttr(int16_t index);

  tIARecord* source_;
};

// A typed record with one entry per field of `record`, named by the
// procedural API's field names; its fields are made on first request. The
// caller owns it.
Owned<Records::tRecord> CreateRecord(tIARecord* record);
// The record behind a typed record made by CreateRecord; nil for others and
// after that record was freed.
tIARecord* GetSourceRecord(Records::tRecord* typed);
// A new typed field over field n; nil when its set-up fails.
Owned<Records::tField> CreateIRField(tIARecord* record, int16_t n);
