/*
 * Looks in the root request's parameter record for a field that fits a limit and, when asked, lets
 * a dialog add one and searches again.
 */
#include "uiframework/forms/requests/sample_param.h"

#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/requests.h"
#include "descriptions/schema/sub_schema.h"
#include "uiframework/forms/requests/int_record_designer.h"
#include "uiframework/requests/param_lists.h"

TSchemaDef* ParamSchema(tRequest* Request) {
  TSubSchema* descr = Request != nullptr ? mdbapi::DescrOf(Request->GetTable()) : nullptr;
  return descr != nullptr ? descr->Schema() : nullptr;
}

int SampleParam(tRequest* Request, DataType Type, int Size, const std::string& Name,
                const std::string& Title, bool Typed, bool Create) {
  tRootReq* root = Request != nullptr ? Request->GetRoot() : nullptr;
  if (root == nullptr) return -1;
  const int found = SampleField(root->ParamRec(), Type, Size);
  if (found > 0 || !Create) return found;
  // The root's table supplies the schema, even when Request itself sits deeper on another table.
  TSchemaDef* schema = ParamSchema(root);
  tIARecord* record = nullptr;
  if (Typed || Name.empty())
    record = AddParam(schema, root->ParamRec(), Name, Title, "", Type, static_cast<uint32_t>(Size));
  else
    record = AddField(schema, root->ParamRec(), Name);
  if (record != root->ParamRec()) root->SetParamRec(record);
  // AddField is not given Type or Size, so the added field may not fit; the second search decides
  // whether its number is returned.
  return SampleField(root->ParamRec(), Type, Size);
}
