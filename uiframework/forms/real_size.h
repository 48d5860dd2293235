// The real size of forms and controls: the natural size that a control's
// content needs, computed bottom-up through the control tree, so that a
// form can be made as large as its content (not larger than the work
// area), with the scroll boxes inside it sharing the height in proportion
// to their content. Each control's size is asked through an application
// event, so that other parts answer for special controls; the default
// calculation serves the rest. Also: centring a form, and the resize-reset
// notification.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/widgets/forms.h"

// Compute the real size of Control (application list; data:
// TEvent_ControlSize with zero sizes; default: the calculation below).
inline constexpr std::string_view kEvCalcRealSize = "9KXXDBIEX";
// Add the non-client size of Control to Width and Height (application list;
// data: TEvent_ControlSize; several handlers add their parts; no default).
inline constexpr std::string_view kEvNCSize = "3XNOVF3JD";
// Present on a control left out of its parent's real size.
inline constexpr char kNoRealSizeAttr[] = "J8O9L5NPC";
// Dispatched to controls by SendResizeResetNotification (no parameters); a
// control that answers non-zero keeps its children from it.
inline constexpr uint32_t CM_RESIZERESET = 0xB04F;
// A panel emptied by the height distribution gets this height back.
inline constexpr int32_t kEmptiedPanelHeight = 60;

struct TEvent_ControlSize {
  TControl* Control = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
};

// Through kEvCalcRealSize. The default: an edit frame by its alignment
// (client: its minimum size when both are set, else its size; top or
// bottom: (minimum width, height); left or right: (width, minimum height);
// none: nothing); another windowed control with children the size of its
// content (aligned children stacked along their edges, the others by their
// extent, plus the scroll position and its non-client size), at least its
// minimum size; any other control its size.
TSize CalcRealSize(TControl* Control);
// Through kEvNCSize: what the control's frame, borders and scroll bars
// take beyond its inside.
TSize GetNCSize(TControl* Control);
// Makes the form's inside as large as its content needs (at least wide
// enough for its caption and five title-bar buttons); a form taller than
// the work area stops 16 pixels above the work area's height. Scroll boxes
// share what height there is in proportion to their content, none below
// its minimum height; aligned panels that ended with no height get
// kEmptiedPanelHeight. Nothing when the form's flags forbid its real size.
void ResizeForm(TCustomForm* Form);
// Centres the form on the area of a maximised window.
void RepositionForm(TCustomForm* Form);
// CM_RESIZERESET to the control, then to each windowed child in order,
// depth first, unless a control answered non-zero.
void SendResizeResetNotification(TControl* Control);

// Installs (or removes) the default non-client sizes and the answers for
// page controls (largest page plus frame), splitters (their thickness
// across), captioned panels (their control, at least their caption), list
// and tree views (their size).
void InstallRealSizeDefaults(bool Install);
