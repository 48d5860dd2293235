// The request tree of a loaded request factory tree (req_factories.h),
// built against the schema of a connection.
#pragma once

#include <functional>
#include <string>

#include "uiframework/requests/req_factories.h"

class TCustomConnection;
class tRootReq;

inline constexpr char _SReqNotMatchSchema[] =
    "Ошибка при построении запроса: заданый набор ограничений не соответствует схеме БД:";
inline constexpr char _SReqTableNotFound[] = "Не найден описатель таблицы \"%s\".";
inline constexpr char _SReqFieldNotFound[] = "Не найдено поле \"%s\" в описателе таблицы \"%s\".";
inline constexpr char _SReqValueNotSupported[] =
    "Тип значения границы \"%s\" не поддерживается при построении запроса.";
inline constexpr char _SReqTooDeep[] = "Вложенность запроса превышает %d уровней.";

// Request nodes below the root nest at most this deep (groups and value
// sets alike); a deeper node is left out with the notice _SReqTooDeep.
inline constexpr int kMaxRequestDepth = 32;

// Builds the request of Root (a tRootReqFactory) against the connection's
// schema, collecting the notices of nodes that do not fit it. A condition's
// value set (ReqLimit) becomes its sub-request, recovered the same way over
// the condition's table; its field list (FieldsList) becomes the group of
// fields of the condition, numbered in that table. Strict: any
// notice or an invalid tree frees the tree and raises a logged EError
// _SReqNotMatchSchema, CR and the notices one a line. Not strict: the tree
// is returned set up (invalid nodes marked), or nil when its table is
// missing. The notices stay in Root's MismatchList until the next call.
// The caller owns the result. A connection without a schema
// raises EInterfaceNotSupported.
tRootReq* RecoverRequest(TRequestFactory* Root, TCustomConnection* Connection, bool Strict);

// The path of a list of tTransfInfo steps (a TransferList or a report
// node's TransfInfo) over Schema; nil without list or steps. Last becomes
// the last step's table name. A step whose table Schema lacks stays without
// table, a field the table lacks is -1; each such gets Notice.
PTransferInfo RecoverTransferPath(TObject* Schema, TComponent* List, std::string& Last,
                                  const std::function<void(std::string)>& Notice);
