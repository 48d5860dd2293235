// A main form whose page control holds the tabbed desktops, answered to the
// application's question for the desktops container: the stage of tests that
// open, switch and close desktops.
#pragma once

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/docking_desktop.h"

class TabbedDesktopsHost {
 protected:
  // Shows the main form 640 × 420 with its page control as the container.
  void OpenDesktops() {
    main_ = MakeOwned<TForm>();
    main_->SetBounds(0, 0, 640, 420);
    pages_ = new TSPageControl(main_.get());
    pages_->SetName("PageControl");
    pages_->SetParent(main_.get());
    pages_->SetAlign(alClient);
    container_ = MakeOwned<TMultiTabbedDesktopsContainer>(pages_);
    InstallAppEventHandler(kEvGetDesktopsContainer, Answer());
    main_->Show();
  }
  void CloseDesktops() {
    RemoveAppEventHandler(kEvGetDesktopsContainer, Answer());
    container_.reset();
    main_.reset();
  }

  Owned<TForm> main_;
  TSPageControl* pages_ = nullptr;
  Owned<TMultiTabbedDesktopsContainer> container_;

 private:
  TComEventHandler Answer() {
    return TComEventHandler::Bind<&TabbedDesktopsHost::hnd_Container>(this);
  }
  void hnd_Container(TComEvent& e) {
    *static_cast<TDesktopsContainer**>(e.Data) = container_.get();
    e.Handled = true;
  }
};
