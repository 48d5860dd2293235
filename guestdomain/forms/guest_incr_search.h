// The searches of the guest domain's large dictionaries, where a name is
// looked for by its words rather than by its beginning.
//
// The address register ("ADDROBJ"), when its list is opened to pick an
// address's part: the first word typed into "FORMALNAME" searches that
// column, and every further word, with what is typed into "ПолнНазвОб",
// searches the full name, so the user can type a name and narrow it by the
// words of its full form. Each such change searches all columns again.
//
// The authorities ("S_FMS", "S_FNS"): every word typed into the authority's
// name may stand anywhere in it.
//
// Both are made by the answer to "5D80A8I1Q" for their tables; other
// browsers keep the ordinary search. UI thread only.
#pragma once

#include <string>

#include "dbui/forms/browsing/grid_incr_search.h"

class TFIASGridIncrSearch : public TGridIncrSearch {
  KALO_CLASS(TFIASGridIncrSearch, TGridIncrSearch)
 public:
  explicit TFIASGridIncrSearch(TMDBGrid* Grid);

  // "FORMALNAME" and "ПолнНазвОб" as above, the other columns as ever.
  void ProcessTextChanged(TField* Field, const std::string& Text) override;

  // The typed texts (OEM): "FORMALNAME" up to and with its first blank,
  // what follows that blank, and the text of "ПолнНазвОб".
  const std::string& FirstWord() const { return firstWord_; }
  const std::string& OtherWords() const { return otherWords_; }
  const std::string& FullNameText() const { return fullNameText_; }

 private:
  // The one request of "ПолнНазвОб": the further words' mask, then the
  // full name's, each only when typed.
  void RebuildFullNameRequest();
  void hnd_RemoveFilter(TComEvent& Event);

  std::string firstWord_;
  std::string otherWords_;
  std::string fullNameText_;
};

class TFederalOrganIncrSearch : public TGridIncrSearch {
  KALO_CLASS(TFederalOrganIncrSearch, TGridIncrSearch)
 public:
  // FieldName: the column whose words are searched anywhere in the name.
  TFederalOrganIncrSearch(TMDBGrid* Grid, std::string FieldName);

  void ProcessTextChanged(TField* Field, const std::string& Text) override;

  const std::string& FieldName() const { return fieldName_; }

 private:
  std::string fieldName_;
};

// Installs (true) or removes (false) the answer to "5D80A8I1Q" that gives
// the address register (opened from an address's choice) and the two
// authority dictionaries their searches.
void InstallGuestIncrSearches(bool Install);
