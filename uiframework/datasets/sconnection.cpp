/*
 * Keeps a connection's link, session and named features in step with its connect and disconnect,
 * and counts nested transactions. Connecting opens the physical connection first, then builds the
 * parts one after another, announcing the schema spec and each new part on the application's event
 * list. A part holds a pointer back to its connection and, when destroyed, has itself removed from
 * the connection's fields. Transaction calls at the outermost level travel through an event on the
 * connection, while nested ones go straight to the step that does the work.
 */
#include "uiframework/datasets/sconnection.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

// Empty pieces are kept: "A||B" gives "A", "" and "B", and an empty text gives one empty name, so
// the caller has to skip them.
std::vector<std::string> SplitFeatures(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

}  // namespace

// --- Companions ---

TDBConnectionPart::TDBConnectionPart(TMeridConnection* Connection) : connection_(Connection) {
  // Ties the part's life to the connection: the destructor below still calls into the connection,
  // so the part must go before it does.
  InstallEventHandler(Connection, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDBConnectionPart::~TDBConnectionPart() { connection_->ForgetPart(this); }

TDBLink::TDBLink(TMeridConnection* Connection)
    : TDBConnectionPart(Connection), params_(MakeOwned<TStringList>()) {
  // The link takes its own copy of the parameter lines, so later edits to the connection's list
  // reach a link only when DoConnect builds a new one.
  params_->AddStrings(*Connection->ConnectParams());
}

// --- TMeridConnection ---

TMeridConnection::TMeridConnection(TComponent* AOwner)
    : TCustomConnection(AOwner),
      triggerContainer_(new TTriggerContainer(this)),
      connectParams_(MakeOwned<TStringList>()),
      features_(MakeOwned<TStringList>()) {
  // SyncFeatures looks names up with Find, which needs a sorted list.
  features_->SetSorted(true);
  features_->SetDuplicates(dupError);
}

// The link, session, features and trigger container free themselves on the
// connection's own destruction events.
TMeridConnection::~TMeridConnection() = default;

// Runs from the part's base destructor, so Part serves only as an address to compare and must not
// be used as a link, session or feature.
void TMeridConnection::ForgetPart(TDBConnectionPart* Part) {
  if (dbLink_ == Part) dbLink_ = nullptr;
  if (dbSession_ == Part) dbSession_ = nullptr;
  int at = features_->IndexOfObject(Part);
  if (at >= 0) features_->Delete(at);
}

HRESULT TMeridConnection::QueryInterface(const TGUID& iid, void** out) {
  if (iid == ITriggerContainer::IID) return triggerContainer_->QueryInterface(iid, out);
  return QueryInterfaceOf<>(this, iid, out);
}

void TMeridConnection::Prepare(std::string_view id, TObject* object) {
  TEvent_MeridConnection_Prepare data{this, object};
  SendEvent(GetAppEventList(), id, &data);
}

void TMeridConnection::DoConnect() {
  PhysConnection_Connect();
  Prepare(kEvPrepareSchemaSpec, GetDBSchemaSpecObject());
  // DoDisconnect leaves the link in place, so a reconnect finds the old one here and replaces it.
  if (dbLink_ != nullptr) FreeObject(dbLink_);
  dbLink_ = new TDBLink(this);
  Prepare(kEvPrepareDBLink, dbLink_);
  if (dbSession_ != nullptr) FreeObject(dbSession_);
  dbSession_ = new TDBSession(this);
  Prepare(kEvPrepareDBSession, dbSession_);
  SyncFeatures();
}

void TMeridConnection::SyncFeatures() {
  std::vector<std::string> wanted = SplitFeatures(connectParams_->Values(kDBFeaturesParam));
  auto isWanted = [&](const std::string& name) {
    for (const std::string& w : wanted) {
      if (AnsiSameText(w, name)) return true;
    }
    return false;
  };
  // Runs backwards so that a deletion does not shift entries still to be visited. The entry goes
  // before the object is freed, so ForgetPart then finds nothing to delete.
  for (int i = features_->Count() - 1; i >= 0; --i) {
    if (isWanted(features_->Get(i))) continue;
    TObject* feature = features_->GetObject(i);
    features_->Delete(i);
    FreeObject(feature);
  }
  for (const std::string& name : wanted) {
    int at;
    // Features kept from an earlier connect stay as they are, and a repeated name such as the
    // second "A" in "A|B|A" is skipped before the list could raise on a duplicate.
    if (name.empty() || features_->Find(name, at)) continue;
    auto* feature = new TDBFeature(this, name);
    Prepare(kEvPrepareDBFeature, feature);
    features_->AddObject(name, feature);
  }
}

void TMeridConnection::DoDisconnect() {
  // The session goes while the physical connection is still open; link and features outlive the
  // disconnect.
  if (dbSession_ != nullptr) FreeObject(dbSession_);
  PhysConnection_Disconnect();
}

void TMeridConnection::BeginTransaction(const std::vector<std::string>& Tables) {
  if (transactionLevel_ > 0) {
    Begin(Tables);
    return;
  }
  TEvent_MeridConnection_StartTransaction data{Tables};
  SendEventEx(this, kEvStartTransaction, &data, ProcToEventHandler(this, &BeginStep));
}

void TMeridConnection::BeginStep(void* self, TComEvent& event) {
  static_cast<TMeridConnection*>(self)->Begin(
      static_cast<TEvent_MeridConnection_StartTransaction*>(event.Data)->Tables);
}

void TMeridConnection::Begin(const std::vector<std::string>& Tables) {
  Contract(transactionLevel_ < 65535, "Слишком глубокая вложенность транзакций");
  // The level rises only after this call returns, so a begin that throws leaves the count
  // unchanged.
  DoBeginTransaction(Tables);
  ++transactionLevel_;
}

void TMeridConnection::FinishTransaction(TFinishTransactionMode Mode) {
  Contract(transactionLevel_ > 0, "Нет открытой транзакции");
  if (transactionLevel_ > 1) {
    Finish(Mode);
    return;
  }
  // The event carries a pointer to this byte, and FinishStep reads the mode back through it, so
  // both must agree on the one-byte type.
  uint8_t mode = Mode;
  SendEventEx(this, kEvFinishTransaction, &mode, ProcToEventHandler(this, &FinishStep));
}

void TMeridConnection::FinishStep(void* self, TComEvent& event) {
  static_cast<TMeridConnection*>(self)->Finish(
      static_cast<TFinishTransactionMode>(*static_cast<uint8_t*>(event.Data)));
}

void TMeridConnection::Finish(TFinishTransactionMode Mode) {
  try {
    DoFinishTransaction(Mode);
  } catch (...) {
    // A failed rollback still closes the level. A failed commit at level 1 stays at 1 if
    // KeepsLevelAfterFailedCommit says so, which lets the caller still roll back; otherwise it
    // drops to 0.
    if (Mode == ftmRollback || !KeepsLevelAfterFailedCommit()) --transactionLevel_;
    throw;
  }
  --transactionLevel_;
}

int64_t TMeridConnection::GetNextSequenceValue(const std::string& Name1, const std::string& Name2) {
  // The result starts at 0, which is what the caller gets if no handler sets Value.
  TEvent_MeridConnection_GetNextSequenceValue data{this, Name2, Name1, 0};
  SendEvent(this, kEvGetNextSequenceValue, &data);
  return data.Value;
}

void TMeridConnection::DoBeginTransaction(const std::vector<std::string>&) {}
void TMeridConnection::DoFinishTransaction(TFinishTransactionMode) {}
int64_t TMeridConnection::DoGetNextSequenceValue(const std::string&) { return 0; }

// --- Free routines ---

bool TryGetDBLink(TObject* Connection, TDBLink*& Link) {
  // Link comes out null both for an object of another class and for a connection that has not yet
  // built its link.
  auto* c = As<TMeridConnection>(Connection);
  Link = c != nullptr ? c->DBLink() : nullptr;
  return Link != nullptr;
}

TDBLink* GetDBLink(TObject* Connection) {
  TDBLink* link = nullptr;
  Contract(TryGetDBLink(Connection, link), "У соединения нет связи с БД");
  return link;
}

// Unlike the link, the session is also missing after a disconnect, until the next connect.
bool TryGetDBSession(TObject* Connection, TDBSession*& Session) {
  auto* c = As<TMeridConnection>(Connection);
  Session = c != nullptr ? c->DBSession() : nullptr;
  return Session != nullptr;
}

TDBSession* GetDBSession(TObject* Connection) {
  TDBSession* session = nullptr;
  Contract(TryGetDBSession(Connection, session), "У соединения нет сессии БД");
  return session;
}
