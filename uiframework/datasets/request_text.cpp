#include "uiframework/datasets/request_text.h"

#include <charconv>
#include <list>
#include <utility>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_load.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/datasets/field_copy.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/object_xml.h"
#include "uiframework/datasets/request_value_refused.h"
#include "uiframework/requests/limit_factories.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_type_info.h"

namespace {

constexpr char kEol[] = "\r\n";

std::string Quoted(const std::string& text) { return "\"" + RequestTextValue(text) + "\""; }

std::string Prop(const std::string& name, const std::string& type, const std::string& value) {
  return "<property name=" + Quoted(name) + " type=" + Quoted(type) + " value=" + Quoted(value) +
         "/>";
}

std::string ObjectOpen(const std::string& name, const std::string& cls) {
  return "<object name=" + Quoted(name) + " class=" + Quoted(cls) + ">";
}

// Lines of a nested fragment, two blanks further in.
std::string Nested(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(kEol, at);
    size_t next = end == std::string::npos ? text.size() : end + 2;
    out += "  ";
    out.append(text, at, next - at);
    if (end == std::string::npos) out += kEol;
    at = next;
  }
  return out;
}

std::string Line(const std::string& element) { return element + kEol; }

std::string OpName(RequestType op) { return TypeInfoOf<RequestType>()->EnumNames.at(op); }

// One value block's properties after its flags.
struct Value {
  std::string fType;
  std::string specType;
  std::string spec;
  std::string size;
  std::string dataType;
  std::string data;
};

std::string ValueBlock(bool high, const Value& v, TLimitKind kind) {
  std::vector<std::string> props = {
      Prop("wFlags", "set", high ? "[lfHigh]" : "[]"), Prop("fType", "identifier", v.fType),
      Prop("fSpec", v.specType, v.spec), Prop("wSize", "shortint", v.size)};
  if (kind == limParameter) props.push_back(Prop("ValueIsParam", "boolean", "True"));
  props.push_back(Prop("Data", v.dataType, v.data));
  if (high) {
    std::string line = ObjectOpen("HiLimit", "tLimitFactory_1v");
    for (const std::string& p : props) line += " " + p;
    return Line(line + " </object>");
  }
  std::string body;
  for (const std::string& p : props) body += Line(p);
  return Line(ObjectOpen("LoLimit", "tLimitFactory_1v")) + Nested(body) + Line("</object>");
}

// A tLimitReqFactory: flags, the field (when given), the operation, then
// the body (value blocks and tail).
std::string LimitObject(const std::string* fieldName, RequestType op, const std::string& body) {
  std::string inner = Line(Prop("wFlags", "set", "[rqfVer20]"));
  if (fieldName != nullptr) inner += Line(Prop("FldName", "widestring", *fieldName));
  inner += Line(Prop("LimitOp", "identifier", OpName(op)));
  inner += body;
  return Line(ObjectOpen("", "tLimitReqFactory")) + Nested(inner) + Line("</object>");
}

std::string Limit(const std::string& field, RequestType op, const Value& v, const std::string& tail,
                  TLimitKind kind) {
  return LimitObject(&field, op, ValueBlock(false, v, kind) + tail);
}

std::string RangeLimit(const std::string& field, RequestType op, const Value& lo, const Value& hi,
                       const std::string& tail, TLimitKind loKind, TLimitKind hiKind) {
  return Limit(field, op, lo, ValueBlock(true, hi, hiKind) + tail, loKind);
}

Value IntValue(int32_t v) {
  return {"indLongInt", "shortint", "4", "4", "longint", std::to_string(v)};
}
Value StrValue(const std::string& v) { return {"indASCII", "shortint", "255", "256", "string", v}; }
Value DateValue(uint16_t v) {
  return {"indDate", "shortint", "2", "2", "string", std::to_string(v)};
}
Value TimeValue(int32_t v, bool high) {
  return {"indTime", "shortint", "4", "4", high ? "string" : "shortint", std::to_string(v)};
}

// Fixed-point with `decimals` digits after '.', whatever the locale.
std::string FloatText(long double v, int decimals) {
  char buf[128];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) throw EConvertError("Число не может быть записано в тексте запроса");
  return std::string(buf, end);
}

std::string ReqList(const std::string& limits) {
  return Line(ObjectOpen("ReqList", "tSComponent")) + Nested(limits) + Line("</object>");
}

std::string ReqLimitObject(const std::string& subLimits) {
  return Line(ObjectOpen("ReqLimit", "tReqLimitFactory")) +
         Nested(Line(Prop("wFlags", "set", "[rqfGroup, rqfVer20]")) + ReqList(subLimits)) +
         Line("</object>");
}

std::string InList(const std::string* field, const std::vector<std::string>* fields, RequestType op,
                   const std::string& subLimits, int32_t lo, int32_t hi, const std::string& extra) {
  std::string bounds =
      ValueBlock(false, IntValue(lo), limValue) + ValueBlock(true, IntValue(hi), limValue);
  if (fields == nullptr) return LimitObject(field, op, extra + ReqLimitObject(subLimits) + bounds);
  std::string infos;
  for (const std::string& name : *fields) {
    infos += Line(ObjectOpen("", "tFieldInfo")) +
             Nested(Line(Prop("FldName", "widestring", name))) + Line("</object>");
  }
  std::string list =
      Line(ObjectOpen("FieldsList", "tSComponent")) + Nested(infos) + Line("</object>");
  return LimitObject(nullptr, op, ReqLimitObject(subLimits) + bounds + list);
}

}  // namespace

std::string RequestTextValue(const std::string& Text) {
  // The engine takes a value up to its first NUL: the rest would be lost.
  if (Text.find('\0') != std::string::npos) throw ERequestValueRefused(_SNulInRequestText);
  std::string encoded = EncodeXMLString(Text);
  // After the program's entities only '&' needs XML's escaping, and tab,
  // which an attribute would read back as a blank.
  std::string out;
  out.reserve(encoded.size() + encoded.size() / 2);
  for (char c : encoded) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '\t') {
      out += "&#9;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, int32_t Value,
                         const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op, IntValue(Value), Tail, Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, int32_t Lo, int32_t Hi,
                         const std::string& Tail, TLimitKind LoKind, TLimitKind HiKind) {
  return RangeLimit(FieldName, Op, IntValue(Lo), IntValue(Hi), Tail, LoKind, HiKind);
}

std::string GetSelectStrByLargeInt(const std::string& FieldName, RequestType Op, int64_t Value,
                                   const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op, {"indLargeInt", "shortint", "8", "8", "int64", std::to_string(Value)},
               Tail, Kind);
}

std::string GetSelectStrByFloat(const std::string& FieldName, RequestType Op, long double Value,
                                const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op,
               {"indExtended", "longint", std::to_string(10 | (255 << 16)), "10", "float",
                FloatText(Value, 18)},
               Tail, Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, bool Value,
                         const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op,
               {"indBoolean", "shortint", "1", "1", "boolean", Value ? "True" : "False"}, Tail,
               Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, const std::string& Value,
                         const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op, StrValue(Value), Tail, Kind);
}

std::string GetSelectStrWithLowAndHigh(const std::string& FieldName, RequestType Op,
                                       const std::string& Lo, const std::string& Hi,
                                       const std::string& Tail, TLimitKind LoKind,
                                       TLimitKind HiKind) {
  return RangeLimit(FieldName, Op, StrValue(Lo), StrValue(Hi), Tail, LoKind, HiKind);
}

std::string GetSelectStrByDate(const std::string& FieldName, RequestType Op, uint16_t Value,
                               const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op, DateValue(Value), Tail, Kind);
}

std::string GetSelectStrByDate(const std::string& FieldName, RequestType Op, uint16_t Lo,
                               uint16_t Hi, const std::string& Tail, TLimitKind LoKind,
                               TLimitKind HiKind) {
  return RangeLimit(FieldName, Op, DateValue(Lo), DateValue(Hi), Tail, LoKind, HiKind);
}

std::string GetSelectStrByDateTime(const std::string& FieldName, RequestType Op, double Value,
                                   const std::string& Tail, TLimitKind Kind) {
  return GetSelectStrByDate(FieldName, Op, DateTimeToSDate(Value), Tail, Kind);
}

std::string GetSelectStrByDateTime(const std::string& FieldName, RequestType Op, double Lo,
                                   double Hi, const std::string& Tail, TLimitKind LoKind,
                                   TLimitKind HiKind) {
  return GetSelectStrByDate(FieldName, Op, DateTimeToSDate(Lo), DateTimeToSDate(Hi), Tail, LoKind,
                            HiKind);
}

std::string GetSelectStrByTime(const std::string& FieldName, RequestType Op, int32_t Value,
                               const std::string& Tail, TLimitKind Kind) {
  return Limit(FieldName, Op, TimeValue(Value, false), Tail, Kind);
}

std::string GetSelectStrByTime(const std::string& FieldName, RequestType Op, int32_t Lo, int32_t Hi,
                               const std::string& Tail, TLimitKind LoKind, TLimitKind HiKind) {
  return RangeLimit(FieldName, Op, TimeValue(Lo, false), TimeValue(Hi, true), Tail, LoKind, HiKind);
}

std::string GetSelectStrByTimeOfDay(const std::string& FieldName, RequestType Op, double Value,
                                    const std::string& Tail, TLimitKind Kind) {
  return GetSelectStrByTime(FieldName, Op, DateTimeToSTime(Value), Tail, Kind);
}

std::string GetSelectStrByTimeOfDay(const std::string& FieldName, RequestType Op, double Lo,
                                    double Hi, const std::string& Tail, TLimitKind LoKind,
                                    TLimitKind HiKind) {
  return GetSelectStrByTime(FieldName, Op, DateTimeToSTime(Lo), DateTimeToSTime(Hi), Tail, LoKind,
                            HiKind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, const tCodeValue& Value,
                         const std::string& Tail, TLimitKind Kind) {
  const uint32_t size = static_cast<uint32_t>(Value.Size());
  const uint32_t spec = (size & 0xFFFF) | ((size & 0xFF) << 16) |
                        (static_cast<uint32_t>(Value.PosPerPart() & 0xFF) << 24);
  return Limit(FieldName, Op,
               {"indCode", "longint", std::to_string(spec), std::to_string(size), "string",
                Value.GetAsString()},
               Tail, Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, IFieldSpec* Spec,
                         double Value, const std::string& Tail, TLimitKind Kind) {
  ComPtr<IDataTypeSpec> type = Spec->GetDataTypeSpec();
  DataType id = type->GetTypeId();
  std::string typeName = id >= indSingle && id <= indExtended
                             ? TypeInfoOf<DataType>()->EnumNames.at(id)
                             : std::string();
  ComPtr<IFloatTypeSpec> floatSpec;
  int precision =
      Supports(type.get(), IFloatTypeSpec::IID, floatSpec) ? floatSpec->GetPrecision() : 0;
  return Limit(FieldName, Op,
               {typeName, "longint", std::to_string(FieldSpec(Spec)), std::to_string(LenArray[id]),
                "float", FloatText(Value, precision)},
               Tail, Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, const TFieldValue& Value,
                         const std::string& Tail, TLimitKind Kind) {
  switch (Value.DataType) {
    case indASCII:
    case indMemo:
    case indStr:
      return GetSelectStr(FieldName, Op, Value.AsString(), Tail, Kind);
    case indBoolean:
      return GetSelectStr(FieldName, Op, Value.AsBoolean(), Tail, Kind);
    case indDate:
      return GetSelectStrByDateTime(FieldName, Op, Value.AsDateTime(), Tail, Kind);
    case indTime:
      return GetSelectStrByTimeOfDay(FieldName, Op, Value.AsDateTime(), Tail, Kind);
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
      return GetSelectStr(FieldName, Op, Value.AsInteger(), Tail, Kind);
    case indSingle:
    case indReal:
    case indComp:
    case indDouble:
    case indExtended:
      return GetSelectStrByFloat(FieldName, Op, Value.AsFloat(), Tail, Kind);
    case indCode:
      return GetSelectStr(FieldName, Op, Value.AsCode(), Tail, Kind);
    case indLargeInt:
      return GetSelectStrByLargeInt(FieldName, Op, Value.AsInt64(), Tail, Kind);
    default:
      throw ESException(_SFieldTypeNotSupported);
  }
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, DataType Type,
                         const Variant& Value, const std::string& Tail, TLimitKind Kind) {
  TFieldValue v;
  v.Value = Value;
  v.DataType = Type;
  return GetSelectStr(FieldName, Op, v, Tail, Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, IDataTypeSpec* Spec,
                         const Variant& Value, const std::string& Tail, TLimitKind Kind) {
  return GetSelectStr(FieldName, Op, Spec->GetTypeId(), Value, Tail, Kind);
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, TField* Field,
                         const std::string& Tail, TLimitKind Kind) {
  switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
      return GetSelectStr(FieldName, Op, Field->AsString(), Tail, Kind);
    case ftSmallint:
    case ftInteger:
    case ftWord:
      return GetSelectStr(FieldName, Op, Field->AsInteger(), Tail, Kind);
    case ftBoolean:
      return GetSelectStr(FieldName, Op, Field->AsBoolean(), Tail, Kind);
    case ftFloat:
      return GetSelectStr(FieldName, Op, ExtractFieldSpec(Field).get(), Field->AsFloat(), Tail,
                          Kind);
    case ftDate:
      return GetSelectStrByDateTime(FieldName, Op, Field->AsDateTime(), Tail, Kind);
    case ftTime:
      return GetSelectStrByTimeOfDay(FieldName, Op, Field->AsDateTime(), Tail, Kind);
    case ftBytes:
      return GetSelectStr(FieldName, Op, GetAsCode(Field), Tail, Kind);
    case ftLargeint:
      return GetSelectStrByLargeInt(FieldName, Op, Field->AsLargeInt(), Tail, Kind);
    default:
      throw Exception(_SFieldTypeNotSupported);
  }
}

std::string GetSelectStr(const std::string& FieldName, RequestType Op, TDataSet* DataSet,
                         const std::string& SourceFieldName, const std::string& Tail,
                         TLimitKind Kind) {
  return GetSelectStr(FieldName, Op, DataSet->FieldByName(SourceFieldName), Tail, Kind);
}

std::string GetSelectStr(RequestType Op, const std::string& Tail) {
  return LimitObject(nullptr, Op, Tail);
}

std::string GetInListSelectStr(const std::string& FieldName, RequestType Op, int32_t Lo, int32_t Hi,
                               const std::string& Extra) {
  return InList(&FieldName, nullptr, Op, "", Lo, Hi, Extra);
}

std::string GetInListSelectStr(const std::string& FieldName, RequestType Op,
                               const std::string& SubLimits, int32_t Lo, int32_t Hi,
                               const std::string& Extra) {
  return InList(&FieldName, nullptr, Op, SubLimits, Lo, Hi, Extra);
}

std::string GetInListSelectStr(const std::vector<std::string>& FieldNames, RequestType Op,
                               int32_t Lo, int32_t Hi) {
  return InList(nullptr, &FieldNames, Op, "", Lo, Hi, "");
}

std::string GetInListSelectStr(const std::vector<std::string>& FieldNames, RequestType Op,
                               const std::string& SubLimits, int32_t Lo, int32_t Hi) {
  return InList(nullptr, &FieldNames, Op, SubLimits, Lo, Hi, "");
}

std::string GetMinMaxInListSelectStr(const std::string& FieldName, RequestType Op,
                                     const std::string& SubLimits, const std::string& Extra) {
  Contract(Op == slMin || Op == slMax,
           "GetMinMaxInListSelectStr: операция должна быть slMin или slMax");
  return LimitObject(&FieldName, Op, Extra + ReqLimitObject(SubLimits));
}

std::string GetListSelects(lOperation Oper, bool Compl, const std::string& Limits,
                           const std::string& Tail, TListOperationOptions Options) {
  std::string inner =
      Line(Prop("wFlags", "set", "[rqfGroup, rqfVer20]")) +
      Line(Prop("Compl", "boolean", Compl ? "True" : "False")) +
      Line(Prop("lOper", "identifier", TypeInfoOf<lOperation>()->EnumNames.at(Oper)));
  if (Oper == opOr && (Options & kUseUnion) != 0) {
    inner += Line(ObjectOpen("OraComponent", "TOraReqOptions")) +
             Nested(Line(Prop("UseUnion", "boolean", "True"))) + Line("</object>");
  }
  inner += ReqList(Limits) + Tail;
  return Line(ObjectOpen("", "tLogicReqFactory")) + Nested(inner) + Line("</object>");
}

std::string GetTransferInfo(const std::vector<std::string>& Path) {
  Contract(Path.size() >= 4 && (Path.size() - 4) % 3 == 0,
           "GetTransferInfo: путь задаётся 4 + 3k именами");
  auto node = [](const std::string& src, const std::string& table, const std::string& dst) {
    std::string props;
    if (!src.empty()) props += Line(Prop("SrcField", "widestring", src));
    if (!dst.empty()) props += Line(Prop("DstField", "widestring", dst));
    props += Line(Prop("Table", "string", table));
    return Line(ObjectOpen("", "tTransfInfo")) + Nested(props) + Line("</object>");
  };
  std::string nodes = node("", Path[0], Path[1]);
  for (size_t i = 2; i + 2 < Path.size(); i += 3) nodes += node(Path[i], Path[i + 1], Path[i + 2]);
  nodes += node(Path[Path.size() - 2], Path.back(), "");
  return Line(ObjectOpen("TransferList", "tSComponent")) + Nested(nodes) + Line("</object>");
}

std::string RootRequestText(const std::string& TableName, const std::string& Limits) {
  std::string inner = Line(Prop("wFlags", "set", "[rqfGroup, rqfVer20]")) +
                      Line(Prop("Table", "string", TableName)) + ReqList(Limits);
  return Line("<Component is=\"serialized object\" name=\"\" class=\"tRootReqFactory\">") +
         Nested(inner) + Line("</Component>");
}

namespace {

// The factory tree of the root text over TableName holding Limits; nil for
// a text whose root is no component.
Owned<TComponent> LoadFactories(const std::string& TableName, const std::string& Limits) {
  RegisterRequestFactoryClasses();
  auto doc = TXmlDocument::ParseText(RootRequestText(TableName, Limits));
  TXmlNode root = doc->DocumentElement();
  if (root.Name() != "Component") return Owned<TComponent>();
  auto stream = MakeOwned<TMemoryStream>();
  ObjectXMLToBinary(root, kRequestTextClasses, *stream);
  stream->SetPosition(0);
  return Owned<TComponent>(LoadComponentFromStream(nullptr, stream.get(), ""));
}

tRootReq* Recover(TComponent* Factories, TCustomConnection* Connection) {
  auto* factory = As<TRequestFactory>(Factories);
  if (factory == nullptr) throw EInvalidCast();
  return RecoverRequest(factory, Connection, true);
}

size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

}  // namespace

namespace {

// The factory trees of the texts this thread built last. Triggers and
// look-ups ask the same few texts again and again, and parsing a text costs
// more than recovering its request; the recovery only reads a tree (as
// TPreparedRequest's reuse of its own shows), so a kept tree gives the same
// request as a fresh one. Per thread, as the trees are not shared.
class TFactoryCache {
 public:
  static constexpr size_t kTrees = 64;

  TComponent* Find(const std::string& Key) {
    for (auto it = trees_.begin(); it != trees_.end(); ++it) {
      if (it->first != Key) continue;
      if (it != trees_.begin()) trees_.splice(trees_.begin(), trees_, it);
      return trees_.front().second.get();
    }
    return nullptr;
  }
  TComponent* Keep(std::string Key, Owned<TComponent> Tree) {
    if (trees_.size() >= kTrees) trees_.pop_back();
    trees_.emplace_front(std::move(Key), std::move(Tree));
    return trees_.front().second.get();
  }

 private:
  std::list<std::pair<std::string, Owned<TComponent>>> trees_;
};

}  // namespace

tRootReq* CreateRequest(TCustomConnection* Connection, const std::string& TableName,
                        const std::string& Limits) {
  thread_local TFactoryCache cache;
  std::string key = TableName;
  key += '\0';
  key += Limits;
  TComponent* factories = cache.Find(key);
  if (factories == nullptr) {
    Owned<TComponent> loaded = LoadFactories(TableName, Limits);
    if (loaded == nullptr) return nullptr;
    factories = cache.Keep(std::move(key), std::move(loaded));
  }
  return Recover(factories, Connection);
}

// A limit value holding the placeholder once: the text around it.
struct TPreparedRequest::Slot {
  TAbstractLimitFactory* Factory;
  std::string Before, After;
};

TPreparedRequest::TPreparedRequest(TCustomConnection* Connection, const std::string& TableName,
                                   const std::string& Limits)
    : connection_(Connection) {
  Owned<TComponent> factories = LoadFactories(TableName, Limits);
  if (factories == nullptr) return;
  const std::string placeholder = kRequestPlaceholder;
  const auto visit = [&](const auto& self, TComponent* c) -> void {
    if (auto* limit = As<TAbstractLimitFactory>(c);
        limit != nullptr && limit->Data().VarType() == varString) {
      const std::string data = VarToStr(limit->Data());
      if (const size_t at = data.find(placeholder); at != std::string::npos)
        slots_.push_back({limit, data.substr(0, at), data.substr(at + placeholder.size())});
    }
    for (int i = 0; i < c->ComponentCount(); ++i) self(self, c->Components(i));
  };
  visit(visit, factories.get());
  // Every placeholder of the text must be one value's, each value's once.
  usable_ = !slots_.empty() && slots_.size() == Occurrences(Limits, RequestTextValue(placeholder));
  for (const Slot& slot : slots_)
    if (Occurrences(slot.Before + slot.After, placeholder) != 0) usable_ = false;
  factories_ = factories.release();
}

TPreparedRequest::~TPreparedRequest() { FreeObject(factories_); }

tRootReq* TPreparedRequest::Make(const std::string& Value) {
  Contract(usable_, "TPreparedRequest::Make: запрос не подготовлен");
  RequestTextValue(Value);  // what a text value refuses
  for (const Slot& slot : slots_) slot.Factory->SetData(Variant(slot.Before + Value + slot.After));
  return Recover(factories_, connection_);
}

tRootReq* LoadRequestFromRes(TCustomConnection* Connection, const std::string& ResourceName,
                             const std::vector<TComponent*>& Components) {
  RegisterRequestFactoryClasses();
  Owned<TComponent> factories(LoadComponent(nullptr, ResourceName, Components));
  auto* factory = As<TRequestFactory>(factories.get());
  if (factory == nullptr) throw EInvalidCast();
  return RecoverRequest(factory, Connection, true);
}

tRootReq* LoadRequestFromRes(TCustomConnection* Connection, const std::string& TableName,
                             const std::string& ResourceName,
                             const std::vector<TComponent*>& Components) {
  TObject* request = LoadRequestFromRes(Connection, ResourceName, Components);
  CheckLoadReq(GetIConnection(Connection)->GetDBSchemaSpecObject(), TableName, ResourceName,
               request);
  return static_cast<tRootReq*>(request);
}

namespace {

// The dataset's request of Limits, or nil for a dataset without a
// connection.
tRootReq* DataSetRequest(TObject* DataSet, const std::string& Limits) {
  ComPtr<IDataSetWithConnection> intf;
  if (!TryGetIDataSetWithConnection(DataSet, intf)) return nullptr;
  return CreateRequest(intf->GetDBConnection(), intf->GetTableName(), Limits);
}

template <class Add>
void AddRequest(tRootReq* request, Add add) {
  if (request == nullptr) return;
  try {
    add(static_cast<TObject*>(request));
  } catch (...) {
    FreeObject(request);
    throw;
  }
}

}  // namespace

void AddReqStr(TObject* DataSet, const std::string& Limits) {
  AddRequest(DataSetRequest(DataSet, Limits),
             [&](TObject* request) { AddDataSetRequest(DataSet, request); });
}

void AddReqStr(TObject* DataSet, const std::string& RequestName, const std::string& Limits) {
  AddRequest(DataSetRequest(DataSet, Limits),
             [&](TObject* request) { AddDataSetRequest(DataSet, RequestName, request); });
}
