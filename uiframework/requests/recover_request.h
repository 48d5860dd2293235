// The request tree of a loaded request factory tree (req_factories.h),
// built against the schema of a connection.
#pragma once

#include <functional>
#include <string>

#include "descriptions/db_const.h"
#include "uiframework/requests/req_factories.h"

class TCustomConnection;
class tRequest;
class tRootReq;

inline constexpr char _SReqNotMatchSchema[] =
    "Ошибка при построении запроса: заданый набор ограничений не соответствует схеме БД:";
inline constexpr char _SReqTableNotFound[] = "Не найден описатель таблицы \"%s\".";
inline constexpr char _SReqFieldNotFound[] = "Не найдено поле \"%s\" в описателе таблицы \"%s\".";
inline constexpr char _SReqValueNotSupported[] =
    "Тип значения границы \"%s\" не поддерживается при построении запроса.";
inline constexpr char _SReqValueNotInCodePage[] = "Значение \"%s\" нельзя искать в базе данных: %s";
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
// _SReqNotMatchSchema, CR and the notices one a line, but a text value
// that the engine's code page cannot hold raises ERequestValueRefused
// (request_text.h) _SReqValueNotInCodePage naming the value instead. Not strict: the tree
// is returned set up (invalid nodes marked), or nil when its table is
// missing. The notices stay in Root's MismatchList until the next call.
// The caller owns the result. A connection without a schema
// raises EInterfaceNotSupported.
tRootReq* RecoverRequest(TRequestFactory* Root, TCustomConnection* Connection, bool Strict);

// Where the pieces of a bigger tree send the texts of names that no longer
// match the schema.
using TReqReportProc = std::function<void(const std::string&)>;

// The path of a stored transfer list (its tTransfInfo children) against
// Schema; nil without a list or without steps. A table the schema lacks
// leaves its step without table and a field the table lacks gives -1, each
// reported with _SReqTableNotFound / _SReqFieldNotFound; "Текст" is the
// text field (the field count + 1). Last (when given) gets the last step's
// table name.
PTransferInfo BuildDbTransferInfo(TObject* Schema, TComponent* List, const TReqReportProc& Report,
                                  std::string* Last = nullptr);

// The node of a stored sub-request (any request factory) over Table, for a
// node that owns it (the additional request of a user request): a stored
// limit set keeps its own table when the schema has it (otherwise a report
// and no members). Nothing is set up; what does not fit is reported. The
// caller owns the node.
tRequest* RecoverSubRequest(TRequestFactory* Factory, TCustomConnection* Connection, TObject* Table,
                            const TReqReportProc& Report);
