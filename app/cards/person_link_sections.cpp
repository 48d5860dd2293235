#include "app/cards/person_link_sections.h"

#include "app/cards/disable_access.h"
#include "app/sections/row_command_retarget.h"
#include "app/workspace/workspace_attach.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/meaning_columns.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/sections/auto_sections.h"
#include "uiframework/forms/sections/section.h"

namespace {

// The request by which a section's list follows the card.
constexpr char kCardRecordRequest[] = "CardRecord";
constexpr char kPersonsCaption[] = "Лица, проходящие по документу";
constexpr char kDocumentsCaption[] = "Документы";

// clang-format off
// Section, caption; list, its link (source table and field, referred table
// and key); second list; the card's key and the field of each list that
// holds it.
constexpr TDesignedLinkSectionDef kPerson = {
    "DesignedSection_Person", kPersonsCaption,
    "TableBrowser_PersonByRegistry", "REGISTRY", "КодЛица", "PERSON", "КодЛица",
    "TableBrowser_PersonByLegRepr", "КодДокум", "ДокумИГ", "КодДокум"};
constexpr TDesignedLinkSectionDef kPersRF = {
    "DesignedSection_PersRF", kPersonsCaption,
    "TableBrowser_PersRFByRegRF", "REG_RF", "КодЛицаРФ", "PERS_RF", "КодЛицаРФ",
    "TableBrowser_PersRFByLegRepr", "КодДокум", "ДокумРФ", "КодДокум"};
constexpr TDesignedLinkSectionDef kPersonDocument = {
    "DesignedSection_Document", kDocumentsCaption,
    "TableBrowser_DocumentByRegistry", "REGISTRY", "ДокумИГ", "DOCUMENT", "КодДокум",
    "TableBrowser_DocumentByLegRepr", "КодЛица", "КодЛица", "КодЛица"};
constexpr TDesignedLinkSectionDef kPersRFDocument = {
    "DesignedSection_Document", kDocumentsCaption,
    "TableBrowser_DocumentByRegRF", "REG_RF", "ДокумРФ", "DOCUMENT", "КодДокум",
    "TableBrowser_DocumentByLegRepr", "КодЛицаРФ", "КодЛицаРФ", "КодЛицаРФ"};
// clang-format on

TTableBrowser* BrowserOf(TComponent* Form, const char* Name) {
  auto* browser = As<TTableBrowser>(TryFindComponentByName(Form, Name, true));
  Contract(browser != nullptr, std::string("Нет списка ") + Name);
  return browser;
}

// The browser lists the rows of its table whose Field holds the card's
// current Key, following the card's moves.
void TieToCard(tCommonViewEditForm* Card, TTableBrowser* Browser, const char* Field,
               const char* Key) {
  AddDataSetRequest(Browser->GetDataSet(), kCardRecordRequest,
                    CreateMasterLinkRequest(Card->DataSource, Browser->TableName(), Field, Key));
  Browser->SetActive(true);
}

}  // namespace

TFHPersonLinkSection::TFHPersonLinkSection(tCommonViewEditForm* Form,
                                           const TDesignedLinkSectionDef& Def)
    : TFHDesignedLinkSection(Form, Def.Section, Def.Caption), def_(Def) {
  Section()->SetCaption(Def.Caption);
}

void TFHPersonLinkSection::PrepareSectionForm(TCustomForm* SectionForm) {
  TTableBrowser* list = BrowserOf(SectionForm, def_.ListBrowser);
  // The rows are the person's or the document's registrations, shown as the
  // records the row commands open: a document by its type's name, series
  // and number, a person by name; the second list's references by meaning.
  TJoinInfo* joins = nullptr;
  TGridLayout* layout = GetLinkedMeaningGridLayout(list->Connection(), def_.SourceTable,
                                                   def_.SourceField, def_.ReferredTable, joins);
  ShowMeaningColumns(list, layout, joins);
  // The list of a card's section keeps the registrations' colours away.
  list->set_Attr(kSectionBrowserAttr, true);
  new TRowCommandRetarget(list->GetDataSet(), {def_.SourceTable, def_.SourceField,
                                               def_.ReferredTable, def_.ReferredKey});
  TTableBrowser* second = BrowserOf(SectionForm, def_.SecondBrowser);
  layout = GetMeaningGridLayout(second->Connection(), second->TableName(), joins);
  ShowMeaningColumns(second, layout, joins);
  TRCACDisableAccess::DisableAdding(second->GetDataSet());
  TieToCard(Form, list, def_.ListField, def_.CardKey);
  TieToCard(Form, second, def_.SecondField, def_.CardKey);
}

TFHDesignedLinkSection_Person::TFHDesignedLinkSection_Person(tCommonViewEditForm* Form)
    : TFHPersonLinkSection(Form, kPerson) {}
TFHDesignedLinkSection_PersRF::TFHDesignedLinkSection_PersRF(tCommonViewEditForm* Form)
    : TFHPersonLinkSection(Form, kPersRF) {}
TFHDesignedLinkSection_PersonDocument::TFHDesignedLinkSection_PersonDocument(
    tCommonViewEditForm* Form)
    : TFHPersonLinkSection(Form, kPersonDocument) {}
TFHDesignedLinkSection_PersRFDocument::TFHDesignedLinkSection_PersRFDocument(
    tCommonViewEditForm* Form)
    : TFHPersonLinkSection(Form, kPersRFDocument) {}
