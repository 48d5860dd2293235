/*
 * Ties the handler's life to the card's before-free event, which runs CloseSelf. The getters start
 * from the card's data source at each call, so they follow a change of its dataset.
 */
#include "uiframework/forms/cards/card_handler.h"

#include "core/bus/bus.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/record_control.h"

TCommonViewEditFormHandler::TCommonViewEditFormHandler(tCommonViewEditForm* Form) : Form(Form) {
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TCommonViewEditFormHandler::~TCommonViewEditFormHandler() {
  RemoveEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDataSetRecordController* TCommonViewEditFormHandler::GetRecordController() const {
  // The leading colons reach the free function, which this method's name would otherwise hide.
  return ::GetRecordController(GetDataSet());
}

TCustomConnection* TCommonViewEditFormHandler::GetConnection() const {
  return GetIDataSetWithConnection(GetDataSet())->GetDBConnection();
}
