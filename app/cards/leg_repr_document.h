// The document of a legal representative: the choice list offers the
// representative's own documents first, changing the representative's
// category drops the chosen document, and the record's validators keep the
// document the representative's own and its dates plausible.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/input/field_validator.h"

// The name of the request in the choice list's dataset.
inline constexpr char kLegReprDocumentsRequest[] = "UWK6E7PC";

// When the choice of "КодДокум" prepares its list: the card's category
// flag chooses the foreign ("КодЛица", REGISTRY, "СвязьИГ", "ДокумИГ") or
// the Russian side ("КодЛицаРФ", REG_RF, "СвязьРФ", "ДокумРФ"); with that
// person the list shows the documents of the person's LEG_REPR rows and of
// the person's registrations with link 1; without a person the request has
// no condition. The list gets the button that lifts the request. The card
// must hold the category link and the choice of "КодДокум" (contract).
class TFHLegReprDocumentByPersonFilter : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHLegReprDocumentByPersonFilter, TCommonViewEditFormHandler)
 public:
  explicit TFHLegReprDocumentByPersonFilter(tCommonViewEditForm* Form);

 private:
  void hnd_PrepareChoice(TComEvent& Event);
};

// A change of the category flag, while the card edits its record, clears
// a chosen "КодДокум" when a person of either side is chosen.
class TFH_LegLepr_RepresentativeCategory : public TCommonViewEditFormHandler {
  KALO_CLASS(TFH_LegLepr_RepresentativeCategory, TCommonViewEditFormHandler)
 public:
  explicit TFH_LegLepr_RepresentativeCategory(tCommonViewEditForm* Form);

 private:
  void CategoryChanged(TField* Field, const Variant& Previous, TChangeType Change);
};

// On "КодДокум" (interactive and on post), when "КодЛица" is set: no
// registration may hold the document for another person, else
// "Выбранный документ принадлежит другому лицу!".
class TFVLegalRepresentativeDocument : public TFieldValidator {
  KALO_CLASS(TFVLegalRepresentativeDocument, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// The validators of a LEG_REPR record controller: the one above and the
// guest domain's document dates of either side.
void AddLegReprDocumentValidators(TDataSetRecordController* Controller);
