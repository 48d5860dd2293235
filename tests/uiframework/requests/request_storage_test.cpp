// Requests stored in XML request files and in request files (".WRQ") over a
// real engine database: what goes out comes back selecting the same rows,
// and damaged or hostile files are refused with their errors.
#include "uiframework/requests/request_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/sys/res_format.h"
#include "core/sys/resource_file.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/format.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/requests/limit_factories.h"
#include "uiframework/requests/record_factories.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"

namespace {

// GUESTS: ID (long, main, unique), AGE (long).
TSchemaDef* GuestSchema(const std::string& folder) {
  // The order of the fields matters: ID is added to GUESTS first, and Rows reads it back as field
  // 1.
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* age = dbtest::AddSchemaField(d, new tpSchemaField(d), "AGE", "", indLongInt, 11);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, age, kSfData);
  guests->PutModeOpen(7);
  return d;
}

// Copied by length, since component streams contain zero bytes.
std::string BytesOf(TMemoryStream& s) {
  return std::string(s.Memory(), static_cast<size_t>(s.Size()));
}

// A database with twenty guests and the round trips the tests share. Request builds a request from
// text, Rows runs one, Stream and Xml store one, and FromXml recovers one. Tests compare two
// requests by the rows they select and by their component streams.
class RequestStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRequestFactoryClasses();
    // Ages spread from 18 to 67 without following the ID: guest 1 is 25, guest 7 is 67 and guest 8
    // is 24.
    for (int32_t i = 1; i <= 20; ++i) {
      dbtest::EngineDb::Add(db.Table("GUESTS"), {{"ID", i}, {"AGE", 18 + (i * 7) % 50}}, {});
    }
  }
  // Selects guests aged 20 to 30 or with ID 7, and of those the ones with ID below 15. That leaves
  // 1 and 8 by age (25 and 24) and 7 by its ID; guest 15 is 23 but is cut off by the last
  // condition. Each part of the request therefore affects the result.
  Owned<tRootReq> Request() {
    return Owned<tRootReq>(CreateRequest(
        &connection, "GUESTS",
        GetListSelects(opOr, false,
                       GetSelectStr("AGE", slInRange, 20, 30) + GetSelectStr("ID", slEqual, 7)) +
            GetSelectStr("ID", slLess, 15)));
  }
  // Runs the request and returns the IDs selected. They are sorted, so that two results compare
  // equal whatever order the rows come in.
  std::vector<int32_t> Rows(TObject* request) {
    Owned<tMAB> set(GetReqResult(request, true));
    Owned<tTable> table(mdbapi::GetTable(set.get()));
    std::vector<int32_t> out;
    for (int32_t k = 1; k <= table->tItemNum(); ++k) {
      // Rows are numbered from 1, and ItemGet has to come first: it brings row k into the table's
      // own record, from which the ID is then read.
      table->ItemGet(k);
      out.push_back(static_cast<int32_t>(table->OwnPIRec()->GetAsIntegerByNumber(1)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The component stream of a request's factory tree.
  std::string Stream(TObject* request) {
    // The tree is made from the request for this call and freed with it. Equal bytes mean that two
    // requests have the same nodes, properties and order, which a comparison of rows alone would
    // not show.
    Owned<TComponent> tree(factory::CreateFactoryByObject(request, nullptr, ""));
    TMemoryStream s;
    WriteComponentToStream(&s, tree.get());
    return BytesOf(s);
  }
  std::string Xml(TObject* request) {
    TMemoryStream s;
    SaveRequestToXML(request, s);
    return BytesOf(s);
  }
  // Can return null: when the request's table is not in the database the load logs the reason and
  // gives no request, so callers check before use.
  Owned<tRootReq> FromXml(const std::string& xml) {
    TMemoryStream s;
    s.WriteBuffer(xml.data(), static_cast<int32_t>(xml.size()));
    s.SetPosition(0);
    return Owned<tRootReq>(LoadRequestFromXMLStream(&connection, s));
  }

  dbtest::EngineDb db{&GuestSchema};
  // Built over the database in db, so db must stay declared above it: members are constructed in
  // the order of declaration and destroyed in reverse.
  TDBSelectConnection connection{db.db};
  TempDir dir;
};

// `child` owned by `owner` under `name`.
TComponent* Add(TComponent* owner, TComponent* child, const std::string& name) {
  // The owner takes the child over and frees it, which is why callers pass plain new objects. The
  // name is what FindComponent and Child look for later, and it is part of the stored form.
  // Returning the child lets a tree be built in place.
  owner->InsertComponent(child);
  child->SetName(name);
  return child;
}

// A stored request of the menu tables: a root over DESKMENU (OR), a
// condition on the absence of a linked RTOBJDSK row (a two-step path by
// КодМеню), a group holding a text condition, and a parameter record.
Owned<tRootReqFactory> MenuRequest() {
  RegisterRequestFactoryClasses();
  Owned<tRootReqFactory> root(new tRootReqFactory());
  root->SetwFlags(rqfGroup | rqfVer20);
  root->SetlOper(opOr);
  root->SetTable("DESKMENU");
  TComponent* list = Add(root.get(), new TReqComponentList(), "ReqList");
  auto* absent = static_cast<tLimitReqFactory*>(Add(list, new tLimitReqFactory(), "Item1"));
  absent->SetwFlags(rqfVer20);
  absent->SetLimitOp(slAbsentProperty);
  TComponent* path = Add(absent, new TReqComponentList(), "TransferList");
  // The first step of a path names the field it leaves by, the last one the field it enters by. So
  // DESKMENU has just a DstField and RTOBJDSK just a SrcField, both КодМеню.
  auto* from = static_cast<tTransfInfo*>(Add(path, new tTransfInfo(), "Item1"));
  from->SetTable("DESKMENU");
  from->SetDstField("КодМеню");
  auto* to = static_cast<tTransfInfo*>(Add(path, new tTransfInfo(), "Item2"));
  to->SetTable("RTOBJDSK");
  to->SetSrcField("КодМеню");
  // lOper is not set for this group, so it keeps its default and the XML has no lOper property
  // there, unlike the root with its opOr.
  auto* group = static_cast<tLogicReqFactory*>(Add(list, new tLogicReqFactory(), "Item2"));
  group->SetwFlags(rqfGroup | rqfVer20);
  TComponent* members = Add(group, new TReqComponentList(), "ReqList");
  auto* name = static_cast<tLimitReqFactory*>(Add(members, new tLimitReqFactory(), "Item1"));
  name->SetwFlags(rqfVer20);
  name->SetFldName("НАЗВАНИЕ");
  name->SetLimitOp(slEqual);
  auto* value = static_cast<tLimitFactory_1v*>(Add(name, new tLimitFactory_1v(), "LoLimit"));
  value->SetfType(indASCII);
  value->SetfSpec(39);
  value->SetwSize(40);
  value->SetData(Variant("Меню"));
  tMemRecord params(1, "Параметры", "");
  params.AddField(indLongInt, 11, "КОД", "Код меню", "");
  params.AllocateRecord();
  params.SetAsIntegerByNumber(1, 7);
  // The result is not kept because the new factory belongs to root as its component ParamsRec. The
  // record itself is a local that ends with this function, so the factory has to carry the fields
  // and values on its own.
  factory::CreateFactoryByObject(&params, root.get(), "ParamsRec");
  return root;
}

// The XML request file of MenuRequest, byte for byte as installations keep
// it: UTF-8, "Request" / "Container", two blanks a level, defaults left out.
constexpr char8_t kMenuRequestXml[] =
    u8R"(<?xml version="1.0" encoding="utf-8"?>
<Request>&#13;
  <Container is="serialized object" name="" class="tRootReqFactory">&#13;
    <property name="wFlags" type="set" value="[rqfGroup, rqfVer20]"/>&#13;
    <property name="lOper" type="identifier" value="opOr"/>&#13;
    <property name="Table" type="string" value="DESKMENU"/>&#13;
    <object name="ReqList" class="tSComponent">&#13;
      <object name="Item1" class="tLimitReqFactory">&#13;
        <property name="wFlags" type="set" value="[rqfVer20]"/>&#13;
        <property name="LimitOp" type="identifier" value="slAbsentProperty"/>&#13;
        <object name="TransferList" class="tSComponent">&#13;
          <object name="Item1" class="tTransfInfo">&#13;
            <property name="Table" type="string" value="DESKMENU"/>&#13;
            <property name="DstField" type="string" value="КодМеню"/>&#13;
          </object>&#13;
          <object name="Item2" class="tTransfInfo">&#13;
            <property name="Table" type="string" value="RTOBJDSK"/>&#13;
            <property name="SrcField" type="string" value="КодМеню"/>&#13;
          </object>&#13;
        </object>&#13;
      </object>&#13;
      <object name="Item2" class="tLogicReqFactory">&#13;
        <property name="wFlags" type="set" value="[rqfGroup, rqfVer20]"/>&#13;
        <object name="ReqList" class="tSComponent">&#13;
          <object name="Item1" class="tLimitReqFactory">&#13;
            <property name="wFlags" type="set" value="[rqfVer20]"/>&#13;
            <property name="FldName" type="string" value="НАЗВАНИЕ"/>&#13;
            <property name="LimitOp" type="identifier" value="slEqual"/>&#13;
            <object name="LoLimit" class="tLimitFactory_1v">&#13;
              <property name="wFlags" type="set" value="[]"/>&#13;
              <property name="fType" type="identifier" value="indASCII"/>&#13;
              <property name="fSpec" type="shortint" value="39"/>&#13;
              <property name="wSize" type="shortint" value="40"/>&#13;
              <property name="Data" type="widestring" value="Меню"/>&#13;
            </object>&#13;
          </object>&#13;
        </object>&#13;
      </object>&#13;
    </object>&#13;
    <object name="ParamsRec" class="TMemRecordFactory">&#13;
      <property name="RecName" type="string" value="Параметры"/>&#13;
      <object name="FieldsList" class="tSComponent">&#13;
        <object name="Item1" class="TRecordField_1v">&#13;
          <property name="FieldType" type="identifier" value="indLongInt"/>&#13;
          <property name="MaxLen" type="shortint" value="11"/>&#13;
          <property name="FldName" type="string" value="КОД"/>&#13;
          <property name="FullName" type="string" value="Код меню"/>&#13;
          <property name="Flag" type="set" value="[tfVisual]"/>&#13;
          <property name="VisFlag" type="set" value="[]"/>&#13;
          <property name="Data" type="shortint" value="7"/>&#13;
        </object>&#13;
      </object>&#13;
    </object>&#13;
  </Container>&#13;
</Request>
)";

// Holds the stored form fixed in both directions: the tree must write exactly the golden XML, and
// the golden XML must convert to exactly the bytes the tree writes. A changed default, property
// order or indent shows up here.
TEST(RequestStorageGolden, TheMenuRequestHasItsStreamAndItsXmlFile) {
  Owned<tRootReqFactory> root = MenuRequest();
  TMemoryStream binary;
  WriteComponentToStream(&binary, root.get());
  const std::string stream = BytesOf(binary);
  // 21 bytes: the 4 of the signature, the length byte 0x0F, 15 letters of the class name and a
  // zero byte for the empty component name. The length is passed explicitly, or the string would
  // end before that zero.
  EXPECT_EQ(stream.substr(0, 21), std::string("TPF0\x0FtRootReqFactory\0", 21));
  TMemoryStream xml;
  SaveRequestFactoryToXML(root.get(), xml);
  // The u8 literal keeps the text in UTF-8 whatever character set the compiler uses for plain
  // literals; the cast just lets the same bytes be compared as char.
  const std::string golden(reinterpret_cast<const char*>(kMenuRequestXml));
  EXPECT_EQ(BytesOf(xml), golden);
  // The golden file gives the golden stream, which reads back to an equal tree.
  auto doc = TXmlDocument::Parse(golden);
  // The converter gets the Container element, since Request around it is an envelope and no
  // component.
  EXPECT_EQ(
      ObjectXMLToBinary(doc->DocumentElement().ChildElement("Container"), kRequestTextClasses),
      stream);
  // The position still stands behind the bytes written above, so it goes back to 0 before the
  // read. The tree is then written once more, and equal bytes show that nothing was lost on the
  // way.
  binary.SetPosition(0);
  Owned<TComponent> back(ReadComponentFromStream(&binary, nullptr));
  TMemoryStream again;
  WriteComponentToStream(&again, back.get());
  EXPECT_EQ(BytesOf(again), stream);
  Owned<tRecord> params(As<TRecordFactory>(back->FindComponent("ParamsRec"))->RecoverRecord());
  ASSERT_NE(dynamic_cast<tMemRecord*>(params.get()), nullptr);
  EXPECT_EQ(params->GetAsIntegerByNumber(1), 7);
}

// Covers references between components, as distinct from ownership. The join item belongs to the
// root, while a condition and a field in another branch point to it. After loading, those pointers
// must lead to the one item read back and not to copies or null.
TEST_F(RequestStorage, AStoredJoinAndItsReferencesLoad) {
  Owned<tRootReqFactory> root(new tRootReqFactory());
  root->SetwFlags(rqfGroup | rqfVer20);
  root->SetTable("GUESTS");
  auto* item = static_cast<tRsItemFactory*>(Add(root.get(), new tRsItemFactory(), "RsItem"));
  item->SetNodeName("Гость");
  TComponent* path = Add(item, new TReqComponentList(), "Path");
  static_cast<tTransfInfo*>(Add(path, new tTransfInfo(), "Item1"))->SetTable("GUESTS");
  // The path is already a child of the item; this sets the property that refers to it as well.
  // Both must agree after loading.
  item->SetPath(path);
  TComponent* list = Add(root.get(), new TReqComponentList(), "ReqList");
  auto* distinct = static_cast<tLimitReqFactory*>(Add(list, new tLimitReqFactory(), "Item1"));
  distinct->SetwFlags(rqfVer20);
  distinct->SetLimitOp(slDistinct);
  TComponent* fields = Add(distinct, new TReqComponentList(), "FieldsList");
  auto* field = static_cast<tFieldInfo*>(Add(fields, new tFieldInfo(), "Item1"));
  field->SetFldName("AGE");
  field->SetRsItem(item);
  distinct->SetFuncFieldRsItem(item);
  TMemoryStream s;
  WriteComponentToStream(&s, root.get());
  // Freed after the stream has been written, so the stored form still has the item. The field on
  // the other side keeps no dangling pointer: its reference turns to null.
  FreeObject(item);  // a reference to a freed item is cleared
  EXPECT_EQ(field->RsItem(), nullptr);
  s.SetPosition(0);
  Owned<TComponent> back(ReadComponentFromStream(&s, nullptr));
  auto* backItem = As<tRsItemFactory>(back->FindComponent("RsItem"));
  ASSERT_NE(backItem, nullptr);
  EXPECT_EQ(backItem->NodeName(), "Гость");
  EXPECT_EQ(backItem->Path(), backItem->FindComponent("Path"));
  auto* backCondition =
      As<tLimitReqFactory>(As<TReqOwnerComponent>(back->FindComponent("ReqList"))->Child("Item1"));
  EXPECT_EQ(backCondition->FuncFieldRsItem(), backItem);
  auto* backField =
      As<tFieldInfo>(As<TReqOwnerComponent>(backCondition->Child("FieldsList"))->Child("Item1"));
  // The field sits two lists deeper than the item it names, so the reference is resolved across
  // branches of the tree.
  EXPECT_EQ(backField->RsItem(), backItem);
  // With false, mismatches with the database would mark nodes instead of raising an error.
  Owned<tRootReq> request(RecoverRequest(As<TRequestFactory>(back.get()), &connection, false));
  EXPECT_NE(request, nullptr);
}

TEST_F(RequestStorage, XmlAndRequestFilesGiveTheSameRequestBack) {
  Owned<tRootReq> request = Request();
  const std::vector<int32_t> rows = Rows(request.get());
  // Two empty results would compare equal and prove nothing, so the request must select something
  // first.
  ASSERT_FALSE(rows.empty());
  const std::string stream = Stream(request.get());

  const std::string xml = Xml(request.get());
  // A search from the back limited to position 0 succeeds only if the text starts with the
  // declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << xml;
  EXPECT_NE(xml.find("\n  <Container is=\"serialized object\""), std::string::npos) << xml;
  Owned<tRootReq> fromXml = FromXml(xml);
  ASSERT_NE(fromXml, nullptr);
  EXPECT_EQ(Rows(fromXml.get()), rows);
  EXPECT_EQ(Stream(fromXml.get()), stream);

  const std::string wrq = dir / "HOTEL.WRQ";
  PutRequest(request.get(), wrq, "Молодые");
  // A second entry in the same file must leave the first one readable. The load that follows asks
  // for МОЛОДЫЕ although the entry was stored as Молодые, so entry names ignore letter case.
  PutRequest(request.get(), wrq, "Второй");
  Owned<tRootReq> fromFile(LoadRequestFromResFile(&connection, wrq, "МОЛОДЫЕ"));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(Rows(fromFile.get()), rows);
  EXPECT_EQ(Stream(fromFile.get()), stream);
  Owned<TObject> loaded(LoadRequest(&connection, nullptr, false, wrq, "Второй"));
  EXPECT_EQ(Rows(loaded.get()), rows);
}

TEST_F(RequestStorage, ResourceEntriesAreMadeReplacedAndLookedFor) {
  Owned<tRootReq> request = Request();
  const std::string wrq = dir / "NEW.WRQ";
  PutRequest(request.get(), wrq, "Один");
  TResourceFile file;
  file.LoadFromFile(wrq);
  ASSERT_EQ(file.Count(), 1);
  // An entry holds the plain component stream, with nothing added in front or behind.
  EXPECT_EQ(file.Entry(0)->Data(), Stream(request.get()));
  Owned<tRootReq> other(CreateRequest(&connection, "GUESTS", GetSelectStr("ID", slEqual, 3)));
  // The same name in another letter case replaces the entry instead of adding one, so the count
  // stays 1 and the data are those of the new request.
  PutRequest(other.get(), wrq, "ОДИН");
  // Loaded anew, because the object in memory still holds the file as it was before the second
  // save.
  file.LoadFromFile(wrq);
  ASSERT_EQ(file.Count(), 1);
  EXPECT_EQ(file.Entry(0)->Data(), Stream(other.get()));
  EXPECT_EQ(ErrorText([&] { LoadRequestFromResFile(&connection, wrq, "Два"); }),
            Format(_SResourceNotFound, "Два", wrq.c_str()));
  tLimitReq* condition = static_cast<tLimitReq*>(other->Items().front());
  // A single condition is no request that can stand alone, so it is refused with its class name in
  // the message.
  EXPECT_EQ(ErrorText([&] { PutRequest(condition, wrq, "Три"); }),
            Format(_SBadRequestKind, "tLimitReq"));
}

TEST_F(RequestStorage, ALimitSetIsStoredAsARootOfTheSameBody) {
  Owned<tRootReq> request(
      CreateRequest(&connection, "GUESTS",
                    GetMinMaxInListSelectStr("AGE", slMax, GetSelectStr("ID", slLess, 10))));
  // The set belongs to its condition inside the request, so it is used here through a plain
  // pointer and not freed.
  tReqLimit* set = static_cast<tLimitReq*>(request->Items().at(0))->ReqLimit();
  ASSERT_NE(set, nullptr);
  const std::string wrq = dir / "SET.WRQ";
  PutRequest(set, wrq, "Набор");
  // The set was stored as tReqLimit but comes back as a tRootReq. Its rows must match those of a
  // request written directly with the set's own condition, ID below 10.
  Owned<tRootReq> loaded(LoadRequestFromResFile(&connection, wrq, "Набор"));
  ASSERT_NE(loaded, nullptr);
  Owned<tRootReq> plain(CreateRequest(&connection, "GUESTS", GetSelectStr("ID", slLess, 10)));
  EXPECT_EQ(Rows(loaded.get()), Rows(plain.get()));
}

// A value set whose members the request editor joined by OR (or negated)
// comes back meaning the same.
TEST_F(RequestStorage, AValueSetKeepsItsOperation) {
  Owned<tRootReq> request(CreateRequest(
      &connection, "GUESTS",
      GetMinMaxInListSelectStr("AGE", slMax,
                               GetSelectStr("ID", slLess, 3) + GetSelectStr("ID", slGreat, 18))));
  tReqLimit* set = static_cast<tLimitReq*>(request->Items().at(0))->ReqLimit();
  ASSERT_NE(set, nullptr);
  // Joined by opAnd, no ID is both below 3 and above 18. With opOr the members are 1, 2, 19 and
  // 20, and the negation set next turns that into 3 to 18. Losing either setting changes the
  // meaning of the set.
  set->SetlOper(opOr);
  set->SetCompl(true);
  Owned<TComponent> tree(factory::CreateFactoryByObject(request.get(), nullptr, ""));
  // Recovered strictly, so any mismatch with the database would raise an error here instead of
  // passing as a marked node.
  Owned<tRootReq> back(RecoverRequest(As<TRequestFactory>(tree.get()), &connection, true));
  tReqLimit* backSet = static_cast<tLimitReq*>(back->Items().at(0))->ReqLimit();
  ASSERT_NE(backSet, nullptr);
  EXPECT_EQ(backSet->lOper(), opOr);
  EXPECT_TRUE(backSet->Compl());
  EXPECT_EQ(Rows(back.get()), Rows(request.get()));
}

TEST_F(RequestStorage, ATableGoneIsLoggedAndGivesNoRequest) {
  std::string xml = Xml(Request().get());
  // The first GUESTS in the text is the root's table. XML has no length bytes, so a name can be
  // exchanged without touching anything else.
  xml.replace(xml.find("GUESTS"), 6, "NOSUCH");
  LogCapture log;
  // A missing root table is no exception for the caller: the result is null and the reason goes to
  // the log, as one message with the heading and the table's name on separate lines. The capture
  // must be in place before the load.
  EXPECT_EQ(FromXml(xml), nullptr);
  EXPECT_EQ(
      log.Count(std::string(_SRequestLoadErrors) + "\r\n" + Format(_SReqTableNotFound, "NOSUCH")),
      1);
}

TEST_F(RequestStorage, HostileAndMalformedXmlIsRefused) {
  const std::string secret = dir / "secret.txt";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before any XML refers to it.
  std::ofstream(secret) << "SECRET-CONTENT";
  const std::string xml = Xml(Request().get());
  const std::string entity =
      "<?xml version=\"1.0\"?><!DOCTYPE Request [<!ENTITY x SYSTEM \"file://" + secret +
      "\">]><Request><Container>&x;</Container></Request>";
  const std::string noContainer = "<?xml version=\"1.0\"?><Request><Other/></Request>";
  std::string otherClass = xml;
  otherClass.replace(otherClass.find("tRootReqFactory"), 15, "TDataModule");
  const std::string deep =
      "<Request><Container>" + std::string(5000, '<') + "</Container></Request>";
  EXPECT_EQ(ErrorText([&] { FromXml(noContainer); }), _SBadRequestFile);
  // The three texts are an entity that points to a local file, a root class that is no request
  // class, and a long run of opening brackets. Each must raise an error, and no error may contain
  // text from the local file, which exists and could be read if the entity were followed.
  for (const std::string& bad : {entity, otherClass, deep}) {
    std::string text = ErrorText([&] { FromXml(bad); });
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
  }
}

TEST_F(RequestStorage, DamagedRequestFilesGiveErrorsNeverACrash) {
  const std::string wrq = dir / "D.WRQ";
  Owned<tRootReq> small(CreateRequest(&connection, "GUESTS", GetSelectStr("ID", slEqual, 3)));
  PutRequest(small.get(), wrq, "A");
  TResourceFile file;
  file.LoadFromFile(wrq);
  const std::string good = file.SaveToBytes();
  // A stream that names a class outside the request classes.
  std::string foreign = good;
  // The replacement also has 15 letters, so the length byte in front stays right. The load
  // therefore fails because of the class and not because of a broken stream.
  foreign.replace(foreign.find("tRootReqFactory"), 15, "TNotARequestFac");
  file.LoadFromBytes(foreign, wrq);
  file.SaveToFile(wrq);
  EXPECT_EQ(ErrorText([&] { LoadRequestFromResFile(&connection, wrq, "A"); }),
            Format(_SNotAllowedInRequest, "TNotARequestFac"));
  int loaded = 0;
  // Each damaged copy of the good file goes through the disk and the normal load. It may load or
  // raise an Exception; any other exception leaves the test and fails it.
  ForEachDamagedCopy(good, {0x01, 0x80}, [&](const std::string& bad) {
    {
      // The inner block closes the stream, so all bytes are in the file before it is loaded.
      std::ofstream out(wrq, std::ios::binary | std::ios::trunc);
      out << bad;
    }
    try {
      Owned<tRootReq> r(LoadRequestFromResFile(&connection, wrq, "A"));
      ++loaded;
    } catch (Exception&) {
    }
  });
  EXPECT_GT(loaded, 0) << "flips in ignored bytes still load";
}

TEST_F(RequestStorage, NodeKindsComeBackAsStored) {
  struct Case {
    std::string limits;
    bool writesOper;  // lOper other than opAnd somewhere below the root
  } cases[] = {
      {GetListSelects(opAnd, false, ""), false},  // a group without members
      {GetSelectStr("ID", slEqual, 1) + GetSelectStr("ID", slEqual, 2) +
           GetSelectStr("ID", slEqual, 3),
       false},
      {GetListSelects(opOr, true, GetSelectStr("AGE", slLess, 30) + GetSelectStr("ID", slGreat, 9)),
       true},
  };
  for (const Case& c : cases) {
    Owned<tRootReq> request(CreateRequest(&connection, "GUESTS", c.limits));
    const std::string stream = Stream(request.get());
    // lOper and Compl are written just when they differ from their defaults. The third case sets
    // both, so one expectation serves for the two names; in the other cases neither may appear.
    EXPECT_EQ(stream.find("lOper") != std::string::npos, c.writesOper) << c.limits;
    EXPECT_EQ(stream.find("Compl") != std::string::npos, c.writesOper) << c.limits;
    Owned<tRootReq> back = FromXml(Xml(request.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Stream(back.get()), stream) << c.limits;
    EXPECT_EQ(Rows(back.get()), Rows(request.get()));
  }
  // An empty group selects nothing by itself and could be lost without changing the rows, so the
  // node is looked for directly.
  Owned<tRootReq> empty(CreateRequest(&connection, "GUESTS", GetListSelects(opAnd, false, "")));
  Owned<tRootReq> back = FromXml(Xml(empty.get()));
  auto* group = dynamic_cast<tLogicReq*>(back->Items().at(0));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->Items().empty());
  Owned<tRootReq> ordered(CreateRequest(&connection, "GUESTS", cases[1].limits));
  back = FromXml(Xml(ordered.get()));
  // The three conditions differ only in their value. Finding 1, 2, 3 at positions 0, 1, 2 shows
  // that storing keeps the order of the members.
  ASSERT_EQ(back->Items().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const tLimit* lo = static_cast<tLimitReq*>(back->Items()[i])->LoLimit();
    // GetValueAddr is not a const method, hence the cast. ID is a long field, so its value is read
    // as 32 bits.
    EXPECT_EQ(*static_cast<const int32_t*>(const_cast<tLimit*>(lo)->GetValueAddr()), i + 1);
  }
}

TEST_F(RequestStorage, ALimitByARequestThatNoLongerFitsFailsItsSetUp) {
  for (const char* table : {"GUESTS", "NOSUCH"}) {
    TLimitByReqFactory_1v f;
    f.SetFieldName("ID");
    f.SetTableName(table);
    auto* inner = new tRootReqFactory();
    // The inner request factory becomes a component of f and is freed with it at the end of each
    // turn. It needs the name Request to be found as the limit's request.
    f.InsertComponent(inner);
    inner->SetName("Request");
    inner->SetTable(table);
    // With a table that exists the limit comes back holding its own request, the field name and
    // the lfVirtual flag. With NOSUCH the same call raises an error, joined by a single "\r" and
    // not by the "\r\n" of the log message.
    if (std::string(table) == "GUESTS") {
      Owned<tLimit> limit(f.RecoverLimit(&connection));
      auto* byReq = dynamic_cast<TLimitByReq*>(limit.get());
      ASSERT_NE(byReq, nullptr);
      ASSERT_NE(byReq->Request(), nullptr);
      EXPECT_EQ(byReq->FieldName(), "ID");
      EXPECT_TRUE(byReq->HasFlag(lfVirtual));
      continue;
    }
    EXPECT_EQ(ErrorText([&] { Owned<tLimit> limit(f.RecoverLimit(&connection)); }),
              std::string(_SReqNotMatchSchema) + "\r" + Format(_SReqTableNotFound, "NOSUCH"));
  }
}

TEST_F(RequestStorage, APathThroughATableGoneMarksItsNode) {
  // The path leaves GUESTS by ID and enters a table the database does not have. The root's own
  // table is fine, so just this one node fails.
  const std::string limits =
      GetSelectStr("ID", slEqual, 1, GetTransferInfo({"GUESTS", "ID", "ID", "NOSUCH"}));
  Owned<TComponent> read;
  {
    // Document and stream end with this block; the component tree read from them stands on its own
    // and is recovered twice below.
    auto doc = TXmlDocument::ParseText(RootRequestText("GUESTS", limits));
    TMemoryStream s;
    ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses, s);
    s.SetPosition(0);
    read.reset(ReadComponentFromStream(&s, nullptr));
  }
  auto* factory = As<TRequestFactory>(read.get());
  // Lenient recovery keeps the node but marks it invalid, and the root with it. The reason is
  // collected in the factory's mismatch list, where a caller can read it without catching
  // anything.
  Owned<tRootReq> lenient(RecoverRequest(factory, &connection, false));
  ASSERT_NE(lenient, nullptr);
  ASSERT_EQ(lenient->Items().size(), 1u);
  EXPECT_TRUE(lenient->Items()[0]->Invalid());
  EXPECT_TRUE(lenient->Invalid());
  EXPECT_EQ(factory->MismatchList(),
            std::vector<std::string>{Format(_SReqTableNotFound, "NOSUCH")});
  // Marked nodes stay in the tree until this call removes them, so a lenient request still
  // contains its broken node before validation.
  ValidateRequest(lenient.get());
  EXPECT_TRUE(lenient->Items().empty()) << "validation drops the node";
  // The same factory can be used again. With true the first recovery's silent mismatch becomes an
  // error carrying the same reason.
  EXPECT_EQ(ErrorText([&] { RecoverRequest(factory, &connection, true); }),
            std::string(_SReqNotMatchSchema) + "\r" + Format(_SReqTableNotFound, "NOSUCH"));
}

// The factory has no field name here, so the number follows from the comparison. 0 is given for
// slEqual and slFullTextSearch, -1 for slNone and the two property tests. A FieldsList child, even
// an empty one, turns slEqual's 0 into -1.
TEST_F(RequestStorage, AConditionWithoutAFieldNameGetsItsFieldNumberFromItsTest) {
  struct Case {
    RequestType op;
    bool fieldsList;
    int16_t field;
  } cases[] = {
      {slEqual, false, 0},          {slEqual, true, -1},           {slNone, false, -1},
      {slExistProperty, false, -1}, {slAbsentProperty, false, -1}, {slFullTextSearch, false, 0},
  };
  for (const Case& c : cases) {
    // The root lives on the stack while its list and conditions are allocated and owned through
    // InsertComponent, so each turn frees its whole tree.
    tRootReqFactory root;
    root.SetTable("GUESTS");
    auto* list = new TReqComponentList();
    root.InsertComponent(list);
    list->SetName("ReqList");
    auto* condition = new tLimitReqFactory();
    list->InsertComponent(condition);
    condition->SetName("Item1");
    condition->SetLimitOp(c.op);
    if (c.fieldsList) {
      auto* fields = new TReqComponentList();
      condition->InsertComponent(fields);
      fields->SetName("FieldsList");
    }
    Owned<tRootReq> request(RecoverRequest(&root, &connection, false));
    ASSERT_EQ(request->Items().size(), 1u);
    EXPECT_EQ(static_cast<tLimitReq*>(request->Items()[0])->FieldNo(), c.field) << int(c.op);
  }
}

TEST_F(RequestStorage, TheDefaultRequestFileLiesBesideTheDatabase) {
  std::string file, title;
  GetDefaultName(file, title, Request().get());
  // The title takes the table's description Гости from the schema and not its name GUESTS.
  EXPECT_EQ(title, "Запрос (Гости)");
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file.substr(file.size() - 4), ".WRQ");
  // Everything before the last slash is the folder, which must already exist for a save to that
  // default name to work.
  const std::string folder = file.substr(0, file.rfind('/'));
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << file;
}

TEST_F(RequestStorage, ABareNodeComesBackBare) {
  Owned<tRootReq> request(CreateRequest(&connection, "GUESTS", GetSelectStr("ID", slEqual, 1)));
  // The level sits in the high byte of the flags, 0x100 >> 8 = 1, and the low byte with the flag
  // bits is 0. Null as the second argument puts the node at the end, so it is found at index 1.
  request->InsertBefore(new tRequest(0x100), nullptr);  // access level 1
  const std::string stream = Stream(request.get());
  EXPECT_NE(stream.find("TRequestFactory"), std::string::npos);
  Owned<tRootReq> back = FromXml(Xml(request.get()));
  ASSERT_EQ(back->Items().size(), 2u);
  EXPECT_EQ(back->Items()[1]->ClassName(), "tRequest");
  EXPECT_EQ(back->Items()[1]->Flags() >> 8, 1);
  EXPECT_EQ(Stream(back.get()), stream);
}

// Lets the first write of a save fail, then the second and so on, each time followed by a
// simulated crash, until a save gets through. After every turn the file must be entirely the old
// or entirely the new one.
TEST_F(RequestStorage, AFailedSaveThenACrashLeavesTheOldFileOrTheNew) {
  const std::string wrq = dir / "C.WRQ";
  Owned<tRootReq> first(CreateRequest(&connection, "GUESTS", GetSelectStr("ID", slEqual, 1)));
  Owned<tRootReq> second(CreateRequest(&connection, "GUESTS", GetSelectStr("ID", slEqual, 2)));
  PutRequest(first.get(), wrq, "A");
  TResourceFile file;
  file.LoadFromFile(wrq);
  // The bytes of both permitted outcomes are worked out beforehand. The new state is made by
  // changing the entry in memory, so the file on disk stays the old one.
  const std::string before = file.SaveToBytes();
  file.Entry(0)->Data() = Stream(second.get());
  const std::string after = file.SaveToBytes();
  bool saved = false;
  int failed = 0;
  // The limit of 50 ends the loop even if no save ever succeeds; the check of saved after it then
  // fails the test.
  for (uint64_t n = 1; !saved && n < 50; ++n) {
    {
      os::FaultFileSystem fs;
      // The faulty file system is in force just for this block, so the check below reads the file
      // through the normal one.
      os::ScopedFileSystem scope(&fs);
      fs.FailWrite(n);
      try {
        PutRequest(second.get(), wrq, "A");
        saved = true;
      } catch (EOSError&) {
        ++failed;
      }
      // The crash follows a successful save too: what PutRequest has reported as saved must
      // survive it.
      ASSERT_EQ(fs.SimulateCrash(), 0);
    }
    TResourceFile now;
    now.LoadFromFile(wrq);
    const std::string bytes = now.SaveToBytes();
    // After a failed save the old bytes are demanded and after a successful one the new; a mixture
    // or a damaged file would match neither.
    EXPECT_TRUE(bytes == (saved ? after : before)) << "write " << n;
    if (!saved) {
      PutRequest(first.get(), wrq, "A");  // back to the old file for the next turn
    }
  }
  EXPECT_TRUE(saved);
  // Without at least one failed write the loop would have tested nothing but a plain save.
  EXPECT_GT(failed, 0);
}

TEST_F(RequestStorage, AFlagsByteWithoutAMemberCannotBeStored) {
  // 0x40 lies in the low byte, where each bit must have a named member to be written as a set.
  // This one has none, so making the factory already raises the error, with the value in decimal
  // as 64.
  tRequest node(0x40);
  EXPECT_EQ(
      ErrorText([&] { Owned<TComponent> f(factory::CreateFactoryByObject(&node, nullptr, "")); }),
      Format(_SUnknownReqFlags, 64));
}

}  // namespace
