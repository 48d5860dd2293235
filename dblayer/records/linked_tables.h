// The tables whose key fields refer to a field: what a cascading delete
// walks.
#pragma once

#include <string>
#include <vector>

class TSubSchema;
class tpSubSchemaField;

struct tLinkedSchema {
  TSubSchema* SubSchema = nullptr;
  tpSubSchemaField* Field = nullptr;
  std::string Name;  // the field's alias, else its schema field's name (10 characters)
};
using tLinkedSchemasList = std::vector<tLinkedSchema>;

// Every key field (flag 0x2000) of an engine or code table of `own`'s schema
// built on the schema field `fieldName` (cut to 10), except `own`'s field
// when it is own's main key.
void GetLinkedSubSchemasList(TSubSchema* own, const std::string& fieldName, tLinkedSchemasList& out);
