#include "uiframework/forms/input/enter_config_record.h"

#include "core/bus/bus.h"
#include "dblayer/startup/net_cnf.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/cnf_file.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/forms/input/scan_utils.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/input/contexts.h"

namespace {

constexpr char kFontSizeField[] = "РазмШрифта";
constexpr char kScannerField[] = "ИмяСканера";
constexpr char kScannerBox[] = "ScannerName";
constexpr int32_t kDesignPixelsPerInch = 96;
constexpr int32_t kReferenceScreenWidth = 1280;

}  // namespace

int32_t ConfigFontSize(int32_t FontSize, int32_t PixelsPerInch, int32_t ScreenWidth) {
  int32_t size = MulDivRound(FontSize, kDesignPixelsPerInch, PixelsPerInch);
  if (ScreenWidth > 0 && ScreenWidth < kReferenceScreenWidth) {
    size = MulDivRound(size, kReferenceScreenWidth, ScreenWidth);
  }
  return size;
}

TEnterConfigRecord::TEnterConfigRecord(TCustomConnection* Connection, std::string Layout,
                                       tIARecord* Record)
    : TEnterRecordHandler(Connection, Record), layout_(std::move(Layout)) {}

void TEnterConfigRecord::CreateForm(const std::string& Caption) {
  DataSource()->SetName(kConfigDataSourceName);
  auto* layout = As<TControl>(LoadComponent(nullptr, layout_, {DataSource()}));
  if (layout == nullptr) throw EInvalidCast();
  TCustomForm* form = nullptr;
  try {
    form = BuildSimpleDialogWithFrame(layout, Caption);
  } catch (...) {
    FreeObject(layout);
    throw;
  }
  SetForm(form);
  AddContext(form, kConfigDialogContext);
  if (auto* ok = As<TButton>(TryFindComponentByName(form, "AcceptButton", true))) {
    ok->SetCaption("Сохранить");
  }
  if (TComponent* font = TryFindComponentByName(form, "FontButton", true)) {
    InstallEventHandler(font, kEvControlClick,
                        TComEventHandler::Bind<&TEnterConfigRecord::hnd_FontButtonClick>(this));
  }
  InstallEventHandler(DataSet(), kEvAfterPost,
                      TComEventHandler::Bind<&TEnterConfigRecord::hnd_AfterPost>(this));
}

void TEnterConfigRecord::prepare_Form() {
  scannerBox_ = As<TComboBox>(TryFindComponentByName(Form(), kScannerBox, true));
  if (scannerBox_ == nullptr) return;
  GetTwainSourceList(scannerBox_->Items());
  scannerField_ = DataSet()->FindField(kScannerField);
  // A stored name of a scanner not attached now is still shown as it is;
  // an empty field chooses none (the list would show its first item).
  const std::string current =
      scannerField_ == nullptr || scannerField_->IsNull() ? std::string() : scannerField_->AsString();
  const int32_t index = current.empty() ? -1 : scannerBox_->Items()->IndexOf(current);
  scannerBox_->SetItemIndex(index);
  if (index < 0) scannerBox_->SetText(current);
  if (scannerField_ == nullptr) return;
  InstallEventHandler(scannerBox_, kEvControlChange,
                      TComEventHandler::Bind<&TEnterConfigRecord::hnd_ScannerChange>(this));
}

void TEnterConfigRecord::hnd_FontButtonClick(TComEvent& Event) {
  PassEvent(Event);
  TField* field = DataSet()->FindField(kFontSizeField);
  if (field == nullptr) return;
  if (DataSet()->State() == dsBrowse) DataSet()->Edit();
  field->SetAsInteger(
      ConfigFontSize(Form()->Font()->Size(), Screen()->PixelsPerInch(), Screen()->Width()));
}

void TEnterConfigRecord::hnd_ScannerChange(TComEvent& Event) {
  PassEvent(Event);
  if (DataSet()->State() == dsBrowse) DataSet()->Edit();
  const std::string name = scannerBox_->Text();
  if (name.empty()) {
    scannerField_->Clear();
  } else {
    scannerField_->SetAsString(name);
  }
}

void TEnterConfigRecord::hnd_AfterPost(TComEvent& Event) {
  PassEvent(Event);
  WriteParameters(GetNetCnfFileName());
}
