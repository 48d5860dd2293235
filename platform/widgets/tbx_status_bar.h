// The status bar of the toolbar pack: panels at its right end, each with a
// text and an image of the bar's image list, and a double click on a panel
// reported to whoever listens (the main form's notice indicator lives in
// one).
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/controls.h"

class QLabel;
class TImageList;

using TTBXPanelDblClickEvent = Delegate<void(TObject* Sender, int Panel)>;

class TTBXStatusBar : public TWinControl {
  KALO_CLASS(TTBXStatusBar, TWinControl)
 public:
  TTBXStatusBar() : TTBXStatusBar(nullptr) {}
  explicit TTBXStatusBar(TComponent* AOwner);

  // The images of the panels; not owned, must outlive its use here.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);

  // Panels from left to right at the bar's right end; returns the new
  // panel's index. Framed panels carry a sunken frame.
  int AddPanel(bool Framed = true);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  std::string PanelText(int Index) const;
  void SetPanelText(int Index, const std::string& Value);
  // -1: no image.
  int32_t PanelImageIndex(int Index) const { return panels_.at(size_t(Index)).image; }
  void SetPanelImageIndex(int Index, int32_t Value);
  // The widget of a panel, for tests that click it.
  QLabel* PanelWidget(int Index) const { return panels_.at(size_t(Index)).label; }

  TTBXPanelDblClickEvent OnPanelDblClick() const { return onPanelDblClick_; }
  void SetOnPanelDblClick(TTBXPanelDblClickEvent Value) { onPanelDblClick_ = Value; }
  // What a double click on the panel does.
  void PanelDblClick(int Index);

 private:
  struct Panel {
    QLabel* label;  // child of the widget
    int32_t image = -1;
  };
  void ShowImage(int Index);

  TImageList* images_ = nullptr;
  std::vector<Panel> panels_;
  TTBXPanelDblClickEvent onPanelDblClick_;
};
