#include "app/sections/kalo_company.h"

#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/row_command_forms.h"

TFHKaloCompany::TFHKaloCompany(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  auto* browser = As<TTableBrowser>(TryFindComponentByName(Form, "TableBrowser_HOSTSIDE", true));
  if (browser == nullptr) return;
  InstallEventHandler(browser, kEvTableBrowserRowCommand,
                      TComEventHandler::Bind<&TFHKaloCompany::hnd_RowCommand>(this));
}

void TFHKaloCompany::hnd_RowCommand(TComEvent& Event) {
  const TRowCommand command = static_cast<TEvent_TableBrowser_RowCommand*>(Event.Data)->Command;
  if (command == ROW_DOUBLE || command == ROW_INSERT) {
    Event.Handled = true;
  } else {
    PassEvent(Event);
  }
}

namespace {

const bool kRegistered = (RegisterEventSlot("TFHKaloCompany",
                                            [](TComEvent& Event) {
                                              auto* data =
                                                  static_cast<TEvent_RowCommandForm*>(Event.Data);
                                              if (auto* form = As<tCommonViewEditForm>(data->Form))
                                                new TFHKaloCompany(form);
                                            }),
                          true);

}  // namespace
