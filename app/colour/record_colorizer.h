// The plug-in that paints a table browser's rows: it hooks the browser's
// grid and asks, over its own events, for the colour of each row and for
// the drawing of the status cell. Colouring handlers (colorizer_handlers.h)
// answer those events; without a handler the grid keeps its own colours.
//
// A browser has at most one colorizer, kept in its connector's attribute
// kRecordColorizerAttr and freed with the connector; handlers install a
// kEvBeforeFree handler on it to die with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/widgets/graphics.h"
#include "uiframework/forms/browser/table_browser.h"

class TCanvas;
class TDataSet;

inline constexpr char kRecordColorizerAttr[] = "IGV7CVBHS";

// On the colorizer: the colour of the dataset's current record (data:
// TEvent_RecordColor; Color comes in as the brush's colour and goes out as
// the record's; no default).
inline constexpr std::string_view kEvRecordColor = "ENK678EQ8";
// On the colorizer: the colour of a data cell (data: TEvent_RecordColor;
// default: the record's colour, computed once per row and cached).
inline constexpr std::string_view kEvCellColor = "4CCESBCEO";
// On the colorizer: the status cell was drawn by the grid; handlers draw
// their icons from X on and advance X (data: TEvent_DrawStatusCell; no
// default).
inline constexpr std::string_view kEvDrawStatusCell = "JV9WCZCMP";

// The name of the field whose cells carry the status icons.
inline constexpr char kStatusFieldName[] = "Статус";

struct TEvent_RecordColor {
  TDataSet* DataSet;
  TColor Color;
};
struct TEvent_DrawStatusCell {
  TDataSet* DataSet;
  TCanvas* Canvas;
  TRect Rect;
  int32_t X;
};

class TRecordColorizer : public TTableBrowserPlugIn {
  KALO_CLASS(TRecordColorizer, TTableBrowserPlugIn)
 public:
  // Only through GetRecordColorizer: a second colorizer of one browser is a
  // contract failure.
  explicit TRecordColorizer(TTableBrowserConnector* Connector);
  ~TRecordColorizer() override;
  TRecordColorizer(const TRecordColorizer&) = delete;
  TRecordColorizer& operator=(const TRecordColorizer&) = delete;

  // Forgets the cached colour, so that the next cell asks again (after the
  // handlers evaluated new data).
  void ResetColor() { color_ = clNone; }

 private:
  void hnd_DrawCell(TComEvent& Event);
  void hnd_DrawColumnCell(TComEvent& Event);
  void default_CellColor(TComEvent& Event);

  int32_t row_ = -1;       // the grid row being drawn
  TColor color_ = clNone;  // its colour; clNone while not computed
};

// The browser's colorizer, created on first use.
TRecordColorizer* GetRecordColorizer(TTableBrowserConnector* Connector);
