// The requests by which a pre-registration finds the persons and documents
// it names among the records already in the database: each compares fields
// of the person or document table with fields of the pre-registration for
// equality, and the document requests add how the document is linked to
// registrations and legal representatives. The texts are request texts
// (uiframework/datasets/request_text.h) over the table they name.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TDataSet;
class TCustomConnection;

namespace predreg {

// Pairs of (field of the searched table, field of the pre-registration).
using TFieldPairs = std::vector<std::pair<const char*, const char*>>;

// Whose person or document is looked for.
enum class TWhose { Guest, Representative };

// The person table's fields a search compares: the loose set, and what the
// strict search adds.
struct TPersonMatch {
  const char* Table;  // "PERSON" or "PERS_RF"
  const char* Key;    // "КодЛица" or "КодЛицаРФ"
  TFieldPairs Loose;
  TFieldPairs StrictExtra;
};

// The person search of Whose: Russian picks "PERS_RF"; LatinNames (a guest
// whose names hold Latin letters) compares the Latin fields of "PERSON"
// with the pre-registration's names.
TPersonMatch PersonMatch(TWhose Whose, bool Russian, bool LatinNames);

// The document fields compared with the pre-registration's identity
// document of Whose.
TFieldPairs DocumentMatch(TWhose Whose);

// "A = B and …" over the searched table for Pairs, each value read from
// PreReg's current record and written in the type of the searched field
// (Fields: a dataset of the searched table, for the types).
std::string EqualLimits(TDataSet* Fields, TDataSet* PreReg, const TFieldPairs& Pairs);

// The links of a document to registrations of one kind.
struct TDocumentLinks {
  const char* Registration;   // "REGISTRY" or "REG_RF"
  const char* DocumentField;  // "ДокумИГ" or "ДокумРФ"
  const char* RelationField;  // "СвязьИГ" or "СвязьРФ"
  const char* PersonField;    // "КодЛица" or "КодЛицаРФ"
};
TDocumentLinks DocumentLinks(bool Russian);

// Documents linked to Person: named by a registration of that person or by
// a legal representative record of that person.
std::string LinkedToPerson(const TDocumentLinks& Links, int32_t Person);
// Documents that a registration names with a relation other than 1 (Own
// false) or with relation 1 (Own true).
std::string UsedWithRelation(const TDocumentLinks& Links, bool Own);
// Documents that a legal representative record names.
std::string UsedByRepresentative();
// Documents that no registration (as the guest's or the host side's
// document) and no legal representative names.
std::string NotReferenced();

// The owners of Document: persons of the registrations that name it as the
// person's own document (relation 1), over Links' person table.
std::string OwnersOf(const TDocumentLinks& Links, int32_t Document);

// "Limits" joined with "and".
std::string All(const std::string& Limits);

}  // namespace predreg
