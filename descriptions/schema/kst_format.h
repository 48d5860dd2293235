// The schema description file (.KST): the byte layout shared by its reader
// and writer (kst_file.cpp and the Store / load constructors of the
// description classes).
//
// Integers are little-endian; 16- and 32-bit values are signed unless said.
// A short text is a length byte n and n bytes; an absent text is the single
// byte 0. A fixed text of width w is w bytes: a length byte and w - 1 bytes,
// of which the first `length` are the characters (writers put zeros after
// them). Names, titles, folders, pictures and project names are in the OEM
// code page (866) in the file; the bound texts of ranged fields and the
// table names of table-properties items are stored as they are (1251).
//
// A collection is count (2), limit (2: the capacity reached, never below the
// count), delta (2) and `count` items; a sorted collection is followed by its
// duplicates byte (0). An object item is a 16-bit class id and the object's
// record; id 0 is an empty item, and readers also accept -1 followed by the
// class name as a short text.
//
// File:
//   offset  size  content
//   0       6     signature: short text "N°2.2" in 866: 05 4E F8 32 2E 32
//   6       9     database name, fixed text of width 9
//   15      var   title, short text
//           var   database folder, short text
//           var   alias collection (sorted): items of 13 bytes, the alias
//                 name (fixed text 11) and the 16-bit position of its schema
//                 field in the field collection
//           var   field collection (sorted, object items 1002/1003/1004/1008)
//           var   table collection (sorted, object items 1005)
//           2     database word
//           1     stored flags: bit 0 a key follows, bit 1 the format level
//           9     with bit 0: database key, fixed text 9, scrambled
//           4     with bit 1: format level (32)
//           15    optional: "mr_projects 1.7" (no length byte), then a sorted
//                 collection of short texts (project names) and, for each
//                 project in that order, a sorted collection of short texts
//                 (its table names)
//           14    optional, only after projects: "mr_subprop 1.7", then for
//                 each project a record collection of 11-byte items: table
//                 name (fixed text 9, 1251) and two property bytes; the item
//                 size (16 bits) precedes the first item
//
// Schema field record (1002; the start of 1003, 1004, 1008):
//   11 name (fixed text 11) | var title | 1 data type | 1 visual flags |
//   2 size (display width; the byte count for codes and record ids of 1008) |
//   var picture | var usage list: a short text of raw bytes, one per use of
//   the field by a table field, the position of that table in the table
//   collection; empty with 256 tables or more
// Ranged part (1003, 1004): low bound, high bound (short texts, 1251).
// Decimals (1004): 1 byte. Characteristic (1008): 1 byte.
//
// Table record (1005):
//   9 name (fixed text 9) | var folder | var title | 1 kind |
//   4 maximum data number | 1 reserved byte | 1 table flags | 2 open mode |
//   field collection (not sorted, object items 1007) |
//   1 stored flags: bit 0 access level follows, bit 1 own key follows |
//   [1 access level] | [1 has-own-key byte, 9 own key, fixed text, scrambled]
//
// Table field record (1007):
//   4 flags | 1 access level | 4 alias marker (0: no alias data) |
//   [11 alias name (fixed text 11), var alias title] |
//   2 position of the schema field in the field collection (signed) |
//   1 trailer: an empty short text
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int16_t kKstIdSchemaField = 1002;
inline constexpr int16_t kKstIdDiapField = 1003;
inline constexpr int16_t kKstIdRealField = 1004;
inline constexpr int16_t kKstIdSubSchema = 1005;
inline constexpr int16_t kKstIdSubSchemaField = 1007;
inline constexpr int16_t kKstIdSpecField = 1008;
inline constexpr int16_t kKstIdSchemaDef = 1009;  // never written as an item
inline constexpr int16_t kKstIdNone = 0;
inline constexpr int16_t kKstIdByName = -1;

// The signatures, oldest first, in code page 1251; the file holds them in
// 866 as short texts. Only the last is the current format.
inline constexpr const char* kKstSignatures[] = {"N°1.7", "N°1.8", "N°1.9",
                                                 "N°2.0", "N°2.1", "N°2.2"};
inline constexpr int kKstSignatureSize = 6;

inline constexpr std::string_view kKstProjectsTag = "mr_projects 1.7";
inline constexpr std::string_view kKstSubPropTag = "mr_subprop 1.7";

inline constexpr int kKstNameWidth = 9;    // names of up to 8 characters
inline constexpr int kKstFieldWidth = 11;  // field and alias names of up to 10
inline constexpr int kKstMaxFieldName = 10;
inline constexpr int kKstAliasItemSize = 13;
inline constexpr int kKstPropItemSize = 11;

// Stored flags of the description and of a table.
inline constexpr uint8_t kKstHasKey = 0x01;
inline constexpr uint8_t kKstHasFormatLevel = 0x02;
inline constexpr uint8_t kKstHasAccessLevel = 0x01;
inline constexpr uint8_t kKstHasOwnKey = 0x02;

// Starting capacity and growth step of each collection as writers build it.
struct tKstGrowth {
  int16_t Start;
  int16_t Step;
};
inline constexpr tKstGrowth kKstAliasGrowth{16, 16};
inline constexpr tKstGrowth kKstFieldGrowth{64, 32};
inline constexpr tKstGrowth kKstTableGrowth{16, 16};
inline constexpr tKstGrowth kKstTableFieldGrowth{4, 4};
inline constexpr tKstGrowth kKstProjectTablesGrowth{5, 5};
inline constexpr tKstGrowth kKstPropsGrowth{5, 5};
// Project names: capacity the number of projects, step 1.
