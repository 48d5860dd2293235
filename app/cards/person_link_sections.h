// The designed sections of the person and document cards that list the
// registrations (and legal representatives) referring to the card's
// record. When a section has made its form, the list of registrations gets
// its row commands re-targeted to the person or document each row names,
// and keeps away the registrations' colouring; the list of legal
// representatives takes no new rows.
//
// Both lists follow the card's record (the stored frame cannot tie a
// browser to the card's data source).
#pragma once

#include "app/sections/designed_link_section.h"

class TCustomForm;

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

// The section component Def.Section must be on Form (contract); the section
// and its form keep Def.Caption. Def must outlive the handler. Freed with Form.
class TFHPersonLinkSection : public TFHDesignedLinkSection {
  KALO_CLASS(TFHPersonLinkSection, TFHDesignedLinkSection)
 public:
  TFHPersonLinkSection(tCommonViewEditForm* Form, const TDesignedLinkSectionDef& Def);

 protected:
  // Both browsers must be on the section's form (contract). Each list is
  // tied to the card's record by a request.
  void PrepareSectionForm(TCustomForm* SectionForm) override;

 private:
  const TDesignedLinkSectionDef& def_;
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
