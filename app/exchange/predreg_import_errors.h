// The refusals of the pre-registration import. Each one rejects the whole
// file with its message, so all stand under the framework's
// EImportXMLInvalidData.
#pragma once

#include "guestdomain/import/import_errors.h"

#define KALO_PREDREG_ERROR(Self, Parent) \
  class Self : public Parent {           \
    KALO_EXCEPTION(Self, Parent)         \
   public:                               \
    using Parent::Parent;                \
  };

// "type" names a table the element does not allow.
KALO_PREDREG_ERROR(EImportXMLWrongDictType, EImportXMLInvalidData)
// A code the dictionary does not hold.
KALO_PREDREG_ERROR(EImportXMLDictValueNotFound, EImportXMLInvalidData)
// The record step of a dictionary element could not use the records found.
KALO_PREDREG_ERROR(EImportXMLProcessDictRecError, EImportXMLDictValueNotFound)
KALO_PREDREG_ERROR(EImportXMLRequiredElement, EImportXMLInvalidData)
KALO_PREDREG_ERROR(EImportXMLEmptyAttribute, EImportXMLInvalidData)
KALO_PREDREG_ERROR(EImportXMLNotIntAttribute, EImportXMLInvalidData)
KALO_PREDREG_ERROR(EImportXMLHousingDuplicate, EImportXMLInvalidData)
KALO_PREDREG_ERROR(EImportXMLCaseInsensitiveFieldNameNotFound, EImportXMLInvalidData)

#undef KALO_PREDREG_ERROR
