#include "guestdomain/forms/guest_incr_search.h"

#include <string_view>
#include <vector>

#include "core/bus/bus.h"
#include "guestdomain/forms/choice_origin.h"
#include "guestdomain/tools/search_masks.h"
#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

constexpr char kFormalName[] = "FORMALNAME";
constexpr char kFullName[] = "ПолнНазвОб";

bool IsField(TField* Field, std::string_view Name) { return AnsiSameText(Field->FieldName(), Name); }

void hnd_CreateGuestSearch(void*, TComEvent& Event) {
  TTableBrowser* browser = static_cast<TEvent_CreateGridIncrSearch*>(Event.Data)->Browser;
  TDataSet* dataSet = browser->GetDataSet();
  const std::string table = GuestTableName(dataSet);
  if (AnsiSameText(table, "ADDROBJ")) {
    // Opened from the main menu the register keeps the ordinary search.
    if (!AnsiSameText(OpeningChoiceTable(dataSet), "ADDRESS")) return;
    new TFIASGridIncrSearch(browser->Grid());
  } else if (AnsiSameText(table, "S_FMS")) {
    new TFederalOrganIncrSearch(browser->Grid(), "ОрганФМС");
  } else if (AnsiSameText(table, "S_FNS")) {
    new TFederalOrganIncrSearch(browser->Grid(), "ОрганФНС");
  } else {
    return;
  }
  Event.Handled = true;
}

}  // namespace

TFIASGridIncrSearch::TFIASGridIncrSearch(TMDBGrid* Grid) : TGridIncrSearch(Grid) {
  // The filter's removal frees every request; the texts kept here go with
  // them, or typing the same first word again would search nothing.
  InstallEventHandler(Grid, kEvMDBGridFilterRemoved,
                      TComEventHandler::Bind<&TFIASGridIncrSearch::hnd_RemoveFilter>(this));
}

void TFIASGridIncrSearch::ProcessTextChanged(TField* Field, const std::string& Text) {
  const bool formalName = IsField(Field, kFormalName);
  if (!formalName && !IsField(Field, kFullName)) {
    TGridIncrSearch::ProcessTextChanged(Field, Text);
    return;
  }
  // The request of the full name may change with either column, so the
  // grid searches every column again rather than narrowing by this one.
  Field->set_Attr(kForceFullIncrementAttr, true);
  if (!formalName) {
    if (Text == fullNameText_) return;
    fullNameText_ = Text;
    RebuildFullNameRequest();
    return;
  }
  const size_t blank = Text.find(' ');
  const std::string first = blank == std::string::npos ? Text : Text.substr(0, blank + 1);
  const std::string others = blank == std::string::npos ? std::string() : Text.substr(blank + 1);
  if (first != firstWord_) {
    firstWord_ = first;
    const auto fieldNo = static_cast<int16_t>(Field->FieldNo());
    tRootReq* request = FindIncREQ(fieldNo);
    if (firstWord_.empty())
      DeleteIncrementRequest(request);
    else if (request != nullptr)
      SetupIncrementRequestData(request, FIASWordMask(firstWord_));
    else
      AddIncREQ(fieldNo, FIASWordMask(firstWord_));
  }
  if (others != otherWords_) {
    otherWords_ = others;
    RebuildFullNameRequest();
  }
}

void TFIASGridIncrSearch::RebuildFullNameRequest() {
  TDataSet* dataSet = Grid()->DataLink()->DataSet();
  TField* field = dataSet != nullptr ? dataSet->FindField(kFullName) : nullptr;
  if (field == nullptr) return;
  const auto fieldNo = static_cast<int16_t>(field->FieldNo());
  DeleteIncrementRequest(FindIncREQ(fieldNo));
  std::vector<std::string> masks;
  for (const std::string* text : {&otherWords_, &fullNameText_})
    if (!text->empty()) masks.push_back(FIASWordMask(*text));
  if (!masks.empty()) AddWildcardREQ(fieldNo, masks);
}

void TFIASGridIncrSearch::hnd_RemoveFilter(TComEvent&) {
  firstWord_.clear();
  otherWords_.clear();
  fullNameText_.clear();
}

TFederalOrganIncrSearch::TFederalOrganIncrSearch(TMDBGrid* Grid, std::string FieldName)
    : TGridIncrSearch(Grid), fieldName_(std::move(FieldName)) {}

void TFederalOrganIncrSearch::ProcessTextChanged(TField* Field, const std::string& Text) {
  TGridIncrSearch::ProcessTextChanged(Field,
                                      IsField(Field, fieldName_) ? FederalOrganMask(Text) : Text);
}

void InstallGuestIncrSearches(bool Install) {
  SetupAppEventHandler(kEvCreateGridIncrSearch, ProcToEventHandler(&hnd_CreateGuestSearch),
                       Install);
}
