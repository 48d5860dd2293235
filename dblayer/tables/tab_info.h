// Diagnostic dumps of tables, records and record changers to the program
// log (its flushing off for the length of a dump), and the check that logs
// an operation asked on a field that is no key. Values are written as their
// field text; nothing is read as a format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/table.h"

class TStream;

// A table as a grid: separator, header of the field names, separator, one
// line per record (position right-aligned in 4), separator. Each column is
// as wide as the larger of its name and the field's full display size.
std::vector<std::string> TableDumpLines(tTable* table);
// "Запись по таблице <file> (<name>)" when `title`, then "  n   | name | value"
// per field.
std::vector<std::string> RecordDumpLines(tIARecord* record, bool title);

// The same to the log; nil does nothing.
void logTable(tTable* table);
void logRecord(tIARecord* record, bool title);
// The record's lines written to `stream` instead.
void logRecord(tIARecord* record, TStream* stream, bool title);

// "roNo", "roAdd", "roEdit", "roDuble", "roDel"; another code as its number.
std::string StrRecOper(uint16_t operation);
// The names of the changer's set state flags joined by ", " ("soaNormal"
// for none); empty for nil.
std::string StrChangerFlags(tChangerBase* changer);

// Logs "Операция <operation> таблица <table> поле <field>" when `field` is
// not empty and that field of the object's record lacks the key bit.
void CheckNotKey(const std::string& operation, TObject* object, const std::string& field);
