// Look-ups in the guest dictionaries that the cards, triggers and exports of
// the guest domain share: a person's state, near-abroad states and visa
// regimes, document expiry and document-type groups, district OKATO codes and
// the actual region of a FIAS town.
//
// Each look-up reports a missing row by its result (0, empty, false) and
// never raises for it; database errors pass on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"

class TCustomConnection;
class TDataSet;
class TField;

// Meaningful codes of the dictionaries.
inline constexpr int32_t kNearAbroadStateGroup = 41;
inline constexpr int32_t kRequiredFieldsDocumentGroup = 4;
inline constexpr int32_t kVisaDocumentType = 2;
inline constexpr int32_t kVisaEntryKind = 1;
inline constexpr int32_t kIssuedByDocumentTypes[] = {13, 39, 40};
inline constexpr int32_t kDocumentTypeWithoutRequiredIssuer = 39;

// "КодГос-ва" of the person; 0 when there is none or it is empty.
int32_t GetStateByPersonCode(TCustomConnection* Connection, int32_t PersonCode);
// "КодВъезда" of the person's state; a null value when the person or the
// state is missing.
void GetStateEntryKindByPersonCode(TCustomConnection* Connection, int32_t PersonCode,
                                   Variant& EntryKind);
bool IsNearAbroadCountry(TCustomConnection* Connection, int32_t StateCode);
bool IsNearAbroadPerson(TCustomConnection* Connection, int32_t PersonCode);
// The state's entry regime is the visa regime.
bool IsEntryKindVisa(TCustomConnection* Connection, int32_t StateCode);
// "СрокДейств" of the document; false when missing or empty.
bool TryGetDocumentExpirationDate(TCustomConnection* Connection, int32_t DocumentCode,
                                  TDateTime& Date);
// "КодВидДок" of the document; false when the document is missing or its
// type is empty.
bool TryGetDocumentType(TCustomConnection* Connection, int32_t DocumentCode, uint8_t& Type);
bool IsDocumentTypeInGroup(TCustomConnection* Connection, uint8_t DocumentType, uint16_t Group);
// A request condition on rows of TableName whose FieldName, followed
// through "КодВидДок" into "GR_DOC", meets "КодГруппы" = Group. (A path of
// the engine's requests starts at a named table, so the caller names it.)
std::string GetDocumentTypeInGroupSelectStr(const std::string& TableName,
                                            const std::string& FieldName, uint16_t Group);
// Runs the stored request RequestName over TableName with its parameters
// "КодЛица" = PersonCode and "КодДокум" = DocumentCode; true when it finds
// no row. A missing request or parameter raises.
bool CanDocumentBeOwned(TCustomConnection* Connection, int32_t PersonCode, int32_t DocumentCode,
                        const std::string& RequestName, const std::string& TableName);
// "ОКАТО" of the district without blanks around it; "" when missing or blank.
void GetDistrictOKATO(TCustomConnection* Connection, int32_t DistrictCode, std::string& OKATO);
// The "AOID" of the actual region (level 1) of the town's region code, the
// latest by "UPDATEDATE" and then "STARTDATE"; "" when there is none.
void GetActualRegionByTown(TCustomConnection* Connection, const std::string& TownAOID,
                           std::string& RegionAOID);

// Document helpers over the document type field "КодВидДок" (the
// connection is the service connection of the field's dataset).
bool IsDocumentInDataSetAVisa(TDataSet* DataSet);
bool DoesDocumentDefineRequiredFields(TField* DocumentTypeField);
bool HasDocumentIssuedByFields(TField* DocumentTypeField);
// The table is "DOCUMENT" (any case), or the document has issuing-authority
// fields and is not of type 39.
bool AreDocumentIssuedByFieldsRequired(const std::string& TableName, TField* DocumentTypeField);
