#include "dblayer/registry/db_reg.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/registry/reg_types.h"
#include "core/registry/reg_utils.h"
#include "core/streams/existent_buffer_stream.h"
#include "core/text/strings.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/registry/db_reg_write.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"

namespace {

// Transaction time-outs, in units: one element, a whole copy.
constexpr int32_t kElementTimeOut = 300;
constexpr int32_t kCopyTimeOut = 65535;
constexpr uint8_t kNodeCode = 1;

[[noreturn]] void RaiseReg(const std::string& message) { throw ELog(ERegException(message), 1); }

bool FieldOfType(TSubSchema* sub, const char* name, DataType type) {
  int i = sub->FindField(name);
  return i > 0 && sub->get_SubSchemaField(i - 1)->get_SchemaField()->GetFieldType() == type;
}

// "\A\B" + "C" -> "\A\B\C"; "\" + "C" -> "\C".
std::string Join(const std::string& location, const std::string& name) {
  return (location == "\\" || location.empty() ? std::string() : location) + "\\" + name;
}

std::vector<std::string> Names(const std::string& location) {
  return location.empty() || location == "\\" ? std::vector<std::string>() : ParseRegPath(location).Parts;
}

}  // namespace

bool tDBRegRow::IsNode() const { return TypeCode == kNodeCode; }

// ---- Storage ----

bool IsRegSubSchema(TSubSchema* sub) {
  if (sub == nullptr || sub->GetMainNumber() == 0) return false;
  for (const char* f : {"Нач.Данных", "СохрРазмер", "CRCресурса", "Размер"})
    if (sub->FindField(f) < 1) return false;
  return FieldOfType(sub, "Id", indLongInt) && FieldOfType(sub, "ParentId", indLongInt) &&
         FieldOfType(sub, "Name", indASCII) && FieldOfType(sub, "TypeCode", indByte);
}

tDBRegStorage* FindRegSubSchemaHandler(TSubSchema* sub) {
  tDBRegStorage* storage = nullptr;
  if (sub != nullptr) SendEvent(sub, kEvFindRegStorage, &storage);
  return storage;
}

tDBRegStorage::tDBRegStorage(TSubd* db, const std::string& name) : name_(name), db_(db) {
  if (db == nullptr) RaiseReg("Ошибка. Для работы с реестром указана отсутствующая база данных.");
  TSubSchema* sub = db->Schema()->FindSubSchemaAddr(name);
  if (sub == nullptr) RaiseReg(Format("В базе данных нет подсхемы с именем %s", name.c_str()));
  if (!IsRegSubSchema(sub))
    RaiseReg(Format("Подсхема с именем %s имеет несоответствующий формат для хранения данных реестра.",
                    name.c_str()));
  def_ = GetBinDataDefByName(db, name);
  if (def_ == nullptr)
    RaiseReg(Format("Подсхема с именем %s не хранит заголовки бинарных данных и не может использоваться "
                    "для хранения данных реестра.",
                    name.c_str()));
  Owned<tTabSelect> table(GetRegTable());
  tIARecord* r = table->Record();
  id_ = r->FieldFromNameE("Id");
  parentId_ = r->FieldFromNameE("ParentId");
  nameField_ = r->FieldFromNameE("Name");
  typeCode_ = r->FieldFromNameE("TypeCode");
  size_ = r->FieldFromNameE("Размер");
  nameIsKey_ = (sub->get_SubSchemaField(sub->FindField("Name") - 1)->GetFieldFlag() & kSfKey) != 0;
  InstallEventHandler(sub, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(sub, kEvFindRegStorage, TComEventHandler::Bind<&tDBRegStorage::hnd_Find>(this));
}

void tDBRegStorage::hnd_Find(TComEvent& event) {
  *static_cast<tDBRegStorage**>(event.Data) = this;
  event.Handled = true;
}

tDBRegStorage* GetDBRegStorage(TSubd* db, const std::string& name) {
  if (db == nullptr) RaiseReg("GetDBRegStorage: Отсутствует СУБД. Нет доступа к подсхеме реестра.");
  TSubSchema* sub = db->Schema()->FindSubSchemaAddr(name);
  if (sub == nullptr)
    RaiseReg(Format("GetDBRegStorage: СУБД не содержит подсхемы с именем \"%s\".", name.c_str()));
  tDBRegStorage* storage = FindRegSubSchemaHandler(sub);
  return storage != nullptr ? storage : new tDBRegStorage(db, name);
}

tDBRegNode* CreateDBReg(TSubd* db, const std::string& name) {
  return static_cast<tDBRegNode*>(GetDBRegStorage(db, name)->GetRegNode());
}

void tDBRegStorage::hnd_GetRegNode(TComEvent& event) {
  static_cast<tEvent_RegGetRegNode*>(event.Data)->Node = new tDBRegNode(this);
}

void tDBRegStorage::hnd_GetItemDefByPhysNum(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegGetItemDefByPhysNum*>(event.Data);
  tRegItemDef& def = *rec->ItemDef;
  if (rec->PhysNum == 0) {
    def = tRegItemDef{"", std::string(kRegTypeNode), 0, 0, nullptr};
    return;
  }
  tDBRegRow row;
  if (!RowByPhysNum(rec->PhysNum, row))
    RaiseReg(Format("Элемент с физическим номером %d не найден в реестре.", rec->PhysNum));
  FillItemDef(row, def, rec->WithStream);
}

bool tDBRegStorage::IsSameAs(tRegStorage* other) {
  if (tRegStorage::IsSameAs(other)) return true;
  auto* db = dynamic_cast<tDBRegStorage*>(other);
  return db != nullptr && db->name_ == name_;
}

tTabSelect* tDBRegStorage::GetRegTable() {
  auto* table = dynamic_cast<tTabSelect*>(db_->GetSubNotVirtTable(name_));
  if (table == nullptr)
    RaiseReg(Format("Ошибка. Не удаётся открыть таблицу по подсхеме %s для использования в реестре для "
                    "базы данных.",
                    name_.c_str()));
  return table;
}

tDBRegRow tDBRegStorage::ReadRow(tTabSelect* table) {
  tIARecord* r = table->Record();
  tDBRegRow row;
  row.Id = static_cast<int32_t>(r->GetAsIntegerByNumber(id_));
  row.ParentId = static_cast<int32_t>(r->GetAsIntegerByNumber(parentId_));
  row.Name = TrimSp(r->GetAsStringByNumber(nameField_));
  row.TypeCode = static_cast<uint8_t>(r->GetAsIntegerByNumber(typeCode_));
  row.Size = static_cast<int32_t>(r->GetAsIntegerByNumber(size_));
  return row;
}

bool tDBRegStorage::RowById(int32_t id, tDBRegRow& row) {
  Owned<tTabSelect> table(GetRegTable());
  int32_t recNo = table->GetFromKey(id_, &id);
  if (recNo <= 0) return false;
  row = ReadRow(table.get());
  row.RecNo = recNo;
  return true;
}

bool tDBRegStorage::RowByPhysNum(int32_t recNo, tDBRegRow& row) {
  Owned<tTabSelect> table(GetRegTable());
  try {
    table->phItemGet(recNo);
  } catch (const Exception&) {
    return false;
  }
  row = ReadRow(table.get());
  row.RecNo = recNo;
  return true;
}

void tDBRegStorage::ForEachChild(
    int32_t parent, const std::function<void(tDBRegRow& row, tTabSelect* table)>& visit) {
  Owned<tTabSelect> table(GetRegTable());
  table->KeySelect(opAnd, ftEqual, "ParentId", &parent);
  for (int32_t position = 1; position <= table->tItemNum(); ++position) {
    table->ItemGet(position);
    table->Position = position;  // reading moved it on
    tDBRegRow row = ReadRow(table.get());
    visit(row, table.get());
  }
}

std::vector<tDBRegRow> tDBRegStorage::Children(int32_t parent) {
  std::vector<tDBRegRow> rows;
  ForEachChild(parent, [&](tDBRegRow& row, tTabSelect* table) {
    row.RecNo = table->ConvPosToFiz();
    rows.push_back(std::move(row));
  });
  return rows;
}

bool tDBRegStorage::Child(int32_t parent, const std::string& name, tDBRegRow& row) {
  if (!nameIsKey_) {
    for (tDBRegRow& child : Children(parent)) {
      if (child.Name == name) {
        row = std::move(child);
        return true;
      }
    }
    return false;
  }
  // A keyed name is found by the engine: the parent's rows of that name
  // (blanks after the name do not count when names are compared).
  Owned<tTabSelect> table(GetRegTable());
  std::string key(table->Record()->FieldLen(nameField_), '\0');
  key.replace(0, std::min(name.size(), key.size() - 1), name, 0, std::min(name.size(), key.size() - 1));
  table->KeySelect(opAnd, ftEqual, "Name", key.data());
  table->KeySelect(opAnd, ftEqual, "ParentId", &parent);
  for (int32_t position = 1; position <= table->tItemNum(); ++position) {
    table->ItemGet(position);
    tDBRegRow found = ReadRow(table.get());
    if (found.Name != name) continue;
    table->Position = position;
    found.RecNo = table->ConvPosToFiz();
    row = std::move(found);
    return true;
  }
  return false;
}

int32_t tDBRegStorage::RowCount() {
  Owned<tTabSelect> table(GetRegTable());
  return table->tItemNum();
}

int32_t tDBRegStorage::MaxId() {
  Owned<tTabSelect> table(GetRegTable());
  if (table->tItemNum() == 0) return 0;
  int32_t id = 0;
  table->MaxKeyValue(&id, id_);
  return id;
}

std::vector<tDBRegRow> tDBRegStorage::Subtree(int32_t id) {
  const size_t limit = static_cast<size_t>(RowCount());
  std::vector<tDBRegRow> rows;
  std::vector<int32_t> level = {id};
  while (!level.empty()) {
    std::vector<int32_t> next;
    for (int32_t parent : level) {
      for (tDBRegRow& row : Children(parent)) {
        if (row.IsNode()) next.push_back(row.Id);
        rows.push_back(std::move(row));
        if (rows.size() > limit)
          RaiseReg(Format("Реестр в таблице %s повреждён: элементы узла Id=%d замыкаются в круг.",
                          name_.c_str(), id));
      }
    }
    level = std::move(next);
  }
  return rows;
}

std::string tDBRegStorage::GetItemPath(int32_t id) {
  std::string path;
  int32_t steps = RowCount();
  for (int32_t current = id; current != 0; --steps) {
    tDBRegRow row;
    if (steps < 0)
      RaiseReg(Format("Реестр в таблице %s повреждён: предки элемента Id=%d замыкаются в круг.",
                      name_.c_str(), id));
    if (!RowById(current, row)) RaiseReg("Ошибка при попытке выполнить переход на уровень выше в реестре");
    path = "\\" + row.Name + path;
    current = row.ParentId;
  }
  return path.empty() ? "\\" : path;
}

void tDBRegStorage::FillItemDef(const tDBRegRow& row, tRegItemDef& def, bool withStream) {
  def.Name = row.Name;
  def.TypeId = Code2TypeId(row.TypeCode);
  def.Size = row.IsNode() ? 0 : row.Size;
  def.PhysNum = row.RecNo;
  def.Stream = nullptr;
  if (!withStream || row.IsNode()) return;
  Owned<tTabSelect> table(GetRegTable());
  table->phItemGet(row.RecNo);
  def.Stream = def_->GetData(table->Record(), true);
}

int32_t tDBRegStorage::PutItemData(int32_t parent, const std::string& name, std::string_view typeId,
                                   TStream* stream) {
  uint8_t code = TypeId2Code(typeId);
  if (parent != 0) {
    tDBRegRow owner;
    if (!RowById(parent, owner))
      RaiseReg(Format("Ошибка: не существует элемента с Id=%d, выбранного в качестве предка создаваемого "
                      "элемента.",
                      parent));
    if (!owner.IsNode())
      RaiseReg(Format("Ошибка: попытка создать дочерний элемент '%s' у неузлового элемента.", name.c_str()));
  }
  Writer writer(this, kElementTimeOut);
  tDBRegRow row;
  if (Child(parent, name, row) && row.IsNode() && code != kNodeCode)
    RaiseReg(Format("Ошибка. Попытка заменить тип узлового элемента %s на тип, отличный от узла.",
                    name.c_str()));
  row.ParentId = parent;
  row.Name = name;
  row.TypeCode = code;
  int32_t id = writer.Write(row, stream, typeId == kRegTypeBinary);
  writer.Commit();
  return row.RecNo != 0 ? row.Id : id;
}

void tDBRegStorage::DeleteItem(int32_t parent, const std::string& name) {
  tDBRegRow row;
  if (!Child(parent, name, row)) return;
  std::vector<tDBRegRow> below = row.IsNode() ? Subtree(row.Id) : std::vector<tDBRegRow>();
  Writer writer(this, kElementTimeOut);
  writer.Delete(row.RecNo);
  for (const tDBRegRow& r : below) writer.Delete(r.RecNo);
  writer.Commit();
}

void tDBRegStorage::RenameItem(int32_t parent, const std::string& location, const std::string& oldName,
                               const std::string& newName) {
  Writer writer(this, kElementTimeOut);
  tDBRegRow row;
  if (Child(parent, newName, row))
    RaiseReg(Format("Ошибка при переименовании в реестре для базы данных.\r\nЭлемент с именем \"%s\" уже "
                    "есть в узле \"%s\"",
                    newName.c_str(), location.c_str()));
  if (!Child(parent, oldName, row))
    RaiseReg(Format("Ошибка при переименовании в реестре для базы данных.\r\nВ узле \"%s\" нет элемента с "
                    "именем \"%s\"",
                    location.c_str(), oldName.c_str()));
  row.Name = newName;
  writer.Write(row, nullptr, false);
  writer.Commit();
}

// ---- Node ----

std::string tDBRegNode::Location() {
  if (location_.empty()) location_ = DBStorage()->GetItemPath(number_);
  return location_;
}

void tDBRegNode::hnd_GetLocation(TComEvent& event) {
  std::string location = Location();
  static_cast<tEvent_RegGetLocation*>(event.Data)->Location =
      location == "\\" ? location : location + "\\";
}

void tDBRegNode::hnd_OpenNode(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegOpenNode*>(event.Data);
  DoOpenNode(rec->Path, rec->Create);
}

void tDBRegNode::DoOpenNode(const std::string& path, bool create) {
  tDBRegStorage* storage = DBStorage();
  if (TrimSp(path) == "\\") {
    number_ = 0;
    location_ = "\\";
    return;
  }
  tRegPathInfo info = ParseRegPath(path);
  int32_t number = number_;
  std::string location = Location();
  std::vector<std::string> names = info.Parts;
  if (!info.Relative) {
    // A target sharing enough of the present location is reached by
    // climbing; otherwise the walk starts again at the root.
    std::vector<std::string> current = Names(location);
    size_t common = 0;
    while (common < current.size() && common < names.size() && current[common] == names[common]) ++common;
    size_t climb = current.size() - common;
    if (climb == 0 || climb * 0.25 - static_cast<double>(common) >= 0) {
      number = 0;
      location = "\\";
    } else {
      int32_t steps = storage->RowCount();
      for (size_t i = 0; i < climb; ++i) {
        tDBRegRow row;
        if (--steps < 0 || !storage->RowById(number, row))
          RaiseReg("Ошибка при попытке выполнить переход на уровень выше в реестре");
        number = row.ParentId;
      }
      location = "\\";
      for (size_t i = 0; i < common; ++i) location = Join(location, current[i]);
      names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(common));
    }
  }
  for (const std::string& name : names) {
    tDBRegRow row;
    bool found = storage->Child(number, name, row);
    if (!found || !row.IsNode()) {
      if (!create) {
        std::string where = location == "\\" ? "корневом узле"
                                             : Format("узле \"%s\"", location.c_str());
        RaiseReg(Format("tDBRegStorage.StepForward: В %s отсутствует узел \"%s\" и создание\rузлов "
                        "запрещено. Путь: \"%s\".",
                        where.c_str(), name.c_str(), Join(location, name).c_str()));
      }
      row.Id = storage->PutItemData(number, name, kRegTypeNode, nullptr);
    }
    number = row.Id;
    location = Join(location, name);
  }
  number_ = number;
  location_ = location;
}

void tDBRegNode::hnd_OpenNodeByPhysNum(TComEvent& event) {
  int32_t recNo = static_cast<tEvent_RegOpenNodeByPhysNum*>(event.Data)->PhysNum;
  if (recNo == 0) {
    number_ = 0;
    location_ = "\\";
    return;
  }
  tDBRegRow row;
  if (!DBStorage()->RowByPhysNum(recNo, row) || !row.IsNode())
    RaiseReg(Format("Элемент с физическим номером %d не является узлом и не может быть открыт.\r\nКод типа "
                    "%d.",
                    recNo, row.TypeCode));
  number_ = row.Id;
  location_.clear();
}

void tDBRegNode::hnd_New(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegNew*>(event.Data);
  if (rec->Node != nullptr && !rec->Node->Is<tDBRegNode>()) {
    FreeAndNil(rec->Node);
    RaiseReg("Ошибка. В функцию tDBRegNode.New передан объект неверного класса.");
  }
  Owned<tRegNode> node(rec->Node != nullptr ? rec->Node : storage_->GetRegNode());
  rec->Node = nullptr;
  auto* db = static_cast<tDBRegNode*>(node.get());
  db->number_ = number_;
  db->location_ = location_;
  db->DoOpenNode(rec->Name, rec->Create);
  rec->Node = node.release();
}

void tDBRegNode::hnd_FindItemDef(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegFindItemDef*>(event.Data);
  tDBRegRow row;
  if (!DBStorage()->Child(number_, rec->Name, row)) {
    rec->NotFound = true;
    event.Handled = true;
    return;
  }
  DBStorage()->FillItemDef(row, *rec->ItemDef, (rec->Flags & kRegDefStream) != 0);
  if ((rec->Flags & kRegDefPhysNum) == 0) rec->ItemDef->PhysNum = 0;
  rec->NotFound = false;
}

TStream* tDBRegNode::OpenStream(const std::string& name, std::string_view typeId) {
  tDBRegRow row;
  if (!DBStorage()->Child(number_, name, row))
    RaiseReg(Format("Ошибка при получении данных в реестре для базы данных.\r\nВ узле \"%s\" нет элемента с "
                    "именем \"%s\"",
                    Location().c_str(), name.c_str()));
  if (Code2TypeId(row.TypeCode) != typeId)
    RaiseReg(Format("Ошибка при получении данных в реестре для базы данных.\r\nУзел \"%s\", элемент \"%s\": "
                    "несоответствие типа.",
                    Location().c_str(), name.c_str()));
  tRegItemDef def;
  DBStorage()->FillItemDef(row, def, true);
  return def.Stream;
}

void tDBRegNode::hnd_GetStream(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegStreamIO*>(event.Data);
  rec->Stream = OpenStream(rec->Name, rec->TypeId);
}

void tDBRegNode::hnd_GetData(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegBufferIO*>(event.Data);
  Owned<TStream> stream(OpenStream(rec->Name, rec->TypeId));
  if (stream != nullptr && rec->Size > 0) stream->Read(rec->Buffer, rec->Size);
}

void tDBRegNode::hnd_PutData(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegBufferIO*>(event.Data);
  TExistentBufferStream stream(rec->Buffer, rec->Size);
  DBStorage()->PutItemData(number_, rec->Name, rec->TypeId, &stream);
}

void tDBRegNode::hnd_PutStream(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegStreamIO*>(event.Data);
  // The value is the stream's rest; the change handler stores a whole
  // stream, so a stream standing past its start gives its rest as a copy.
  TStream* source = rec->Stream;
  TMemoryStream rest;
  if (source != nullptr && source->Position() != 0) {
    rest.CopyFrom(source, source->Size() - source->Position());
    source = &rest;
  }
  DBStorage()->PutItemData(number_, rec->Name, rec->TypeId, source);
}

void tDBRegNode::hnd_Delete(TComEvent& event) {
  DBStorage()->DeleteItem(number_, static_cast<tEvent_RegDelete*>(event.Data)->Name);
}

void tDBRegNode::hnd_Rename(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegRename*>(event.Data);
  DBStorage()->RenameItem(number_, Location(), rec->OldName, rec->NewName);
}

void tDBRegNode::hnd_CreateSnapshot(TComEvent& event) {
  static_cast<tEvent_RegCreateSnapshot*>(event.Data)->Selection =
      new tDBRegNodeSelection(DBStorage(), number_);
}

// ---- Snapshot ----

tDBRegNodeSelection::tDBRegNodeSelection(tDBRegStorage* storage, int32_t node)
    : tRegSelection(storage), node_(node) {
  rows_ = storage->Children(node);
}

void tDBRegNodeSelection::hnd_Touch(TComEvent&) { rows_ = DBStorage()->Children(node_); }

void tDBRegNodeSelection::hnd_GetCount(TComEvent& event) {
  static_cast<tEvent_RegGetCount*>(event.Data)->Count = static_cast<int32_t>(rows_.size());
}

void tDBRegNodeSelection::hnd_GetItemDef(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegGetItemDef*>(event.Data);
  tRegItemDef& def = *rec->ItemDef;
  int32_t count = static_cast<int32_t>(rows_.size());
  if (rec->Index < 0 || rec->Index > count)
    RaiseReg(Format("tDBRegNode: У текущего узла всего %d потомков. Было запрошено описание потомка №%d.",
                    count, rec->Index));
  bool withStream = (rec->Flags & kRegDefStream) != 0;
  if (rec->Index == 0 && node_ == 0) {
    def = tRegItemDef{"\\", std::string(kRegTypeNode), 0, 0, nullptr};
    return;
  }
  tDBRegRow row;
  if (rec->Index == 0) {
    if (!DBStorage()->RowById(node_, row))
      RaiseReg(Format("Элемент с Id=%d не найден в реестре.", node_));
  } else {
    row = rows_[rec->Index - 1];
  }
  DBStorage()->FillItemDef(row, def, withStream);
  if ((rec->Flags & kRegDefPhysNum) == 0) def.PhysNum = 0;
}
