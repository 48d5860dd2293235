/*
 * Holds the state of the application transaction in gTrans, which the routines here share.
 * Handlers are registered first, StartTransaction passes the engine those it has not taken yet,
 * and Commit or RollBack finishes, sends the end event and empties the list. RetryMemory outlasts
 * single transactions, so a set of tables that was busy before starts with the pacing learned
 * then. Most routines raise in state 5 and do nothing in states that do not suit them.
 */
#include "dblayer/startup/trans_man.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/base/io_state.h"
#include "engine/ks.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

TTraStartWaitProc TraStartWaitProc = &WithOutWaitTraStart;

namespace {

struct tTransDef {
  uint8_t State = 2;
  int16_t Level = 0;
  tKsTrans Trans = nullptr;
  // Not owned, and kept in order of registration: StartTransaction relies on newly added handlers
  // standing after those the engine already has.
  std::vector<tAHandler*> Handlers;
};
tTransDef gTrans;

// The retry memory: per set of tables started together, its retry pacing.
using TableSet = std::vector<TSubSchema*>;
// The key is a sorted list of table addresses, so the order of registration does not matter. The
// map is never deleted, which keeps it usable while static objects are being destroyed.
std::map<TableSet, Owned<tIOState>>& RetryMemory() {
  static auto* memory = new std::map<TableSet, Owned<tIOState>>();
  return *memory;
}

void hnd_SubSchemaFreed(void*, TComEvent& event) {
  auto* table = dynamic_cast<TSubSchema*>(EventObject(event));
  auto& memory = RetryMemory();
  for (auto it = memory.begin(); it != memory.end();) {
    // Every set that contains the freed table goes, or a later table at the same address could
    // pick up its pacing.
    if (std::find(it->first.begin(), it->first.end(), table) != it->first.end()) {
      it = memory.erase(it);
    } else {
      ++it;
    }
  }
  gTrans.Handlers.erase(std::remove_if(gTrans.Handlers.begin(), gTrans.Handlers.end(),
                                       [&](tAHandler* h) { return h->SubSchema() == table; }),
                        gTrans.Handlers.end());
}

std::string TableNames() {
  std::string names;
  for (tAHandler* h : gTrans.Handlers) {
    if (!names.empty()) names += ",";
    names += h->GetFileName();
  }
  return names.substr(0, 255);
}

[[noreturn]] void RaiseBroken() { throw EDBException(kDbePrevNotRolledBack, TableNames()); }

// Cuts at the first dot after the last slash of either kind: "/base/GOODS.DAT" gives "GOODS".
std::string FileStem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

std::string WaitText(int16_t status) {
  if (status != -72 && status != -1) {
    std::string text;
    ksMessage(status, text);
    return text;
  }
  tErrorInfo info;
  ksExtError(info);
  std::string name = FileStem(status == -72 ? info.ErrorName : info.FileName);
  tASubd* main = GetMainSUBD();
  TSubSchema* table = main != nullptr ? main->Schema()->FindSubSchemaAddr(name) : nullptr;
  if (table != nullptr) {
    return ::Format("Ожидаем освобождения таблицы \"%s\"", table->GetSubSchemaTitle().c_str());
  }
  if (status == -72) return "Ожидаем освобождения таблицы";
  return ::Format("Ожидаем освобождения файла \"%s\"", name.c_str());
}

// The event data is the address of the parameter, valid only until SendEvent returns.
void SendEnd(uint8_t committed) { SendEvent(GetAppEventList(), kEvTransactionEnd, &committed); }

}  // namespace

bool WithOutWaitTraStart(bool, const std::string&, int32_t) { return false; }

void ResetTransMan() {
  gTrans = tTransDef{};
  RetryMemory().clear();
}

bool HandlInTrans(tKsTableObject* table) {
  return table != nullptr && ksIsTransactionalTable(table) == 1;
}

void AddTransHandler(tAHandler* handler) {
  if (gTrans.State == 5) RaiseBroken();
  // In states 0 and 1 the handler is dropped silently. In state 4 it joins the list without a
  // change of state, and the next nested StartTransaction takes it to the engine.
  if (gTrans.State < 2 || gTrans.State > 4) return;
  if (handler == nullptr) throw EDBException(kDbeBadParam, "");
  TSubSchema* table = handler->SubSchema();
  uint8_t kind = table->GetSubSchemaKind();
  if ((table->GetModeOpen() & 2) == 0 || (kind != kSubKindEngine && kind != kSubKindCodifier)) {
    throw EDBException(kDbeReadOnlyInTrans, table->GetSubSchemaName());
  }
  if (HandlInTrans(handler->GetHandle())) return;
  if (std::find(gTrans.Handlers.begin(), gTrans.Handlers.end(), handler) != gTrans.Handlers.end()) {
    return;
  }
  gTrans.Handlers.push_back(handler);
  SetupEventHandler(table, kEvBeforeFree, ProcToEventHandler(&hnd_SubSchemaFreed), true);
  if (gTrans.State == 2) gTrans.State = 3;
}

void ForgetTransHandler(tAHandler* handler) {
  auto& list = gTrans.Handlers;
  list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

void AddTransTab(tTable* table) {
  if (table == nullptr) throw EDBException(kDbeBadParam, "");
  AddTransHandler(dynamic_cast<tAHandler*>(table->GetMaskOwner(64)));
}

void AddTransSub(tASubd* db, const std::string& name) {
  if (gTrans.State == 5) RaiseBroken();
  if (gTrans.State < 2 || gTrans.State > 4) return;
  if (db == nullptr) throw EDBException(kDbeBadParam, name);
  // Just the first 8 characters name the table: "CUSTOMERS1" opens "CUSTOMER".
  AddTransHandler(db->SubSchemaOpen(name.substr(0, 8)));
}

void AddTransSub(const std::string& name) { AddTransSub(GetMainSUBD(), name); }

void ClearTrans() {
  if (gTrans.State == 5) RaiseBroken();
  // A running transaction (4) is left alone, so code that clears before registering its own tables
  // can also run nested in an outer transaction.
  if (gTrans.State == 3) {
    gTrans.State = 2;
    gTrans.Handlers.clear();
  }
}

void StartTransaction(int16_t& level) {
  // `level` is not written here, so the caller should give it a value beforehand.
  if (gTrans.State == 0) {
    gTrans.State = 1;
    return;
  }
  if (gTrans.State == 5) RaiseBroken();
  if (gTrans.State < 2 || gTrans.State > 4) return;
  // Counts back to the last handler the engine already has. With A and B taken and C added, n is 1
  // and C alone is started; a nested start with nothing new gives 0 and skips the engine.
  size_t n = 0;
  for (auto it = gTrans.Handlers.rbegin(); it != gTrans.Handlers.rend(); ++it) {
    if (HandlInTrans((*it)->GetHandle())) break;
    ++n;
  }
  if (n > 0) {
    std::vector<tAHandler*> starting(gTrans.Handlers.end() - static_cast<ptrdiff_t>(n),
                                     gTrans.Handlers.end());
    TableSet set;
    for (tAHandler* h : starting) set.push_back(h->SubSchema());
    std::sort(set.begin(), set.end());
    Owned<tIOState>& retry = RetryMemory()[set];
    if (!retry) retry = MakeOwned<tIOState>(std::clamp(hHoldDelayMS(), 500, 5000), 500, 5000);
    retry->StartIOReq();
    tHandleAr handles;
    for (auto it = starting.rbegin(); it != starting.rend(); ++it)
      handles.push_back((*it)->GetHandle());
    int16_t status;
    for (;;) {
      status = ksStartTransaction(handles, gTrans.Trans);
      bool busy = status == -72 || (status == -1 && ksErrorInfo() == kErrorClassBusy);
      if (!busy) break;
      retry->IncRepeat();
      // A refusal leaves the loop with the busy status still set, so the error branch below raises
      // it.
      if (!TraStartWaitProc(true, WaitText(status), retry->IODelay())) break;
    }
    // Called even when no wait took place, so a wait procedure must accept false without an
    // earlier true.
    TraStartWaitProc(false, "", 0);
    if (status == 0) retry->FinishIOReq();
    if (status < 0) {
      EKSException error(status, TableNames());
      if (status == -72) {
        LogMessage(error.Message());
        error.SetMessage("Операция отменена пользователем.");
      }
      RaiseAnnounced(error);
    }
  }
  gTrans.State = 4;
  // The outermost start hands out 0 and the next nested one 1. State and Level change after the
  // engine has agreed, so a failed start leaves both as they were.
  level = gTrans.Level++;
}

void Commit(int16_t level, bool signal) {
  if (gTrans.State == 1) {
    gTrans.State = 0;
  } else if (gTrans.State == 5) {
    RaiseBroken();
  } else if (gTrans.State == 4) {
    try {
      // Returns the counter to the caller's own level: after Commit(1) the next nested start gets
      // 1 again.
      gTrans.Level = level;
      if (level <= 0) {
        if (gTrans.Trans != nullptr) {
          int16_t status = ksFinishTransaction(gTrans.Trans, true);
          if (status < 0) throw EKSException(status, TableNames());
        }
        gTrans.State = 3;
      }
    } catch (...) {
      // State is still 4 here, so RollBack finishes the engine transaction and announces 0. Its
      // own failure is logged, and the commit's error is the one passed on.
      LogFailureOf("откат транзакции после неудачной фиксации", [] { RollBack(); });
      throw;
    }
  } else {
    return;
  }
  if (level != 0) return;
  if (signal) {
    // The loop walks the live list, so a receiver must not add or remove handlers while it is told
    // to refresh.
    for (tAHandler* h : gTrans.Handlers) {
      objlib::tSMessage message;
      objlib::SetSMessage(nullptr, message, 0, kMsgTableUpdate);
      message.Mask = 8;
      h->Dispatch(&message);
    }
  }
  SendEnd(1);
  ClearTrans();
}

void RollBack(int16_t) {
  // Read before State changes. A roll-back repeated from state 5 therefore sends no event, and
  // neither does one that fails and throws. The level argument is ignored: all nested levels end
  // together.
  bool running = gTrans.State == 4;
  if (gTrans.State == 1) {
    gTrans.State = 0;
  } else if (gTrans.State == 4 || gTrans.State == 5) {
    gTrans.Level = 0;
    if (gTrans.Trans != nullptr) {
      int16_t status = ksFinishTransaction(gTrans.Trans, false);
      if (status < 0) {
        gTrans.State = 5;
        throw EKSException(status, TableNames());
      }
    }
    gTrans.State = 3;
  }
  if (running) SendEnd(0);
  ClearTrans();
}

bool IsTransaction() { return gTrans.State == 4; }
uint8_t TransState() { return gTrans.State; }

void SetTransTimeOut(int32_t count) {
  // The product must stay below 65536, as the cast keeps the low 16 bits.
  ksSetTransTimeOut(static_cast<uint16_t>(count * TransKvant()));
}

void WarnActiveTransaction() {
  if (!IsTransaction()) return;
  LogMessage("Не завершены транзакции по:\r" + TableNames());
}

void TransExitProc() {
  LogFailureOf("завершение транзакции при выходе", [] {
    // The warning comes first because RollBack empties the list its table names are taken from.
    WarnActiveTransaction();
    RollBack();
  });
  RetryMemory().clear();
}
