#include "guestdomain/forms/export_dates_dialog.h"

#include <unordered_set>

#include "core/sys/message_box.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

TDateTime FirstDayOfThisYear() {
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  TDateTime first = 0;
  TryEncodeDate(year, 1, 1, first);
  return first;
}

// The sends whose options say they are no repeat; none in a database
// without the options table.
std::unordered_set<int32_t> NewSends(TMeridDB_Connection* Connection) {
  std::unordered_set<int32_t> keys;
  if (!IsTableInSchema(GetIConnection(Connection)->GetDBSchemaSpec().get(), "PROT_OPT")) {
    return keys;
  }
  Owned<TDataSet> options(OpenTable(Connection, "PROT_OPT"));
  for (options->First(); !options->Eof(); options->Next()) {
    if (options->FieldByName("ПовторПос")->AsInteger() == 0) {
      keys.insert(options->FieldByName("КодПроток")->AsInteger());
    }
  }
  return keys;
}

}  // namespace

void PresetExportDates(TMeridDB_Connection* Connection, TDataSet* Record) {
  const TDateTime now = Now();
  Record->FieldByName("ДатаПо")->SetAsDateTime(DatePartOf(now));
  Record->FieldByName("ВремяПо")->SetAsDateTime(TimePartOf(now));

  const std::unordered_set<int32_t> newSends = NewSends(Connection);
  bool found = false;
  TDateTime lastDate = 0, lastTime = 0, endDate = 0, endTime = 0;
  bool endTimeNull = true;
  Owned<TDataSet> sends(OpenTable(Connection, "PROTOCOL"));
  for (sends->First(); !sends->Eof(); sends->Next()) {
    if (newSends.count(sends->FieldByName("КодПроток")->AsInteger()) == 0) continue;
    const TDateTime date = sends->FieldByName("ДатаВыгруз")->AsDateTime();
    const TDateTime time = sends->FieldByName("ВремяВыгр")->AsDateTime();
    if (found && (date < lastDate || (date == lastDate && time <= lastTime))) continue;
    found = true;
    lastDate = date;
    lastTime = time;
    endDate = sends->FieldByName("КонечДата")->AsDateTime();
    endTime = sends->FieldByName("КонечВремя")->AsDateTime();
    endTimeNull = sends->FieldByName("КонечВремя")->IsNull();
  }
  Record->FieldByName("ДатаС")->SetAsDateTime(found && endDate != 0 ? endDate
                                                                    : FirstDayOfThisYear());
  TField* timeFrom = Record->FieldByName("ВремяС");
  if (found && !endTimeNull) {
    timeFrom->SetAsDateTime(endTime);
  } else {
    timeFrom->Clear();
  }
}

bool ExportDatesOfRecord(TDataSet* Record, TExportDates& Dates, std::string& Refusal) {
  TField* dateFrom = Record->FieldByName("ДатаС");
  TField* dateTo = Record->FieldByName("ДатаПо");
  if (dateFrom->IsNull() || dateTo->IsNull()) {
    Refusal = _SExportDatesEmpty;
    return false;
  }
  const TDateTime from =
      DatePartOf(dateFrom->AsDateTime()) + TimePartOf(Record->FieldByName("ВремяС")->AsDateTime());
  const TDateTime to =
      DatePartOf(dateTo->AsDateTime()) + TimePartOf(Record->FieldByName("ВремяПо")->AsDateTime());
  if (!(from < to)) {
    Refusal = _SExportDatesReversed;
    return false;
  }
  Dates.LoDate = DatePartOf(from);
  Dates.HiDate = DatePartOf(to);
  Dates.LoTime = TimePartOf(from);
  Dates.HiTime = TimePartOf(to);
  return true;
}

TCustomForm* CreateExportDatesDialog(TMeridDB_Connection* Connection) {
  auto* frame = As<TControl>(LoadComponent(nullptr, kExportParamsFrame));
  Owned<TCustomForm> form;
  try {
    form.reset(BuildSimpleDialogWithFrame(frame, kExportDatesCaption));
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  TDataSet* record = ExportDatesRecord(form.get());
  record->Insert();
  PresetExportDates(Connection, record);
  return form.release();
}

TDataSet* ExportDatesRecord(TCustomForm* Dialog) {
  return As<TDataSet>(FindComponentByName(Dialog, "MemoryDataSet", true));
}

bool GetExportDates(TMeridDB_Connection* Connection, TExportDates& Dates) {
  Owned<TCustomForm> form(CreateExportDatesDialog(Connection));
  TDataSet* record = ExportDatesRecord(form.get());
  while (form->ShowModal() == mrOk) {
    record->UpdateRecord();
    std::string refusal;
    if (ExportDatesOfRecord(record, Dates, refusal)) return true;
    MessageBox(os::AnsiToOem(refusal), kMbKindWarning | kMbOk);
  }
  return false;
}
