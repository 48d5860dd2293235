/*
 * Two card handlers that switch one edit frame on or off after looking up the record a key field
 * refers to, and the function that builds the value's card with its handler. Each handler works
 * out its state afresh when it is created, when the dataset scrolls and when the key field
 * changes, with a new database read every time. The card builder publishes a data source under a
 * global name just for the load of the layout, and then settles who owns that source.
 */
#include "uiframework/forms/shell/attribute_cards.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/shell/right_object_card.h"

namespace {

constexpr char kRightObjectField[] = "КодОбъПрав";
constexpr int32_t kDeskMenuItemObject = 3;

// The field of the card's record, nil when the table lacks it.
TField* CardField(TCommonViewEditFormHandler* Handler, const char* Name) {
  return Handler->GetDataSet()->FindField(Name);
}

// Whether the record of Table whose Key is the value of Field has a field
// Flag holding Wanted; false for an empty value, a missing record or field.
template <class Test>
bool ReferencedRecordIs(TCustomConnection* Connection, TField* Field, const char* Table,
                        const char* Key, Test Wanted) {
  if (Field == nullptr || Field->IsNull()) return false;
  // A new query on each call, freed on return, so the answer follows the stored record and nothing
  // is cached. The key is read as an integer, so only tables with an integer key fit.
  Owned<TDataSet> record(
      SelectByReqStr(Connection, Table, GetSelectStr(Key, slEqual, Field->AsInteger())));
  // With no matching record Eof is true at once and Wanted is not called; otherwise Wanted gets
  // the dataset standing on the first record found.
  record->First();
  return !record->Eof() && Wanted(record.get());
}

// The source a right-object card keeps on its attribute list; nil without.
TDataSource* LeadingSourceOf(TDataSet* MasterDataSet) {
  if (MasterDataSet == nullptr) return nullptr;
  // The attribute holds a bare address that is cast back without a check, so whoever sets it must
  // keep the source alive as long as the attribute can be read.
  const Variant kept = MasterDataSet->get_Attr(kMasterSourceAttr);
  return kept.IsNull() ? nullptr
                       : reinterpret_cast<TDataSource*>(static_cast<intptr_t>(kept.ToInt64()));
}

bool Editing(TDataSet* DataSet) {
  return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

}  // namespace

TFHAttributesToSubjectsAndObjects::TFHAttributesToSubjectsAndObjects(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      section_(FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_Section")) {
  using H = TFHAttributesToSubjectsAndObjects;
  // The result is not kept: the lookup only makes a layout without this frame fail here, when the
  // card is created.
  FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_ActionSubjectCode");
  InstallEventHandler(GetDataSet(), kEvAfterScroll, TComEventHandler::Bind<&H::hnd_Changed>(this));
  if (TField* subject = CardField(this, kBindingSubjectField))
    InstallEventHandler(subject, kEvFieldChange, TComEventHandler::Bind<&H::hnd_Changed>(this));
  // The events report later changes only, so the record already shown needs this first pass.
  UpdateSection();
}

void TFHAttributesToSubjectsAndObjects::UpdateSection() {
  // A subject whose kind is 3 enables the section; kind 2, an empty subject, a subject not found
  // or a table without the kind field disables it.
  section_->SetEnabled(ReferencedRecordIs(GetConnection(), CardField(this, kBindingSubjectField),
                                          "RTSUBJ", kBindingSubjectField, [](TDataSet* subject) {
                                            TField* kind = subject->FindField("ВидОбДств");
                                            return kind != nullptr &&
                                                   kind->AsInteger() == kDeskMenuItemObject;
                                          }));
}

void TFHAttributesToSubjectsAndObjects::hnd_Changed(TComEvent&) { UpdateSection(); }

TFHAttributeInObjectRight::TFHAttributeInObjectRight(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      value_(FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_Value")) {
  using H = TFHAttributeInObjectRight;
  FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_Attribute");
  InstallEventHandler(GetDataSet(), kEvAfterScroll, TComEventHandler::Bind<&H::hnd_Changed>(this));
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&H::hnd_BeforePost>(this));
  if (TField* attribute = CardField(this, kBindingAttributeField))
    InstallEventHandler(attribute, kEvFieldChange, TComEventHandler::Bind<&H::hnd_Changed>(this));
  UpdateValue();
}

// Touches the frame, so the frame must still exist when the handler is destroyed.
TFHAttributeInObjectRight::~TFHAttributeInObjectRight() { value_->SetEnabled(true); }

// Asked by both UpdateValue and the post check, so what the card shows and what it accepts follow
// the same rule.
bool TFHAttributeInObjectRight::ValueRequired() const {
  return ReferencedRecordIs(GetConnection(), GetDataSet()->FindField(kBindingAttributeField),
                            "RTATTR", kBindingAttributeField, [](TDataSet* attribute) {
                              TField* required = attribute->FindField("Треб.знач.");
                              return required != nullptr && required->AsBoolean();
                            });
}

void TFHAttributeInObjectRight::UpdateValue() {
  const bool required = ValueRequired();
  value_->SetEnabled(required);
  TField* value = value_->Field();
  // Changing an attribute that needs a value to one that does not, during an edit, empties the
  // value entered for the first. While the dataset is only browsed the stored value stays, because
  // scrolling comes through here too and must not write. A value already null is left alone.
  if (!required && value != nullptr && !value->IsNull() && Editing(GetDataSet())) value->Clear();
}

void TFHAttributeInObjectRight::hnd_Changed(TComEvent&) { UpdateValue(); }

void TFHAttributeInObjectRight::hnd_BeforePost(TComEvent&) {
  TField* value = value_->Field();
  // Asks the database again instead of relying on the frame's enabled state. A frame without a
  // field, a null and an empty string all count as no value.
  if (ValueRequired() && (value == nullptr || value->IsNull() || value->AsString().empty()))
    throw ESException("Укажите значение атрибута.");
}

tCommonViewEditForm* CreateAttributeInRightObjectFormByCommand(TDataSet* MasterDataSet,
                                                               TDataSet* DataSet,
                                                               TRowCommand Command) {
  TDataSource* leading = LeadingSourceOf(MasterDataSet);
  // Read here when no right-object card leads: the card owns both.
  Owned<TDataSource> ownSource;
  Owned<TDataSet> ownRightObject;
  if (leading == nullptr) {
    ownRightObject.reset(
        SelectByReqStr(GetIDataSetWithConnection(DataSet)->GetDBConnection(), "RTRTOBJ",
                       GetSelectStr(kRightObjectField, slEqual,
                                    DataSet->FieldByName(kRightObjectField)->AsInteger())));
    ownSource.reset(new TDataSource(nullptr));
    ownSource->SetDataSet(ownRightObject.get());
    leading = ownSource.get();
  }
  // Declared after the source and the dataset, so when an exception unwinds the function the card
  // is destroyed first, while the objects it may be bound to still exist.
  Owned<tCommonViewEditForm> card;
  {
    // The name must be registered before the layout is read, because the card finds its leading
    // source by it during the load.
    GlobalNameSpace()->Add(leading, kLeadingSourceName);
    try {
      card.reset(CreateFormByCommand(MasterDataSet, DataSet, kAttributeValueCardLayout, Command));
    } catch (...) {
      // The name has to go on this path too: a source read here is freed as the exception leaves,
      // and the entry would keep pointing at it.
      GlobalNameSpace()->Delete(leading);
      throw;
    }
    GlobalNameSpace()->Delete(leading);
  }
  new TFHAttributeInObjectRight(card.get());  // dies with the card
  if (ownSource != nullptr) {
    // From here the card frees both. A source taken from the master dataset is not inserted, since
    // it belongs to the right object's own card.
    card->InsertComponent(ownRightObject.release());
    card->InsertComponent(ownSource.release());
  }
  return card.release();
}
