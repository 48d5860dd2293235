#include "dbui/forms/form_progress.h"

#include <QLabel>

#include "dbui/forms/tarqks_forms_module.h"
#include "dbui/forms/vcl_progress_handler.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

const TObjectXMLClasses& ProgressClasses() {
  static const TObjectXMLClasses classes{
      "TfmProgress", "TfmCompressionProgress", "TPanel",    "TButton",
      "TStaticText", "TProgressBar",           "TGroupBox", "TLabel"};
  return classes;
}

TControl* Control(TComponent* form, const char* name) {
  return As<TControl>(FindComponentByName(form, name, true));
}

void Centre(TControl* text) {
  if (auto* label = qobject_cast<QLabel*>(text->Widget())) label->setAlignment(Qt::AlignCenter);
}

void AlignRight(TControl* text) {
  if (auto* label = qobject_cast<QLabel*>(text->Widget()))
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

TfmProgress::TfmProgress(TComponent* AOwner) : TfmProgress(AOwner, kFormProgressLayoutId) {
  TControl* label = Control(this, "control_Label");
  auto* bar = As<TProgressBar>(Control(this, "control_ProgressBar"));
  TControl* cancel = Control(this, "control_CancelButton");
  ValidateComponentRefs({label, bar, cancel});
  Centre(label);
  handler_ = new TVCLBaseProgressHandler(this, label, bar, cancel);
}

TfmProgress::TfmProgress(TComponent* AOwner, const char* Layout) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), Layout, ProgressClasses());
}

tProgress* TfmProgress::GetProgress() const { return handler_->Progress(); }

void TfmProgress::SetProgress(tProgress* Progress) { handler_->SetProgress(Progress); }

TfmCompressionProgress::TfmCompressionProgress(TComponent* AOwner)
    : TfmProgress(AOwner, kFormCompressionProgressLayoutId) {
  TControl* label = Control(this, "control_Label");
  auto* bar = As<TProgressBar>(Control(this, "control_ProgressBar"));
  TControl* cancel = Control(this, "control_CancelButton");
  TControl* processed = Control(this, "control_ProcessedBytes");
  TControl* compressed = Control(this, "control_CompressedBytes");
  TControl* ratio = Control(this, "control_CompressionRatio");
  ValidateComponentRefs({label, bar, cancel, processed, compressed, ratio});
  Centre(label);
  for (TControl* value : {processed, compressed, ratio}) AlignRight(value);
  handler_ =
      new TVCLCompressionProgressHandler(this, label, bar, cancel, processed, compressed, ratio);
}

Owned<tProgress> CreateProgress(const std::string& Caption, TfmProgress* Form) {
  auto progress = MakeOwned<tProgress>();
  if (!Caption.empty()) Form->SetCaption(Caption);
  Form->SetProgress(progress.get());
  return progress;
}
