#include "uiframework/requests/safe_recover.h"

#include <functional>
#include <string>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/request_list.h"

namespace {

using TSetRequest = std::function<void(const std::string& Name, TObject* Request)>;

int Recover(TCustomConnection* Connection, TComponent* Storage, bool KeepInvalid,
            const TSetRequest& Set) {
  int failed = 0;
  for (int i = 0; i < Storage->ComponentCount(); ++i) {
    auto* factory = As<TRequestFactory>(Storage->Components(i));
    if (factory == nullptr) continue;
    try {
      Set(factory->Name(), RecoverRequest(factory, Connection, true));
      continue;
    } catch (Exception& e) {
      ++failed;
      LogMessage("Запрос \"" + factory->Name() + "\" не восстановлен: " + e.Message());
    }
    if (KeepInvalid) {
      tRootReq* lenient = RecoverRequest(factory, Connection, false);
      if (lenient != nullptr) Set(factory->Name(), lenient);
    }
  }
  return failed;
}

}  // namespace

int SafeRecoverRequests(TCustomConnection* Connection, TComponent* Storage,
                        TRequestList* Requests, bool KeepInvalid) {
  return Recover(Connection, Storage, KeepInvalid, [&](const std::string& Name, TObject* Request) {
    Requests->SetRequestByName(Name, Request);
  });
}

int SafeRecoverRequests(TCustomConnection* Connection, TComponent* Storage,
                        TStringList* Requests, bool KeepInvalid) {
  return Recover(Connection, Storage, KeepInvalid, [&](const std::string& Name, TObject* Request) {
    SetRequestEntry(Requests, Name, Request);
  });
}
