#include "downloader/windows/download_form.h"

#include <cmath>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/text_measure.h"

namespace {

bool StopConfirmed() {
  return MessageBox(os::AnsiToOem(_SStopQuestion), kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}

}  // namespace

TDownloadForm::TDownloadForm(TComponent* AOwner) : TForm(AOwner) {
  LoadComponent(this, kDownloadFormLayout);
  ProgressBar = As<TProgressBar>(FindComponentByName(this, "ProgressBar", true));
  StaticText = As<TStaticText>(FindComponentByName(this, "StaticText", true));
  StopButton = As<TButton>(FindComponentByName(this, "StopButton", true));
  auto* grid = As<TDBGrid>(FindComponentByName(this, "InfoGrid", true));
  auto* source = As<TDataSource>(FindComponentByName(this, "InfoDataSource", true));
  ValidateComponentRefs({ProgressBar, StaticText, StopButton, grid, source});

  InfoMemoryDataSet = new TInMemoryDataSet(this);
  InfoMemoryDataSet->SetName("InfoMemoryDataSet");
  InfoMemoryDataSet->FieldDefs()->Add(kInfoDateField, ftDate);
  InfoMemoryDataSet->FieldDefs()->Add(kInfoTimeField, ftTime);
  InfoMemoryDataSet->FieldDefs()->Add(kInfoMessageField, ftString, kInfoMessageSize);
  InfoMemoryDataSet->Open();
  grid->SetOptions(grid->Options() & ~GridOpt(dgEditing));
  // The date and time columns as wide as 11 and 10 characters; the message
  // takes the rest of the grid.
  const struct {
    const char* field;
    int chars;
  } columns[] = {{kInfoDateField, 11}, {kInfoTimeField, 10}, {kInfoMessageField, 0}};
  int32_t used = 0;
  for (const auto& c : columns) {
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName(c.field);
    column->Title()->SetCaption(c.field);
    const int32_t width = c.chars > 0 ? GetTextWidth(grid, c.chars, '0')
                                      : grid->ClientWidth() - used - TDBGrid::kIndicatorWidth - 24;
    column->SetWidth(std::max(width, 20));
    used += width;
  }
  // After the columns: a grid without columns would make its own.
  source->SetDataSet(InfoMemoryDataSet);

  Progress_ = MakeOwned<tProgress>();
  // The stop button asks its own question; the progress asks none.
  Progress_->SetAskBeforeCancel(false);
  const struct {
    std::string_view id;
    TComEventHandler handler;
  } events[] = {
      {kEvProgressUpdate, TComEventHandler::Bind<&TDownloadForm::hnd_Update>(this)},
      {kEvProgressRatio, TComEventHandler::Bind<&TDownloadForm::hnd_Ratio>(this)},
      {kEvProgressSetText, TComEventHandler::Bind<&TDownloadForm::hnd_Text>(this)},
      {kEvProgressSwitch2, TComEventHandler::Bind<&TDownloadForm::hnd_CancelAllowed>(this)},
  };
  for (const auto& e : events) InstallEventHandler(Progress_.get(), e.id, e.handler);
  InstallEventHandler(StopButton, kEvControlClick,
                      TComEventHandler::Bind<&TDownloadForm::hnd_Stop>(this));
  InstallEventHandler(this, kEvFormShow, TComEventHandler::Bind<&TDownloadForm::hnd_Show>(this));
  InstallEventHandler(this, kEvFormCloseQuery,
                      TComEventHandler::Bind<&TDownloadForm::hnd_CloseQuery>(this));
}

TDownloadForm::~TDownloadForm() = default;

void TDownloadForm::AddLogLine(const std::string& Message) {
  const TDateTime now = Now();
  InfoMemoryDataSet->Append();
  InfoMemoryDataSet->FieldByName(kInfoDateField)->SetAsDateTime(std::floor(now));
  InfoMemoryDataSet->FieldByName(kInfoTimeField)->SetAsDateTime(now - std::floor(now));
  InfoMemoryDataSet->FieldByName(kInfoMessageField)->SetAsString(Message);
  InfoMemoryDataSet->Post();
}

void TDownloadForm::StopDownload() {
  Stopped = true;
  StopButton->SetEnabled(false);
}

void TDownloadForm::hnd_Update(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressUpdate*>(event.Data);
  if (data->ProcessMessages) ProcessNonKeyboardMessages();
  data->Cancelled = Stopped;
  // The total stays unknown until the server has answered with a size.
  ProgressBar->SetMarquee(Progress_->Max() == 0 && !Stopped);
}

void TDownloadForm::hnd_Ratio(TComEvent& event) {
  if (Stopped) return;
  const float ratio = static_cast<tEvent_ProgressRatio*>(event.Data)->Ratio;
  ProgressBar->SetMarquee(false);
  ProgressBar->SetPosition(
      static_cast<int32_t>(std::lround((ProgressBar->Max() - ProgressBar->Min()) * ratio)));
}

void TDownloadForm::hnd_Text(TComEvent& event) {
  StaticText->SetCaption(static_cast<tEvent_ProgressSetText*>(event.Data)->Text);
}

void TDownloadForm::hnd_CancelAllowed(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressSwitch*>(event.Data);
  if (!data->SetIt) data->Value = true;
}

void TDownloadForm::hnd_Stop(TComEvent&) {
  if (StopConfirmed()) StopDownload();
}

// The check goes on at once and lets messages through only at its
// progress updates: the window and what the closed question covered are
// drawn now.
void TDownloadForm::hnd_Show(TComEvent& event) {
  PassEvent(event);
  ProcessNonKeyboardMessages();
}

void TDownloadForm::hnd_CloseQuery(TComEvent& event) {
  auto* data = static_cast<TEvent_Form_CloseQuery*>(event.Data);
  if (Downloading && !Stopped && !StopConfirmed()) {
    data->CanClose = false;
    return;
  }
  StopDownload();
  PassEvent(event);
}
