// The two places where the user reads the machine-readable zone of a scan:
// a command under lists of registration scans ("REG_FILE") and a button on
// the tool bar of every picture shown in a card's binary field. Both show
// the zone in a warning box (ShowBlobMRZ, mrz.h). InstallOCRCommands puts
// the application handlers that create them in place.
#pragma once

#include <string>

#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/input/blob_input.h"

class TDBInputImage;
class TSAction;
class TControl;

inline constexpr char kOCRBrowserFrame[] = "{207F6627-46B9-4644-8B44-A57597FF0646}";
inline constexpr char kOCRToolBarLayout[] = "{F2AB09A7-7C1C-446C-8354-6E15C3244741}";
inline constexpr char kOCRToolBarName[] = "ToolBarOCRForImage";
inline constexpr char kOCRAction[] = "Action_OCR";

// Loads the frame with "Action_OCR" into the browser, its button at the
// bottom. The action is enabled while the browser's dataset is open and not
// empty and shows the zone of the current record's "Binary". Frees itself
// with the connector.
class TOZRTestPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TOZRTestPlugIn, TTableBrowserPlugIn)
 public:
  explicit TOZRTestPlugIn(TTableBrowserConnector* Connector);
  TSAction* Action() const { return action_; }
  TControl* Button() const { return button_; }

 private:
  void hnd_Click(TComEvent& Event);
  void hnd_Execute(TComEvent& Event);
  void hnd_Update(TComEvent& Event);
  TSAction* action_;
  TControl* button_;
};

// The "OCR" button of a picture view: enabled while the OCR engine is
// loaded, it shows the zone of the view's field. Control must be the
// picture view (TDBInputImage) of BLOBInput.
class TToolBarOCRForImage : public TAbstractToolBar {
  KALO_CLASS(TToolBarOCRForImage, TAbstractToolBar)
 public:
  TToolBarOCRForImage(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  TDBInputImage* ImageView() const { return view_; }

 protected:
  std::string GetKnownActions() override { return "\rOCR\r"; }
  void DoActionExecute(TCustomAction* Action) override;
  void DoActionUpdate(TCustomAction* Action) override;

 private:
  TDBInputImage* view_;
};

// Installs (true) or removes the handlers of "GFQK08AMF" (a "REG_FILE"
// browser gets a TOZRTestPlugIn) and "30CTEJ8T6" (a picture view gets a
// TToolBarOCRForImage once); both act after the rest of their chain.
void InstallOCRCommands(bool Install);
