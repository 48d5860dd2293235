/*
 * Turns tables, records and changer states into text and writes it to the log or a stream. The
 * functions that build lines finish the whole dump first and the log functions then write it, so
 * reading rows and field texts is over before flushing is switched off.
 */
#include "dblayer/tables/tab_info.h"

#include <algorithm>

#include "core/streams/stream_routines.h"
#include "core/text/strings.h"
#include "dblayer/records/db_utils.h"
#include "lib/log/log_print.h"
#include "platform/rtl/format.h"

namespace {

// Flushing each line of a long dump would cost a disk write per line.
void LogLines(const std::vector<std::string>& lines) {
  // The earlier state is remembered rather than assumed to be on, so a caller that had already
  // switched flushing off finds it off afterwards, also when a line fails.
  bool previous = GetFlushState();
  SetFlushState(false);
  try {
    for (const std::string& line : lines) LogPrintLine(line);
  } catch (...) {
    SetFlushState(previous);
    throw;
  }
  SetFlushState(previous);
}

}  // namespace

std::vector<std::string> TableDumpLines(tTable* table) {
  tIARecord* record = table->Record();
  int16_t count = record->FieldNum();
  // Fields count from 1, so slot 0 stays unused and n indexes directly.
  std::vector<int> widths(count + 1);
  std::string header = "| #### |";
  for (int16_t n = 1; n <= count; ++n) {
    std::string name = record->FieldName(n);
    widths[n] = std::max<int>(static_cast<int>(name.size()), record->FullSize(n));
    // The two extra places are the blanks a row puts around its value: a width of 10 takes 12 in
    // the header.
    header += PadChar(name, ' ', widths[n] + 2) + "|";
  }
  std::string separator(header.size(), '-');
  std::vector<std::string> lines = {separator, header, separator};
  for (int32_t position = 1; position <= table->tItemNum(); ++position) {
    // Loads the row into the table's own record, which is what `record` points at; after the dump
    // that record holds the last row read.
    table->ItemGet(position);
    std::string line = "| " + PadCharLeft(std::to_string(position), ' ', 4) + " |";
    for (int16_t n = 1; n <= count; ++n)
      line += " " + PadCharRight(record->FieldToStr(n), ' ', widths[n]) + " |";
    lines.push_back(line);
  }
  lines.push_back(separator);
  return lines;
}

std::vector<std::string> RecordDumpLines(tIARecord* record, bool title) {
  std::vector<std::string> lines;
  if (title)
    lines.push_back(Format("Запись по таблице %s (%s)", record->DataFName().c_str(),
                           record->DataName().c_str()));
  for (int16_t n = 1; n <= record->FieldNum(); ++n)
    lines.push_back(Format("  %-3d | %-10s | %-s", n, record->FieldName(n).c_str(),
                           record->FieldToStr(n).c_str()));
  return lines;
}

void logTable(tTable* table) {
  if (table != nullptr) LogLines(TableDumpLines(table));
}

void logRecord(tIARecord* record, bool title) {
  if (record != nullptr) LogLines(RecordDumpLines(record, title));
}

void logRecord(tIARecord* record, TStream* stream, bool title) {
  if (record == nullptr) return;
  // Goes straight to the stream, so the log's flush state is not touched here.
  for (const std::string& line : RecordDumpLines(record, title)) WriteLine(stream, line);
}

std::string StrRecOper(uint16_t operation) {
  static const char* const kNames[] = {"roNo", "roAdd", "roEdit", "roDuble", "roDel"};
  // The code is the index into the names: 2 gives "roEdit", and 7, past the end, gives "7".
  return operation < std::size(kNames) ? kNames[operation] : std::to_string(operation);
}

std::string StrChangerFlags(tChangerBase* changer) {
  if (changer == nullptr) return {};
  static const char* const kNames[] = {
      "soaFullControl", "soaDelete",     "soaRedraw",     "soaPhysical",  "soaInput",     "soaEdit",
      "soaBad",         "soaDataChange", "soaDataPreSet", "soaItemAdded", "soaWaitCommit"};
  uint16_t state = changer->GetState();
  if (state == soaNormal) return "soaNormal";
  std::string text;
  // The names stand in bit order, so inserting one in the middle would rename all flags after it.
  // State 5 has bits 0 and 2 and gives "soaFullControl, soaRedraw"; bits past the last name leave
  // no text.
  for (size_t bit = 0; bit < std::size(kNames); ++bit) {
    if ((state & (1u << bit)) == 0) continue;
    if (!text.empty()) text += ", ";
    text += kNames[bit];
  }
  return text;
}

void CheckNotKey(const std::string& operation, TObject* object, const std::string& field) {
  if (field.empty()) return;
  tIARecord* record = ExtractRec(object);
  // A non-key field is only reported, not refused: the function returns normally and the caller's
  // operation goes on.
  if ((record->FieldSpecific(FieldNumber(object, field)) & kSpecKey) != 0) return;
  LogPrintLine(Format("Операция %s таблица %s поле %s", operation.c_str(), GetSubName(object).c_str(),
                      field.c_str()));
}
