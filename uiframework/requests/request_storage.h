// Requests stored outside the program: the XML request file (a document
// "Request" whose element "Container" holds the serialized-object XML of
// the request's factory tree, object_xml.h) and the request file (".WRQ") of
// a database, a resource file (core/sys/resource_file.h) whose RCDATA
// entries each hold the component stream of one request under its name.
//
// Both come from outside (shared database folders, mail): the XML parser
// takes no DTD and no outside entities, and a component stream from either
// may create only the classes of kRequestTextClasses.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/stream.h"

class TComponent;
class TCustomConnection;
class TObject;
class TRequestFactory;
class tRootReq;

inline constexpr char _SBadRequestFile[] = "Неверный формат файла запроса.";
inline constexpr char _SResourceNotFound[] = "Не найден ресурс \"%s\" в файле ресурсов \"%s\"";
inline constexpr char _SBadRequestKind[] =
    "Ошибка при сохранении запроса: неверный тип запроса - \"%s\".";
inline constexpr char _SBadLoadTarget[] = "GetRequest: неверный тип запроса - \"%s\"";
inline constexpr char _SRequestLoadErrors[] = "При загрузке запроса произошли следующие ошибки:";
inline constexpr char _SRequestPartlyOpened[] =
    "Запрос будет открыт частично, из-за несоответствия структуре БД";
inline constexpr char _SRequestNotFullyUsable[] =
    "Запрос не может быть полностью использован для данной таблицы";
inline constexpr char _SNotAllowedInRequest[] = "Класс \"%s\" не допускается в файле запроса.";

// Writes the XML request file of a request's factory tree (root
// tRootReqFactory) at Stream's position: UTF-8, indented by 2.
void SaveRequestFactoryToXML(TComponent* Factory, TStream& Stream);
// Writes the XML request file of a root or a limit set (saved as the root
// of the same body) at Stream's position: UTF-8, indented by 2.
void SaveRequestToXML(TObject* Request, TStream& Stream);
// The same into a file, replaced whole (a crash leaves the old file or the
// new one).
void SaveRequestToXML(TObject* Request, const std::string& FileName);

// Reads an XML request file and recovers its request (SafeRecoverRequest
// with the log): nil when its table is gone. Raises EError _SBadRequestFile
// without "Container", EInvalidCast when the stream's root is no request
// factory, and the errors of the parser and the stream reader.
tRootReq* LoadRequestFromXMLStream(TCustomConnection* Connection, TStream& Stream);

// Recovers a request without failing on names that no longer match the
// schema: with Log the mismatches go to the program log under
// _SRequestLoadErrors; a request whose table is gone is nil.
tRootReq* SafeRecoverRequest(TCustomConnection* Connection, TRequestFactory* Factory, bool Log);

// The default request file of the request's table (the database's folder,
// its name, ".WRQ") and the title "Запрос (<long name of the table>)".
void GetDefaultName(std::string& FileName, std::string& Title, TObject* Request);

// Stores the component stream of Component as the RCDATA entry ResName of
// the resource file (made when missing; an entry of that name in any
// language is replaced). The file is replaced whole.
void SaveComponentToResFile(TComponent* Component, const std::string& FileName,
                            const std::string& ResName);
// Reads the component of entry ResName (EError _SResourceNotFound when
// the file has none); references resolve against Components. A class
// outside kRequestTextClasses raises EError _SNotAllowedInRequest; a
// damaged file EResFileError, a damaged stream EReadError.
TComponent* LoadComponentFromResFile(TComponent* Owner, const std::string& FileName,
                                     const std::string& ResName,
                                     const std::vector<TComponent*>& Components = {});
// The factory tree of Object stored under ResName.
void SaveObjectToResFile(TObject* Object, const std::string& FileName, const std::string& ResName);
// The request of entry ResName, recovered without raising on mismatches.
tRootReq* LoadRequestFromResFile(TCustomConnection* Connection, const std::string& FileName,
                                 const std::string& ResName,
                                 const std::vector<TComponent*>& Components = {});

// Fits a loaded request (owned from here; nil is returned as it is) to
// Existing as LoadRequest does; the attached request joins by the loaded
// root's operation with LoadedOperation, else by Existing's. The caller owns
// the result.
TObject* FitLoadedRequest(TObject* Existing, tRootReq* Loaded, bool Attach, bool LoadedOperation);
// Stores a root (or a limit set, as the root of the same body) under
// ResName; another node raises EError _SBadRequestKind.
void PutRequest(TObject* Request, const std::string& FileName, const std::string& ResName);
// Loads the request under ResName. Without Existing it is the result. With
// one it takes the existing root's field-information method, is checked
// against the schema (a dialog when it fits only partly) and moved onto
// the existing request's table; with Attach the result is a copy of
// Existing with the loaded request attached by Existing's operation,
// without it the loaded root (or, for an existing limit set, a limit set
// under its condition). The caller owns the result.
TObject* LoadRequest(TCustomConnection* Connection, TObject* Existing, bool Attach,
                     const std::string& FileName, const std::string& ResName,
                     const std::vector<TComponent*>& Components = {});
