// The request tree of a loaded request factory tree (req_factories.h),
// built against the schema of a connection.
#pragma once

#include "uiframework/requests/req_factories.h"

class TCustomConnection;
class tRootReq;

inline constexpr char _SReqNotMatchSchema[] =
    "Ошибка при построении запроса: заданый набор ограничений не соответствует схеме БД:";
inline constexpr char _SReqTableNotFound[] = "Не найден описатель таблицы \"%s\".";
inline constexpr char _SReqFieldNotFound[] = "Не найдено поле \"%s\" в описателе таблицы \"%s\".";
inline constexpr char _SReqValueNotSupported[] =
    "Тип значения границы \"%s\" не поддерживается при построении запроса.";
inline constexpr char _SReqPartNotSupported[] =
    "Вложенные запросы и списки полей не поддерживаются при построении запроса.";

// Builds the request of Root (a tRootReqFactory) against the connection's
// schema, collecting the notices of nodes that do not fit it. Strict: any
// notice or an invalid tree frees the tree and raises a logged EError
// _SReqNotMatchSchema, CR and the notices one a line. Not strict: the tree
// is returned set up (invalid nodes marked), or nil when its table is
// missing. The caller owns the result. A connection without a schema
// raises EInterfaceNotSupported.
tRootReq* RecoverRequest(TRequestFactory* Root, TCustomConnection* Connection, bool Strict);
