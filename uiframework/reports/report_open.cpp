// Opening reports and checking their group totals.
#include "uiframework/reports/report_open.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_conv.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/reports/report_params.h"
#include "uiframework/reports/rwf_build.h"
#include "uiframework/reports/rwf_events.h"

namespace {

void OpenFileByDefault(void* data, TComEvent& event) {
  auto* d = static_cast<tEvent_ReportStream*>(data);
  (void)event;
  // A stream that a handler has already put into Result is kept; the file is opened only when
  // there is none.
  if (d->Result == nullptr) d->Result = new TFileStream(d->Name, fmOpenRead | fmShareDenyWrite);
}

// A new root without table above a first node that has one.
void CorrectRoot(tFDCollection* nodes) {
  // An empty collection passes this test too and gets a root, which happens when the first node
  // was invalid and took the whole tree with it.
  if (nodes->Count() > 0 && nodes->Item(0)->Table() == nullptr) return;
  auto* root = new tFDItem(nodes, nullptr, NewTransInfo(1));
  if (nodes->Count() > 0) nodes->Item(0)->Chief = root;
  // Inserted at the front rather than added with AddNode, since the root has to be the first node
  // for the pre-order to hold.
  nodes->AtInsert(0, root);
}

}  // namespace

Owned<TStream> GetReadStreamByName(TCustomConnection* Connection, const std::string& Name) {
  tEvent_ReportStream data{Connection, Name, nullptr};
  try {
    SendEventEx(GetAppEventList(), kEvReportStream, &data,
                ProcToEventHandler(&data, &OpenFileByDefault));
  } catch (...) {
    // The stream is not yet in an Owned here, so one that was opened before the failure has to be
    // freed by hand.
    if (data.Result != nullptr) FreeObject(data.Result);
    throw;
  }
  return Owned<TStream>(data.Result);
}

std::string SubRWFFileName(const tFSCol* Report, const std::string& Name) {
  // Needs Report->FileName, which OpenRForm sets after building the model.
  if (Report == nullptr || PathStyle(Name) <= 1) return Name;
  return ExtractFilePath(Report->FileName) + Name;
}

tFSCol* OpenRForm(TCustomConnection* Connection, const std::string& Name, TStream* Stream,
                  bool& Mismatch) {
  Mismatch = false;
  Owned<TStream> own;
  // A stream opened here is held by own and freed on return; a stream passed in stays with the
  // caller.
  if (Stream == nullptr) {
    own = GetReadStreamByName(Connection, Name);
    Stream = own.get();
  }
  if (Stream == nullptr) {  // a handler took the event and gave no stream
    Mismatch = true;
    return nullptr;
  }
  Owned<tFSColFactory> root(ReadRWFFactory(*Stream));
  if (root == nullptr) {
    Mismatch = true;
    return nullptr;
  }
  // Held by Owned until the final release, so an error in any later step frees the report.
  Owned<tFSCol> report(BuildReport(Connection, root.get(), true));
  report->FileName = Name;
  tFDCollection* nodes = report->Nodes();
  // Must come before the rebuild: it creates the parameter record when there is none, and
  // ReCreateParamRec does nothing without one.
  nodes->InsertTechFields();
  TObject* schema = GetIConnection(Connection)->GetDBSchemaSpecObject();
  nodes->ReCreateParamRec(schema);
  for (int i = 0; i < nodes->Count(); ++i) {
    tFDItem* node = nodes->Item(i);
    if ((node->Flags & nfInvalid) != 0) Mismatch = true;
    auto* request = dynamic_cast<tRequest*>(node->Request);
    if (request == nullptr) continue;
    InstallChiefNodesParamsSupport(node, request);
    ReSetRequest(request);
    if ((request->Flags() & rqfInvalid) != 0) Mismatch = true;
    ValidateRequest(request);
  }
  // Runs backwards because FreeNode also removes the descendants, which lie behind the node; the
  // indexes still to come are not shifted.
  for (int i = nodes->Count() - 1; i >= 0; --i) {
    if ((nodes->Item(i)->Flags & nfInvalid) != 0) report->FreeNode(nodes->Item(i));
  }
  CorrectRoot(nodes);
  for (int l = 0; l < report->Count(); ++l) {
    tFFStr* line = report->Line(l);
    for (int k = 0; k < line->Count(); ++k) {
      auto* total = dynamic_cast<tRFGroupTotal*>(line->Field(k));
      // Totals with a missing node are skipped, since GetGroupTotalNodesInfo raises an error for
      // them.
      if (total == nullptr || total->GrpNode == nullptr || total->SrcNode == nullptr) continue;
      tGroupTotalCheck check = GetGroupTotalNodesInfo(total->GrpNode, total->SrcNode);
      // Codes 2 and 3 only produce a notice and leave Mismatch as it is; code 1 gives no notice
      // here. Positions are shown from 1, so l = 0 and k = 2 read "строка 1, поле 3".
      if (check.Code == 2 || check.Code == 3) {
        NotifyInvalid(report.get(),
                      Format("Неправильно работающий итог: строка %d, поле %d, ", l + 1, k + 1) +
                          BadGroupTotalNodesMsg(check) + ".");
      }
    }
  }
  return report.release();
}

tFSCol* OpenRWF(TCustomConnection* Connection, const std::string& Name, TStream* Stream) {
  bool mismatch = false;
  Owned<tFSCol> report(OpenRForm(Connection, Name, Stream, mismatch));
  // On a mismatch the report, if there is one, is freed by Owned as the error leaves. Callers that
  // want the reduced report use OpenRForm and look at Mismatch themselves.
  if (mismatch) throw ELog(EError(_SReportNotMatchDB), 1);
  return report.release();
}

// ---- group totals

namespace {

constexpr char kCheckOpening[] = "Проверка корректности узлов отчёта для вычисления итогов. ";

bool TotalsFollow(const tFDItem* node) {
  switch (node->Link) {
    case slEqual:
    case slCodeAll:
    case slRootAll:
    case slInList:
      return true;
    case slNone:
      // An slNone link is accepted only directly below the root; deeper down, or on the root
      // itself, it is refused.
      return node->Chief != nullptr && node->Chief->Chief == nullptr;
    default:
      return false;
  }
}

// The first node of the chain that a request names, found while a copy of
// the request is set up.
struct ChainWatch {
  tFDItem* asking;
  const std::vector<tFDItem*>* chain;
  tFDItem* found = nullptr;
  static intptr_t Answer(void* self, int16_t kind, const std::string& name, int32_t index) {
    auto* w = static_cast<ChainWatch*>(self);
    tUpLinkInfo info;
    if (w->found == nullptr && GetUpLinkInfo(name, w->asking, info)) {
      for (tFDItem* n : *w->chain) {
        if (n == info.Node) w->found = n;
      }
    }
    // The name is still answered in the usual way, so the validation goes on as it would without
    // the watch. Only the first hit is kept.
    return ChiefNodesParamFI(w->asking, kind, name, index);
  }
};

}  // namespace

// Climbs from Source to Group, then tests the links and after them the requests, so code 3 wins
// over code 2. For Group G, its child A and A's child B as Source, way is B, A and chain is B, A,
// G. With Source equal to Group the way is empty and the result is code 0.
tGroupTotalCheck GetGroupTotalNodesInfo(tFDItem* Group, tFDItem* Source) {
  if (Group == nullptr) {
    throw ELog(EError(std::string(kCheckOpening) + "Управляющий узел не задан."), 1);
  }
  if (Source == nullptr) {
    throw ELog(EError(std::string(kCheckOpening) + "Узел-источник не задан."), 1);
  }
  std::vector<tFDItem*> way;  // Source up to (not including) Group
  tFDItem* n = Source;
  for (; n != nullptr && n != Group; n = n->Chief) way.push_back(n);
  // The climb passed the root without meeting Group. Beyond this point each node of the way has a
  // chief, so the Upper reported with code 3 is never nil.
  if (n == nullptr) return {1, Source, Group};
  for (tFDItem* w : way) {
    if (!TotalsFollow(w)) return {3, w, w->Chief};
  }
  std::vector<tFDItem*> chain = way;
  chain.push_back(Group);
  // Group's own request is not examined, but a request below that names Group counts, as Group is
  // in chain. A reference to a node above Group is not reported.
  for (tFDItem* w : way) {
    if (w->Request == nullptr) continue;
    // The watch is installed in a copy, so the node's own request keeps its field callback.
    Owned<TObject> copy(CopyReq(w->Request));
    auto* root = dynamic_cast<tRootReq*>(copy.get());
    if (root == nullptr) continue;
    ChainWatch watch{w, &chain};
    root->SetFieldInfo(tFieldInfoMethod{&ChainWatch::Answer, &watch});
    ValidateRequest(root);
    if (watch.found != nullptr) return {2, w, watch.found};
  }
  return {};
}

std::string LinkKindDisplayName(RequestType Link) {
  // slNone has its own text; for the others the enum value is the offset into the request strings,
  // so the order of RequestType and of those strings must agree.
  return Link == slNone ? "альтернативный узел" : ReqString(1536 + Link);
}

std::string BadGroupTotalNodesMsg(const tGroupTotalCheck& Check) {
  switch (Check.Code) {
    case 1:
      return "узел-источник не подчинён управляющему";
    case 2:
      // The temporary strings live until Format returns, which keeps the c_str pointers valid.
      // Node and Upper must both be set for codes 2 and 3, as GetGroupTotalNodesInfo does.
      return Format("запрос узла \"%s\" содержит ссылку на поле вышестоящего узла \"%s\"",
                    Check.Node->GetVName().c_str(), Check.Upper->GetVName().c_str());
    case 3: {
      return Format("узел \"%s\" связан с вышестоящим \"%s\" видом связи \"%s\"",
                    Check.Node->GetVName().c_str(), Check.Upper->GetVName().c_str(),
                    LinkKindDisplayName(Check.Node->Link).c_str());
    }
    default:
      return {};
  }
}
