// The RTF export target and ExportToRTF: print-markup text (a report's
// ".RPT") interpreted onto the general library's RTF renderer, a full page
// starting a new RTF page.
#pragma once

#include <string>

#include "uiframework/reports/export_targets.h"

class tRTFRender;
class TPrintParser;

class tRTFExport : public tExport {
  KALO_CLASS(tRTFExport, tExport)
 public:
  // Owns Render from now on (through its parser); the caller saves the
  // document through Render() before the target goes.
  explicit tRTFExport(tRTFRender* Render);
  ~tRTFExport() override;
  bool ImportChar(const std::string& Text) override;
  void CloseImport(TObject*) override {}
  std::string GetInName() override { return "в RTF"; }
  std::string Name() override { return "RTF"; }
  tRTFRender* Render() const { return render_; }

 private:
  tRTFRender* render_;
  Owned<TPrintParser> parser_;
};

// Stream's print markup as an RTF document of A4 pages at 300 dots per
// inch (the render's margins inside the page), written to RtfFile.
void ExportToRTF(TStream& Stream, const std::string& RtfFile);
// The same for a print-stream file.
void ExportToRTF(const std::string& PrintFile, const std::string& RtfFile);
