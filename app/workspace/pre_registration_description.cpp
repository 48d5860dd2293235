#include "app/workspace/pre_registration_description.h"

#include "guestdomain/wiring/object_description_utils.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/object_descriptions.h"

void hnd_DescribePreRegistration(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(Event.Data);
  if (!AnsiSameText(data->TableName, "PREDREG")) return;
  TMeridDB_Record* rec = nullptr;
  const bool found =
      GetFullRecByKey(data->Connection, data->TableName, data->KeyFieldName, data->KeyValue, rec);
  const Owned<TMeridDB_Record> owned(rec);
  if (!found) return;
  data->Result = true;
  data->Description = TObjectDescriptionBuilder(rec)
                          .AddStrFromFieldName("Фамилия")
                          .AddStrFromFieldName("Имя")
                          .AddStrFromFieldName("Отчество")
                          .AddSeparator(',')
                          .AddPart("регистрация %s", "ДатаРегист")
                          .AddSeparator(',')
                          .AddPart("убытие %s", "ДатаУбытия")
                          .GetDescription();
  Event.Handled = !data->Description.empty();
}
