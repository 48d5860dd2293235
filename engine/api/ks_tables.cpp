// Table handles: open, create, close and flush tables, duplicate and compare
// handles, and read a table's elements, information and journal counts.
#include <cstring>

#include "engine/api/api_call.h"
#include "engine/api/result_handles.h"
#include "engine/io/db_file.h"
#include "engine/results/req_result.h"
#include "engine/tables/journal_format.h"

namespace {

// "Нет доступных обработчиков"
constexpr tKsStatus kKsNoSuchHandle = -32;

}  // namespace

int16_t ksTableOpen(const std::string& name, const std::string& readPswd,
                    const std::string& writePswd, int32_t mode, tKsTable& handle) {
  handle = nullptr;
  return KsApiCall([&] {
    tTabHandle h = nullptr;
    const tKsStatus st = amTableOpen(name, readPswd, writePswd, h, static_cast<uint32_t>(mode));
    handle = HandleOf(h);
    return st;
  });
}

int16_t ksTableCreate(const std::string& name, tElementArray& elements, const std::string& key,
                      const std::string& readPswd, const std::string& writePswd, int32_t mode,
                      tKsTable& handle) {
  handle = nullptr;
  return KsApiCall([&] {
    tTabHandle h = nullptr;
    const tKsStatus st = amTableCreate(name, key, readPswd, h, elements.data(),
                                       static_cast<int32_t>(elements.size()),
                                       static_cast<uint32_t>(mode), writePswd);
    handle = HandleOf(h);
    return st;
  });
}

int16_t ksTableClose(tKsTable& handle) {
  return KsApiCall([&] {
    tTabHandle h = TabOf(handle);
    handle = nullptr;
    return amTableClose(h);
  });
}

int16_t ksFlushTable(tKsTable handle) {
  return KsApiCall([&] {
    tTab* table = nullptr;
    tKsStatus st = amTestTableHandle(TabOf(handle), 0, table);
    for (int16_t kind : {kKindRecords, kKindNumbers}) {
      tDBFile* f = st == kKsOk ? table->File(kind) : nullptr;
      if (f != nullptr && f->IsOpened()) st = f->FileFlush();
    }
    return st;
  });
}

int16_t ksDupTableHandle(tKsTable handle, tKsTable& newHandle) {
  newHandle = nullptr;
  if (handle == nullptr) return kKsBadHandle;
  return WithTable(handle, [&](tTab* table) {
    newHandle = HandleOf(table->CreateHandle());
    return kKsOk;
  });
}

int16_t ksCompareTabHandles(tKsTable first, tKsTable second) {
  return WithTable(first, [&](tTab* table) -> tKsStatus {
    tTab* other = nullptr;
    const tKsStatus st = amTableDescription(TabOf(second), other);
    if (st < 0) return st;
    return table == other ? 0 : 1;
  });
}

int16_t ksTableHandleByName(const std::string& name, tKsTable& handle) {
  handle = nullptr;
  return KsApiCall([&] {
    handle = HandleOf(amTableManager()->HandleByName(name));
    return handle != nullptr ? kKsOk : kKsNoSuchHandle;
  });
}

int16_t ksTableElement(tKsTable handle, int32_t number, ELEMENT& element) {
  return WithTable(handle, [&](tTab* table) { return table->GetElement(element, number); });
}

int16_t ksJoinElement(tKsResult result, int16_t table, int16_t number, ELEMENT& element) {
  std::memset(&element, 0, sizeof element);
  return KsApiCall([&]() -> tKsStatus {
    tReqResult* r = ResultOf(result);
    if (r == nullptr || table < 0 || table >= r->TableCount()) return kKsBadOperand;
    if (number == 0) {
      element.Size = kHandleSize;
      element.Type = kResPositionType;
      return kKsOk;
    }
    const std::vector<tTabHandle>& tables = r->Tables();
    const tKsStatus st = (*tables[static_cast<size_t>(table)])->GetElement(element, number);
    if (st != kKsOk) return st;
    // A row of the joined records: its position, then each table's record
    // (with its number) and one byte more.
    int32_t offset = element.Pos + kHandleSize;
    for (int16_t i = 0; i < table; ++i)
      offset += (*tables[static_cast<size_t>(i)])->RecordLength() + 1;
    element.Pos = static_cast<uint16_t>(offset);
    return kKsOk;
  });
}

int16_t ksTableElementList(tKsTable handle, tElementArray& elements) {
  return WithTable(handle, [&](tTab* table) {
    table->GetElements(elements);
    return kKsOk;
  });
}

int16_t ksGetElementRank(tKsTable handle, int32_t number, tCompareMethod& method) {
  return WithTable(handle, [&](tTab* table) {
    const tDetail* detail = nullptr;
    return amCollectDetail(table, number, detail, &method, false);
  });
}

int16_t ksTableInfo(tKsTable handle, tTableInfo& info) {
  info.Folder.clear();
  info.Name.clear();
  if (handle == nullptr || *TabOf(handle) == nullptr) return kKsBadHandle;
  const tTab& table = **TabOf(handle);
  info.Folder = table.Folder();
  info.Name = table.Name();
  const tTableHead& head = table.Head();
  info.FieldCount = static_cast<int16_t>(head.FieldCount());
  info.KeyCount1 = 0;
  info.KeyCount2 = 0;
  for (const tHeadElement& e : head.Elements) {
    if (e.Kind == kElemSubstring) {
      ++info.KeyCount2;
    } else if (e.Kind != kElemField) {
      ++info.KeyCount1;
    }
  }
  info.RecordLength = table.RecordLength() - kRecNumLength;
  info.OpenMode = static_cast<int32_t>(table.Mode());
  return kKsOk;
}

int16_t ksTableState(tKsTable handle, STATT& state) {
  return KsApiCall([&] {
    tTab* table = nullptr;
    tKsStatus st = amTestTableHandle(TabOf(handle), 0, table);
    DNUMHEAD head;
    if (st == kKsOk) st = table->ReadDiskHead(table->Shared(), head);
    if (st == kKsOk) st = table->CommittedCounts(head);
    if (st != kKsOk) return st;
    state.PermCount = head.Total - head.Added;
    state.AddCount = head.Added;
    state.ModCount = head.Changed;
    state.DelCount = head.Deleted;
    state.SurrogateCounter = static_cast<int32_t>(head.Surrogate);
    return kKsOk;
  });
}
