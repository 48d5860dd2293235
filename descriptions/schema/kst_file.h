// Reading and writing the schema description file (.KST): the layout is in
// kst_format.h; the load constructors and Store of the description classes
// are defined in kst_file.cpp beside these routines.
//
// A damaged file never crashes the reader or makes it allocate without
// bound: every count and length is checked against what is left of the
// stream, and a short or inconsistent file raises the stream's read error
// (objlib::EStreamException). The partly built description is freed.
// Table names must be plain names (table_names.h); a description read from
// a file also has its tables' folders checked against its folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/stream.h"

// Sent on the application list, without data, when a file has an older
// signature; the default logs and raises the outdated-format error. A
// handler may raise its own error, or set Handled to have the file read
// with the current layout.
inline constexpr std::string_view kEvOldKstFormat = "85WEEJMTS";

// The description of the file, owned by the caller; nullptr when the file
// does not exist. A busy file (locked, shared, a network fault) raises a
// logged EError "Невозможно получить доступ к файлу ..."; other failures pass
// on.
TSchemaDef* SchemaDefRead(const std::string& fileName);
// nullptr when the file does not exist; else SchemaDefFromStream, the
// description's folder set to the file's folder (with its trailing "/") and
// the tables' own folders checked against it.
TSchemaDef* SchemaDefLoad(const std::string& fileName, objlib::tStream* stream);
// nullptr without a stream; else checks the signature and reads.
TSchemaDef* SchemaDefFromStream(objlib::tStream* stream);

// Replaces the file as a whole (a crash leaves the old or the new file).
void SchemaDefWrite(const std::string& fileName, TSchemaDef* def);
// Names the database after the file (upper case, without folder and
// extension, at most 8 characters), then SchemaDefToStream.
void SchemaDefStore(const std::string& fileName, TSchemaDef* def, objlib::tStream* stream);
// Raises the format level to at least 3, writes the signature and the
// description. No stream: a logged EError.
void SchemaDefToStream(TSchemaDef* def, objlib::tStream* stream);

// A project's table properties as the file keeps them: the table's name
// (stored as it is, at most 8 characters) and the two property bytes.
struct TStoredTableProps {
  std::string Name;
  uint8_t Flags = 0;
  uint8_t AccessLevel = 0;
};
std::vector<TStoredTableProps> ConvSubsPropsToInternalColl(const std::vector<TTableProps>& props);
// Looks each name up in `def`; the first unknown name ends the conversion.
std::vector<TTableProps> ConvInternalCollToSubsProps(TSchemaDef* def,
                                                     const std::vector<TStoredTableProps>& stored);

// Registers the six storable description classes with the object library
// under their ids (counted; the library's start calls it).
void RegisterKstTypes();
void UnRegisterKstTypes();
