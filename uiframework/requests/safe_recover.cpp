#include "uiframework/requests/safe_recover.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "platform/rtl/logging.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/request_list.h"

int SafeRecoverRequests(TCustomConnection* Connection, TComponent* Storage,
                        TRequestList* Requests, bool KeepInvalid) {
  int failed = 0;
  for (int i = 0; i < Storage->ComponentCount(); ++i) {
    auto* factory = As<TRequestFactory>(Storage->Components(i));
    if (factory == nullptr) continue;
    try {
      Requests->SetRequestByName(factory->Name(), RecoverRequest(factory, Connection, true));
      continue;
    } catch (Exception& e) {
      ++failed;
      LogMessage("Запрос \"" + factory->Name() + "\" не восстановлен: " + e.Message());
    }
    if (KeepInvalid) {
      tRootReq* lenient = RecoverRequest(factory, Connection, false);
      if (lenient != nullptr) Requests->SetRequestByName(factory->Name(), lenient);
    }
  }
  return failed;
}
