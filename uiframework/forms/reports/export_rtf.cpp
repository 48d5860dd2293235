#include "uiframework/forms/reports/export_rtf.h"

#include <cmath>

#include "lib/markup/print_parser.h"
#include "lib/rtf/rtf_render.h"
#include "platform/classes/handle_stream.h"

tRTFExport::tRTFExport(tRTFRender* Render)
    : render_(Render), parser_(MakeOwned<TPrintParser>(Render)) {
  Kind = 14;
}

tRTFExport::~tRTFExport() = default;

bool tRTFExport::ImportChar(const std::string& Text) {
  return parser_->PrintPages(Text, [this] {
    render_->NewPage();
    return true;
  });
}

namespace {

constexpr double kA4Width = 210, kA4Height = 297;  // millimetres

// The dots of Millimetres at Resolution dots per inch, rounded up so that
// the page the render adds its margins to is not a millimetre short.
int32_t DotsOf(double Millimetres, int32_t Resolution) {
  return static_cast<int32_t>(std::ceil(Millimetres / 25.4 * Resolution));
}

}  // namespace

void ExportToRTF(TStream& Stream, const std::string& RtfFile) {
  auto* render = new tRTFRender;
  render->ResolutionX = render->ResolutionY = 300;
  // What a word processor opens is an A4 page with the render's margins.
  render->PixWidth =
      DotsOf(kA4Width - render->MarginLeft - render->MarginRight, render->ResolutionX);
  render->PixHeight =
      DotsOf(kA4Height - render->MarginTop - render->MarginBottom, render->ResolutionY);
  tRTFExport target(render);
  target.ImportStream(&Stream);
  target.Render()->SaveToFile(RtfFile);
}

void ExportToRTF(const std::string& PrintFile, const std::string& RtfFile) {
  TFileStream stream(PrintFile, fmOpenRead | fmShareDenyWrite);
  ExportToRTF(stream, RtfFile);
}
