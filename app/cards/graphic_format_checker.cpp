#include "app/cards/graphic_format_checker.h"

#include <cmath>

#include "app/common/image_files.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

// The card handler of REG_FILE cards that the wiring attaches.
void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form != nullptr) new TFHGraphicFormatChecker(form);
}

const bool kRegistered = (RegisterEventSlot("TFHGraphicFormatChecker", &AttachToCard), true);

}  // namespace

TFHGraphicFormatChecker::TFHGraphicFormatChecker(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  auto* frame = FindComponentOfClass<TDBEditFrame>(Form, kFileSelectFrame);
  InstallEventHandler(frame, kEvEditFrameResetControl,
                      TComEventHandler::Bind<&TFHGraphicFormatChecker::hnd_ControlReset>(this));
  ListenTo(frame->GetControl());
}

void TFHGraphicFormatChecker::ListenTo(TComponent* Input) {
  using H = TFHGraphicFormatChecker;
  InstallEventHandler(Input, kEvDBInputBLOBCheckFileType,
                      TComEventHandler::Bind<&H::hnd_CheckFile>(this));
  InstallEventHandler(Input, kEvDBInputBLOBLoadFromFile,
                      TComEventHandler::Bind<&H::hnd_FileLoaded>(this));
  InstallEventHandler(Input, kEvDBInputBLOBLoadBitmap,
                      TComEventHandler::Bind<&H::hnd_ScannerLoad>(this));
}

void TFHGraphicFormatChecker::hnd_ControlReset(TComEvent& Event) {
  PassEvent(Event);
  TWinControl* control = nullptr;
  if (As<TDBEditFrame>(EventObject(Event))->TryGetControl(control)) ListenTo(control);
}

void TFHGraphicFormatChecker::hnd_CheckFile(TComEvent& Event) {
  auto* data = static_cast<TEvent_DBInputBLOB_CheckFileType*>(Event.Data);
  if (!scannerLoad_ && !IsKnownImageFile(data->FileName)) {
    MessageBox(os::AnsiToOem(_SScanFormatNotSupported), kMbKindWarning | kMbOk);
    throw EAbort("");
  }
  PassEvent(Event);
}

void TFHGraphicFormatChecker::hnd_ScannerLoad(TComEvent& Event) {
  scannerLoad_ = true;
  try {
    PassEvent(Event);
  } catch (...) {
    scannerLoad_ = false;
    throw;
  }
  scannerLoad_ = false;
}

void TFHGraphicFormatChecker::hnd_FileLoaded(TComEvent& Event) {
  PassEvent(Event);
  // The loading input tells the field the file went into.
  auto* input =
      As<TDBInputCustomBLOB>(static_cast<TEvent_DBInputBLOB_LoadFromFile*>(Event.Data)->BLOBInput);
  TDataSet* ds = GetDataSet();
  auto* blob = input != nullptr ? As<TBlobField>(input->GetField()) : nullptr;
  // A table of scans without "Расширение" has no file helper that names the
  // record after the file: the name comes from the file loaded, so that the
  // scan keeps its own name and extension.
  const std::string loaded =
      ExtractFileName(static_cast<TEvent_DBInputBLOB_LoadFromFile*>(Event.Data)->FileName);
  if (!scannerLoad_ && !loaded.empty() && ds->FieldByName("ИмяФайла")->AsString().empty())
    SetDataSetOSFields(ds, loaded);
  if (!scannerLoad_ && blob != nullptr) {
    TMemoryStream source;
    blob->SaveToStream(&source);
    source.SetPosition(0);
    if (FindImageStreamFormat(source)) {
      TMemoryStream jpeg;
      RecompressScanToJpeg(source, jpeg);
      blob->LoadFromStream(&jpeg);
      SetDataSetOSFields(ds, WithJpgExtension(ds->FieldByName("ИмяФайла")->AsString()));
    }
  }
  const TDateTime now = Now();
  ds->FieldByName("ДатаФайла")->SetAsDateTime(std::floor(now));
  ds->FieldByName("ВремяФайла")->SetAsDateTime(now - std::floor(now));
}
