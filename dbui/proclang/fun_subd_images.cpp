// The database functions over records and change images: a module takes an
// image of a table's row (131), fills it through the field functions, adds
// or writes it back (132, 133) and may refresh it from the table's current
// row (156); records grow fields from the schema (188), fields take a long
// name (189) and memo fields take appended text (175).
#include <cstring>
#include <string>
#include <vector>

#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/table.h"
#include "dbui/proclang/fun_subd.h"
#include "dbui/proclang/fun_subd_args.h"
#include "dbui/proclang/pconst.h"

using namespace funsubd;

namespace {

tSimTable* PopImage(TProcLang& m) {
  auto* image = m.ObjectAs<tSimTable>(m.Pop<uint32_t>());
  if (image == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (образ записи)");
  return image;
}

tRecord* PopRecord(TProcLang& m) {
  auto* record = m.ObjectAs<tRecord>(m.Pop<uint32_t>());
  if (record == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (инт. запись)");
  return record;
}

// Schema field names of a domain text: separated by commas or semicolons,
// blanks around them dropped.
std::vector<std::string> DomainNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(",;", start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    const size_t first = part.find_first_not_of(' ');
    if (first != std::string::npos) names.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
    start = end + 1;
  }
  return names;
}

}  // namespace

void FunGetSimTable(TProcLang& m) {
  const int32_t position = m.Pop<int32_t>();
  tTable* table = PopTable(m);
  // The image stays one of the table's subjects and goes with the table;
  // the handle does not own it, so freeing the table first frees it once.
  m.Push<uint32_t>(m.AddObject(table->CreateChangeTab(position), false));
}

void FunAddSimTable(TProcLang& m) {
  tSimTable* image = PopImage(m);
  tTable* table = PopTable(m);
  m.Push<int32_t>(table->AddSimDomain(image));
}

void FunEditSimTable(TProcLang& m) {
  const int32_t position = m.Pop<int32_t>();
  tSimTable* image = PopImage(m);
  tTable* table = PopTable(m);
  table->EditSimDomain(image, position);
  PushBool(m, true);
}

void ProcGetData(TProcLang& m) {
  tIARecord* record = ModuleRecordOf(m.ObjectOf(m.Pop<uint32_t>()));
  if (record == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (инт. запись)");
  objlib::tMaster* holder = record->Master();
  tTable* table = holder != nullptr ? dynamic_cast<tTable*>(holder->Master()) : nullptr;
  if (table == nullptr || table->Record() == nullptr) m.SetError(kPeBadParams, "");
  tIARecord* own = table->Record()->GetOwnRec();
  if (!own->DataIsSet() || own->RecordLen() != record->RecordLen()) m.SetError(kPeBadParams, "");
  std::vector<char> row(own->RecordLen());
  own->GetData(row.data());
  record->SetToData(row.data());
}

void ProcAdd2Memo(TProcLang& m) {
  const std::string text = PopName(m);
  const auto [record, n] = PopSpecField(m);
  if (record->FieldType(n) != indMemo) m.SetError(kPeTypeMismatch, "");
  char* memo = record->GetFieldAddr(n);
  const size_t length = record->FieldLen(n);
  if (memo == nullptr || length == 0) m.SetError(kPeTypeMismatch, "");
  // The field keeps its terminating zero.
  const size_t used = strnlen(memo, length - 1);
  const size_t added = std::min(text.size(), length - 1 - used);
  std::memcpy(memo + used, text.data(), added);
  memo[used + added] = '\0';
}

void ProcDomainsToRec(TProcLang& m) {
  const std::string text = PopName(m);
  DomainsToRec(PopRecord(m), DomainNames(text));
}

void ProcSetFullName(TProcLang& m) {
  const std::string name = PopName(m);
  const auto [record, n] = PopSpecField(m);
  auto* own = dynamic_cast<tRecord*>(record);
  if (own == nullptr) m.SetError(kPeBadParams, "");
  own->SetFieldFullName(n, name);
}
