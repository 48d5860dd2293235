#include "app/cards/hostside_documents.h"

#include "app/cards/host_side_document_filter.h"
#include "app/records/record_locks.h"
#include "app/sections/link_section.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "guestdomain/forms/form_context.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

// The record is editable, and not export-locked, only while this lives.
class TTemporarilyEditable {
 public:
  TTemporarilyEditable(TDataSetRecordController* Controller, TDataSet* DataSet)
      : controller_(Controller), dataSet_(DataSet) {
    controller_->SetRecordReadOnly(false);
    dataSet_->set_Attr(kExportLockLiftedAttr, true);
  }
  ~TTemporarilyEditable() {
    dataSet_->DeleteAttr(kExportLockLiftedAttr);
    controller_->SetRecordReadOnly(true);
  }
  TTemporarilyEditable(const TTemporarilyEditable&) = delete;
  TTemporarilyEditable& operator=(const TTemporarilyEditable&) = delete;

 private:
  TDataSetRecordController* controller_;
  TDataSet* dataSet_;
};

constexpr char kDocumentRequiredAlg[] = "4FEC51U8X";
constexpr const char* kDocumentFields[] = {"КодДокум", "ДокПодтПол"};
// The scheme's colour of text in windows (its index 8).
constexpr TColor kWindowTextColour = clSystemColor | 8;

void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form == nullptr) return;
  for (const char* name : {"HOSTSIDE_REGISTRY_DOCUMENT", "HOSTSIDE_REGISTRY_DOCUMENTCONF"}) {
    new TFHLinkSection(form, name);
  }
  new TFHDefaultDocuments_Hostside(form);
  CreateApplicationFormContext(form, kHostSideCardContext);
  new TFHHostSideDocumentFilter(form, "КодДокум");
}

const bool kRegistered = (RegisterEventSlot("CardHandlers_HOSTSIDE", &AttachToCard), true);

}  // namespace

TFHDefaultDocuments_Hostside::TFHDefaultDocuments_Hostside(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using S = TFHDefaultDocuments_Hostside;
  TDataSet* data = GetDataSet();
  SetFieldRequiredByAlg(data->FieldByName("КодДокум"), true, kDocumentRequiredAlg);
  for (int i = 0; i < 2; ++i) {
    TDBEditFrame* frame = FindEditFrameByFieldName(Form, kDocumentFields[i], data);
    choices_[i] = frame != nullptr ? As<TDBObjectChoice>(frame->GetControl()) : nullptr;
    Contract(choices_[i] != nullptr,
             std::string("Документ принимающей стороны выбирается без выбора объекта: ") +
                 kDocumentFields[i]);
    InstallEventHandler(choices_[i], kEvDBObjectChoiceEllipsis,
                        TComEventHandler::Bind<&S::hnd_Ellipsis>(this));
  }
  styling_ = new TIdleClient(GetIdleManager(Form), TIdleMethod::Bind<&S::IdleStyling>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
}

TFHDefaultDocuments_Hostside::~TFHDefaultDocuments_Hostside() { FreeObject(styling_); }

void TFHDefaultDocuments_Hostside::ApplyStyling() {
  if (GetRecordController()->ViewOnly()) return;
  for (int i = 0; i < 2; ++i) {
    for (TWinControl* edit : {static_cast<TWinControl*>(choices_[i]->MeaningEdit()),
                              static_cast<TWinControl*>(choices_[i]->ValueEdit())}) {
      if (edit == nullptr) continue;
      edit->SetColor(clWindow);
      edit->Font()->SetColor(kWindowTextColour);
      edit->SetTabStop(true);
    }
    TDBEditFrame* frame = FindEditFrameByFieldName(Form, kDocumentFields[i], GetDataSet());
    if (frame->Label() != nullptr) {
      frame->Label()->Font()->SetColor(i == 0 ? clBlue : kWindowTextColour);
    }
  }
}

void TFHDefaultDocuments_Hostside::IdleStyling() {
  styling_->Enabled = false;
  ApplyStyling();
}

void TFHDefaultDocuments_Hostside::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  styling_->Enabled = true;
}

void TFHDefaultDocuments_Hostside::hnd_Ellipsis(TComEvent& Event) {
  TDataSet* data = GetDataSet();
  TField* key = data->FieldByName("КодПрСтор");
  if (GetRecordController()->ViewOnly() || key->IsNull() ||
      !IsHostSideExportLocked(GetConnection(), key->AsInteger())) {
    PassEvent(Event);
    return;
  }
  {
    TTemporarilyEditable editable(GetRecordController(), data);
    if (data->State() != dsEdit && data->State() != dsInsert) data->Edit();
    PassEvent(Event);
    WrappedPost(data);
  }
  ApplyStyling();
  Event.Handled = true;
}
