#include "app/records/dict_value_choice.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/forms/simple_dialog.h"

TDictValueChoice::TDictValueChoice(TCustomConnection* Connection, const std::string& FrameResource,
                                   const std::string& Caption)
    : connection_(Connection), frameResource_(FrameResource), caption_(Caption) {}

bool TDictValueChoice::ChooseValue(Variant& Value) {
  Owned<TComponent> frame(LoadComponent(nullptr, frameResource_));
  auto* source = As<TDataSource>(FindComponentByName(frame.get(), "DataSource", true));
  Contract(source != nullptr && source->DataSet() != nullptr, "The frame shows a dataset");
  auto* control = As<TControl>(frame.get());
  Contract(control != nullptr, "The frame is a control");
  data_ = source->DataSet();
  if (auto* memory = As<TMemoryDataSet>(data_)) {
    memory->set_Connection(connection_);
    memory->Open();
  }
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(control, caption_));
  frame.release();
  const TComEventHandler closeQuery =
      TComEventHandler::Bind<&TDictValueChoice::hnd_CloseQuery>(this);
  InstallEventHandler(dialog.get(), kEvFormCloseQuery, closeQuery);
  data_->Append();
  const bool chosen = dialog->ShowModal() == mrOk;
  RemoveEventHandler(dialog.get(), kEvFormCloseQuery, closeQuery);
  if (chosen) Value = data_->Fields()->Fields(0)->AsVariant();
  data_ = nullptr;
  return chosen;
}

void TDictValueChoice::hnd_CloseQuery(TComEvent& Event) { PostDialogRecordOnOk(Event, data_); }

void PostDialogRecordOnOk(TComEvent& Event, TDataSet* Data) {
  PassEvent(Event);
  auto* query = static_cast<TEvent_Form_CloseQuery*>(Event.Data);
  if (!query->CanClose || query->Sender->ModalResult() != mrOk) return;
  try {
    if (Data->State() == dsInsert || Data->State() == dsEdit) WrappedPost(Data);
  } catch (const EAbort&) {
    query->CanClose = false;
  } catch (const Exception& e) {
    MessageBox(os::AnsiToOem(e.Message()), kMbKindError | kMbOk);
    query->CanClose = false;
  }
}

bool ChooseLockReason(TCustomConnection* Connection, int32_t& Reason) {
  TDictValueChoice choice(Connection, kSelectLockReasonFrame, _SLockReasonCaption);
  Variant value;
  if (!choice.ChooseValue(value)) return false;
  Reason = static_cast<int32_t>(value.ToInt64());
  return true;
}
