#include "uiframework/forms/input/enter_value.h"

#include "dblayer/records/int_record.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/closers/modal_post_on_close.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/control_focus.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/enter_record.h"
#include "uiframework/input/contexts.h"

namespace {

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm", "TButton", "TDataSource", "TMeridDB_Record"};
  return classes;
}

// No caption: CreateDBAwareControl takes one "\0" for none.
const std::string kNoCaption(1, '\0');
constexpr int32_t kFrameLeft = 8;
constexpr int32_t kFrameTop = 12;
// The frame keeps this much of the form's client width free.
constexpr int32_t kFrameMargin = 16;

}  // namespace

tEnterValueHandler::tEnterValueHandler(TCustomConnection* Connection, const std::string& Caption,
                                       int16_t FieldNumber, tIARecord* Record) {
  table_ = new tSimTable(Record->CopyIRec().release());
  form_ = new TForm;
  LoadAllowedComponentFromResource(form_, FormsModule(), kEnterValueForm, FormClasses());
  form_->SetCaption(Caption);
  dataSet_ = As<TMeridDB_Record>(FindComponentByName(form_, "MeridDB_Record", false));
  auto* source = As<TDataSource>(FindComponentByName(form_, "DataSource", false));
  if (dataSet_ == nullptr || source == nullptr) throw EInvalidCast();
  dataSet_->SetDBConnection(Connection);
  dataSet_->SetDBRecord(table_->Record());
  dataSet_->Open();
  new tfhFormModalPostOnCloseHelper(form_, source);
  // Before the frame: its chooser is prepared as it is made, and in this
  // context it lists hidden records too.
  AddContext(form_, kEnterParamContext);
  editFrame_ = CreateDBAwareControl(kFrameLeft, kFrameTop, form_, form_, source,
                                    table_->Record()->FieldName(FieldNumber), kNoCaption);
  if (TDBObjectChoiceController* choice = AcceptTypedKeys(editFrame_)) {
    choice->SetHasValueEdit(true);
    editFrame_->SetWidth(form_->ClientWidth() - kFrameMargin);
  }
  form_->SetOnShow(TNotifyEvent::Bind<&tEnterValueHandler::FocusValue>(this));
}

tEnterValueHandler::~tEnterValueHandler() {
  FreeObject(form_);
  FreeObject(table_);
}

void tEnterValueHandler::FocusValue(TObject*) { SelectControl(editFrame_->GetControl()); }

tIARecord* tEnterValueHandler::GetRecord() const { return table_->Record(); }

bool tEnterValueHandler::ShowForm() {
  dataSet_->Edit();
  return form_->ShowModal() == mrOk;
}
