/*
 * Connects the chooser to the input frames: it decides which fields get one, creates and
 * configures it, and answers its events for the application. CreateChoiceController makes a
 * controller when the field's description refers to another table; DoCreateControl then builds the
 * chooser with its validator, and SetControl adds the request and fills the frame. The controller
 * owns its request while the chooser's list only borrows it, so each must be separated before
 * either goes. A factory stores the settings, leaving out what the field's description supplies
 * anyway. InstallDBObjectChoice switches the application's answers on and off.
 */
#include "uiframework/forms/choice/db_object_choice_controller.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/factory.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/meaning_fields.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_list.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/authorization.h"

namespace {

// A related record flagged so is neither offered nor accepted; one flagged
// "НеВыбирать" may be seen but not chosen.
constexpr char kHiddenField[] = "НеПоказыв.";
constexpr char kNotChoosableField[] = "НеВыбирать";
// The request of the chooser that leaves the hidden records out.
constexpr char kHiddenRecordsRequest[] = "AFPAQYUI4";
// Choosers inside this context see and take hidden records too.
constexpr char kAllRecordsContext[] = "G2QBWLLVX";
// The factory's child that describes the controller's request.
constexpr char kRequestChildName[] = "Request";

// Derives the settings from the field's description. TableName stays empty for an undescribed
// field, a primary key or a field that refers to no table, and GetDBObjectChoiceParams takes that
// as "no chooser here".
void DefaultChoiceParams(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetDBObjectChoiceParams*>(event.Data);
  TDBObjectChoiceParams& params = data->Params;
  params.AllowChoice = true;
  params.HasEllipsis = true;
  TField* field = data->Frame->Field();
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> spec;
  if (field == nullptr || !TryGetDataSetTableSpec(field->DataSet(), table) ||
      !table->TryGetFieldSpecByName(field->FieldName(), spec) || spec->GetIsPrimaryKey())
    return;
  ComPtr<ITableSpec> master = ReferencedTableOf(spec.get());
  if (!master) return;
  params.TableName = master->GetName();
  params.KeyName = PrimaryKeyOf(master.get())->GetFieldName();
  params.HasValueEdit = spec->GetHasValueEdit();
  // A description is worth showing only if the related table has at least one field flagged as a
  // meaning.
  params.HasDescription = false;
  for (int i = 0; i < master->GetFieldSpecCount(); ++i)
    if (master->GetFieldSpec(i)->GetIsMean()) params.HasDescription = true;
}

bool InAllRecordsContext(TControl* Control) {
  // The context may sit on any parent, so a whole form can be switched to showing hidden records.
  for (TControl* c = Control; c != nullptr; c = c->Parent())
    if (IsContextExists(c, kAllRecordsContext)) return true;
  return false;
}

bool TableHasField(TCustomConnection* Connection, const std::string& TableName,
                   const std::string& FieldName) {
  ComPtr<IMeridConnection> connection;
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  // The conditions run from left to right, each using what the one before it filled in; a missing
  // connection, table or field gives false.
  return Connection != nullptr && TryGetIConnection(Connection, connection) &&
         connection->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table) &&
         table->TryGetFieldSpecByName(FieldName, field);
}

// Why Connection's TableName cannot be read by the user logged in: no right
// to view it, or no data of it in the database; empty when it can.
std::string UnreadableTableHint(TCustomConnection* Connection, const std::string& TableName) {
  ComPtr<IMeridConnection> connection;
  if (Connection == nullptr || TableName.empty() || !TryGetIConnection(Connection, connection))
    return {};
  ComPtr<ITableSpec> table;
  // The hint names the table by its title when there is one: the title Orders of table ORD gives
  // "Orders" (ORD), otherwise just ORD.
  std::string named = TableName;
  if (connection->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table)) {
    if (const std::string title = table->GetTitle(false); !title.empty())
      named = "\"" + title + "\" (" + TableName + ")";
  }
  TAuthorization* authorization = nullptr;
  // The right is tested before the table's presence, so a user without it gets the no-access hint
  // even where the table is missing.
  if (TryGetAuthorization(Connection, authorization) &&
      !TTableRight::GetRight(authorization, TableName, kRightKindView))
    return Format(_SChoiceTableNotPermitted, named.c_str());
  if (!connection->TableIsPresent(TableName)) return Format(_SChoiceTableMissing, named.c_str());
  return {};
}

// The shell's answers.

void CreateChoiceController(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_InputController*>(event.Data);
  TDBObjectChoiceParams params;
  // Steps in only when no earlier handler has supplied a controller and the settings name a table;
  // anything else is passed on to the next handler.
  if (data->Controller == nullptr && data->Frame != nullptr &&
      GetDBObjectChoiceParams(data->Frame, params)) {
    auto* controller = new TDBObjectChoiceController(data->Frame);
    controller->SetParams(params);
    data->Controller = controller;
    return;
  }
  PassEvent(event);
}

void DescribeObject(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_DBObjectChoice_GetObjectDescription*>(event.Data);
  TDBObjectChoice* choice = data->Choice;
  // RefreshDescription sends this event only with table and key named and a value in the field,
  // which is why the field is read here without a test.
  TryGetObjectDescription(choice->Connection(), choice->TableName, choice->KeyName,
                          data->Description, choice->Field()->AsVariant());
}

void OpenChoiceWindow(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DBObjectChoice_Ellipsis*>(event.Data);
  // Marking the event handled keeps the default of EllipsisClick, moving the focus to the edit,
  // from running as well.
  event.Handled = true;
  data->Result = ChooseRecord(data->Choice, nullptr);
}

void HideFlaggedRecords(void*, TComEvent& event) {
  // Other handlers go first; this one then adds its request or, in the all-records context or for
  // a table without the flag, leaves the list as it is.
  PassEvent(event);
  auto* choice = static_cast<TDBObjectChoice*>(event.Data);
  if (InAllRecordsContext(choice) ||
      !TableHasField(choice->Connection(), choice->TableName, kHiddenField))
    return;
  TObject* request = CreateRequest(choice->Connection(), choice->TableName,
                                   GetSelectStr(kHiddenField, slEqual, false));
  // From here on the chooser's list owns the request.
  choice->RequestList()->AddObject(kHiddenRecordsRequest, request);
}

// Judges the record that CheckKey read by its key alone, so a hidden one can arrive here. It is
// refused with the same message as a missing one. A record that passes both flags goes on to the
// next handler and finally to the check of the chooser's requests.
void CheckFlaggedRecord(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DBObjectChoice_Validate*>(event.Data);
  if (!InAllRecordsContext(data->Choice)) {
    TField* field = data->Choice->Field();
    if (TField* hidden = data->DataSet->FindField(kHiddenField);
        hidden != nullptr && hidden->AsBoolean())
      throw EAbortValidation(Format(_SMeaningNotFound, field->DisplayName().c_str()), field);
    ValidateRecordSelection(data->DataSet->FindField(kNotChoosableField), data->Interactive,
                            field->DisplayName());
  }
  PassEvent(event);
}

struct TShellAnswer {
  std::string_view Id;
  void (*Proc)(void*, TComEvent&);
};
// An entry without a procedure only names an event whose default travels with the sender;
// InstallDBObjectChoice skips it.
constexpr TShellAnswer kShellAnswers[] = {
    {kEvGetDBObjectChoiceParams, nullptr},  // the default, sent with the event
    {kEvCreateInputController, &CreateChoiceController},
    {kEvAppDBObjectChoiceGetDescription, &DescribeObject},
    {kEvAppDBObjectChoiceEllipsis, &OpenChoiceWindow},
    {kEvPrepareDBObjectChoice, &HideFlaggedRecords},
    {kEvAppDBObjectChoiceValidate, &CheckFlaggedRecord},
};

}  // namespace

bool GetDBObjectChoiceParams(TDBEditFrame* Frame, TDBObjectChoiceParams& Params) {
  TEvent_GetDBObjectChoiceParams data{Frame, {}};
  SendEventEx(GetAppEventList(), kEvGetDBObjectChoiceParams, &data,
              ProcToEventHandler(&DefaultChoiceParams));
  // Params is overwritten in any case; on false it holds the defaults with an empty table name.
  Params = data.Params;
  return !Params.TableName.empty();
}

void PrepareDBObjectChoice(TDBObjectChoice* Choice) {
  // The attribute marks the chooser as prepared and is set before the event goes out. A second
  // call, even one made by a handler, therefore returns at once and does not add the
  // hidden-records request twice.
  if (!Choice->get_Attr(kPreparedChoiceAttr).IsNull()) return;
  Choice->set_Attr(kPreparedChoiceAttr, Variant(true));
  SendEvent(GetAppEventList(), kEvPrepareDBObjectChoice, Choice);
}

// ---- The controller ----

TDBObjectChoiceController::TDBObjectChoiceController(TDBEditFrame* Frame)
    : TInputController(Frame) {
  params_.HasDescription = params_.HasValueEdit = params_.HasEllipsis = params_.AllowChoice = true;
}

TDBObjectChoiceController::~TDBObjectChoiceController() {
  // The chooser can outlive its controller, so its list must drop the request before the request
  // is freed below.
  ReleaseRequestRef(Choice());
  if (validator_ != nullptr)
    RemoveEventHandler(validator_, kEvBeforeFree,
                       TComEventHandler::Bind<&TDBObjectChoiceController::hnd_ValidatorFree>(this));
  FreeObject(request_);
}

void TDBObjectChoiceController::SetAllowWrongKeyValue(bool Value) {
  // The value is kept here too, because the validator may not exist yet and is made anew with each
  // chooser.
  allowWrongKeyValue_ = Value;
  SyncAllowWrongKeyValue();
}

void TDBObjectChoiceController::SyncAllowWrongKeyValue() {
  if (validator_ != nullptr) validator_->AllowWrongKeyValue = allowWrongKeyValue_;
}

// Takes ownership of Value. Setting the same request again must do nothing, as it would otherwise
// be freed and then used. The old one leaves the chooser's list before it is freed. Without a
// chooser the new one waits for SetControl; null just removes the old one.
void TDBObjectChoiceController::SetRequest(tRootReq* Value) {
  if (Value == request_) return;
  ReleaseRequestRef(Choice());
  FreeObject(request_);
  request_ = Value;
  if (TDBObjectChoice* choice = Choice(); choice != nullptr && request_ != nullptr)
    choice->RequestList()->AddObject(kControllerRequestName, request_);
}

void TDBObjectChoiceController::SetParams(const TDBObjectChoiceParams& Params) { params_ = Params; }

void TDBObjectChoiceController::SetParams(TInput_DBObjectChoice* Factory) {
  TDBObjectChoiceParams params = Factory->Params;
  // Undoes the shortening done by CreateFactory: names stored empty are taken from the field's
  // description. With ORD and ID described there, an empty pair becomes ORD and ID again.
  if (params.TableName.empty() || params.KeyName.empty()) {
    TDBObjectChoiceParams defaults;
    GetDBObjectChoiceParams(Frame(), defaults);
    if (params.TableName.empty()) params.TableName = defaults.TableName;
    if (params.KeyName.empty()) params.KeyName = defaults.KeyName;
  }
  SetParams(params);
  TCustomConnection* connection = nullptr;
  if (TDataSet* ds = Frame()->get_DataSet()) {
    ComPtr<IDataSetWithConnection> intf;
    if (TryGetIDataSetWithConnection(ds, intf)) connection = intf->GetDBConnection();
  }
  auto* stored = dynamic_cast<TRequestFactory*>(Factory->RequestChild());
  // A stored request can be rebuilt only with a connection. Without one, or without a stored
  // request, any earlier request is dropped.
  SetRequest(stored != nullptr && connection != nullptr
                 ? SafeRecoverRequest(connection, stored, true)
                 : nullptr);
}

TInputControllerFactory* TDBObjectChoiceController::CreateFactory() const {
  TDBObjectChoiceParams defaults;
  const bool hasDefaults = GetDBObjectChoiceParams(Frame(), defaults);
  // Null tells the caller that there is nothing to store, as the defaults alone would give the
  // same chooser.
  if (hasDefaults && params_ == defaults && request_ == nullptr) return nullptr;
  auto* factory = new TInput_DBObjectChoice(nullptr);
  TDBObjectChoiceParams& out = factory->Params;
  out = params_;
  if (hasDefaults) {
    // Table and key are left out only as a pair. If the defaults are ORD and ID and the settings
    // say ORD and CODE, both are stored, so the key is never read beside a table it was not meant
    // for.
    if (params_.TableName == defaults.TableName && params_.KeyName == defaults.KeyName)
      out.TableName.clear(), out.KeyName.clear();
    if (params_.LayoutName == defaults.LayoutName) out.LayoutName.clear();
  }
  // The factory asks this controller for its request when its children are listed, so the
  // controller must live until then.
  factory->SetSource(this);
  return factory;
}

// Only copies the settings and creates the validator. The chooser has no link to the field here;
// its child controls are built in SetControl.
TWinControl* TDBObjectChoiceController::DoCreateControl() {
  auto* choice = new TDBObjectChoice(nullptr);
  choice->TableName = params_.TableName;
  choice->KeyName = params_.KeyName;
  choice->MeaningEditMode = params_.MeaningEditMode;
  choice->MeaningFieldName = params_.MeaningFieldName;
  choice->HasValueEdit = params_.HasValueEdit;
  choice->HasEllipsis = params_.HasEllipsis;
  TDataSet* ds = Frame()->get_DataSet();
  ComPtr<IDataSetWithConnection> intf;
  if (ds != nullptr && TryGetIDataSetWithConnection(ds, intf))
    choice->UnreadableHint = UnreadableTableHint(intf->GetDBConnection(), params_.TableName);
  // Without the button the Down key does not open the choice window either.
  if (choice->Unreadable()) choice->HasEllipsis = false;
  choice->HasDescription = params_.HasDescription;
  choice->LayoutName = params_.LayoutName;
  InstallEventHandler(choice, kEvDBObjectChoiceValidate,
                      TComEventHandler::Bind<&TDBObjectChoiceController::hnd_ValidateField>(this));
  InstallEventHandler(choice, kEvDBObjectChoiceEllipsis,
                      TComEventHandler::Bind<&TDBObjectChoiceController::hnd_EllipsisClick>(this));
  if (TField* field = Frame()->Field()) {
    // The validator of an earlier chooser goes first, or the field would be checked by both. Its
    // free event comes back to hnd_ValidatorFree, which clears validator_ before the new one is
    // stored.
    if (validator_ != nullptr) FreeObject(validator_);
    validator_ = new TDBObjectChoiceFieldValidator(GetRecordController(field->DataSet()), choice);
    InstallEventHandler(
        validator_, kEvBeforeFree,
        TComEventHandler::Bind<&TDBObjectChoiceController::hnd_ValidatorFree>(this));
    SyncAllowWrongKeyValue();
  }
  return choice;
}

void TDBObjectChoiceController::SetControl(TWinControl* Control) {
  // The base class must take the control first, because Choice() is asked for it right after.
  TInputController::SetControl(Control);
  TDBObjectChoice* choice = Choice();
  if (choice == nullptr) return;
  InstallEventHandler(choice, kEvBeforeFree,
                      TComEventHandler::Bind<&TDBObjectChoiceController::hnd_ChoiceFree>(this));
  InstallEventHandler(choice, kEvControlReadOnlyState,
                      TComEventHandler::Bind<&TDBObjectChoiceController::hnd_ReadOnlyState>(this));
  // A new chooser comes with its own colours, so the next read-only state has to save them afresh.
  paintedReadOnly_ = false;
  // The request is put in before UpdateContent, which hands the list to the meaning edit.
  if (request_ != nullptr) choice->RequestList()->AddObject(kControllerRequestName, request_);
  choice->UpdateContent();
  PrepareDBObjectChoice(choice);
}

void TDBObjectChoiceController::hnd_ValidatorFree(TComEvent& event) {
  PassEvent(event);
  // The validator frees itself together with its chooser; without this the destructor and
  // SyncAllowWrongKeyValue would use a dead pointer.
  validator_ = nullptr;
}

void TDBObjectChoiceController::ReleaseRequestRef(TDBObjectChoice* choice) {
  if (choice == nullptr || request_ == nullptr) return;
  TRequestList* list = choice->RequestList();
  // The entry is compared with the controller's own request, so that another object stored under
  // the same name is left where it is.
  if (const int i = list->IndexOf(kControllerRequestName); i >= 0 && list->GetObject(i) == request_)
    choice->ClearRequestRef(kControllerRequestName);
}

void TDBObjectChoiceController::hnd_ChoiceFree(TComEvent& event) {
  // The frame may have forgotten its control already.
  auto* choice = dynamic_cast<TDBObjectChoice*>(EventObject(event));
  PassEvent(event);
  // This happens before the chooser's destructor frees its list, which would otherwise free the
  // request that the controller still owns and may lend to the next chooser.
  ReleaseRequestRef(choice);
}

void TDBObjectChoiceController::hnd_ValidateField(TComEvent& event) {
  if (Frame()->NoValidate()) {
    // Not passing the event on skips the application's flag check and the request check. CheckKey
    // has looked the record up before sending it, so a key without a record is still refused.
    event.Handled = true;
    return;
  }
  PassEvent(event);
}

void TDBObjectChoiceController::hnd_EllipsisClick(TComEvent& event) {
  if (!params_.AllowChoice) {
    // With choosing switched off the press ends here: no window opens and the focus is not moved.
    event.Handled = true;
    return;
  }
  PassEvent(event);
}

void TDBObjectChoiceController::hnd_ReadOnlyState(TComEvent& event) {
  event.Handled = true;
  const bool readOnly = static_cast<TEvent_ReadOnlyState*>(event.Data)->ReadOnly;
  TDBObjectChoice* choice = Choice();
  // A repeated state must not get through: a second read-only call would save the grey of
  // clBtnFace as the original colour, and it could never be restored.
  if (readOnly == paintedReadOnly_ || choice == nullptr) return;
  struct Part {
    TControl* Control;
    // A reference to the controller's member, so a colour saved in this call is still there when
    // the field becomes editable again.
    TColor& Saved;
  } parts[] = {{choice->MeaningEdit(), meaningColour_},
               {choice->ValueEdit(), valueColour_},
               {choice->Description(), descriptionColour_}};
  for (Part& part : parts) {
    if (part.Control == nullptr) continue;
    if (readOnly) part.Saved = part.Control->Color();
    part.Control->SetColor(readOnly ? clBtnFace : part.Saved);
  }
  paintedReadOnly_ = readOnly;
}

// ---- The factory ----

TInput_DBObjectChoice::TInput_DBObjectChoice(TComponent* AOwner) : TInputControllerFactory(AOwner) {
  Params.HasValueEdit = Params.HasDescription = Params.AllowChoice = Params.HasEllipsis = true;
}

TInputController* TInput_DBObjectChoice::CreateController(TDBEditFrame* Frame) {
  if (Frame == nullptr) return nullptr;
  auto* controller = new TDBObjectChoiceController(Frame);
  controller->BeginUpdate();
  try {
    controller->SetParams(this);
  } catch (...) {
    // The update is closed on this path too before the half-configured controller is freed, and
    // the error goes on to the caller.
    controller->EndUpdate();
    FreeObject(controller);
    throw;
  }
  controller->EndUpdate();
  return controller;
}

// The stored request is found by its fixed name among the owned components; null means that none
// was stored.
TComponent* TInput_DBObjectChoice::RequestChild() const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (Components(i)->Name() == kRequestChildName) return Components(i);
  return nullptr;
}

void TInput_DBObjectChoice::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Two cases: a factory made by CreateFactory describes the controller's live request with a
  // temporary child that exists only during the call to Proc, while a loaded factory passes on the
  // child it owns.
  if (source_ != nullptr) {
    if (tRootReq* request = source_->Request()) {
      Owned<TComponent> child(factory::CreateFactoryByObject(request, nullptr, kRequestChildName));
      Proc(child.get());
    }
    return;
  }
  if (TComponent* child = RequestChild()) Proc(child);
}

KALO_PUBLISHED(TInput_DBObjectChoice) {
  using F = TInput_DBObjectChoice;
  p.Property("TableName", &F::TableName, &F::SetTableName);
  p.Property("KeyName", &F::KeyName, &F::SetKeyName);
  p.Property("LayoutName", &F::LayoutName, &F::SetLayoutName);
  p.Property("MeaningEditMode", &F::MeaningEditMode, &F::SetMeaningEditMode).Default(mem_Auto);
  p.Property("MeaningFieldName", &F::MeaningFieldName, &F::SetMeaningFieldName);
  // The four flags declare the default 1, the same value the constructor gives them; the two
  // places have to change together.
  p.Property("HasValueEdit", &F::HasValueEdit, &F::SetHasValueEdit).Default(1);
  p.Property("HasDescription", &F::HasDescription, &F::SetHasDescription).Default(1);
  p.Property("AllowChoice", &F::AllowChoice, &F::SetAllowChoice).Default(1);
  p.Property("HasEllipsis", &F::HasEllipsis, &F::SetHasEllipsis).Default(1);
}
KALO_WIDGET_CLASS(TInput_DBObjectChoice);
KALO_WIDGET_CLASS(TDBObjectChoiceController);

void InstallDBObjectChoice(bool Install) {
  for (const TShellAnswer& answer : kShellAnswers) {
    if (answer.Proc == nullptr) continue;
    // Both branches walk the same table with the same pairs of event and procedure, so a removal
    // matches exactly what was installed.
    if (Install)
      InstallAppEventHandler(answer.Id, ProcToEventHandler(answer.Proc));
    else
      RemoveAppEventHandler(answer.Id, ProcToEventHandler(answer.Proc));
  }
}
