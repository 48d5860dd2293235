// The message service of the main form: notices for the user collected while
// the program runs. A notice is stored (TNoticeStore), announced by a pop-up
// alert and kept in a list that the user opens with a double click on the
// indicator in the form's "MessageServiceStatusBar" (at the right end of its
// status line), whose images are the form's "MessageServiceImageList". The
// indicator flashes while unread notices exist.
//
// Indicator states are the image indexes of the indicator panel: 0 (no
// notices, and the dark phase of flashing), 1 (the bright phase), 2 (notices
// exist, all read).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"
#include "uiframework/forms/shell/message_alert.h"

class TCustomForm;
class TIdleClient;
class TImageList;
class TMessageAlert;
class TNoticeStore;
class TSafeRef;
class TSQLiteQueryDataSet;
class TStatusBar;

// Give the message service (sent on the main form; data: TMessageService**,
// nil at the start). The service sets it and Handled.
inline constexpr std::string_view kEvGetMessageService = "FZ9W0H3V0";

inline constexpr char _SNoMessageServiceBar[] = "Не найдена панель службы сообщений";
inline constexpr char _SNoMessageService[] =
    "Не инициализирована служба показа всплывающих сообщений.";
inline constexpr char _SUnknownMessageServiceState[] = "Неизвестный тип состояния службы сообщений";

// The list form's layout in the framework's visual library.
inline constexpr char kMessageListLayout[] = "{437460F5-5A56-4EA2-AC6E-75F766C049B7}";

inline constexpr uint64_t kIndicatorFlashMs = 500;
inline constexpr uint64_t kNoticeRecountMs = 10000;

class TMessageService : public TSBaseClass {
  KALO_CLASS(TMessageService, TSBaseClass)
 public:
  // Takes over Form's "MessageServiceStatusBar" (a status bar; missing:
  // ESContractViolated _SNoMessageServiceBar), adds the indicator panel and
  // opens a new notice store in GetLocalDir("APPDATA"). Freed with Form.
  explicit TMessageService(TCustomForm* Form);

  // Stores the notice (Title, Text) and shows an alert with Title and
  // PopupText (Text when empty) for DisplayTime ms; Id receives the stored
  // notice's identifier. Store errors propagate.
  void ShowPopupMessage(const std::string& Title, const std::string& Text,
                        const std::string& PopupText, TPopupMessageType MessageType,
                        int32_t DisplayTime, Variant& Id);
  // Deletes the notice (an integer identifier) and counts the flags again.
  void DeleteMessage(const Variant& Id);
  // The list: marks every notice read and shows them modally.
  void ShowMessageList();

  // One idle pass: recounts every kNoticeRecountMs, flashes every
  // kIndicatorFlashMs (os::TickCount).
  void IdleStep();
  int32_t IndicatorState() const;
  TNoticeStore* Store() const { return store_.get(); }
  TStatusBar* StatusBar() const { return bar_; }
  int IndicatorPanel() const { return panel_; }
  // The latest alert while it is shown; nil otherwise.
  TMessageAlert* LatestAlert() const;
  // The list's dataset while the list is shown.
  TSQLiteQueryDataSet* ListDataSet() const { return list_; }

 protected:
  ~TMessageService() override;

 private:
  void Recount();
  void RereadList();
  void hnd_Give(TComEvent& Event);
  void hnd_FormFree(TComEvent& Event);
  void PanelDblClick(TObject* Sender, int Panel);

  TCustomForm* form_;
  TStatusBar* bar_;
  int panel_ = -1;
  TImageList* images_;  // owned by the form
  Owned<TNoticeStore> store_;
  bool exist_ = false, unread_ = false;
  uint64_t lastFlash_, lastRecount_;
  TIdleClient* idle_;      // owned
  TSafeRef* latestAlert_;  // owned
  TSQLiteQueryDataSet* list_ = nullptr;
};

// Creates the service for Form.
void CreateMessageService(TCustomForm* Form);
// The main form's service; ESContractViolated _SNoMessageService when none
// answers.
TMessageService* GetMessageService();
// GetMessageService()->ShowPopupMessage / DeleteMessage.
void ShowPopupMessage(const std::string& Title, const std::string& Text,
                      const std::string& PopupText, TPopupMessageType MessageType,
                      int32_t DisplayTime, Variant& Id);
void DeleteMessageFromService(const Variant& Id);

// A message for the user that another part would otherwise only log
// (application list; data: TEvent_LogMessage; no default). The library's
// answer (InstallLogMessageDefault) stores it in the main form's service
// and shows it as information for kLogMessageDisplayTime ms.
inline constexpr std::string_view kEvLogMessage = "CG6NKCEGT";
struct TEvent_LogMessage {
  std::string Title;
  std::string Text;
};
inline constexpr int32_t kLogMessageDisplayTime = 10000;
void InstallLogMessageDefault(bool Install);
