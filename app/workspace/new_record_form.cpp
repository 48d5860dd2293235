#include "app/workspace/new_record_form.h"

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/row_commands.h"

void CreateNewRecordForm(TCustomConnection* Connection, const std::string& Table, TForm*& Form,
                         TDataSet*& DataSet, const TNewRecordFormMarks& Marks) {
  Form = nullptr;
  DataSet = nullptr;
  Owned<TDataSet> table(OpenEmptyTable(Connection, Table));
  TDataSet* list = table.get();
  list->AddAttr(kNewRecordTableAttr);
  Owned<TDataSet> record(PrepareRowCommand(list, ROW_INSERT, false));
  if (!record) return;
  // The command may work on the opened table itself, which then stays.
  if (record.get() == list) table.release();
  record->AddAttr(kSingleRecordCardAttr);
  for (const char* attr : Marks.DataSetAttrs) record->AddAttr(attr);
  Owned<TForm> card(CreateForm(list, record.get(), ROW_INSERT));
  if (!card) return;
  TCustomForm* announced = card.get();
  SendEvent(GetAppEventList(), Marks.Announcement, &announced);
  ValidatePresets(record.get());
  Form = card.release();
  DataSet = record.release();
}
