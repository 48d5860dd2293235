#include "uiframework/requests/safe_recover.h"

#include <functional>
#include <string>
#include <vector>

#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_list.h"
#include "uiframework/requests/request_storage.h"

namespace {

using TSetRequest = std::function<void(const std::string& Name, TObject* Request)>;

std::vector<TRequestFactory*> Factories(TComponent* Component) {
  std::vector<TRequestFactory*> found;
  for (int i = 0; i < Component->ComponentCount(); ++i) {
    if (auto* f = As<TRequestFactory>(Component->Components(i))) found.push_back(f);
  }
  return found;
}

void Recover(TCustomConnection* Connection, const std::vector<TRequestFactory*>& factories,
             bool DropEmpty, const TSetRequest& Set) {
  for (TRequestFactory* factory : factories) {
    Owned<tRootReq> request(SafeRecoverRequest(Connection, factory, true));
    if (request == nullptr || (DropEmpty && IsEmptyReq(request.get()))) continue;
    const std::string& name = factory->Name();
    Set(name == "Request" ? "UserRequest" : name, request.release());
  }
}

}  // namespace

void SafeRecoverRequests(TCustomConnection* Connection, TComponent* Component,
                         TRequestList* Requests, bool DropEmpty) {
  Recover(Connection, Factories(Component), DropEmpty,
          [&](const std::string& Name, TObject* Request) {
            Requests->SetRequestByName(Name, Request);
          });
}

void SafeRecoverRequests(TCustomConnection* Connection, TComponent* Component,
                         TStringList* Requests, bool DropEmpty) {
  std::vector<TRequestFactory*> factories = Factories(Component);
  if (factories.empty()) return;
  Requests->BeginUpdate();
  struct EndUpdate {
    TStringList* list;
    ~EndUpdate() { list->EndUpdate(); }
  } end{Requests};
  Recover(Connection, factories, DropEmpty, [&](const std::string& Name, TObject* Request) {
    SetRequestEntry(Requests, Name, Request);
  });
}
