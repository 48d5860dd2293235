/*
 * Builds a one-condition root over a table, and runs a caller's root as the duplicate search,
 * which the record changer reaches through a procedure pointer set during static initialization.
 * The search adds its exclusion to the caller's own tree, so that root stays narrowed after the
 * call.
 */
#include "dblayer/requests/req_api_checks.h"

#include <string>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/access_category.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/sub_schema.h"

namespace {

// The changer sits below the request layer and reaches it through this.
const bool kSearchInstalled = (CompaundSearchProc = &SearchDuplicates, true);

}  // namespace

tRootReq* CreateAccessCategoryRequest(TObject* schema, ITableSpec* table) {
  Contract(table != nullptr, "CreateAccessCategoryRequest: таблица не задана");
  const std::string name = table->GetName();
  // Owned holds the root until the release, so a throw while the condition is added or set up
  // frees it.
  Owned<tRootReq> root(NewRootReq(mdbapi::GetTableDescr(schema, name), rqAnd));
  nNewRequest(schema, root.get(), slLessEqual, name, kAccessCategoryField,
              {tReqValue::Int(AccessCategory)});
  root->SetUp();
  return root.release();
}

tCompaundFound SearchDuplicates(TObject* request, int32_t exclude) {
  auto* root = dynamic_cast<tRootReq*>(request);
  if (root == nullptr) return {};
  if (exclude >= 0) {
    try {
      std::string text = std::to_string(exclude);
      // The number travels as text: 17 becomes an indASCII limit of size 2. Zero is excluded like
      // other numbers.
      NewRequest(root, slNotEqual, nullptr, 0,
                 NewVLimit(0, indASCII, static_cast<uint32_t>(text.size()), text.c_str()), nullptr);
    } catch (const Exception&) {
      throw EError("Не могу создать ограничение по физическому номеру!");
    }
    root->SetUp();
  }
  tMAB* found = GetReqResult(root, root->IgnoreAccess());
  return {found, found != nullptr ? mdbapi::ItemNum(found) : 0};
}
