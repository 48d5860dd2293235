/*
 * Swaps the dataset that a list's row command works on. The constructor hooks two events of the
 * list, and from then on those events alone drive the object: one asks for a command's dataset,
 * the other ends the object. The connection and the link are stored at construction for use by
 * each later command.
 */
#include "app/sections/row_command_retarget.h"

#include "app/cards/disable_access.h"
#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/exception.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/scrolling_sync.h"
#include "uiframework/input/row_commands.h"

TRowCommandRetarget::TRowCommandRetarget(TDataSet* DataSet, const TRowCommandLink& Link)
    : dataSet_(DataSet),
      connection_(GetIDataSetWithConnection(DataSet)->GetDBConnection()),
      link_(Link) {
  TRCACDisableAccess::DisableAdding(DataSet);
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(
      DataSet, kEvCreateRowCommandDataSet,
      TComEventHandler::Bind<&TRowCommandRetarget::hnd_CreateRowCommandDataSet>(this));
}

void TRowCommandRetarget::hnd_CreateRowCommandDataSet(TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateRowCommandDataSet*>(Event.Data);
  switch (data->Command) {
    case ROW_DOUBLE:
    case ROW_INSERT:
      // The list's rows are made on the registration's own card.
      throw EAbort("");
    case ROW_MODIFY:
    case ROW_VIEW: {
      Event.Handled = true;
      // Owned until release, so a failure while the synchronizer is being made frees the new
      // dataset.
      Owned<TDataSet> referred(CreateDataSet(connection_, link_.ReferredTable, nullptr, false));
      data->TableName = link_.ReferredTable;
      data->KeyFieldName = link_.SourceField;
      data->Synchronizer = new TDefaultScrollingSynchronizer(
          dataSet_, referred.get(), link_.SourceField, link_.ReferredTable, link_.ReferredKey);
      data->NewDataSet = referred.release();
      return;
    }
    // Nothing is marked handled here, so a deletion acts on the registration row itself.
    case ROW_DELETE:
      PassEvent(Event);
      return;
  }
}
