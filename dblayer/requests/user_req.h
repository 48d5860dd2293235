// Conditions of registered kinds (days of the week, match by a group of
// fields, comparison of fields, ...): a `tUserReq` node has no behaviour of
// its own. Each of its operations is an event sent to the node itself; the
// handler object of its kind, installed on the node, answers. A node without
// handlers stays valid after the path check, applies nothing and copies
// bare.
//
// The registry of kinds (identifier, caption, the check whether a table can
// take the kind) is filled by the kinds when the database library loads.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dblayer/requests/requests.h"

class tMAB;
struct tRFDescr;

// The protocol of user requests: events sent by a node to itself.
inline constexpr std::string_view kEvUserReqSetUp = "D8MTJR78Z";
inline constexpr std::string_view kEvUserReqReCalc = "5SED6H4S3";
inline constexpr std::string_view kEvUserReqApply = "EAEMJBWJ7";
inline constexpr std::string_view kEvUserReqCopy = "CHYORPU9F";
inline constexpr std::string_view kEvUserReqCanChangeParam = "1X6DQ5W8J";
inline constexpr std::string_view kEvUserReqInit = "D7CVQC5F7";
inline constexpr std::string_view kEvUserReqEdit = "FQLJNQA2B";
inline constexpr std::string_view kEvUserReqVisParams = "TVG5OQCZ";
inline constexpr std::string_view kEvUserReqForEach = "WXZ6BSDQ";
// Sent to the application list: a kind prepares a node of its identifier.
inline constexpr std::string_view kEvUserReqPrepare = "15HGAFUIB";
// The framework's request editor (the default of the edit event).
inline constexpr std::string_view kEvAppEditRequest = "ADEGSU2W6";

class tUserReq;

// Data of the apply event: the handler narrows or replaces Result and sets
// Applied; Failed reports an error.
struct tUserReqApplyData {
  tMAB* Result = nullptr;
  bool Applied = false;
  bool Failed = false;
};
struct tUserReqCanChangeData {
  std::string Name;
  const tRFDescr* Descr = nullptr;
  int16_t Mode = 0;
  bool Result = true;
};
struct tUserReqEditData {
  tUserReq* Req = nullptr;
  int32_t X = 0;
  int32_t Y = 0;
  int16_t Mode = 0;
  TObject* Owner = nullptr;
};
struct tUserReqVisData {
  bool Flag = false;
  std::string Text;
};
struct tUserReqForEachData {
  tReqProc Proc = nullptr;
  void* Data = nullptr;
};
struct tUserReqPrepareData {
  tUserReq* Req = nullptr;
  bool NotPrepared = true;
};

class tUserReq : public tRequest {
  KALO_CLASS(tUserReq, tRequest)
 public:
  // Flags | rqfUser.
  tUserReq(uint16_t flags, const std::string& kindId);

  // The path check, then the set-up event.
  void SetUp() override;
  void ReCalc();
  // Without a path: LocalApply. With one: the kind works on a fresh
  // variable that is carried back along the path; then always true.
  bool Apply(tMAB*& r) override;
  // The apply event on `r`; a kind that reports Failed raises a logged
  // EError. Answers Applied.
  bool LocalApply(tMAB*& r);
  TRequestVisParams GetVisParams(bool flag) override;
  // Calls proc once with an empty limit variable and the node.
  void ForEachLimit(tLimitProc proc, void* data) override;
  void ForEach(tReqProc proc, void* data) override;
  void InitInstance();
  // A new node of the same flags and kind, equipped by the kind (the
  // caller owns it); none when a kind refused the copy.
  tUserReq* CopyInstance();
  bool EditRequest(int32_t x, int32_t y, int16_t mode, TObject* owner);
  bool CanChangeParam(const std::string& name, const tRFDescr* descr, int16_t mode);

  const std::string& KindId() const { return kindId_; }

 private:
  static void default_usrreqEditRequest(void* self, TComEvent& event);
  std::string kindId_;
};

// Asks the kinds (on the application list) to equip `req`; true when a
// kind of its identifier did.
bool PrepareUserReq(tUserReq* req);

// A registered kind: identifier, caption and the test whether a table can
// take conditions of the kind (none: every table).
using tUserReqCheck = bool (*)(TObject* table);
struct tUserReqInfo {
  std::string Id;
  std::string Caption;
  tUserReqCheck Check = nullptr;
};

// Appends a kind (no check for duplicates).
void RegisterUserReq(const std::string& id, const std::string& caption, tUserReqCheck check);
// Removes the first kind with that identifier (exact comparison).
void UnRegisterUserReq(const std::string& id);
// The registered kinds in order of registration.
const std::vector<tUserReqInfo>& UserReqKinds();
