/*
 * Hands the datasets behind a section's forms to one callback. Form creation leads to PrepareForm,
 * which branches: a list form gives its browser's dataset and hooks the event for datasets made by
 * row commands, while a card form gives the datasets of its data sources and hooks their changes.
 * The handlers call PassEvent before their own work, so the callback gets a dataset after the
 * other handlers have run.
 */
#include "app/sections/section_datasets.h"

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/input/row_command.h"
#include "uiframework/input/row_commands.h"

TFHPrepareSectionDataSet::TFHPrepareSectionDataSet(TSection* Section,
                                                   const TSectionDataSetCallback& Callback)
    : callback_(Callback), browser_(new TSafeRef) {
  using S = TFHPrepareSectionDataSet;
  InstallEventHandler(Section, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Section, kEvSectionFormCreated,
                      TComEventHandler::Bind<&S::hnd_FormCreated>(this));
}

TTableBrowser* TFHPrepareSectionDataSet::Browser() const {
  return browser_->InstanceAs<TTableBrowser>();
}

void TFHPrepareSectionDataSet::hnd_FormCreated(TComEvent& Event) {
  PassEvent(Event);
  PrepareForm(static_cast<TCustomForm*>(Event.Data));
}

void TFHPrepareSectionDataSet::PrepareForm(TCustomForm* Form) {
  using S = TFHPrepareSectionDataSet;
  if (TTableBrowser* browser = GetBrowser(Form)) {
    // Stored before the callback runs, so Browser() already answers from inside it.
    browser_->set_Instance(browser);
    TDataSet* list = browser->GetDataSet();
    callback_(list);
    InstallEventHandler(list, kEvRowCommandDataSetMade,
                        TComEventHandler::Bind<&S::hnd_RowCommandDataSetMade>(this));
    return;
  }
  auto* card = As<tCommonViewEditForm>(Form);
  // A form that is neither a list nor a card is left alone.
  if (card == nullptr) return;
  for (TDataSource* source : {card->DataSource, card->DataSource_Scrolling}) {
    if (source == nullptr || (source == card->DataSource_Scrolling && source == card->DataSource))
      continue;
    InstallEventHandler(source, kEvSourceSetDataSet,
                        TComEventHandler::Bind<&S::hnd_SourceSetDataSet>(this));
    if (source->DataSet() != nullptr) callback_(source->DataSet());
  }
}

void TFHPrepareSectionDataSet::hnd_RowCommandDataSetMade(TComEvent& Event) {
  PassEvent(Event);
  auto* made = static_cast<TEvent_RowCommand*>(Event.Data);
  // A command may make no dataset or go on with the one it was given; neither is passed to the
  // callback.
  if (made->NewDataSet != nullptr && made->NewDataSet != made->DataSet) callback_(made->NewDataSet);
}

void TFHPrepareSectionDataSet::hnd_SourceSetDataSet(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DataSource_SetDataSet*>(Event.Data);
  // A source can also be cleared, and null never reaches the callback.
  if (data->DataSet != nullptr) callback_(data->DataSet);
}
