// The download window of an interactive check: the transfer's progress on
// a bar with its text, a stop button, and the list of the files the check
// downloaded. Each check makes its own window; a stop is never taken back.
#pragma once

#include <string>

#include "lib/progress/progress.h"
#include "platform/widgets/forms.h"

class TButton;
class TInMemoryDataSet;
class TProgressBar;
class TStaticText;

inline constexpr char kDownloadFormLayout[] = "{84B5C4EB-20DD-4086-9974-D75ED96CD506}";
inline constexpr char _SStopQuestion[] = "Вы действительно хотите отменить загрузку обновлений?";
// The list's fields.
inline constexpr char kInfoDateField[] = "Дата";
inline constexpr char kInfoTimeField[] = "Время";
inline constexpr char kInfoMessageField[] = "Сообщение";
inline constexpr int kInfoMessageSize = 500;

class TDownloadForm : public TForm {
  KALO_CLASS(TDownloadForm, TForm)
 public:
  TDownloadForm() : TDownloadForm(nullptr) {}
  explicit TDownloadForm(TComponent* AOwner);
  ~TDownloadForm() override;

  // The transfer client reports here; a stop shows as a cancel at the
  // client's next update.
  tProgress* Progress() const { return Progress_.get(); }
  TProgressBar* ProgressBar = nullptr;
  TStaticText* StaticText = nullptr;
  TButton* StopButton = nullptr;
  TInMemoryDataSet* InfoMemoryDataSet = nullptr;
  // The user stopped the download.
  bool Stopped = false;
  // A download phase runs (the check sets it).
  bool Downloading = false;
  // The check must not offer installation after downloading.
  bool NoInstallOffer = false;

  // A row of the list: today, now, Message.
  void AddLogLine(const std::string& Message);
  void StopDownload();

 private:
  void hnd_Update(TComEvent& event);
  void hnd_Ratio(TComEvent& event);
  void hnd_Text(TComEvent& event);
  void hnd_CancelAllowed(TComEvent& event);
  void hnd_Stop(TComEvent& event);
  void hnd_Show(TComEvent& event);
  void hnd_CloseQuery(TComEvent& event);

  Owned<tProgress> Progress_;
};
