// The request API, stored requests: a request kept as a resource of stored
// objects (type 55) in a program module, read with the object library's
// stream and checked against the database and the table it is meant for.
#pragma once

#include <string>

#include "core/sys/resources.h"

class TObject;

// The request stored under `reqName` in `module`, checked by CheckLoadReq
// (the caller owns it). A missing, unreadable or damaged resource, or one
// that holds no request, raises the EError "Не удается загрузить запрос"
// naming the request. `schema` must be given.
TObject* LoadRequestRF(TModuleHandle module, TObject* schema, const std::string& tableName,
                       const std::string& reqName);
// Prunes what cannot be applied in the current database; none (before or
// after) raises the load error naming the request. With a table name the
// request moves to that table when it is another one; when it cannot, it
// is freed, `req` becomes none and the EError "Запрос не может быть
// использован для таблицы" naming both is raised. Neither error is logged.
void CheckLoadReq(TObject* schema, const std::string& tableName, const std::string& reqName,
                  TObject*& req);
