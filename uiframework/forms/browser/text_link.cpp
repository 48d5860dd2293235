/*
 * Lets the user of a table browser pick one of the texts that linked tables keep for its records,
 * and passes the choice on as an application event. FindLinkedTexts searches the connection's
 * schema; ShowTextLink puts the result into a memory dataset, shows that in a modal grid and reads
 * the chosen row back from it. The dataset carries the choice from the dialog to the event, so it
 * has to outlive the form.
 */
#include "uiframework/forms/browser/text_link.h"

#include "core/bus/bus.h"
#include "dblayer/bindata/tbd_names.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/grids/memory_grid_form.h"
#include "uiframework/shell/authorization.h"

namespace {

bool HasMemoField(TSubSchema* Table) {
  for (tpSubSchemaField* field : Table->Fields())
    if (field->get_SchemaField()->GetFieldType() == indMemo) return true;
  return false;
}

tpSubSchemaField* FirstWithFlag(TSubSchema* Table, uint32_t Flag) {
  for (tpSubSchemaField* field : Table->Fields())
    if ((field->GetFieldFlag() & Flag) != 0) return field;
  return nullptr;
}

void HideColumn(TMDBGrid* Grid, const std::string& FieldName) {
  for (int i = 0; i < Grid->Columns()->Count(); ++i)
    if (Grid->Columns()->Items(i)->FieldName() == FieldName)
      Grid->Columns()->Items(i)->SetVisible(false);
}

}  // namespace

// Each failed lookup before the loop (no connection interface, no schema, browser table not in the
// schema) returns the empty list, which makes ShowTextLink end without a dialog.
std::vector<TLinkedText> FindLinkedTexts(TTableBrowser* Browser) {
  std::vector<TLinkedText> texts;
  TCustomConnection* connection = Browser->Connection();
  ComPtr<IMeridConnection> merid;
  if (!TryGetIConnection(connection, merid)) return texts;
  auto* schema = dynamic_cast<TSchemaDef*>(merid->GetDBSchemaSpecObject());
  if (schema == nullptr) return texts;
  int own = schema->FindSubSchemaByName(Browser->TableName());
  if (own < 0) return texts;
  TSubSchema* browserTable = schema->get_SubSchema(own);
  TAuthorization* authorization = nullptr;
  // Without an authorization on the connection, checked is false and no table is left out for lack
  // of the view right.
  const bool checked = TryGetAuthorization(connection, authorization);
  for (int t = 0; t < schema->get_SubSchemaCount(); ++t) {
    TSubSchema* table = schema->get_SubSchema(t);
    const std::string& name = table->GetSubSchemaName();
    if (checked && !TTableRight::GetRight(authorization, name, kRightKindView)) continue;
    const bool textTable = merid->IsTBDSubSchema(table);
    if (!textTable && !HasMemoField(table)) continue;
    // Only the first unique field serves as the link key, even if the table has several.
    tpSubSchemaField* key = FirstWithFlag(table, kSfUnique);
    if (key == nullptr) continue;
    for (tpSubSchemaField* field : browserTable->Fields()) {
      // The field classes are compared by pointer, so both tables must refer to the same schema
      // field object; equal names are not enough. The browser's own table is not skipped and can
      // match too.
      if (field->get_SchemaField() != key->get_SchemaField() ||
          (field->GetFieldFlag() & kSfKey) == 0)
        continue;
      const std::string fieldName = field->get_SchemaField()->GetFieldName();
      const std::string keyName = key->get_SchemaField()->GetFieldName();
      if (textTable) {
        // A text table gives one entry per matching field, under the fixed text field name. Any
        // other table gives one per memo field: two memo fields and one matching field make two
        // entries.
        texts.push_back({fieldName, table->GetSubSchemaTitle(), name, kTextFieldName, keyName});
        continue;
      }
      for (tpSubSchemaField* memo : table->Fields()) {
        if (memo->get_SchemaField()->GetFieldType() != indMemo) continue;
        texts.push_back({fieldName, table->GetSubSchemaTitle(), name,
                         memo->get_SchemaField()->GetFieldName(), keyName});
      }
    }
  }
  return texts;
}

void ShowTextLink(TTableBrowser* Browser) {
  std::vector<TLinkedText> texts = FindLinkedTexts(Browser);
  if (texts.empty()) return;
  TInMemoryDataSet list;
  list.FieldDefs()->Add("Поле", ftString, 10);
  list.FieldDefs()->Add("Связь с таблицей", ftString, 30);
  list.FieldDefs()->Add("Таблица", ftString, 8);
  list.FieldDefs()->Add("Текстовое поле", ftString, 10);
  list.FieldDefs()->Add("Поле связи", ftString, 10);
  list.Open();
  for (const TLinkedText& text : texts)
    list.InsertRecord({Variant(text.Field), Variant(text.Title), Variant(text.Table),
                       Variant(text.TextField), Variant(text.KeyField)});
  list.First();
  TMDBGrid* grid = nullptr;
  // The form is declared after the list, so it is destroyed first and its grid never outlives the
  // dataset it shows.
  Owned<TForm> form(BuildGridFormForMemorydataset(&list, grid));
  form->SetCaption(_STextFieldsListCaption);
  // Hidden columns stay in the dataset: both values are read from the chosen row below.
  HideColumn(grid, "Таблица");
  HideColumn(grid, "Поле связи");
  InstallFormClosers(form.get(), grid, CloserModes({cmKeyboard, cmDblClick}));
  if (form->ShowModal() != mrOk) return;
  // The list's current row is the user's choice, as the grid moves the dataset's cursor.
  TEvent_OpenLinkedText data{Browser, list.FieldByName("Таблица")->AsString(),
                             list.FieldByName("Текстовое поле")->AsString(),
                             list.FieldByName("Поле связи")->AsString(),
                             list.FieldByName("Поле")->AsString()};
  if (data.Table.empty()) return;
  // The text box follows the browser's field, which must then be read.
  TDataSet* dataSet = Browser->GetDataSet();
  if (dataSet != nullptr && dataSet->FindField(data.BrowserField) == nullptr)
    RequeryDataSet(dataSet);
  SendEvent(GetAppEventList(), kEvOpenLinkedText, &data);
}
