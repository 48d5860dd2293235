#include "app/cards/registry_correction.h"

#include <algorithm>

#include "app/cards/registry_field_rules.h"
#include "app/common/registrations.h"
#include "app/records/record_locks.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/forms/document_card.h"
#include "guestdomain/forms/person_cards.h"
#include "guestdomain/forms/residence_document.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"

const std::vector<std::string> RegistryCorrectableFields = {
    "КодЛица",    "ДокумИГ", "КодВидДок",  "МК_Серия", "МК_Номер",   "ДатаВъезда",
    "КодКПП",     "СвязьИГ", "КодПрофес",  "КодЦели",  "СрокПребыв", "ДатаРегист",
    "АдрПрежРег", "Комната", "ДатаУбытПл", "N регистр"};

namespace {

constexpr char kCorrectionReason[] = "BDDYCFO1Q";
// The choices whose links a correction may replace but not clear.
constexpr const char* kLinkFrames[] = {"TDBEditFrame_PersonCode", "DBEditFrame_DocumentForeign"};

bool IsCorrectable(const std::string& Name) {
  return std::find(RegistryCorrectableFields.begin(), RegistryCorrectableFields.end(), Name) !=
             RegistryCorrectableFields.end() ||
         std::find(RegistryDocResidenceFieldNames.begin(), RegistryDocResidenceFieldNames.end(),
                   Name) != RegistryDocResidenceFieldNames.end();
}

TDBObjectChoice* ChoiceOf(TComponent* Form, const char* FrameName) {
  auto* frame = As<TDBEditFrame>(FindComponentByName(Form, FrameName, true));
  if (frame == nullptr || frame->Controller() == nullptr) return nullptr;
  return As<TDBObjectChoice>(frame->Controller()->Control());
}

}  // namespace

// The mode's handlers live in one object: freeing it ends them all and
// gives back the fields it disabled.
class TRegistryCorrectionMode : public TSBaseClass {
  KALO_CLASS(TRegistryCorrectionMode, TSBaseClass)
 public:
  explicit TRegistryCorrectionMode(TFHButtonLockedRegistryEdit* Owner) : owner_(Owner) {
    using M = TRegistryCorrectionMode;
    TDataSet* data = Owner->GetDataSet();
    data->set_Attr(kExportLockLiftedAttr, true);
    Owner->GetRecordController()->SetRecordReadOnly(false);
    for (int i = 0; i < data->FieldCount(); ++i) {
      TField* field = data->Fields()->Fields(i);
      if (!IsCorrectable(field->FieldName()))
        SetFieldEnabled(this, kCorrectionReason, field, false);
    }
    for (const char* name : kLinkFrames) {
      if (TDBObjectChoice* choice = ChoiceOf(Owner->Form, name)) {
        choices_.push_back(choice);
        InstallEventHandler(choice, kEvDBObjectChoiceEllipsis,
                            TComEventHandler::Bind<&M::hnd_Ellipsis>(this));
        for (TWinControl* edit : {static_cast<TWinControl*>(choice->MeaningEdit()),
                                  static_cast<TWinControl*>(choice->ValueEdit()),
                                  static_cast<TWinControl*>(choice->Description())}) {
          if (edit != nullptr) {
            InstallEventHandler(edit, kEvControlKeyDown, TComEventHandler::Bind<&M::hnd_Key>(this));
          }
        }
      }
    }
    InstallAppEventHandler(kEvAppRowCommandDataSetMade,
                           TComEventHandler::Bind<&M::hnd_DataSetMade>(this));
    InstallEventHandler(data, kEvBeforePost, TComEventHandler::Bind<&M::hnd_BeforePost>(this));
    InstallEventHandler(data, kEvAfterScroll, TComEventHandler::Bind<&M::hnd_AfterScroll>(this));
    InstallEventHandler(Owner->GetConnection(), kEvFinishTransaction,
                        TComEventHandler::Bind<&M::hnd_FinishTransaction>(this));
    // The guest domain's rule enables the residence fields by the type where
    // the card carries its panels of the residence document.
    if (IsComponentFoundByName(Owner->Form, "Panel_ConfirmingDocument", true)) {
      TFHDocResidenceFieldsEnabler::CreateIfNeeded(Owner->Form)->ProcessEnable();
    }
  }
  ~TRegistryCorrectionMode() override {
    RemoveAppEventHandler(kEvAppRowCommandDataSetMade,
                          TComEventHandler::Bind<&TRegistryCorrectionMode::hnd_DataSetMade>(this));
  }

 private:
  // The link may be replaced, not cleared: its edit swallows the erasing keys.
  void hnd_Key(TComEvent& Event) {
    auto* key = static_cast<TEvent_Control_Key*>(Event.Data);
    if ((key->Key == VK_BACK || key->Key == VK_DELETE) && key->Shift == 0) {
      key->Key = 0;
      Event.Handled = true;
      return;
    }
    PassEvent(Event);
  }
  // The ellipsis opens the linked record's card instead of the list.
  void hnd_Ellipsis(TComEvent& Event) {
    Event.Handled = true;
    static_cast<TEvent_DBObjectChoice_Ellipsis*>(Event.Data)->Choice->MagnifierClick();
  }
  // A person or document card opened from the link is corrected too.
  void hnd_DataSetMade(TComEvent& Event) {
    PassEvent(Event);
    auto* data = static_cast<TEvent_RowCommand*>(Event.Data);
    TContext* context = nullptr;
    TDataSet* made = data->NewDataSet != nullptr ? data->NewDataSet : data->DataSet;
    if (made == nullptr || !TryGetContext(made, kBegetterContextId, context)) return;
    auto* begetter = As<TBegetterContext>(context);
    for (TDBObjectChoice* choice : choices_) {
      if (begetter != nullptr && begetter->Begetter() == choice) {
        made->set_Attr(kExportLockLiftedAttr, true);
      }
    }
  }
  void hnd_BeforePost(TComEvent& Event) {
    PassEvent(Event);
    owner_->GetDataSet()->FieldByName("ПричинаИзм")->SetAsString(_SCorrectionReason);
  }
  void hnd_FinishTransaction(TComEvent& Event) {
    PassEvent(Event);
    if (*static_cast<uint8_t*>(Event.Data) == ftmCommit &&
        owner_->GetRecordController()->CanChangeRecord() &&
        (IsContextExists(Application(), kPersonCardContext) ||
         IsContextExists(Application(), kDocumentCardContext))) {
      SetDataSetForceModified(owner_->GetDataSet());
    }
  }
  void hnd_AfterScroll(TComEvent& Event) {
    PassEvent(Event);
    owner_->LeaveCorrection();  // frees this object
  }

  TFHButtonLockedRegistryEdit* owner_;
  std::vector<TDBObjectChoice*> choices_;
};

TFHButtonLockedRegistryEdit::TFHButtonLockedRegistryEdit(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      button_(As<TButton>(FindComponentByName(Form, "Button_Correct", true))) {
  button_->SetOnClick(TNotifyEvent::Bind<&TFHButtonLockedRegistryEdit::ButtonClick>(this));
  InstallEventHandler(
      GetRecordController(), kEvPrepareRecord,
      TComEventHandler::Bind<&TFHButtonLockedRegistryEdit::hnd_PrepareRecord>(this));
  UpdateState();
}

TFHButtonLockedRegistryEdit::~TFHButtonLockedRegistryEdit() { FreeAndNil(mode_); }

void TFHButtonLockedRegistryEdit::UpdateState() {
  TDataSet* data = GetDataSet();
  bool enabled = false;
  if (InCorrection() || !data->Active() || data->IsEmpty()) {
    enabled = false;
  } else if (IsNonStandardImportMode(GetConnection())) {
    enabled = true;
  } else {
    TField* key = data->FieldByName("КодРегистр");
    enabled = !GetRecordController()->ViewOnly() &&
              !IsRegistrationUserLocked(GetConnection(), key->IsNull() ? 0 : key->AsInteger()) &&
              CanCorrectRegistration(data);
  }
  button_->SetEnabled(enabled);
}

void TFHButtonLockedRegistryEdit::ButtonClick(TObject*) {
  try {
    Execute();
  } catch (const EAbort&) {
  }
}

void TFHButtonLockedRegistryEdit::Execute() {
  ConfirmCorrection();
  CheckCorrectionAllowed(GetConnection());
  mode_ = new TRegistryCorrectionMode(this);
  UpdateState();
}

void TFHButtonLockedRegistryEdit::LeaveCorrection() {
  if (mode_ == nullptr) return;
  GetDataSet()->DeleteAttr(kExportLockLiftedAttr);
  FreeAndNil(mode_);
  UpdateState();
}

void TFHButtonLockedRegistryEdit::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateState();
}
