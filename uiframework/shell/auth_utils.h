// Helpers of the older rights scheme that the authorization over "USERS"
// and "TAB_RTS" shares with the rights administration: the access category
// of a level, the users of the current user's department, and whether the
// logged-in user typed a given login or password.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TCustomConnection;

// Asks for the limit text that selects the users of the current user's
// department (data: TEvent_GetDepartUsersSelectStr).
inline constexpr std::string_view kEvGetDepartUsersSelectStr = "5307NOTJU";
struct TEvent_GetDepartUsersSelectStr {
  TCustomConnection* Connection;
  std::string SelectStr;
};
// The connection attributes that hold the enciphered login and password
// while a user is logged in through TCommonAuthorization.
inline constexpr char kLoginAttr[] = "25CNTEB6L";
inline constexpr char kPasswordAttr[] = "2UVG5RBQ5";

// "5307NOTJU"; empty when nobody answers.
std::string GetDepartUsersSelectStr(TCustomConnection* Connection);
// 255 for a level of 0 or less or a schema without "S_ACCESS" or without
// its field "КатгДоступ"; otherwise
// the greatest "КатгДоступ" of the "S_ACCESS" records whose "Уровень" is
// at least Level, and 0 when there is none.
int32_t GetUserAccessCategory(TCustomConnection* Connection, int32_t Level);
// Whether the connection's attribute holds the text enciphered; false
// without the attribute.
bool IsCurrentUserLogin(TCustomConnection* Connection, const std::string& Login);
bool IsCurrentUserPassword(TCustomConnection* Connection, const std::string& Password);

class TDataSet;
// An administrator sets another user's password: only while the logged-in
// user has level 0 and User is not empty. An empty "Логин" raises logged
// EError "Не указан логин."; the new hash is posted, and a failed post puts
// the previous hash back and passes on.
void SetUserPasswordByAdministrator(TDataSet* User, const std::string& Password);
