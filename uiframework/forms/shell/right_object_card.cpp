/*
 * Keeps the attribute list of a right object's card in step with the card. Scrolling the card
 * limits the list to the current right object, and posting a value posts an unfinished card first,
 * so that the value can take its key. Once the card is stored, the values whose attributes
 * AttributesOfRightObject no longer returns are deleted, at once or, when a value is still being
 * entered, after that value's own post; dropPending_ carries this delay from one handler to the
 * other.
 */
#include "uiframework/forms/shell/right_object_card.h"

#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/shell/attribute_cards.h"
#include "uiframework/forms/shell/authorization_handlers.h"
#include "uiframework/forms/shell/role_card.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kRightObjectField[] = "КодОбъПрав";
// The request that limits the attribute list to the card's right object.
constexpr char kRightObjectRowsRequest[] = "RightObjectRows";
constexpr int32_t kDeskMenuItemObject = 3;

// An empty reference (null or 0) binds to every object or section.
bool IsEmptyRef(TField* Field) {
  // A field the table lacks counts as empty too, so such a binding is not limited by it.
  return Field == nullptr || Field->IsNull() || Field->AsInteger() == 0;
}
bool Matches(TField* Field, int32_t Value) {
  // For object 7, a binding with object 0 or null matches, one with 7 matches and one with 5 does
  // not.
  return IsEmptyRef(Field) || Field->AsInteger() == Value;
}

// The section of a desk-menu action object's item; nil for another kind.
std::optional<int32_t> SectionOfObject(TCustomConnection* Connection, int32_t Object) {
  // Three results are told apart: nil for an object that is missing or of another kind, 0 for a
  // menu item whose section cannot be found, else the section. With 0, bindings that name a
  // section fail to match; with nil, their section is not checked.
  Owned<TDataSet> object(
      SelectByReqStr(Connection, "RTOBJ", GetSelectStr("ОбъектДств", slEqual, Object)));
  if (object->IsEmpty() || object->FieldByName("ВидОбДств")->AsInteger() != kDeskMenuItemObject)
    return std::nullopt;
  Owned<TDataSet> part(
      SelectByReqStr(Connection, "RTOBJDSK", GetSelectStr("ОбъектДств", slEqual, Object)));
  if (part->IsEmpty()) return 0;
  Owned<TDataSet> item(SelectByReqStr(
      Connection, "DESKMENU", GetSelectStr("КодМеню", slEqual, part->FieldByName("КодМеню"))));
  return item->IsEmpty() ? 0 : item->FieldByName(kBindingSectionField)->AsInteger();
}

}  // namespace

std::optional<std::set<int32_t>> AttributesOfRightObject(TCustomConnection* Connection,
                                                         int32_t Subject, int32_t Object) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> subjectField;
  // Nil means "cannot judge" and makes the caller keep its values, while an empty set means that
  // no attribute is bound and makes it delete them all.
  if (!GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName("RTATOBSB", table) ||
      !table->TryGetFieldSpecByName(kBindingSubjectField, subjectField))
    return std::nullopt;
  Owned<TDataSet> bindings(
      SelectByReqStr(Connection, "RTATOBSB", GetSelectStr(kBindingSubjectField, slEqual, Subject)));
  // Read once, and only when a binding names a section.
  std::optional<std::optional<int32_t>> section;
  std::set<int32_t> attributes;
  // The query selects by subject; object and section are judged here. For object 7 in section 2,
  // the bindings (attribute 1, no object), (2, object 9), (3, object 7, section 2) and (4, object
  // 7, section 5) give {1, 3}.
  for (bindings->First(); !bindings->Eof(); bindings->Next()) {
    if (!Matches(bindings->FindField(kBindingObjectField), Object)) continue;
    TField* sectionField = bindings->FindField(kBindingSectionField);
    if (!IsEmptyRef(sectionField)) {
      // The outer optional tells whether the section was looked up, the inner one whether the
      // object is a menu item at all.
      if (!section) section = SectionOfObject(Connection, Object);
      if (*section && !Matches(sectionField, **section)) continue;
    }
    attributes.insert(bindings->FieldByName(kBindingAttributeField)->AsInteger());
  }
  return attributes;
}

TFHRightObject::TFHRightObject(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      attributes_(FindComponentOfClass<TTableBrowser>(Form, "TableBrowser_Attributes")) {
  using H = TFHRightObject;
  // Both choices must be there, even though only the list is driven here.
  FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_ActionSubject");
  FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_ActionObject");
  attributes_->SetConnection(GetConnection());
  TDataSet* values = attributes_->GetDataSet();
  values->AddAttr(kRightsDetailAttr);
  // A value's card shows this card's right object as its leading record.
  values->set_Attr(kMasterSourceAttr,
                   Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(GetDataSource()))));
  InstallEventHandler(values, kEvAfterInsert,
                      TComEventHandler::Bind<&H::hnd_AttributeAfterInsert>(this));
  InstallEventHandler(values, kEvBeforePost,
                      TComEventHandler::Bind<&H::hnd_AttributeBeforePost>(this));
  InstallEventHandler(values, kEvAfterPost,
                      TComEventHandler::Bind<&H::hnd_AttributeAfterPost>(this));
  InstallEventHandler(GetDataSet(), kEvAfterScroll,
                      TComEventHandler::Bind<&H::hnd_AfterScroll>(this));
  InstallEventHandler(GetDataSet(), kEvAfterPost, TComEventHandler::Bind<&H::hnd_AfterPost>(this));
  // The card may already stand on its record, so the first limit does not wait for a scroll.
  LimitAttributes();
}

TFHRightObject::~TFHRightObject() = default;

int32_t TFHRightObject::RightObject() const {
  // Read afresh at each call, because a new card gets its key only when it is posted.
  return GetDataSet()->FieldByName(kRightObjectField)->AsInteger();
}

void TFHRightObject::LimitAttributes() {
  TDataSet* values = attributes_->GetDataSet();
  AddReqStr(values, kRightObjectRowsRequest,
            GetSelectStr(kRightObjectField, slEqual, RightObject()));
  RequeryOrOpen(values);
  // Whether the record may be changed can differ from record to record, so it is set again with
  // each limit.
  attributes_->SetReadOnly(!GetRecordController()->CanChangeRecord());
}

void TFHRightObject::hnd_AfterScroll(TComEvent&) { LimitAttributes(); }

void TFHRightObject::hnd_AttributeAfterInsert(TComEvent& event) {
  TDataSet* value = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  value->FieldByName(kRightObjectField)->SetAsInteger(RightObject());
}

void TFHRightObject::hnd_AttributeBeforePost(TComEvent& event) {
  TDataSet* card = GetDataSet();
  // A card that is not being edited is already stored, and the key given at insert still holds.
  if (card->State() != dsEdit && card->State() != dsInsert) return;
  ForcePostData(card, false, true);
  // A new right object has its key only now.
  TDataSet* value = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  value->FieldByName(kRightObjectField)->SetAsInteger(RightObject());
}

// Only once the card is stored: dropping values as soon as the subject or
// the object changes would lose them when the change is then cancelled.
void TFHRightObject::hnd_AfterPost(TComEvent&) {
  TDataSet* values = attributes_->GetDataSet();
  // Walking the values now would cancel the one being entered.
  if (values->State() == dsInsert || values->State() == dsEdit) {
    // Happens when hnd_AttributeBeforePost posts the card: the value is still in dsInsert or
    // dsEdit here, and hnd_AttributeAfterPost does the work once it is stored.
    dropPending_ = true;
    return;
  }
  DropUnboundValues();
}

void TFHRightObject::hnd_AttributeAfterPost(TComEvent&) {
  if (!dropPending_) return;
  // Cleared first, so that an exception from the deletion does not leave it set for the next
  // value's post.
  dropPending_ = false;
  DropUnboundValues();
}

void TFHRightObject::DropUnboundValues() {
  TDataSet* card = GetDataSet();
  const std::optional<std::set<int32_t>> allowed =
      AttributesOfRightObject(GetConnection(), card->FieldByName("СубъекДств")->AsInteger(),
                              card->FieldByName("ОбъектДств")->AsInteger());
  if (!allowed) return;
  TDataSet* values = attributes_->GetDataSet();
  if (!values->Active()) return;
  bool deleted = false;
  // Delete leaves the cursor on the following row, so only a kept row calls Next. With rows 1, 2,
  // 3 and {1, 3} allowed, deleting 2 brings up 3; another Next would skip it.
  for (values->First(); !values->Eof();) {
    if (allowed->count(values->FieldByName(kBindingAttributeField)->AsInteger()) != 0) {
      values->Next();
      continue;
    }
    values->Delete();
    deleted = true;
  }
  if (deleted) RequeryOrOpen(values);
}
