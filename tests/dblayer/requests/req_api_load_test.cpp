// Stored requests: missing and damaged resources, and the check that binds
// a request to its table.
#include "dblayer/requests/req_api_load.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sys/resources.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "tests/dblayer/requests/limit_values.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

constexpr TModuleHandle kModule = 0x5A45;

class StoredRequests : public ::testing::Test {
 protected:
  TObject* Schema() { return db.e.db->Schema(); }
  TObject* AgeRoot() {
    tRootReq* root = NewRootReq(db.Guests(), rqAnd);
    NewRequest(root, slGreat, nullptr, gAge, IntLimit(30), nullptr);
    root->SetUp();
    return root;
  }
  RequestDb db;
};

TEST_F(StoredRequests, MissingAndDamagedResourcesNameTheRequest) {
  EXPECT_EQ(ErrorText<EError>([&] { LoadRequestRF(kModule, Schema(), "", "НЕТТАКОГО"); }),
            "Не удается загрузить запрос.\r\rзапрос: \"НЕТТАКОГО\"");
  // Cut short, an unknown stored type, and plain garbage.
  for (const std::string& bytes :
       {std::string("\x01", 1), std::string("\x37\x13\x00\x00", 4), std::string(40, '\xFF')}) {
    RegisterModuleResource(kModule, RT_OBJECT, "ПОРЧА", bytes);
    EXPECT_EQ(ErrorText<EError>([&] { LoadRequestRF(kModule, Schema(), "", "Порча"); }),
              "Не удается загрузить запрос.\r\rзапрос: \"Порча\"");
  }
  RemoveModuleResource(kModule, RT_OBJECT, "ПОРЧА");
}

TEST_F(StoredRequests, CheckLoadReqBindsToTheTable) {
  TObject* req = AgeRoot();
  TObject* kept = req;
  CheckLoadReq(Schema(), "", "R", req);  // validates only
  EXPECT_EQ(req, kept);
  CheckLoadReq(Schema(), "GUESTS", "R", req);  // its own table: no transfer
  EXPECT_EQ(req, kept);
  EXPECT_EQ(static_cast<tRootReq*>(req)->Table(), db.Guests());
  // ROOMS has no ВОЗР: the request cannot serve it and is freed.
  EXPECT_EQ(ErrorText<EError>([&] { CheckLoadReq(Schema(), "ROOMS", "R", req); }),
            "Запрос не может быть использован для таблицы.\r\rзапрос: \"R\"\rтаблица: \"ROOMS\"");
  EXPECT_EQ(req, nullptr);
  EXPECT_EQ(ErrorText<EError>([&] { CheckLoadReq(Schema(), "", "R", req); }),
            "Не удается загрузить запрос.\r\rзапрос: \"R\"");
}

}  // namespace
