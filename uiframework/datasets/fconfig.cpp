/*
 * Holds the application's configuration as one in-memory record whose fields are supplied by
 * listeners of application events. InitConfigure makes the record and the name list, lets
 * listeners define fields, then has the record allocated and the defaults filled in, in that
 * order. Values are then read and written by field name through IsDefault, which turns a name into
 * a field number. Writing a value or accepting the configuration dialog announces the update.
 */
#include "uiframework/datasets/fconfig.h"

#include "core/bus/bus.h"
#include "core/bus/event_list.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/authorization.h"

tConfigRecord* FConfigure = nullptr;
TStringList* GlobalFieldNames = nullptr;

void tConfigRecord::EventListChange(const std::string& id, TEventInfo* entry) {
  tMemRecord::EventListChange(id, entry);
  // The entry is remembered so that a field access with no such event costs one null test.
  if (id == kEvConfigFieldAddr) fieldAddrEntry_ = entry;
}

char* tConfigRecord::IntGetFieldAddr(int16_t n) const {
  if (fieldAddrEntry_ == nullptr) return tMemRecord::IntGetFieldAddr(n);
  TEvent_ConfigFieldAddr data{n, nullptr};
  struct Default {
    const tConfigRecord* self;
    TEvent_ConfigFieldAddr* data;
    // The qualified call reaches the base lookup directly; a virtual one would come back here and
    // send the event again without end.
    void Run(TComEvent&) { data->Result = self->tMemRecord::IntGetFieldAddr(data->FieldNumber); }
  } def{this, &data};
  SendEventDirectlyEx(fieldAddrEntry_, &data, TComEventHandler::Bind<&Default::Run>(&def));
  return data.Result;
}

namespace {

void FreeConfigure() {
  FreeAndNil(FConfigure);
  FreeAndNil(GlobalFieldNames);
}

void DefaultConfigureAllowed(void*, TComEvent& event) {
  // A level other than 0 refuses at once. At level 0 the connection's authorization decides, and
  // without one the answer is yes.
  auto* d = static_cast<TEvent_ConfigureDialogAllowed*>(event.Data);
  // The older authorization keeps the user's level in the same variable.
  bool allow = UserAccessLevel == 0;
  TAuthorization* authorization = nullptr;
  if (allow && TryGetAuthorization(d->Connection, authorization)) {
    allow = TAlgorithmRight::GetRight(authorization, kConfigureRight);
  }
  d->Allow = allow;
}

void Information(const char* text) {
  MessageBox(os::AnsiToOem(text), kMbKindInformation | kMbOk);
}

}  // namespace

void InitConfigure() {
  FreeConfigure();
  FConfigure = new tConfigRecord();
  auto* names = new TStringList();
  names->SetSorted(true);
  names->SetCaseSensitive(false);
  // Duplicates are ignored only in a sorted list, and case does not count: after "Rate", adding
  // "RATE" changes nothing.
  names->SetDuplicates(dupIgnore);
  GlobalFieldNames = names;
  TEvent_ConfigDefine data{FConfigure, GlobalFieldNames};
  SendEvent(GetAppEventList(), kEvConfigDefine, &data);
  UpdateConfigure();
}

void DoneConfigure() { FreeConfigure(); }

void ReInitConfigureBlock() {
  try {
    // The record must exist already. If the allocation fails it is freed, and from then on
    // IsDefault answers -2.
    FConfigure->AllocateRecord();
  } catch (...) {
    FreeAndNil(FConfigure);
    throw;
  }
}

void UpdateConfigure() {
  ReInitConfigureBlock();
  SendEvent(GetAppEventList(), kEvConfigDefaults, nullptr);
}

// Callers take a result of 0 or below as "no such field"; -2 means there is no configuration
// record at all.
int16_t IsDefault(const std::string& Name) {
  if (FConfigure == nullptr) return -2;
  return FConfigure->FieldFromName(Name);
}

bool TryGetDefaults(const std::string& Name, void* Buffer) {
  int16_t n = IsDefault(Name);
  if (n <= 0) return false;
  FConfigure->GetField(n, Buffer);
  return true;
}

namespace {

int16_t FieldOrRaise(const std::string& Name) {
  int16_t n = IsDefault(Name);
  if (n <= 0) throw ELog(EError(_SConfigFieldNotFound + Name), 1);
  return n;
}

}  // namespace

void GetDefaults(const std::string& Name, void* Buffer) {
  FConfigure->GetField(FieldOrRaise(Name), Buffer);
}

std::string GetStrDefault(const std::string& Name) {
  return FConfigure->GetAsStringByNumber(FieldOrRaise(Name));
}

void SetDefaults(const std::string& Name, const void* Buffer) {
  int16_t n = IsDefault(Name);
  // An unknown name is passed over silently and nothing is announced, whereas GetDefaults raises
  // for it.
  if (n <= 0) return;
  FConfigure->SetField(n, Buffer);
  SendPrjConfigUpdated();
}

void SendPrjConfigUpdated() { SendEvent(GetAppEventList(), kEvPrjConfigUpdated, nullptr); }

bool ConfigureAllowed(TCustomConnection* Connection) {
  TEvent_ConfigureDialogAllowed allowed{Connection, false};
  SendEventEx(GetAppEventList(), kEvConfigureDialogAllowed, &allowed,
              ProcToEventHandler(&DefaultConfigureAllowed));
  // The refusal is told here, so ConfigureDialog just returns false.
  if (!allowed.Allow) Information(_SNoRightsForOperation);
  return allowed.Allow;
}

bool ConfigureDialog(TCustomConnection* Connection) {
  if (!ConfigureAllowed(Connection)) return false;
  if (FConfigure == nullptr) {
    Information(_SConfigNotInitialized);
    return false;
  }
  // Result starts as false, so when no listener answers, the dialog counts as not accepted and no
  // update is announced.
  TEvent_ConfigureDialog dialog{Connection, false};
  SendEvent(GetAppEventList(), kEvConfigureDialog, &dialog);
  if (dialog.Result) SendPrjConfigUpdated();
  return dialog.Result;
}
