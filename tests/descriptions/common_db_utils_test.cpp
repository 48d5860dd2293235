/*
 * Tests three lookups: the project id, taken from a bus handler or else from a marker resource;
 * the connection of an object, supplied by a bus handler; and the table and key of the network
 * address directory, found in a schema. Markers and handlers are registered outside the test
 * objects, so the tests take them back; a leftover could change later results.
 */
#include "descriptions/common_db_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "tests/descriptions/schema/schema_test_util.h"

namespace {

// The project marker of the program for the length of a test.
class ProjectMarker {
 public:
  // The tests give each marker a scope of its own, so the resource is removed before another is
  // registered under the same name.
  explicit ProjectMarker(const std::string& data) {
    RegisterModuleResource(kMainModule, RT_RCDATA, kProjectMarkerResource, data);
  }
  ~ProjectMarker() { RemoveModuleResource(kMainModule, RT_RCDATA, kProjectMarkerResource); }
};

std::string Marker(uint8_t low, uint8_t high) {
  // The id is little-endian at bytes 38 and 39: low 0x34 and high 0x12 give 0x1234. The 0x5A
  // filler makes a read at a wrong offset show up as a wrong id.
  std::string data(kProjectMarkerSize, '\x5A');
  data[38] = static_cast<char>(low);
  data[39] = static_cast<char>(high);
  return data;
}

TEST(CommonDBUtils, ProjectIdFromTheMarker) {
  EXPECT_EQ(GetProjectId(), 0);
  EXPECT_FALSE(HasProjectId());
  {
    ProjectMarker marker(Marker(0x34, 0x12));
    EXPECT_EQ(GetProjectId(), 0x1234);
    EXPECT_TRUE(HasProjectId());
  }
  {
    // A longer marker is read the same; a shorter one is damaged.
    ProjectMarker marker(Marker(0x07, 0x00) + "tail");
    EXPECT_EQ(GetProjectId(), 7);
  }
  // 39 bytes hold the low half of the id but not the high one; that must throw, not give half an
  // id.
  for (size_t size : {0, 1, 38, 39}) {
    ProjectMarker marker(Marker(1, 0).substr(0, size));
    EXPECT_THROW(GetProjectId(), EError) << size;
  }
}

void AnswerProject(void*, TComEvent& event) {
  static_cast<tEvent_GetProjectId*>(event.Data)->Id = 41;
  event.Handled = true;
}

TEST(CommonDBUtils, HandlerAnswersProjectId) {
  ProjectMarker marker(Marker(5, 0));
  SetupAppEventHandler(kEvGetProjectId, ProcToEventHandler(&AnswerProject), true);
  // The handler's 41 wins over the marker's 5; once it is unregistered, the marker counts again.
  EXPECT_EQ(GetProjectId(), 41);
  SetupAppEventHandler(kEvGetProjectId, ProcToEventHandler(&AnswerProject), false);
  EXPECT_EQ(GetProjectId(), 5);
}

void AnswerConnection(void* connection, TComEvent& event) {
  auto* rec = static_cast<tEvent_ExtractConnection*>(event.Data);
  // Asked about the connection itself, it fills in nothing. Unlike AnswerProject, it leaves
  // Handled alone.
  if (rec->Object != connection) rec->Connection = static_cast<TObject*>(connection);
}

TEST(CommonDBUtils, Connection) {
  Owned<TSBaseClass> served = MakeOwned<TSBaseClass>();
  Owned<TSBaseClass> connection = MakeOwned<TSBaseClass>();
  // Starts non-null so that the check below proves a failed lookup clears it.
  TObject* found = served.get();
  EXPECT_FALSE(TryExtractConnection(served.get(), found));
  EXPECT_EQ(found, nullptr);
  try {
    ExtractConnection(served.get());
    ADD_FAILURE();
  } catch (const ECantExtract& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Не удалось извлечь соединение с БД.\r", 0), 0u);
  }
  TComEventHandler handler = ProcToEventHandler(connection.get(), &AnswerConnection);
  SetupAppEventHandler(kEvExtractConnection, handler, true);
  EXPECT_EQ(ExtractConnection(served.get()), connection.get());
  // The handler would answer for a null Object too, since null differs from connection, yet a null
  // argument must still throw.
  EXPECT_THROW(ExtractConnection(nullptr), ECantExtract);
  SetupAppEventHandler(kEvExtractConnection, handler, false);
}

}  // namespace

namespace {

TEST(CommonDBUtils, NetworkAddressDirectory) {
  // Two tables are near misses: LOOSE lacks a primary key and the address in ROOMS is not unique.
  // STATIONS meets both conditions and comes last, so the search must pass over the others.
  Owned<SchemaOfSpecs> schema(new SchemaOfSpecs);
  TTableSpec* loose = schema->AddTable("LOOSE");  // no primary key
  SchemaOfSpecs::AddField(loose, kNetAddrName, false)->IndexType = IndexType_Unique;
  TTableSpec* rooms = schema->AddTable("ROOMS");  // the address is not unique
  SchemaOfSpecs::AddField(rooms, "НОМЕР", true);
  SchemaOfSpecs::AddField(rooms, kNetAddrName, false)->IndexType = IndexType_NonUnique;
  TTableSpec* stations = schema->AddTable("STATIONS");
  SchemaOfSpecs::AddField(stations, "КОДСТАНЦ", true);
  SchemaOfSpecs::AddField(stations, kNetAddrName, false)->IndexType = IndexType_Unique;

  // Filled beforehand to show that a failed search empties both.
  std::string table = "x", key = "y";
  EXPECT_FALSE(GetNetAddrDir(schema.get(), table, key)) << "no domain";
  EXPECT_EQ(table + key, "");

  Owned<TDomainSpec> domain(new TDomainSpec);
  domain->set_Name(kNetAddrName);
  domain->set_DataTypeSpec(CreateDataTypeSpecByDataType(indLongInt));
  domain->get_DataTypeSpec()->SetTypeId(indLongInt);
  schema->domains.push_back(domain.get());
  EXPECT_FALSE(GetNetAddrDir(schema.get(), table, key)) << "not a Word";

  // The schema holds a pointer to this domain, so the new type takes effect without adding the
  // domain again.
  domain->set_DataTypeSpec(CreateDataTypeSpecByDataType(indWord));
  domain->get_DataTypeSpec()->SetTypeId(indWord);
  ASSERT_TRUE(GetNetAddrDir(schema.get(), table, key));
  EXPECT_EQ(table, "STATIONS");
  EXPECT_EQ(key, "КОДСТАНЦ");
  EXPECT_FALSE(GetNetAddrDir(nullptr, table, key));
}

}  // namespace
