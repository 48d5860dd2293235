/*
 * Runs print markup through a parser that draws on an RTF renderer, then saves the renderer's
 * document. The file version of ExportToRTF only opens the file and hands it to the stream
 * version.
 */
#include "uiframework/forms/reports/export_rtf.h"

#include "lib/markup/print_parser.h"
#include "lib/rtf/rtf_render.h"
#include "platform/classes/handle_stream.h"

tRTFExport::tRTFExport(tRTFRender* Render)
    : render_(Render), parser_(MakeOwned<TPrintParser>(Render)) {
  Kind = 14;
}

tRTFExport::~tRTFExport() = default;

bool tRTFExport::ImportChar(const std::string& Text) {
  // The callback runs at a full page; its true lets the parser go on.
  return parser_->PrintPages(Text, [this] {
    render_->NewPage();
    return true;
  });
}

void ExportToRTF(TStream& Stream, const std::string& RtfFile) {
  auto* render = new tRTFRender;
  // What a word processor opens is an A4 page with the render's margins.
  render->UseA4Page(300);
  tRTFExport target(render);
  target.ImportStream(&Stream);
  target.Render()->SaveToFile(RtfFile);
}

void ExportToRTF(const std::string& PrintFile, const std::string& RtfFile) {
  TFileStream stream(PrintFile, fmOpenRead | fmShareDenyWrite);
  ExportToRTF(stream, RtfFile);
}
