// The table manager, its context level and the flat table functions.
#include "engine/tables/table_manager.h"

#include <algorithm>
#include <functional>

#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/logging.h"

namespace {

// The head file name of `name`, upper-cased for comparing; empty when the
// name cannot be made.
std::string HeadKey(const std::string& name) {
  std::string file;
  return SysFileName(name, kKindHead, file) == kKsOk ? os::UpperCase1251(file) : std::string();
}

}  // namespace

tTableManager::tTableManager(tDataIOManager& io) : io_(io), transLog_(new tTransLog(io)) {
  SetParam(params_);
}

tTableManager::~tTableManager() {
  CloseTables();
  while (!trans_.empty()) {
    tTrans* t = trans_.back();
    LogFailureOf("Откат транзакции", [&] { FinishTrans(t, false); });
    if (t != nullptr) FreeObject(t);
  }
}

void tTableManager::SetParam(const tTableManagerParams& params) {
  params_ = params;
  params_.TransTimeOut = std::max<int32_t>(params_.TransTimeOut, 1);
  params_.WaitTime = std::max<int16_t>(params_.WaitTime, 1);
  params_.DelayUnits = std::clamp<int16_t>(params_.DelayUnits, 0, 360);
  transLog_->SetParam(params_.Mode, params_.StationName, params_.TransPath);
}

void tTableManager::Remove(tTab* t) { std::erase(tables_, t); }

tTabHandle tTableManager::HandleByName(const std::string& name) const {
  const std::string key = HeadKey(name);
  if (key.empty()) return nullptr;
  for (tTab* t : tables_) {
    if (os::UpperCase1251(t->HeadFileName()) == key) return t->FirstHandle();
  }
  return nullptr;
}

tKsStatus tTableManager::FreeHandles(int32_t n) {
  size_t next = 0;
  while (!io_.FreeHandles(n)) {
    while (next < tables_.size() && !tables_[next]->IsDeactivateable()) ++next;
    if (next == tables_.size()) return kKsFewHandles;
    tables_[next++]->Deactivate();
  }
  return kKsOk;
}

void tTableManager::CloseTables() {
  while (!tables_.empty()) {
    tTab* t = tables_.back();
    LogFailureOf("Закрытие таблицы", [t] { FreeObject(t); });
  }
}

tKsStatus tTableManager::Open(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, tTabHandle& handle, uint32_t mode,
                              bool trustRead) {
  handle = nullptr;
  if (TableExists(name)) return kKsAlreadyOpen;
  return Keep(handle, [&](tTab* t) {
    tKsStatus st = t->Assign(name, mode, readPswd, writePswd);
    return st == kKsOk ? t->OpenTable(trustRead) : st;
  });
}

tKsStatus tTableManager::Create(const std::string& name, const std::string& dataPswd,
                                const std::string& readPswd, tTabHandle& handle,
                                const ELEMENT* elems, int32_t count, uint32_t mode,
                                const std::string& writePswd) {
  handle = nullptr;
  if (TableExists(name)) return kKsAlreadyOpen;
  if (elems == nullptr || count <= 0) return kKsBadOperand;
  if (count > kMaxElements) return kKsTooManyFields;
  return Keep(handle, [&](tTab* t) {
    tKsStatus st = t->Assign(name, mode & ~kOpenDataOnly, readPswd, writePswd);
    if (st == kKsOk) st = t->Initialize(dataPswd, readPswd, writePswd, elems, count);
    return st == kKsOk ? t->OpenTable(false) : st;
  });
}

tKsStatus tTableManager::Keep(tTabHandle& handle, const std::function<tKsStatus(tTab*)>& steps) {
  auto* t = new tTab(*this);
  const tKsStatus st = steps(t);
  if (st != kKsOk) {
    FreeObject(t);
    return st;
  }
  handle = t->FirstHandle();
  return kKsOk;
}

// The context level ----------------------------------------------------------

tContextTM::tContextTM() : tableManager_(new tTableManager(IOManager())) {}

tContextTM::tContextTM(const os::MemoryStatus& status)
    : tContextIO(status), tableManager_(new tTableManager(IOManager())) {}

tContextTM::~tContextTM() { tableManager_.reset(); }

tKsStatus tContextTM::Activate() {
  tKsStatus st = tContextIO::Activate();
  if (st < 0) return st;
  tableManager_->SetParam(TableManagerParams());
  st = tableManager_->Activate();
  if (st < 0) SetActive(false);
  return st;
}

tTableManager* amTableManager() {
  auto* c = dynamic_cast<tContextTM*>(KsThreadContext());
  return c != nullptr ? &c->TableManager() : nullptr;
}

// Flat functions -------------------------------------------------------------

tKsStatus amTableOpen(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, tTabHandle& handle, uint32_t mode) {
  handle = nullptr;
  tTableManager* m = amTableManager();
  if (m == nullptr) return kKsNotInitialized;
  return m->Open(name, readPswd, writePswd, handle, mode, false);
}

tKsStatus amTableOpenC(const char* name, const char* readPswd, const char* writePswd,
                       tTabHandle& handle, uint32_t mode) {
  handle = nullptr;
  if (name == nullptr) return kKsBadOperand;
  return amTableOpen(name, readPswd != nullptr ? readPswd : "",
                     writePswd != nullptr ? writePswd : "", handle, mode);
}

tKsStatus amTableCreate(const std::string& name, const std::string& dataPswd,
                        const std::string& readPswd, tTabHandle& handle, const ELEMENT* elems,
                        int32_t count, uint32_t mode, const std::string& writePswd) {
  handle = nullptr;
  tTableManager* m = amTableManager();
  if (m == nullptr) return kKsNotInitialized;
  return m->Create(name, dataPswd, readPswd, handle, elems, count, mode, writePswd);
}

tKsStatus amTableClose(tTabHandle& handle) {
  if (amTableManager() == nullptr) return kKsNotInitialized;
  if (handle == nullptr || *handle == nullptr) return kKsBadHandle;
  tTab* t = *handle;
  const tTabHandle given = handle;
  handle = nullptr;
  if (!t->FreeHandle(given)) return kKsOk;
  const tKsStatus st = t->CloseFiles();
  FreeObject(t);
  return st;
}

tKsStatus amTableDescription(tTabHandle handle, tTab*& table) {
  table = nullptr;
  if (amTableManager() == nullptr) return kKsNotInitialized;
  if (handle == nullptr || *handle == nullptr) return kKsBadHandle;
  table = *handle;
  return kKsOk;
}

tKsStatus amFreeHandles(int32_t n, tTab* table) {
  tTableManager* m = amTableManager();
  if (m == nullptr) return kKsNotInitialized;
  if (table == nullptr) return m->FreeHandles(n);
  tPinGuard pin(table);
  return m->FreeHandles(n);
}

tKsStatus amTestTableHandle(tTabHandle handle, int32_t n, tTab*& table) {
  tKsStatus st = amTableDescription(handle, table);
  if (st != kKsOk) return st;
  tPinGuard pin(table);
  st = table->Activate();
  if (st == kKsOk) st = table->Manager().FreeHandles(n);
  if (st != kKsOk) table = nullptr;
  return st;
}

tKsStatus amDropFiles(tTab* table, bool withHead) {
  if (amTableManager() == nullptr) return kKsNotInitialized;
  return table != nullptr ? table->DropFiles(withHead) : kKsBadHandle;
}

tKsStatus amDropIndexes(tTab* table) {
  if (amTableManager() == nullptr) return kKsNotInitialized;
  if (table == nullptr) return kKsBadHandle;
  return table->DropIndexes();
}

tKsStatus amFetchFieldParm(tTab* table, int32_t number, QEL& out) {
  if (amTableManager() == nullptr) return kKsNotInitialized;
  if (table == nullptr) return kKsBadHandle;
  return table->FetchFieldParm(number, out);
}

tKsStatus amCollectDetail(tTab* table, int32_t number, const tDetail*& detail, tCmpMethod* compare,
                          bool index) {
  detail = nullptr;
  if (amTableManager() == nullptr) return kKsNotInitialized;
  if (table == nullptr) return kKsBadHandle;
  if (number < 0 || number > static_cast<int32_t>(table->Head().Elements.size())) {
    return kKsBadKeyNumber;
  }
  detail = &table->Detail(number);
  if (compare != nullptr) *compare = index ? detail->IndexCompare : detail->KeyCompare;
  return kKsOk;
}

tKsStatus amCreateProblemTable(tTab* table, tTabHandle& handle) {
  handle = nullptr;
  tTableManager* m = amTableManager();
  if (m == nullptr) return kKsNotInitialized;
  if (table == nullptr) return kKsBadHandle;
  // Keys need an index mode; without one only the fields are left.
  std::vector<ELEMENT> elems;
  table->GetElements(elems);
  std::erase_if(elems, [](const ELEMENT& e) { return e.Kind != kElemField; });
  for (ELEMENT& e : elems) e.Flags = 0;
  std::string data, read, write;
  PwdToStr(&table->DataKey(), data);
  PwdToStr(&table->ReadPswd(), read);
  PwdToStr(&table->WritePswd(), write);
  return m->Create(m->IO().TempFolder() + "PROBLEM", data, read, handle, elems.data(),
                   static_cast<int32_t>(elems.size()), kOpenCreating, write);
}

tKsStatus amVrfyError(const std::string& text) {
  std::unique_ptr<os::File> f;
  if (os::CurrentFileSystem()->Open(
          "ksvrfy.log", os::kOpenWrite | os::kOpenCreate | os::kOpenAppend, 0644, &f) != 0) {
    return kKsIOError;
  }
  const std::string utf8 = os::Cp1251ToUtf8(text);
  size_t done = 0;
  const int err = f->Write(utf8.data(), utf8.size(), &done);
  const int closeErr = f->Close();
  return err == 0 && closeErr == 0 && done == utf8.size() ? kKsOk : kKsIOError;
}
