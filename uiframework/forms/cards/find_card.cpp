#include "uiframework/forms/cards/find_card.h"

#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"

namespace {

// What a card is reached through: a chooser of a related object, a section
// of the card, a list of its details, or the context of a detail or
// relation dataset.
bool IsCardContext(TObject* Object) {
  if (As<TDBObjectChoice>(Object) != nullptr || As<TSection>(Object) != nullptr ||
      As<TTableBrowser>(Object) != nullptr)
    return true;
  auto* begetter = As<TBegetterContext>(Object);
  return begetter != nullptr && (begetter->RelationType() == BegetterRelation_EntityDetail ||
                                 begetter->RelationType() == BegetterRelation_EntityRelation);
}

TObject* NextOutwards(TObject* Object) {
  if (auto* begetter = As<TBegetterContext>(Object)) return begetter->Begetter();
  TContext* context = nullptr;
  if (auto* object = As<TSBaseClass>(Object);
      object != nullptr && TryGetContext(object, kBegetterContextId, context))
    return context;
  TDataSet* scrolling = nullptr;
  if (auto* dataSet = As<TDataSet>(Object);
      dataSet != nullptr && TryGetScrollingDataSet(dataSet, scrolling))
    return scrolling;
  if (auto* control = As<TControl>(Object); control != nullptr && control->Parent() != nullptr)
    return control->Parent();
  if (auto* component = As<TComponent>(Object)) return component->Owner();
  return nullptr;
}

}  // namespace

bool TryFindDataChangeFormEx(TObject* Component, tCommonViewEditForm*& Form,
                             TSBaseClass*& Context) {
  Form = nullptr;
  Context = nullptr;
  for (TObject* current = Component; current != nullptr; current = NextOutwards(current)) {
    if (IsCardContext(current)) Context = As<TSBaseClass>(current);
    if ((Form = As<tCommonViewEditForm>(current)) != nullptr) return true;
  }
  return false;
}

bool TryFindDataChangeForm(TObject* Component, tCommonViewEditForm*& Form) {
  TSBaseClass* context = nullptr;
  return TryFindDataChangeFormEx(Component, Form, context);
}

bool TryGetDataChangeFormTableName(TDataSet* DataSet, std::string& TableName) {
  TableName.clear();
  tCommonViewEditForm* form = nullptr;
  return TryFindDataChangeForm(DataSet, form) && form->MainDataSet() != nullptr &&
         TryGetTableName(form->MainDataSet(), TableName);
}

bool TryGetContextDataChangeFormIfTableNamesMatch(TObject* Component,
                                                  const std::vector<std::string>& TableNames,
                                                  tCommonViewEditForm*& Form) {
  Form = nullptr;
  TObject* from = Component;
  for (const std::string& expected : TableNames) {
    tCommonViewEditForm* card = nullptr;
    std::string name;
    if (!TryFindDataChangeForm(from, card) || card->MainDataSet() == nullptr ||
        !TryGetTableName(card->MainDataSet(), name) || !SameText(name, expected))
      return false;
    Form = card;
    from = card->MainDataSet();
  }
  return Form != nullptr;
}

bool TryGetContextDataChangeFormIfTableNameMatches(TObject* Component, const std::string& TableName,
                                                   tCommonViewEditForm*& Form) {
  return TryGetContextDataChangeFormIfTableNamesMatch(Component, {TableName}, Form);
}
