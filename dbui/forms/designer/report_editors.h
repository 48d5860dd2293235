// The editors of report objects (units frDesgnEditors and frCustomEditors):
// property editors for the model's own types (frames, pictures, data sets
// and fields, texts, display formats, printers and papers, Booleans and
// styles), the component editors that build the context menus of views,
// bands and pages, the hidden properties and the palette objects. All are
// registered when the library loads (RegisterReportObjectEditors).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dbui/forms/designer/designer_registries.h"
#include "dbui/forms/designer/property_editors.h"

class TfrxBand;

class TfrxComponent;

// The brush styles an owner-drawn brush row shows.
extern const TTypeInfo kBrushStyleType;

class tfrEventProperty : public tfrStringProperty {
  KALO_CLASS(tfrEventProperty, tfrStringProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

class tfrBooleanProperty : public tfrEnumProperty {
  KALO_CLASS(tfrBooleanProperty, tfrEnumProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  void OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& Rect) override;
};

class tfrFrameProperty : public tfrClassProperty {
  KALO_CLASS(tfrFrameProperty, tfrClassProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
};

class tfrPictureProperty : public tfrClassProperty {
  KALO_CLASS(tfrPictureProperty, tfrClassProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

class tfrBitmapProperty : public tfrClassProperty {
  KALO_CLASS(tfrBitmapProperty, tfrClassProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

class tfrDataSetProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrDataSetProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

class tfrDataFieldProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrDataFieldProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

class tfrStringsProperty : public tfrClassProperty {
  KALO_CLASS(tfrStringsProperty, tfrClassProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
};

class tfrMemoProperty : public tfrClassProperty {
  KALO_CLASS(tfrMemoProperty, tfrClassProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
};

class tfrBrushProperty : public tfrEnumProperty {
  KALO_CLASS(tfrBrushProperty, tfrEnumProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  void OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& Rect) override;
};

class tfrFrameStyleProperty : public tfrEnumProperty {
  KALO_CLASS(tfrFrameStyleProperty, tfrEnumProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  int GetExtraLBSize() override { return 36; }
  void OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& Rect) override;
};

class tfrDisplayFormatProperty : public tfrStringProperty {
  KALO_CLASS(tfrDisplayFormatProperty, tfrStringProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
};

class tfrStyleProperty : public tfrStringProperty {
  KALO_CLASS(tfrStyleProperty, tfrStringProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

class tfrPrinterProperty : public tfrStringProperty {
  KALO_CLASS(tfrPrinterProperty, tfrStringProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

class tfrPaperProperty : public tfrIntegerProperty {
  KALO_CLASS(tfrPaperProperty, tfrIntegerProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

// A menu entry that shows a switch of the edited object and sets it.
struct tfrMenuSwitch {
  const char* CaptionKey;  // "-" for a separator
  int Tag;
  std::function<bool(TfrxComponent*)> Get;
  std::function<void(TfrxComponent*, bool)> Set;
};

// Component editors that offer switches: GetMenuItems adds Switches() (the
// edited object's state as check marks); Execute sets the switch of the tag
// on the edited object unless it is protected by rfDontModify.
class tfrSwitchesEditor : public tfrComponentEditor {
  KALO_CLASS(tfrSwitchesEditor, tfrComponentEditor)
 public:
  void GetMenuItems() override;
  bool Execute(int Tag, bool Checked) override;
  virtual std::vector<tfrMenuSwitch> Switches() { return {}; }
};

class TfrViewEditor : public tfrSwitchesEditor {
  KALO_CLASS(TfrViewEditor, tfrSwitchesEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
};

class TfrCustomMemoEditor : public TfrViewEditor {
  KALO_CLASS(TfrCustomMemoEditor, TfrViewEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
  bool Execute(int Tag, bool Checked) override;
  bool HasEditor() override { return true; }
};

class tfrMemoEditor : public TfrCustomMemoEditor {
  KALO_CLASS(tfrMemoEditor, TfrCustomMemoEditor)
 public:
  bool Edit() override;
};

class tfrSysMemoEditor : public TfrCustomMemoEditor {
  KALO_CLASS(tfrSysMemoEditor, TfrCustomMemoEditor)
 public:
  bool Edit() override;
};

class tfrLineEditor : public TfrViewEditor {
  KALO_CLASS(tfrLineEditor, TfrViewEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrPictureEditor : public TfrViewEditor {
  KALO_CLASS(tfrPictureEditor, TfrViewEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrBandEditor : public tfrSwitchesEditor {
  KALO_CLASS(tfrBandEditor, tfrSwitchesEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
  // Whether the band's menu offers "bvSplit", "bvKeepChild" and
  // "bvStartPage" (docs/decisions/report-designer.md names the bands).
  static bool OffersSplit(const TfrxBand* Band);
  static bool OffersKeepChild(const TfrxBand* Band);
  static bool OffersStartPage(const TfrxBand* Band);
};

class tfrDataBandEditor : public tfrBandEditor {
  KALO_CLASS(tfrDataBandEditor, tfrBandEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrHeaderEditor : public tfrBandEditor {
  KALO_CLASS(tfrHeaderEditor, tfrBandEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrPageHeaderEditor : public tfrBandEditor {
  KALO_CLASS(tfrPageHeaderEditor, tfrBandEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrPageFooterEditor : public tfrSwitchesEditor {
  KALO_CLASS(tfrPageFooterEditor, tfrSwitchesEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrGroupHeaderEditor : public tfrBandEditor {
  KALO_CLASS(tfrGroupHeaderEditor, tfrBandEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrColumnHeaderEditor : public tfrBandEditor {
  KALO_CLASS(tfrColumnHeaderEditor, tfrBandEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrColumnFooterEditor : public tfrBandEditor {
  KALO_CLASS(tfrColumnFooterEditor, tfrBandEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override { return {}; }
};

class tfrOverlayEditor : public tfrBandEditor {
  KALO_CLASS(tfrOverlayEditor, tfrBandEditor)
 public:
  std::vector<tfrMenuSwitch> Switches() override { return {}; }
};

class tfrDialogControlEditor : public tfrComponentEditor {
  KALO_CLASS(tfrDialogControlEditor, tfrComponentEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
};

class tfrSubreportEditor : public tfrSwitchesEditor {
  KALO_CLASS(tfrSubreportEditor, tfrSwitchesEditor)
 public:
  // The designer shows the subreport's page; false without a designer
  // that can, or without a page.
  bool Edit() override;
  bool HasEditor() override { return true; }
  std::vector<tfrMenuSwitch> Switches() override;
};

class tfrPageEditor : public tfrComponentEditor {
  KALO_CLASS(tfrPageEditor, tfrComponentEditor)
 public:
  bool Edit() override;
  bool HasEditor() override { return true; }
};

// Rows 12 to 26 of the property editors, the component editors, the hidden
// properties and the palette objects, in this order.
void RegisterReportObjectEditors();
