#include "dbui/forms/vcl_progress_handler.h"

#include <cmath>

#include "core/bus/bus.h"
#include "dbui/archive/archiver.h"
#include "lib/progress/progress.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"

namespace {

tStandardProgressParams ParamsOf(TCustomForm* form) {
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Caption = form->Caption();
  return params;
}

}  // namespace

TVCLBaseProgressHandler::TVCLBaseProgressHandler(TCustomForm* Form, TControl* StaticText,
                                                 TProgressBar* ProgressBar, TControl* CancelButton)
    : tVCLProgressHandler(nullptr, ParamsOf(Form), Form, ProgressBar, StaticText, CancelButton) {}

TVCLBaseProgressHandler::~TVCLBaseProgressHandler() { RemoveEventHandlers(); }

void TVCLBaseProgressHandler::RemoveEventHandlers() {
  if (progress_ == nullptr) return;
  SetupProgressHandlers(false);
  WatchProgressFree(false);
}

void TVCLBaseProgressHandler::SetProgress(tProgress* Progress) {
  RemoveEventHandlers();
  progress_ = Progress;
  if (progress_ == nullptr) return;
  WatchProgressFree(true);
  InstallEventHandlers();
}

TVCLCompressionProgressHandler::TVCLCompressionProgressHandler(
    TCustomForm* Form, TControl* StaticText, TProgressBar* ProgressBar, TControl* CancelButton,
    TControl* ProcessedBytes, TControl* CompressedBytes, TControl* CompressionRatio)
    : TVCLBaseProgressHandler(Form, StaticText, ProgressBar, CancelButton),
      processed_(ProcessedBytes),
      compressed_(CompressedBytes),
      ratio_(CompressionRatio) {}

TVCLCompressionProgressHandler::~TVCLCompressionProgressHandler() { RemoveEventHandlers(); }

void TVCLCompressionProgressHandler::InstallEventHandlers() {
  TVCLBaseProgressHandler::InstallEventHandlers();
  InstallEventHandler(
      progress_, kEvProgressCompressionTotals,
      TComEventHandler::Bind<&TVCLCompressionProgressHandler::hnd_CompressionTotals>(this));
}

void TVCLCompressionProgressHandler::RemoveEventHandlers() {
  if (progress_ != nullptr)
    RemoveEventHandler(
        progress_, kEvProgressCompressionTotals,
        TComEventHandler::Bind<&TVCLCompressionProgressHandler::hnd_CompressionTotals>(this));
  TVCLBaseProgressHandler::RemoveEventHandlers();
}

void TVCLCompressionProgressHandler::hnd_CompressionTotals(TComEvent& event) {
  auto* totals = static_cast<tEvent_Archiver_Progress*>(event.Data);
  if (totals->OriginalBytes == shownOriginal_ && totals->CompressedBytes == shownCompressed_)
    return;
  shownOriginal_ = totals->OriginalBytes;
  shownCompressed_ = totals->CompressedBytes;
  processed_->SetCaption(Format("%llu", static_cast<unsigned long long>(shownOriginal_)));
  compressed_->SetCaption(Format("%llu", static_cast<unsigned long long>(shownCompressed_)));
  if (shownOriginal_ != 0)
    ratio_->SetCaption(Format(
        "%lld%%", static_cast<long long>(
                      std::llround(double(shownCompressed_) * 100.0 / double(shownOriginal_)))));
}
