// Include it in one file of a program only (it registers its class).
//
// A window kind of the tests' own for desktops: a plain form that describes
// itself by a factory with its caption and bounds, as the program's window
// kinds do, and the factory that makes the form again on a dock site.
#pragma once

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/shell/desktop_file.h"

class TPlainFormFactory : public factory::tSComponent {
  KALO_CLASS(TPlainFormFactory, factory::tSComponent)
 public:
  TPlainFormFactory() : TPlainFormFactory(nullptr) {}
  explicit TPlainFormFactory(TComponent* Owner) : factory::tSComponent(Owner) {
    InstallEventHandler(this, kEvCreateDesktopWindow,
                        TComEventHandler::Bind<&TPlainFormFactory::hnd_Create>(this));
  }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t v) { width_ = v; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t v) { height_ = v; }

  // The scales of every window made, for the tests to look at.
  static std::vector<std::pair<double, double>>& Scales() {
    static std::vector<std::pair<double, double>> scales;
    return scales;
  }

 private:
  void hnd_Create(TComEvent& Event);
  std::string caption_;
  int32_t width_ = 0, height_ = 0;
};

// A form of the kind, named and captioned, with an edit, that answers for
// its factory.
inline TForm* NewPlainForm(TComponent* Owner, const std::string& Name, const std::string& Caption);

KALO_PUBLISHED(TPlainFormFactory) {
  using F = TPlainFormFactory;
  p.Property("Caption", &F::Caption, &F::SetCaption);
  p.Property("Width", &F::Width, &F::SetWidth).Default(0);
  p.Property("Height", &F::Height, &F::SetHeight).Default(0);
}

namespace {

const bool kRegistered = [] {
  RegisterDesktopWindowFactory(TPlainFormFactory::StaticClass());
  return true;
}();

void MakeFactory(void* Form, TComEvent& Event) {
  auto* form = static_cast<TForm*>(Form);
  auto* ask = static_cast<TEvent_CreateWindowFactory*>(Event.Data);
  auto* factory = new TPlainFormFactory(ask->Parent);
  factory->SetName(form->Name());
  factory->SetCaption(form->Caption());
  factory->SetWidth(form->Width());
  factory->SetHeight(form->Height());
  ask->Result = true;
  Event.Handled = true;
}

}  // namespace

inline void TPlainFormFactory::hnd_Create(TComEvent& Event) {
  auto* make = static_cast<TEvent_CreateDesktopWindow*>(Event.Data);
  Scales().emplace_back(make->ScaleX, make->ScaleY);
  TForm* form = NewPlainForm(make->Owner, Name(), caption_);
  form->SetBounds(0, 0, int32_t(width_ * make->ScaleX), int32_t(height_ * make->ScaleY));
  DockFormInto(form, make->Parent);
  Event.Handled = true;
}

inline TForm* NewPlainForm(TComponent* Owner, const std::string& Name, const std::string& Caption) {
  auto* form = new TForm(Owner);
  form->SetName(Name);
  form->SetCaption(Caption);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  InstallEventHandler(form, kEvCreateWindowFactory, ProcToEventHandler(form, &MakeFactory));
  return form;
}

inline TForm* NewUnsavableForm(TComponent* Owner, const std::string& Caption) {
  auto* form = new TForm(Owner);
  form->SetCaption(Caption);
  return form;
}
