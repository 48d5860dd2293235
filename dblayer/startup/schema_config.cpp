// Schema configuration over whole descriptions.
#include "dblayer/startup/schema_config.h"

#include <algorithm>
#include <set>

namespace {

tpSchemaField* NewFieldOfKind(ExtDataSpec kind, TSchemaDef* schema) {
  switch (kind) {
    case _isSpecial:
      return new TpSchemaSpecField(schema);
    case _isDiap:
    case _isMemo:
      return new TpSchemaDiapField(schema);
    case _isReal:
      return new TpSchemaRealField(schema);
    case _isNonDigit:
      break;
  }
  return new tpSchemaField(schema);
}

ExtDataSpec KindOfClass(const tpSchemaField* field) {
  if (dynamic_cast<const TpSchemaRealField*>(field) != nullptr) return _isReal;
  if (dynamic_cast<const TpSchemaDiapField*>(field) != nullptr) return _isDiap;
  if (dynamic_cast<const TpSchemaSpecField*>(field) != nullptr) return _isSpecial;
  return _isNonDigit;
}

// Copies what a schema field holds into a new field of the same schema
// kind or another: the parts the target's class has.
void CopyFieldProps(const tpSchemaField* src, tpSchemaField* dst) {
  auto* from = const_cast<tpSchemaField*>(src);
  dst->PutFieldName(src->GetFieldName().substr(0, kKstMaxFieldName));
  dst->PutFieldTitle(src->GetFieldTitle());
  dst->PutFieldType(src->GetFieldType());
  dst->PutFieldVisual(src->GetFieldVisual());
  dst->PutFieldSize(from->GetFieldSize());
  if (dynamic_cast<TStringTypeSpec*>(dst->Domain()->get_DataTypeSpec()) != nullptr) {
    dst->PutCharLength(src->GetCharLength());
    dst->PutIsCaseSensitive(src->GetIsCaseSensitive());
  }
  dst->PutIsVirtual(src->Domain()->GetIsVirtual());
  dst->PutFieldPicture(src->GetFieldPicture());
  auto* specFrom = dynamic_cast<const TpSchemaSpecField*>(src);
  if (auto* specTo = dynamic_cast<TpSchemaSpecField*>(dst); specTo && specFrom) {
    specTo->PutCharacteristic(specFrom->GetCharacteristic());
  }
  auto* diapFrom = dynamic_cast<const TpSchemaDiapField*>(src);
  if (auto* diapTo = dynamic_cast<TpSchemaDiapField*>(dst); diapTo && diapFrom) {
    diapTo->PutFieldLow(diapFrom->GetFieldLow());
    diapTo->PutFieldHigh(diapFrom->GetFieldHigh());
  }
  auto* realFrom = dynamic_cast<const TpSchemaRealField*>(src);
  if (auto* realTo = dynamic_cast<TpSchemaRealField*>(dst); realTo && realFrom) {
    realTo->PutFieldDecimals(realFrom->GetFieldDecimals());
  }
}

void CopyTable(const TSubSchema* src, TSubSchema* dst, TSchemaDef* schema) {
  for (tpSubSchemaField* f : src->Fields()) {
    Owned<tpSubSchemaField> copy(new tpSubSchemaField);
    copy->set_SchemaField(schema->FindFieldAddr(f->get_SchemaField()->GetFieldName()));
    copy->PutFieldFlag(f->GetFieldFlag());
    copy->PutAccessLevel(f->GetAccessLevel());
    if (!f->GetAliasName().empty()) copy->PutAliasName(f->GetAliasName());
    if (!f->GetAliasTitle().empty()) copy->PutAliasTitle(f->GetAliasTitle());
    copy->PutLatinName(f->GetLatinName());
    dst->AddSubSchemaField(copy.release());
  }
  dst->SetNameDirect(src->GetSubSchemaName());
  dst->PutMaxDataNum(src->GetMaxDataNum());
  dst->PutSubSchemaPath(src->GetSubSchemaPath());
  dst->PutSubSchemaTitle(src->GetSubSchemaTitle());
  dst->PutSubSchemaKind(src->GetSubSchemaKind());
  dst->PutSubSchemaAccessLevel(src->GetSubSchemaAccessLevel());
  dst->SetHasOwnKey(src->HasOwnKey());
  dst->PutSubSchCryptoKey(src->GetSubSchCryptoKey());
  dst->PutSubFlag(src->GetSubFlag());
  dst->PutModeOpen(src->StoredModeOpen());
  dst->SetReservedByte(src->ReservedByte());
  dst->SetStoredFlags(src->StoredFlags());
}

// Fields, tables and the description's own values; projects are the
// callers' part.
void CopyContents(TSchemaDef* src, TSchemaDef* dst) {
  for (tpSchemaField* f : src->FieldList().Items()) {
    Owned<tpSchemaField> copy(NewFieldOfKind(KindOfClass(f), dst));
    CopyFieldProps(f, copy.get());
    dst->AddSchemaField(copy.get());
    copy.release();
  }
  for (TSubSchema* t : src->TableList().Items()) {
    Owned<TSubSchema> copy(new TSubSchema(dst));
    CopyTable(t, copy.get(), dst);
    dst->AddSubSchema(copy.get());
    copy.release();
  }
  dst->PutDataBaseName(src->GetDataBaseName());
  dst->PutDataBaseTitle(src->GetDataBaseTitle());
  dst->PutDataBasePath(src->GetDataBasePath());
  dst->PutDBCryptoKey(src->GetDBCryptoKey());
  dst->SetStoredFlags(src->StoredFlags());
  dst->SetDataBaseWord(src->DataBaseWord());
  dst->SetFormatLevel(src->FormatLevel());
}

}  // namespace

// ------------------------------------------------------------ TcSchemaDef

bool TcSchemaDef::FieldIsUsedInSubs(const std::string& name) const {
  for (TSubSchema* t : TableList().Items()) {
    for (tpSubSchemaField* f : t->Fields()) {
      if (f->get_SchemaField() != nullptr && f->get_SchemaField()->GetFieldName() == name) {
        return true;
      }
    }
  }
  return false;
}

std::vector<TSubSchema*> TcSchemaDef::GetFieldsWithFlag(const std::string& name, uint32_t mask,
                                                        TMaskOper oper) const {
  std::vector<TSubSchema*> tables;
  tpSchemaField* field = FindFieldAddr(name);
  if (field == nullptr) return tables;
  for (TSubSchema* t : TableList().Items()) {
    for (tpSubSchemaField* f : t->Fields()) {
      if (f->get_SchemaField() == field && MaskMatches(f->GetFieldFlag(), mask, oper)) {
        tables.push_back(t);
      }
    }
  }
  return tables;
}

bool TcSchemaDef::InsertSub(TSubSchema* table) {
  for (tpSubSchemaField* f : table->Fields()) {
    if (f->get_SchemaField() == nullptr) return false;
  }
  int at;
  if (TableList().Search(table->GetSubSchemaName(), at)) return false;
  AddSubSchema(table);
  return true;
}

void TcSchemaDef::CorrectSubFName(const std::string& name, const tpSchemaField* field) {
  tpSchemaField* target = FindFieldAddr(field->GetFieldName());
  if (target == nullptr) return;
  std::string key = name.substr(0, kKstMaxFieldName);
  for (TSubSchema* t : TableList().Items()) {
    for (tpSubSchemaField* f : t->Fields()) {
      if (f->get_SchemaField() != nullptr && f->get_SchemaField()->GetFieldName() == key) {
        f->set_SchemaField(target);
      }
    }
  }
}

// ------------------------------------------------------------ routines

std::optional<ExtDataSpec> FromTypeToSpec(DataType type) {
  switch (type) {
    case indNone:
      return std::nullopt;
    case indASCII:
    case indBoolean:
    case indChar:
    case indStr:
    case indSet:
    case indBinary:
      return _isNonDigit;
    case indWordFlag:
    case indCode:
    case indRecordId:
      return _isSpecial;
    case indDate:
    case indTime:
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indComp:
    case indPeriod:
    case indLargeInt:
      return _isDiap;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return _isReal;
    case indMemo:
      return _isMemo;
  }
  return std::nullopt;
}

bool CreateKst(TSchemaDef* def, const std::string& projectName) {
  auto* projects = def->Projects();
  if (projects == nullptr) return false;
  TProject* project = def->FindProject(projectName);
  if (project == nullptr) return false;
  for (const TTableProps& p : project->TableProps) {
    p.Table->PutSubFlag(p.Flags);
    p.Table->PutSubSchemaAccessLevel(p.AccessLevel);
  }
  std::set<const TSubSchema*> inAnyProject;
  for (auto& p : *projects) inAnyProject.insert(p->Tables.begin(), p->Tables.end());
  std::set<const TSubSchema*> inProject(project->Tables.begin(), project->Tables.end());
  std::vector<TSubSchema*> tables = def->TableList().Items();
  for (TSubSchema* t : tables) {
    if (inProject.count(t) == 0 && inAnyProject.count(t) != 0) def->RemoveSubSchema(t);
  }
  def->DropProjects();
  std::set<const tpSchemaField*> used;
  for (TSubSchema* t : def->TableList().Items()) {
    for (tpSubSchemaField* f : t->Fields()) used.insert(f->get_SchemaField());
  }
  std::vector<tpSchemaField*> fields = def->FieldList().Items();
  for (tpSchemaField* f : fields) {
    if (used.count(f) == 0) def->RemoveSchemaField(f);
  }
  return true;
}

void GetConfiguration(TcSchemaDef* config, TSchemaDef* def) {
  CopyContents(def, config);
  auto* projects = def->Projects();
  if (projects == nullptr) return;
  auto& cprojects = config->EnsureCProjects();
  for (auto& p : *projects) {
    Owned<tCProject> cp(new tCProject(p->Name()));
    for (TSubSchema* t : p->Tables) cp->TableNames.push_back(t->GetSubSchemaName());
    cp->TableProps = ConvSubsPropsToInternalColl(p->TableProps);
    cprojects.push_back(std::move(cp));
  }
}

bool PutProject(TcSchemaDef* config, TSchemaDef* def) {
  CopyContents(config, def);
  auto* cprojects = config->CProjects();
  if (cprojects == nullptr) return true;
  auto& projects = def->EnsureProjects();
  for (auto& cp : *cprojects) {
    Owned<TProject> p(new TProject(cp->Name()));
    for (const std::string& name : cp->TableNames) {
      TSubSchema* t = def->FindSubSchemaAddr(name);
      if (t != nullptr && std::find(p->Tables.begin(), p->Tables.end(), t) == p->Tables.end()) {
        p->Tables.push_back(t);
      }
    }
    p->TableProps = ConvInternalCollToSubsProps(def, cp->TableProps);
    projects.push_back(std::move(p));
  }
  return true;
}

std::optional<std::vector<std::string>> GetProjectsList(const std::string& fileName) {
  Owned<TSchemaDef> def(SchemaDefRead(fileName));
  if (!def || def->Projects() == nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (auto& p : *def->Projects()) names.push_back(p->Name());
  return names;
}

bool AddSchField(TSchemaDef* def, const tpSchemaField* field) {
  std::string name = field->GetFieldName().substr(0, kKstMaxFieldName);
  if (def->FindFieldAddr(name) != nullptr) return false;
  std::optional<ExtDataSpec> kind = FromTypeToSpec(field->GetFieldType());
  if (!kind) return false;
  tpSchemaField* copy = NewFieldOfKind(*kind, def);
  CopyFieldProps(field, copy);
  return InsertSchFldCheck(def, copy);
}

tpSubSchemaField* GetFld(const TSubSchema* table, const std::string& fieldName,
                         const std::string& aliasName) {
  int position = GetFldNum(table, fieldName, aliasName);
  return position < 0 ? nullptr : table->Fields()[static_cast<size_t>(position)];
}

int GetFldNum(const TSubSchema* table, const std::string& fieldName, const std::string& aliasName) {
  std::string name = fieldName.substr(0, kKstMaxFieldName);
  std::string alias = aliasName.substr(0, kKstMaxFieldName);
  const auto& fields = table->Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    tpSchemaField* sf = fields[i]->get_SchemaField();
    if (sf != nullptr && sf->GetFieldName() == name && fields[i]->GetAliasName() == alias) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

tpSubSchemaField* GetSubSchField(const TSubSchema* table, const std::string& name) {
  for (tpSubSchemaField* f : table->Fields()) {
    if (f->GetAliasName() == name) return f;
  }
  for (tpSubSchemaField* f : table->Fields()) {
    if (f->get_SchemaField() != nullptr && f->get_SchemaField()->GetFieldName() == name) return f;
  }
  return nullptr;
}

tpSchemaField* GetSchField(const TcSchemaDef* config, const tpSubSchemaField* field) {
  if (config == nullptr || field == nullptr) return nullptr;
  return field->get_SchemaField();
}

tpSchemaField* GetSchField_byNames(const TcSchemaDef* config, const std::string& tableName,
                                   const std::string& fieldName) {
  if (config == nullptr) return nullptr;
  TSubSchema* table = config->FindSubSchemaAddr(tableName);
  if (table == nullptr) return nullptr;
  return GetSchField(config, GetSubSchField(table, fieldName));
}

tpSubSchemaField* GetMainField(const TSubSchema* table, int& position) {
  const auto& fields = table->Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i]->GetFieldFlag() & kSfMain) {
      position = static_cast<int>(i);
      return fields[i];
    }
  }
  position = -1;
  return nullptr;
}

tpSubSchemaField* CopySubSchFld(const tpSubSchemaField* field) {
  Owned<tpSubSchemaField> copy(new tpSubSchemaField);
  copy->set_SchemaField(field->get_SchemaField());
  copy->PutFieldFlag(field->GetFieldFlag());
  copy->PutAliasName(field->GetAliasName());
  copy->PutAliasTitle(field->GetAliasTitle());
  return copy.release();
}

bool InsertSubCheck(TcSchemaDef* config, TSubSchema*& table) {
  if (config->InsertSub(table)) return true;
  FreeAndNil(table);
  return false;
}

bool InsertSchFldCheck(TSchemaDef* def, tpSchemaField*& field) {
  int before = def->GetFieldsNumber();
  int at;
  if (!def->FieldList().Search(field->GetFieldName(), at)) def->AddSchemaField(field);
  if (def->GetFieldsNumber() > before) return true;
  FreeAndNil(field);
  return false;
}

bool InsertSubFldCheck(TSubSchema* table, tpSubSchemaField*& field) {
  int before = table->GetFieldsNumber();
  if (field->get_SchemaField() != nullptr) table->AddSubSchemaField(field);
  if (table->GetFieldsNumber() > before) return true;
  FreeAndNil(field);
  return false;
}
