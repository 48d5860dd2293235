#include "uiframework/shell/right_object_description.h"

#include <string>

#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

std::string Trimmed(std::string Text) {
  Text.erase(0, Text.find_first_not_of(' '));
  Text.erase(Text.find_last_not_of(' ') + 1);
  return Text;
}

std::string Describe(TCustomConnection* Connection, const char* Table, const char* Key,
                     TField* Value) {
  std::string text;
  TryGetObjectDescription(Connection, Table, Key, text, Value->AsVariant());
  return text;
}

// An attribute as the description service names it, else by its name or,
// when the table has none or it is empty, its inner identifier.
std::string AttributeName(TCustomConnection* Connection, TField* Key) {
  std::string name = Describe(Connection, "RTATTR", "АтрибСуб", Key);
  if (!name.empty()) return name;
  Owned<TDataSet> attribute(
      SelectByReqStr(Connection, "RTATTR", GetSelectStr("АтрибСуб", slEqual, Key->AsInteger())));
  if (attribute->IsEmpty()) return name;
  for (const char* field : {"НазвАтрСуб", "ВнутрИдент"})
    if (TField* f = attribute->FindField(field); f != nullptr && !Trimmed(f->AsString()).empty())
      return Trimmed(f->AsString());
  return name;
}

// "(a=1, b)" of the right object's attribute values; empty without any.
std::string AttributeValues(TCustomConnection* Connection, int32_t RightObject) {
  Owned<TDataSet> values(SelectByReqStr(Connection, "RTRTOBAT",
                                        GetSelectStr("КодОбъПрав", slEqual, RightObject)));
  std::string list;
  for (values->First(); !values->Eof(); values->Next()) {
    const std::string name = AttributeName(Connection, values->FieldByName("АтрибСуб"));
    const std::string value = Trimmed(values->FieldByName("Знач.Атриб")->AsString());
    if (!list.empty()) list += ", ";
    list += value.empty() ? name : Format("%s=%s", name.c_str(), value.c_str());
  }
  return list.empty() ? list : "(" + list + ")";
}

}  // namespace

void hnd_DescribeRightObject(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(Event.Data);
  if (!AnsiSameText(data->TableName, "RTRTOBJ") || data->KeyValue.IsClear()) return;
  const std::string key = data->KeyFieldName.empty() ? "КодОбъПрав" : data->KeyFieldName;
  Owned<TDataSet> rightObject(SelectByReqStr(
      data->Connection, "RTRTOBJ", GetSelectStr(key, slEqual, data->KeyValue.ToInteger())));
  Event.Handled = true;
  data->Result = !rightObject->IsEmpty();
  if (!data->Result) return;
  const std::string object = Describe(data->Connection, "RTOBJ", "ОбъектДств",
                                      rightObject->FieldByName("ОбъектДств"));
  const std::string subject = Describe(data->Connection, "RTSUBJ", "СубъекДств",
                                       rightObject->FieldByName("СубъекДств"));
  const std::string attributes =
      AttributeValues(data->Connection, rightObject->FieldByName("КодОбъПрав")->AsInteger());
  data->Description =
      Trimmed(Format("%s - %s %s", object.c_str(), subject.c_str(), attributes.c_str()));
}
