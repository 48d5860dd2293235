/*
 * Turns the grid's two drawing events into questions about colour and icons on the colorizer's own
 * events. hnd_DrawCell notes the row and drops the cached colour when the row changes;
 * hnd_DrawColumnCell then asks for the cell's colour, which default_CellColor takes from the cache
 * or fetches once. The cache fits the row only if the grid sends the first event before the
 * second.
 */
#include "app/colour/record_colorizer.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/fields.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/grids.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// The attribute holds the address as a 64-bit integer; GetRecordColorizer casts it back through
// the same types, so both must change together.
Variant PointerValue(const void* Object) {
  return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(Object)));
}

}  // namespace

TRecordColorizer::TRecordColorizer(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  Contract(Connector->get_Attr(kRecordColorizerAttr).IsNull());
  Connector->set_Attr(kRecordColorizerAttr, PointerValue(this));
  TMDBGrid* grid = get_Browser()->Grid();
  InstallEventHandler(grid, kEvMDBGridDrawCell,
                      TComEventHandler::Bind<&TRecordColorizer::hnd_DrawCell>(this));
  InstallEventHandler(grid, kEvMDBGridDrawColumnCell,
                      TComEventHandler::Bind<&TRecordColorizer::hnd_DrawColumnCell>(this));
}

// The bus drops this object's grid handlers when it dies.
TRecordColorizer::~TRecordColorizer() { Connector()->set_Attr(kRecordColorizerAttr, Null()); }

void TRecordColorizer::hnd_DrawCell(TComEvent& Event) {
  const int32_t row = static_cast<TEvent_MDBGrid_DrawCell*>(Event.Data)->ARow;
  // Drawing the same row again keeps its colour; after a data change ResetColor has to clear it.
  if (row != row_) {
    row_ = row;
    color_ = clNone;
  }
}

void TRecordColorizer::hnd_DrawColumnCell(TComEvent& Event) {
  auto* data = static_cast<TEvent_MDBGrid_DrawColumnCell*>(Event.Data);
  TField* field = data->Column->Field();
  if (field == nullptr) return;
  TMDBGrid* grid = get_Browser()->Grid();
  TCanvas* canvas = grid->Canvas();
  // A selected cell keeps the selection's colour while the user works in
  // the grid; elsewhere the row's colour shows through.
  if ((data->State & gdSelected) == 0 || !grid->Focused()) {
    TEvent_RecordColor color{field->DataSet(), canvas->Brush()->Color()};
    SendEventEx(this, kEvCellColor, &color,
                TComEventHandler::Bind<&TRecordColorizer::default_CellColor>(this));
    if (color.Color != canvas->Brush()->Color()) {
      // The grid filled the cell before this event; fill it again.
      canvas->Brush()->SetColor(color.Color);
      canvas->FillRect(data->Rect);
    }
  }
  if (field->FieldName() != kStatusFieldName) return;
  // The grid's own drawing runs first so that the icons land on top of it. They start 2 pixels
  // inside the cell: Left 100 gives X 102.
  PassEvent(Event);
  Event.Handled = true;
  TEvent_DrawStatusCell status{field->DataSet(), canvas, data->Rect, data->Rect.Left + 2};
  SendEvent(this, kEvDrawStatusCell, &status);
}

void TRecordColorizer::default_CellColor(TComEvent& Event) {
  auto* data = static_cast<TEvent_RecordColor*>(Event.Data);
  // clNone means "not asked yet". When no handler changes the colour, the brush colour of the
  // row's first asking cell is cached and answered for its other cells too.
  if (color_ == clNone) {
    TEvent_RecordColor record{data->DataSet, data->Color};
    SendEvent(this, kEvRecordColor, &record);
    color_ = record.Color;
  }
  data->Color = color_;
}

TRecordColorizer* GetRecordColorizer(TTableBrowserConnector* Connector) {
  const Variant kept = Connector->get_Attr(kRecordColorizerAttr);
  if (!kept.IsNull())
    return reinterpret_cast<TRecordColorizer*>(static_cast<intptr_t>(kept.ToInt64()));
  // The constructor stores the new object in the attribute, so the next call finds it there.
  return new TRecordColorizer(Connector);
}
