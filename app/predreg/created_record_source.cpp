/*
 * Shows at the top of a new record's card which pre-registration, person and representative it
 * belongs to. The constructor puts their keys into one row of a memory dataset, hides edit frames
 * that have no key and hooks the ellipsis buttons. A click opens the record through hnd_Ellipsis
 * with opening_ set, and hnd_RowCommandDataSetMade uses that flag to disable modifying in the
 * dataset being opened.
 */
#include "app/predreg/created_record_source.h"

#include "app/cards/disable_access.h"
#include "app/cards/frame_choice.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/row_commands.h"

namespace {

struct TSourceField {
  const char* Frame;
  const char* Field;
};
constexpr TSourceField kFields[] = {{"DBEditFrame_PredReg", "КодПредРег"},
                                    {"DBEditFrame_PersRF", "КодЛицаРФ"},
                                    {"DBEditFrame_Person", "КодЛица"},
                                    {"DBEditFrame_LegRepr", "КодЗакПред"}};

}  // namespace

TCreatedRecordSourceFrame::TCreatedRecordSourceFrame(tCommonViewEditForm* Card,
                                                     int32_t PreRegistration, bool Russian,
                                                     int32_t Person, int32_t Representative)
    : TFrame(Card) {
  LoadComponent(this, kCreatedRecordSourceFrame);
  auto* memory =
      As<TMemoryDataSet>(FindComponentByName(this, "MemoryDataSet_CreatedRecordSource", true));
  Contract(memory != nullptr, "The record source is a memory dataset");
  memory->set_Connection(ConnectionOfDataSet(Card->MainDataSet()));
  memory->Open();
  source_ = memory;
  source_->Append();
  source_->FieldByName("КодПредРег")->SetAsInteger(PreRegistration);
  const auto show = [this](const char* Frame, bool Visible) {
    As<TControl>(FindComponentByName(this, Frame, true))->SetVisible(Visible);
  };
  // Both person frames start hidden and at most one comes back, chosen by Russian. With Person 0
  // neither is shown.
  show("DBEditFrame_PersRF", false);
  show("DBEditFrame_Person", false);
  if (Person != 0) {
    source_->FieldByName(Russian ? "КодЛицаРФ" : "КодЛица")->SetAsInteger(Person);
    show(Russian ? "DBEditFrame_PersRF" : "DBEditFrame_Person", true);
  }
  show("DBEditFrame_LegRepr", Representative != 0);
  if (Representative != 0) source_->FieldByName("КодЗакПред")->SetAsInteger(Representative);
  for (const TSourceField& f : kFields) {
    if (TDBObjectChoice* choice = FrameChoice(this, f.Frame)) {
      InstallEventHandler(choice, kEvDBObjectChoiceEllipsis,
                          TComEventHandler::Bind<&TCreatedRecordSourceFrame::hnd_Ellipsis>(this));
    }
  }
  // These two handlers are application-wide and also receive events caused by other windows, so
  // each has to filter for itself.
  InstallAppEventHandler(
      kEvAppRowCommandDataSetMade,
      TComEventHandler::Bind<&TCreatedRecordSourceFrame::hnd_RowCommandDataSetMade>(this));
  InstallAppEventHandler(
      kEvAskRecordOpen,
      TComEventHandler::Bind<&TCreatedRecordSourceFrame::hnd_AskRecordOpen>(this));
  SetParent(Card);
  SetAlign(alTop);
}

TCreatedRecordSourceFrame::~TCreatedRecordSourceFrame() {
  // The handlers are bound to this object; left installed, the next such event would call into a
  // destroyed frame.
  RemoveAppEventHandler(
      kEvAskRecordOpen,
      TComEventHandler::Bind<&TCreatedRecordSourceFrame::hnd_AskRecordOpen>(this));
  RemoveAppEventHandler(
      kEvAppRowCommandDataSetMade,
      TComEventHandler::Bind<&TCreatedRecordSourceFrame::hnd_RowCommandDataSetMade>(this));
}

void TCreatedRecordSourceFrame::hnd_Ellipsis(TComEvent& Event) {
  auto* data = static_cast<TEvent_DBObjectChoice_Ellipsis*>(Event.Data);
  Event.Handled = true;
  data->Result = true;
  // Datasets made while the flag is set belong to this click. It is cleared after an exception
  // too, or records opened later from elsewhere would lose their modifying.
  opening_ = true;
  try {
    data->Choice->Magnify(ROW_VIEW);
  } catch (...) {
    opening_ = false;
    throw;
  }
  opening_ = false;
}

void TCreatedRecordSourceFrame::hnd_RowCommandDataSetMade(TComEvent& Event) {
  // Passing the event on first means NewDataSet is read after the other handlers have run. When it
  // is null, DataSet is restricted instead.
  PassEvent(Event);
  if (!opening_) return;
  auto* data = static_cast<TEvent_RowCommand*>(Event.Data);
  TRCACDisableAccess::DisableModifying(data->NewDataSet != nullptr ? data->NewDataSet
                                                                   : data->DataSet);
}

void TCreatedRecordSourceFrame::hnd_AskRecordOpen(TComEvent& Event) {
  auto* data = static_cast<TEvent_AskRecordOpen*>(Event.Data);
  std::string table;
  // For a PREDREG dataset the answer is that the record is not open, whichever record it is, and
  // the question goes no further. A null dataset, one without a table name or another table is
  // left to the other handlers.
  if (data->DataSet != nullptr && TryGetTableName(data->DataSet, table) &&
      AnsiSameText(table, "PREDREG")) {
    data->Opened = false;
    Event.Handled = true;
    return;
  }
  PassEvent(Event);
}
