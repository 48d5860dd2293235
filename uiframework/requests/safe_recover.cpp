/*
 * Rebuilds the requests stored as factories under a component and hands them to a request list,
 * leaving out those whose recovery gives nothing.
 */
#include "uiframework/requests/safe_recover.h"

#include <string>
#include <vector>

#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"

namespace {

std::vector<TRequestFactory*> Factories(TComponent* Component) {
  std::vector<TRequestFactory*> found;
  for (int i = 0; i < Component->ComponentCount(); ++i) {
    if (auto* f = As<TRequestFactory>(Component->Components(i))) found.push_back(f);
  }
  return found;
}

}  // namespace

void SafeRecoverRequests(TCustomConnection* Connection, TComponent* Component,
                         TStringList* Requests, bool DropEmpty) {
  std::vector<TRequestFactory*> factories = Factories(Component);
  if (factories.empty()) return;
  Requests->BeginUpdate();
  // Closes the bracket on an exception as well, so the list is not left in update mode.
  struct EndUpdate {
    TStringList* list;
    ~EndUpdate() { list->EndUpdate(); }
  } end{Requests};
  for (TRequestFactory* factory : factories) {
    Owned<tRootReq> request(SafeRecoverRequest(Connection, factory, true));
    // The null test has to come first, since IsEmptyReq gets the raw pointer. A request skipped
    // here is freed by its Owned holder.
    if (request == nullptr || (DropEmpty && IsEmptyReq(request.get()))) continue;
    const std::string& name = factory->Name();
    // release() passes ownership to the list entry.
    SetRequestEntry(Requests, name == "Request" ? "UserRequest" : name, request.release());
  }
}
