#include "app/cards/idle_message.h"

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "platform/classes/persistent.h"
#include "platform/os/codepage.h"
#include "uiframework/input/idle_vcl.h"

TIdleMessage::TIdleMessage(TComponent* Owner, std::string Text) : text_(std::move(Text)) {
  InstallEventHandler(Owner, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  client_ =
      new TIdleClient(GetIdleManager(Owner), TIdleMethod::Bind<&TIdleMessage::IdleShow>(this));
}

TIdleMessage::~TIdleMessage() { FreeObject(client_); }

void TIdleMessage::IdleShow() {
  client_->Enabled = false;
  const std::string text = std::move(text_);
  FreeObject(this);
  MessageBox(os::AnsiToOem(text), kMbKindWarning | kMbOk);
}
