#include "app/cards/not_fias_address_validator.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/russian_texts.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr int32_t kAddressOutsideClassifier = 2;

bool AskByMessageBox(const std::string& Message) {
  QMessageBox box(QMessageBox::Warning, ToQString("Предупреждение"), ToQString(Message));
  box.setInformativeText(ToQString(_SFillAddressPart));
  QPushButton* fill = box.addButton(ToQString(_SFillAddressButton), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  SetOwnButtonTexts(box);
  box.setDefaultButton(fill);
  box.exec();
  return box.clickedButton() == fill;
}

// The frame's control takes the focus; a card not shown yet gives it when
// it is shown.
void FocusFrame(TDBEditFrame* Frame) {
  TWinControl* control = nullptr;
  if (Frame->TryGetControl(control)) control->Widget()->setFocus(Qt::OtherFocusReason);
}

bool IsEmptyText(TDataSet* Row, const char* Field) {
  TField* field = Row->FindField(Field);
  return field == nullptr || TrimSp(field->AsString()).empty();
}

}  // namespace

TFillAddressQuestion AskFillAddressPart = &AskByMessageBox;

TFVRegistryNotFIASAddressContent::TFVRegistryNotFIASAddressContent(
    TDataSetRecordController* Controller, TCustomForm* Form, std::string PlaceText,
    std::string AddressFieldName)
    : TFieldValidator(Controller),
      placeText_(std::move(PlaceText)),
      fieldName_(std::move(AddressFieldName)),
      connection_(ConnectionOfDataSet(Controller->DataSet())) {
  TDBEditFrame* frame = FindEditFrameByFieldName(Form, fieldName_, Controller->DataSet());
  choice_ = As<TDBObjectChoice>(frame->GetControl());
  Contract(choice_ != nullptr, "Адрес \"" + fieldName_ + "\" вводится без выбора объекта");
}

std::string TFVRegistryNotFIASAddressContent::MissingPart(TField* Field, std::string& FrameName) {
  const int32_t key = Field->AsInteger();
  Owned<TDataSet> address(SelectByReqStr(connection_, "ADDRESS",
                                         GetSelectStr("КодАдреса", slEqual, key),
                                         {"КодАдреса", "ТипАдреса", "Регион"}));
  if (address->IsEmpty()) {
    throw EAbortValidation(Format(_SAddressFieldWrong, fieldName_.c_str(), key), Field);
  }
  if (address->FieldByName("ТипАдреса")->AsInteger() != kAddressOutsideClassifier) return {};
  Owned<TDataSet> text(SelectByReqStr(connection_, "A_N_FIAS",
                                      GetSelectStr("КодАдреса", slEqual, key),
                                      {"КодАдреса", "Город", "НасПункт", "Регион"}));
  if (text->IsEmpty()) throw EAbortValidation(_SNotFiasAddressWrong, Field);
  if (IsEmptyText(address.get(), "Регион") && IsEmptyText(text.get(), "Регион")) {
    FrameName = kRegionFrameNotFias;
    return Format(_SAddressPartMissing, placeText_.c_str(), "регион");
  }
  if (IsEmptyText(text.get(), "Город") && IsEmptyText(text.get(), "НасПункт")) {
    FrameName = kCityFrameNotFias;
    return Format(_SAddressPartMissing, placeText_.c_str(), "город или населённый пункт");
  }
  return {};
}

void TFVRegistryNotFIASAddressContent::DoValidateField(TField* Field, bool Interactive,
                                                       bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (!WholeRecord || Field->FieldName() != fieldName_ || Field->IsNull()) return;
  std::string frameName;
  const std::string message = MissingPart(Field, frameName);
  if (message.empty()) return;
  // The clerk sees which field the question is about.
  choice_->Widget()->setFocus(Qt::OtherFocusReason);
  if (!AskFillAddressPart(message)) throw EAbort("");
  frameName_ = frameName;
  const TComEventHandler created =
      TComEventHandler::Bind<&TFVRegistryNotFIASAddressContent::hnd_CreateCard>(this);
  InstallAppEventHandler(kEvCreateRowCommandForm, created);
  try {
    choice_->MagnifierClick();
  } catch (...) {
    RemoveAppEventHandler(kEvCreateRowCommandForm, created);
    frameName_.clear();
    throw;
  }
  RemoveAppEventHandler(kEvCreateRowCommandForm, created);
  frameName_.clear();
  std::string again;
  if (!MissingPart(Field, again).empty()) throw EAbort("");
}

void TFVRegistryNotFIASAddressContent::hnd_CreateCard(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  if (data->Form == nullptr) return;
  // Only the card that this validator's chooser opened.
  TContext* context = nullptr;
  bool ours = false;
  for (TDataSet* ds : {data->NewDataSet, data->DataSet}) {
    if (ds != nullptr && TryGetContext(ds, kBegetterContextId, context)) {
      auto* begetter = As<TBegetterContext>(context);
      ours = ours || (begetter != nullptr && begetter->Begetter() == choice_);
    }
  }
  if (!ours) return;
  auto* frame = As<TDBEditFrame>(TryFindComponentByName(data->Form, frameName_, true));
  if (frame == nullptr) return;
  InstallEventHandler(
      frame, kEvEditFrameResetControl,
      TComEventHandler::Bind<&TFVRegistryNotFIASAddressContent::hnd_FrameReset>(this));
  FocusFrame(frame);
}

void TFVRegistryNotFIASAddressContent::hnd_FrameReset(TComEvent& Event) {
  PassEvent(Event);
  if (auto* frame = As<TDBEditFrame>(EventObject(Event))) FocusFrame(frame);
}
