#include "uiframework/datasets/qualified_fields.h"

#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/merid_db_intf.h"

std::string GetQualifiedNameString(TObject* Object, int16_t FieldNumber, bool AlwaysAlias) {
  tIARecord* record = ExtractRec(Object);
  std::string alias = record->GetOwnRecFromNum(FieldNumber)->GetRecordName();
  if (!AlwaysAlias && alias == record->GetRecordName()) alias.clear();
  return QualifiedNameToString({alias, record->FieldName(FieldNumber)});
}

bool TryFieldNumberByQualifiedName(TObject* Object, const TQualifiedName& Name, int16_t& Number) {
  tIARecord* record = ExtractRec(Object);
  Number = Name.Alias.empty() ? record->FieldFromName(Name.FieldName)
                              : record->CvalFieldFromName(Name.FieldName, Name.Alias);
  return Number > 0;
}

bool TryFieldNumberByQualifiedName(TObject* Object, const std::string& Name, int16_t& Number) {
  return TryFieldNumberByQualifiedName(Object, StringToQualifiedName(Name), Number);
}

int16_t FieldNumberByQualifiedName(TObject* Object, const TQualifiedName& Name) {
  int16_t number = 0;
  if (!TryFieldNumberByQualifiedName(Object, Name, number)) {
    throw EFieldByQualifiedName(Format(_SFieldByQualifiedName,
                                       ExtractRec(Object)->DataFName().c_str(), Name.Alias.c_str(),
                                       Name.FieldName.c_str()));
  }
  return number;
}

int16_t FieldNumberByQualifiedName(TObject* Object, const std::string& Name) {
  return FieldNumberByQualifiedName(Object, StringToQualifiedName(Name));
}
