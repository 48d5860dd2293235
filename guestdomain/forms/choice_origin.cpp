#include "guestdomain/forms/choice_origin.h"

#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "platform/classes/dataset.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/input/contexts.h"

TDBObjectChoice* OpeningChoice(TDataSet* DataSet) {
  TContext* context = nullptr;
  if (DataSet == nullptr || !TryGetContext(DataSet, kBegetterContextId, context)) return nullptr;
  auto* begetter = As<TBegetterContext>(context);
  return begetter != nullptr ? As<TDBObjectChoice>(begetter->Begetter()) : nullptr;
}

std::string OpeningChoiceTable(TDataSet* DataSet) {
  TDBObjectChoice* choice = OpeningChoice(DataSet);
  if (choice == nullptr || choice->DataSource() == nullptr) return {};
  return GuestTableName(choice->DataSource()->DataSet());
}
