#include "uiframework/forms/input/document_views.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/image_view.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/input/text_views.h"
#include "uiframework/forms/text/text_box.h"
#include "uiframework/forms/input/text_toolbar.h"

namespace {

void BuildDefaultView(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreatePreviewControlForBLOB*>(event.Data);
  if (data->Control != nullptr || data->Provider == nullptr || data->BLOBInput == nullptr) return;
  TContentOptions options;
  std::string type;
  data->Provider->GetContentType(data->Field, options, type);
  data->Control =
      CreateDocumentView(data->BLOBInput, data->Field, type.c_str(), options, data->ReadOnly);
  if (data->Control != nullptr) event.Handled = true;
}

const TComEventHandler kBuildDefaultView = ProcToEventHandler(&BuildDefaultView);

}  // namespace

TWinControl* CreateDocumentView(TDBInputCustomBLOB* BLOBInput, TField*, const char* ContentType,
                                const TContentOptions& Options, bool&) {
  if (std::strcmp(ContentType, kContentTypeImage) == 0) {
    auto* view = new TDBInputImage(BLOBInput);
    view->SetName("DBInputImage");
    new TToolBarForImage(BLOBInput, view);
    return view;
  }
  const std::string encoding = ContentOption(Options, "encoding", "");
  if (std::strcmp(ContentType, kContentTypeText) == 0 && !encoding.empty()) {
    auto* viewer = new TMDBATViewer(BLOBInput, encoding);
    if (BLOBInput->FindComponent("ToolBarForATViewerText") == nullptr)
      new TToolBarForATViewerText(BLOBInput, viewer);
    return viewer;
  }
  const bool word = std::strcmp(ContentType, kContentTypeWord) == 0;
  if (word || std::strcmp(ContentType, kContentTypeExcel) == 0) {
    auto* viewer = new TMDBOfficeViewer(BLOBInput, word ? "doc" : "xls");
    if (BLOBInput->FindComponent("ToolBarForATViewerText") == nullptr)
      new TToolBarForATViewerText(BLOBInput, viewer);
    return viewer;
  }
  if (std::strcmp(ContentType, kContentTypeOemPreview) == 0) return new TMDBPreview(BLOBInput);
  if (std::strcmp(ContentType, kContentTypeRTF) == 0) {
    auto* view = new TDBInputRTFView(BLOBInput);
    if (BLOBInput->FindComponent("ToolBarForRTF") == nullptr) new TToolBarForRTF(BLOBInput, view);
    return view;
  }
  if (std::strcmp(ContentType, kContentTypeText) == 0) {
    auto* memo = new TDBInputMemo(BLOBInput);
    if (BLOBInput->FindComponent("ToolBarForText") == nullptr)
      new TToolBarForText(BLOBInput, memo);
    return memo;
  }
  return nullptr;
}

void InstallDocumentViews(bool Install) {
  InstallTextBoxes(Install);
  if (Install)
    InstallAppEventHandler(kEvCreatePreviewControlForBLOB, kBuildDefaultView);
  else
    RemoveAppEventHandler(kEvCreatePreviewControlForBLOB, kBuildDefaultView);
}
