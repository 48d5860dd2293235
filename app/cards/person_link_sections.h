// The designed sections of the person and document cards that list the
// registrations (and legal representatives) referring to the card's
// record. When a section has made its form, the list of registrations gets
// its row commands re-targeted to the person or document each row names,
// and keeps away the registrations' colouring; the list of legal
// representatives takes no new rows.
//
// The re-target and the cards' link sections are the section helpers' own
// work; they are reached through the program's slots ("TRowCommandRetarget"
// with a TEvent_RowCommandRetarget, "TFHLinkSection" with a
// TEvent_LinkSection) and skipped while nobody registered them.
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

class TCustomForm;
class TDataSet;
class TSection;

// The data of the slot "TRowCommandRetarget": the list's dataset and the
// link of its rows (source table and field, referred table and key).
struct TEvent_RowCommandRetarget {
  TDataSet* DataSet = nullptr;
  const char* SourceTable = "";
  const char* SourceField = "";
  const char* ReferredTable = "";
  const char* ReferredKey = "";
};
// The data of the slot "TFHLinkSection": the card and the section's name.
struct TEvent_LinkSection {
  tCommonViewEditForm* Form = nullptr;
  const char* Name = "";
};
// Attaches the link section Name to Form through its slot.
void AttachLinkSection(tCommonViewEditForm* Form, const char* Name);

// One designed link section of a card: which section, its caption, the
// list re-targeted and the second list that takes no new rows. Both lists
// show the rows that refer to the card's record: the list's ListField and
// the second list's SecondField hold the card's CardKey.
struct TDesignedLinkSectionDef {
  const char* Section;
  const char* Caption;
  const char* ListBrowser;
  const char* SourceTable;
  const char* SourceField;
  const char* ReferredTable;
  const char* ReferredKey;
  const char* SecondBrowser;
  const char* CardKey;
  const char* ListField;
  const char* SecondField;
};

// The section component Def.Section must be on Form (contract); its form
// keeps Def.Caption. Freed with Form.
class TFHPersonLinkSection : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHPersonLinkSection, TCommonViewEditFormHandler)
 public:
  TFHPersonLinkSection(tCommonViewEditForm* Form, const TDesignedLinkSectionDef& Def);
  TSection* Section() const { return section_; }
  // Prepares the browsers of a form the section made; both browsers must be
  // on it (contract). Each list is tied to the card's record by a request
  // (the stored frame cannot name the card's data source in a browser).
  void PrepareSectionForm(TCustomForm* SectionForm);

 private:
  void hnd_FormCreated(TComEvent& Event);

  const TDesignedLinkSectionDef& def_;
  TSection* section_;
};

// A document's persons among foreign guests ("DesignedSection_Person").
class TFHDesignedLinkSection_Person : public TFHPersonLinkSection {
  KALO_CLASS(TFHDesignedLinkSection_Person, TFHPersonLinkSection)
 public:
  explicit TFHDesignedLinkSection_Person(tCommonViewEditForm* Form);
};
// A document's persons among citizens of Russia ("DesignedSection_PersRF").
class TFHDesignedLinkSection_PersRF : public TFHPersonLinkSection {
  KALO_CLASS(TFHDesignedLinkSection_PersRF, TFHPersonLinkSection)
 public:
  explicit TFHDesignedLinkSection_PersRF(tCommonViewEditForm* Form);
};
// A foreign guest's documents ("DesignedSection_Document").
class TFHDesignedLinkSection_PersonDocument : public TFHPersonLinkSection {
  KALO_CLASS(TFHDesignedLinkSection_PersonDocument, TFHPersonLinkSection)
 public:
  explicit TFHDesignedLinkSection_PersonDocument(tCommonViewEditForm* Form);
};
// A citizen's documents ("DesignedSection_Document").
class TFHDesignedLinkSection_PersRFDocument : public TFHPersonLinkSection {
  KALO_CLASS(TFHDesignedLinkSection_PersRFDocument, TFHPersonLinkSection)
 public:
  explicit TFHDesignedLinkSection_PersRFDocument(tCommonViewEditForm* Form);
};
