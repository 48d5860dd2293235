#include "app/sections/link_section.h"

#include "app/sections/section_caption.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/variant.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/sections/section.h"

const std::vector<TLinkSectionDef>& LinkSections() {
  static const std::vector<TLinkSectionDef> sections = {
      {"HOSTSIDE_REGISTRY_DOCUMENT",
       "Документы, удостоверяющие личность принимающей стороны",
       {"REGISTRY", "ДокПрСтор", "DOCUMENT", "КодДокум"}},
      {"HOSTSIDE_REGISTRY_DOCUMENTCONF",
       "Документы, подтверждающие полномочия принимающей стороны",
       {"REGISTRY", "ДокПодтПол", "DOCUMENT", "КодДокум"}},
      {"DOCUMENT_REGISTRY_HOSTSIDE",
       "Лица, проходящие по документу",
       {"REGISTRY", "КодПрСтор", "HOSTSIDE", "КодПрСтор"}},
  };
  return sections;
}

TFHLinkSection::TFHLinkSection(tCommonViewEditForm* Form, const std::string& Name)
    : TCommonViewEditFormHandler(Form), name_(Name) {
  const TLinkSectionDef* def = nullptr;
  for (const TLinkSectionDef& candidate : LinkSections()) {
    if (candidate.Name == Name) def = &candidate;
  }
  Contract(def != nullptr, Format(_SUnknownLinkSection, Name.c_str()));
  link_ = def->Link;
  auto* section = As<TSection>(FindComponentByName(Form, "Section_" + Name, true));
  Contract(section != nullptr, "The card has the link section");
  new TSectionFormCaptionOverride(section, def->Caption);
  InstallAppEventHandler(
      kEvPerformBrowserRowCommand,
      TComEventHandler::Bind<&TFHLinkSection::hnd_PerformBrowserRowCommand>(this));
}

void TFHLinkSection::hnd_PerformBrowserRowCommand(TComEvent& Event) {
  auto* data = static_cast<TEvent_TableBrowser_RowCommand*>(Event.Data);
  TTableBrowser* browser = data->Browser;
  if (browser != nullptr && VarToStr(browser->get_Attr(kLayoutKindAttr)) == name_) {
    TDataSet* list = browser->GetDataSet();
    std::string table;
    if (list->get_Attr(kRowCommandRetargetedAttr).IsNull() && TryGetTableName(list, table) &&
        table == link_.SourceTable) {
      new TRowCommandRetarget(list, link_);
      list->set_Attr(kRowCommandRetargetedAttr, Variant(true));
    }
  }
  PassEvent(Event);
}
