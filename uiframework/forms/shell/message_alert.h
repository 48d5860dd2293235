// The pop-up alert of the message service: a small frameless window in the
// bottom-right corner of the screen's work area with a header and a body,
// coloured by the notice's type, that goes away after its display time. A
// click on it hides it, reports the notice's identifier on the bus
// ("11CXOQJH", unless the identifier is Null) and frees it at the next idle
// moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/variant.h"

class QWidget;
class TIdleClient;

enum TPopupMessageType : uint8_t { pmt_Information, pmt_Error };

// The user clicked a notice (application list; data:
// TEvent_MessageService_OnMessageClick).
inline constexpr std::string_view kEvMessageServiceOnMessageClick = "11CXOQJH";
struct TEvent_MessageService_OnMessageClick {
  Variant Id;
};

// Sends kEvMessageServiceOnMessageClick for Id; nothing for a Null (or
// empty) identifier.
void SendMessageClick(const Variant& Id);

inline constexpr int32_t kAlertWidth = 300;
inline constexpr int32_t kAlertTextWidth = 217;
inline constexpr int32_t kAlertMinHeight = 120;
inline constexpr int32_t kAlertMaxHeight = 350;

class TMessageAlert : public TComponent {
  KALO_CLASS(TMessageAlert, TComponent)
 public:
  // Shows the alert at once for DisplayTime milliseconds (os::TickCount);
  // Owner (the main form) frees it when it is not gone before.
  TMessageAlert(TComponent* Owner, const std::string& Header, const std::string& Body,
                TPopupMessageType Type, int32_t DisplayTime, const Variant& Id);
  ~TMessageAlert() override;

  const Variant& Id() const { return id_; }
  TPopupMessageType MessageType() const { return type_; }
  const std::string& Header() const { return header_; }
  const std::string& Body() const { return body_; }
  QWidget* Widget() const { return widget_.get(); }
  // The user's click.
  void Click();

 private:
  void IdleStep();

  std::string header_, body_;
  TPopupMessageType type_;
  int32_t displayTime_;
  uint64_t shownAt_;
  Variant id_;
  std::unique_ptr<QWidget> widget_;
  TIdleClient* idle_;  // owned
  bool closing_ = false;
};
