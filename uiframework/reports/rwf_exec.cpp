// The report executor: preparation, the body loop, line choice, page heads
// and feet, and sub-reports.
#include "uiframework/reports/rwf_exec.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/trusted_code.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "lib/progress/progress_events.h"
#include "lib/textout/print_escape.h"
#include "platform/classes/stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/reports/calc_context.h"
#include "uiframework/reports/field_output.h"
#include "uiframework/reports/photo_tables.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/report_params.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/shell/shell_utils.h"

namespace {

int gMaxSubReportDepth = 16;

// A dot in a folder name is no extension: "a.b/list" becomes "a.b/list.RPT", while "a.b/list.rwf"
// also becomes "a.b/list.RPT". A name without a dot just gets ext appended, so an empty name
// yields ext alone.
std::string ChangeExt(const std::string& name, const std::string& ext) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
  return name.substr(0, dot) + ext;
}

// Relies on the numeric type codes forming one unbroken range from indShortInt to indExtended. The
// parameter copying below asks this before it hands values to NumericConvert.
bool Numeric(uint8_t type) { return type >= indShortInt && type <= indExtended; }

// Field numbers start at 1, so 0 stands for "no parameter record" and callers test for a result
// above zero.
int ParamField(tIARecord* params, const char* alias) {
  return params != nullptr ? params->FieldFromName(alias) : 0;
}

}  // namespace

int MaxSubReportDepth() { return gMaxSubReportDepth; }
void SetMaxSubReportDepth(int Depth) { gMaxSubReportDepth = Depth; }

// ---- tFDItemDS

void tFDItemDS::EventListChange(const std::string& id, TEventInfo* entry) {
  TSBaseClass::EventListChange(id, entry);
  // The entry of each item event is kept in its own member, so Send needs no lookup by name for
  // every record. A null entry switches the event off again.
  const std::pair<std::string_view, TEventInfo**> cached[] = {
      {kEvItemPrepare, &prepare_},     {kEvItemBuild, &build_},
      {kEvItemScan, &scan_},           {kEvItemNum, &num_},
      {kEvItemRowId, &rowId_},         {kEvItemFree, &free_},
      {kEvItemAggregate, &aggregate_}, {kEvItemUseField, &useField_},
      {kEvItemFieldAddr, &fieldAddr_}};
  for (const auto& [name, slot] : cached) {
    if (id == name) *slot = entry;
  }
}

// Without a listener data stays as the caller filled it, so the initial values in the methods
// below are also their answers when nobody listens.
void tFDItemDS::Send(TEventInfo* entry, void* data) {
  if (entry != nullptr) SendEventDirectly(reinterpret_cast<TObject*>(entry), data);
}

// RunItem is set by PrepareExec and cleared by FreeStates; between the two the chief's item can be
// reached from its node.
tFDItemDS* tFDItemDS::ChiefItem() const {
  return Node->Chief != nullptr ? Node->Chief->RunItem : nullptr;
}

void tFDItemDS::BuildDataPrepare() {
  tEvent_RunItem data{this};
  Send(prepare_, &data);
}

// Opens the set and, if some field needs records, reads the first one. A node with RecUsers of 0
// keeps kItemHasRecord without a scan, so its set passes through the walk once as a whole; it gets
// no kItemNewRecord, and BuildFDNode therefore builds nothing below it.
void tFDItemDS::BuildData() {
  Built = true;
  tEvent_RunItem data{this};
  Send(build_, &data);
  State |= kItemSetOpen | kItemHasRecord | kItemNewSet;
  RunNumber = 0;
  // An empty set has no current record to wait on.
  if (Node->RecUsers > 0 && !ItemScan()) State &= ~kItemHasRecord;
}

bool tFDItemDS::ItemScan() {
  if ((State & kItemSetEnded) != 0) return false;
  // Both flags start at 1, so an unanswered scan means "no record, set ended". A provider may
  // clear NoRecord and leave LastRecord set: the last row then carries kItemNewRecord and
  // kItemSetEnded in the same step. ClearStepMarks drops the ended mark, so a scan in a later step
  // asks the provider again and must again be told that there is no record.
  tEvent_ItemScan data{this, 1, 1};
  Send(scan_, &data);
  const bool read = data.NoRecord == 0;
  if (read) {
    State |= kItemNewRecord;
    ++RunNumber;
  }
  if (data.LastRecord != 0) State |= kItemSetEnded;
  return read;
}

int64_t tFDItemDS::ItemNum() {
  // Starts from the number of records read so far, which is the result when the provider gives no
  // count.
  tEvent_ItemValue data{this, RunNumber};
  Send(num_, &data);
  return data.Value;
}

int64_t tFDItemDS::GetRowId() {
  tEvent_ItemValue data{this, 0};
  Send(rowId_, &data);
  return data.Value;
}

void tFDItemDS::CalcAggrFunc(tFDItemDS* Group, int Field, void* Result, FunCalcType Func) {
  tEvent_ItemAggregate data{this, Group, Field, Result, Func};
  Send(aggregate_, &data);
}

void tFDItemDS::RegisterUsedField(const std::string& FieldName) {
  tEvent_ItemUseField data{this, FieldName};
  Send(useField_, &data);
}

char* tFDItemDS::FieldAddr(int Field) {
  tEvent_ItemFieldAddr data{Node, Field, nullptr};
  Send(fieldAddr_, &data);
  return data.Address;
}

// Does nothing for an item that is not built, so the walk may call it repeatedly on the same
// subtree. Built, marks and holds are reset before the free event goes out.
void tFDItemDS::FreeData() {
  if (!Built) return;
  Built = false;
  State &= 0x7FF0;
  HoldCount = 0;
  FieldHolds = 0;
  tEvent_RunItem data{this};
  Send(free_, &data);
}

// HoldCount on the chief counts the items below it that still need its current record.
// TuningSubTree does not move the chief on while the count is above zero, so each lock needs its
// UnLockOwnerRec or the chief's set stops advancing.
void tFDItemDS::LockOwnerRec() {
  if (tFDItemDS* chief = ChiefItem()) ++chief->HoldCount;
}

void tFDItemDS::UnLockOwnerRec() {
  tFDItemDS* chief = ChiefItem();
  if (chief != nullptr && chief->HoldCount > 0) --chief->HoldCount;
}

// ---- tRWFExec

tRWFExec::tRWFExec(uint8_t Flag) : Flag(Flag) {}

tRWFExec::~tRWFExec() {
  // Has to come first: it clears the back pointers in the report's nodes, lines and fields, so the
  // report must still exist. The report itself goes last, and only if it is owned.
  FreeStates();
  calc_.reset();
  for (const std::string& name : embedded_) SDeleteFile(name);
  for (auto& [name, sub] : subs_) FreeObject(sub);
  if (ownsReport_ && report_ != nullptr) FreeObject(report_);
}

void tRWFExec::EventListChange(const std::string& id, TEventInfo* entry) {
  TSBaseClass::EventListChange(id, entry);
  if (id == kEvItemMade) itemMade_ = entry;
  if (id == kEvSubExecMade) subMade_ = entry;
  if (id == kEvSubExecRun) subRun_ = entry;
  if (id == kEvRunStart) runStart_ = entry;
}

// Setting the same report again changes only the ownership. A different report frees the previous
// one if that was owned.
void tRWFExec::SetReport(tFSCol* Report, bool Owns) {
  if (ownsReport_ && report_ != nullptr && report_ != Report) FreeObject(report_);
  report_ = Report;
  ownsReport_ = Owns;
}

tFDItemDS* tRWFExec::ItemOf(const tFDItem* Node) const {
  return Node != nullptr ? Node->RunItem : nullptr;
}

// The model holds plain pointers into items_, lines_ and fields_, and it may outlive them. They
// are set to null before the vectors destroy the objects, and PrepareExec calls this before it
// builds a new set.
void tRWFExec::FreeStates() {
  if (report_ != nullptr) {
    for (int i = 0; i < report_->Nodes()->Count(); ++i)
      report_->Nodes()->Item(i)->RunItem = nullptr;
    for (int l = 0; l < report_->Count(); ++l) {
      tFFStr* line = report_->Line(l);
      line->State = nullptr;
      for (int k = 0; k < line->Count(); ++k) line->Field(k)->State = nullptr;
    }
  }
  fields_.clear();
  lines_.clear();
  items_.clear();
}

void tRWFExec::CreateDefVis() {
  ownProgress_ = CreateProgressWindowDef("Подождите", "Выполнение печатной формы", false, 2000);
  if (ownProgress_ != nullptr) ownProgress_->SetSwitch(2, true);
  SetProgress(ownProgress_.get(), true);
}

std::string tRWFExec::GetDefaultResultName() const {
  return ChangeExt(report_ != nullptr ? report_->FileName : std::string(), ".RPT");
}

std::string tRWFExec::PageTitle(int Page) { return GetCalcCtx()->PageTitle(Page); }

// Made on first use and dropped by StartExec, so nothing calculated in one run is carried into the
// next.
tRWFCalcCtx* tRWFExec::GetCalcCtx() {
  if (calc_ == nullptr) calc_ = std::make_unique<tRWFCalcCtx>(this);
  return calc_.get();
}

// The bytes go to the output as a block of their own at once, ahead of the line that is still
// being formed; the returned reference goes into that line's text. The name is remembered so that
// the destructor can delete the file.
std::string tRWFExec::EmbedBinaryStream(const std::string& Bytes) {
  embedded_.push_back(GetTempFileName(std::string(), "rpt"));
  const std::string name = ExtractFileName(embedded_.back());
  WriteLine(EmbeddedBlock(name, Bytes));
  return EmbeddedReference(name);
}

// Line and number count from 1; both stay 0 for a field that is not in the report.
void tRWFExec::FieldPlace(const tARField* Field, int& Line, int& Number) const {
  Line = Number = 0;
  for (int l = 0; l < report_->Count(); ++l) {
    for (int k = 0; k < report_->Line(l)->Count(); ++k) {
      if (report_->Line(l)->Field(k) == Field) {
        Line = l + 1;
        Number = k + 1;
      }
    }
  }
}

// Builds what stays the same over several runs: the document, the run-time items and the line and
// field states. The order matters: items exist before chief fields are registered, registration is
// complete before the prepare event, and StartExec must follow before each Execute. RunSubReport
// relies on this split to run a prepared executor again.
void tRWFExec::PrepareExec() {
  Contract(report_ != nullptr, "Отчет для выполнения не задан");  // a caller's slip
  tFDCollection* nodes = report_->Nodes();
  // The document and its pages.
  firstPage_ = 1;
  doc_ = MakeOwned<grTAbsDoc>(tDocUserProc::Bind<&tRWFExec::PrintRpForm>(this),
                              tDocWriteProc::Bind<&tRWFExec::WriteLine>(this));
  tIARecord* params = nodes->ParamRec();
  if (const int k = ParamField(params, kFirstPageAlias); k > 0) {
    const int64_t first = params->GetAsIntegerByNumber(static_cast<int16_t>(k));
    if (first > 0) firstPage_ = static_cast<int>(first);
  }
  doc_->SetPageNumber(firstPage_);
  int footLines = 0;
  bool heads = false;
  formWidth_ = 0;
  for (int l = 0; l < report_->Count(); ++l) {
    tFFStr* line = report_->Line(l);
    if (line->Kind == vPageUlStr) ++footLines;
    if (line->Kind == vPageHlStr || line->Kind == vHeadLnStr) heads = true;
    int width = 0;
    for (int k = 0; k < line->Count(); ++k) width += line->Field(k)->VisLen;
    // The widest line counts, with each line capped at 80: widths of 60 and 95 give 80.
    // PrintRpForm uses the result to place the page title at the right.
    formWidth_ = std::max(formWidth_, std::min(width, 80));
  }
  grTPage& page = doc_->Page();
  const int length = report_->PageSize != 0 ? report_->PageSize : DefaultSizePage;
  // Leaves room for the page feet: a length of 60 with three vPageUlStr lines puts the foot at 57.
  // More foot lines than the page is long give 0, not a negative number.
  page.FootLine = static_cast<uint8_t>(std::max(0, length - footLines));
  // A sub-report's lines become lines of its caller's page: it has no
  // pages of its own.
  if ((report_->Flags & efNoPaging) != 0 || Depth > 0) {
    doc_->SetFlags(kDocHeadFirst | kDocFootLast);
    page.Length = kUnlimitedPage;
    page.FormFeed = 0;
    if (!heads) doc_->SetFlags(doc_->Flags() & ~(kDocHeadFirst | kDocHeadNext));
  } else {
    page.Length = static_cast<uint8_t>(length);
  }
  // Use counters; who uses run-time values as parameters.
  report_->SetNFlags();
  tFDItem* rootNode = nodes->Count() > 0 ? nodes->Item(0) : nullptr;
  for (int i = 0; i < nodes->Count(); ++i) {
    tFDItem* node = nodes->Item(i);
    node->Flags &= ~nfParUse;
    if (node->Request == nullptr) continue;
    // The request is checked on a copy because SetFieldInfo receives the address of a local
    // object. The copy dies in the same pass, so the node's own request never points at it.
    Owned<TObject> copy(CopyReq(node->Request));
    auto* root = dynamic_cast<tRootReq*>(copy.get());
    if (root == nullptr) continue;
    struct Watch {
      tFDItem* root;
      tIARecord* params;
      bool runValue = false;
      static intptr_t Answer(void* self, int16_t kind, const std::string& name, int32_t index) {
        auto* w = static_cast<Watch*>(self);
        // Besides passing the question on to ChiefNodesParamFI, this notes whether the request
        // reads a parameter marked kParamSetDuringRun. RunSubReport sets that mark on parameters
        // fed by fields of the calling report.
        const int k = w->params != nullptr ? w->params->FieldFromName(name) : 0;
        if (k > 0 && (w->params->FieldSpecific(static_cast<int16_t>(k)) & kParamSetDuringRun) != 0)
          w->runValue = true;
        return ChiefNodesParamFI(w->root, kind, name, index);
      }
    } watch{rootNode, params};
    root->SetFieldInfo(tFieldInfoMethod{&Watch::Answer, &watch});
    if (ValidateRequest(root) || watch.runValue) node->Flags |= nfParUse;
  }
  // Run-time items, one a node in node order.
  FreeStates();
  for (int i = 0; i < nodes->Count(); ++i) {
    tFDItem* node = nodes->Item(i);
    items_.emplace_back(new tFDItemDS(this, node));
    node->RunItem = items_.back().get();
    // Each chief up the chain counts the new item: for A over B over C, A ends with 2 and B with
    // 1. Chiefs must come before their subordinates in node order, since one without an item yet
    // is passed over.
    for (tFDItem* up = node->Chief; up != nullptr; up = up->Chief) {
      if (up->RunItem != nullptr) ++up->RunItem->Descendants;
    }
    // Raised before any field is registered or prepared, so a listener can subscribe to the item's
    // own events in time to receive those calls.
    if (itemMade_ != nullptr) {
      tEvent_ItemMade data{node->RunItem, Connection};
      SendEventDirectly(reinterpret_cast<TObject*>(itemMade_), &data);
    }
  }
  // The chief fields each request reads.
  for (int i = 0; i < nodes->Count(); ++i) {
    tFDItem* node = nodes->Item(i);
    if (node->Request == nullptr) continue;
    Owned<TObject> copy(CopyReq(node->Request));
    auto* root = dynamic_cast<tRootReq*>(copy.get());
    if (root == nullptr) continue;
    struct Register {
      tFDItem* node;
      static intptr_t Answer(void* self, int16_t kind, const std::string& name, int32_t index) {
        auto* r = static_cast<Register*>(self);
        tUpLinkInfo info;
        if ((kind == kPfNumber || kind == kPfAddress) && GetUpLinkInfo(name, r->node, info) &&
            info.Node->RunItem != nullptr && info.Table != nullptr &&
            info.Field <= mdbapi::FieldCount(info.Table)) {
          info.Node->RunItem->RegisterUsedField(mdbapi::FieldName(info.Table, info.Field));
        }
        return ChiefNodesParamFI(r->node, kind, name, index);
      }
    } reg{node};
    root->SetFieldInfo(tFieldInfoMethod{&Register::Answer, &reg});
    ValidateRequest(root);
  }
  // Line and field states.
  for (int l = 0; l < report_->Count(); ++l) {
    tFFStr* line = report_->Line(l);
    lines_.emplace_back(new tFFStrDS(line));
    line->State = lines_.back().get();
    for (int k = 0; k < line->Count(); ++k) {
      tARField* f = line->Field(k);
      fields_.emplace_back(f->CreateState(this));
      tFFElDS* state = fields_.back().get();
      f->State = state;
      if (f->CENode != nullptr && f->CENode->RunItem != nullptr && !f->CEFName.empty()) {
        f->CENode->RunItem->RegisterUsedField(f->CEFName == "Текст" ? "Размер" : f->CEFName);
      }
      if (auto* part = dynamic_cast<tRFPartValue*>(f)) {
        // States are created in line and field order, so the source of a part must stand earlier
        // in the report than the part itself. Otherwise its state is still null and the error
        // names the place, counted from 1.
        if (part->SrcField == nullptr || part->SrcField->State == nullptr) {
          throw ELog(EError(Format(_SPartValueNoSource, l + 1, k + 1)), 1);
        }
        part->SrcField->State->FeedsParts = true;
      } else if (auto* p = dynamic_cast<tRFParam*>(f)) {
        const int n = params != nullptr ? params->FieldFromName(p->StrData) : 0;
        // The buffer takes the parameter's type and length and starts zeroed. A name the parameter
        // record lacks leaves the state without a value.
        if (n > 0) {
          state->Type = params->FieldType(static_cast<int16_t>(n));
          state->Value.assign(params->FieldLen(static_cast<int16_t>(n)), 0);
        }
      } else if (auto* v = dynamic_cast<tRFValue*>(f)) {
        if (v->SrcNode != nullptr && v->SrcNode->RunItem != nullptr) {
          v->SrcNode->RunItem->RegisterUsedField(v->SrcFName);
        }
        state->ShowsText =
            AnsiSameText(v->SrcFName, "Текст") || AnsiSameText(v->SrcFName, "TextData");
        state->ShowsPicture =
            (AnsiSameText(v->SrcFName, "Фото") || AnsiSameText(v->SrcFName, "BinData")) &&
            v->SrcNode != nullptr && v->SrcNode->Table() != nullptr &&
            GetPhotoInfoForTable(Connection, mdbapi::GetName(v->SrcNode->Table())) == 2;
      } else if (dynamic_cast<tRFPicture*>(f) != nullptr) {
        state->ShowsPicture = true;
      } else if (dynamic_cast<tRFNumber*>(f) != nullptr) {
        state->Type = indLongInt;
        state->Value.assign(4, 0);
      } else if (auto* t = dynamic_cast<tRFGroupTotal*>(f)) {
        // A count is a long integer; other totals have the field's type.
        TObject* table = t->SrcNode != nullptr ? t->SrcNode->Table() : nullptr;
        const int n = table != nullptr ? mdbapi::FieldNum(table, t->SrcFName) : 0;
        // A field the table does not have is treated like a count: a long integer in 4 bytes.
        // Other totals get one zero byte beyond the field's length, so an 8-byte field has a
        // 9-byte buffer.
        const bool count = t->FuncType == fCount || n <= 0;
        state->Type = count ? indLongInt : mdbapi::FieldType(table, n);
        state->Value.assign(count ? 4 : static_cast<size_t>(mdbapi::FieldLength(table, n)) + 1, 0);
      }
    }
  }
  // Sent last, when the fields used by conditions, values and requests are all registered and the
  // provider can prepare with the full list.
  for (auto& item : items_) item->BuildDataPrepare();
}

// Puts a prepared executor back to its starting state, so it can run again without another
// PrepareExec. Parameters are reset before kEvRunStart, so listeners to that event find them
// ready.
void tRWFExec::StartExec() {
  ++runSerial_;
  calc_.reset();
  for (auto& f : fields_) f->Reset();
  for (auto& l : lines_) l->Printed = l->Marked = false;
  for (auto& item : items_) {
    item->Built = false;
    item->State = 0;
    item->HoldCount = item->FieldHolds = 0;
    item->RunNumber = 0;
  }
  tFDCollection* nodes = report_->Nodes();
  nodes->ParamsPrepared = false;
  if (nodes->Count() > 0) ChiefNodesParamFI(nodes->Item(0), kPfReset, std::string(), 0);
  nodes->ParamsPrepared = true;
  if (runStart_ != nullptr) {
    for (auto& item : items_) {
      tEvent_RunItem data{item.get()};
      SendEventDirectly(reinterpret_cast<TObject*>(runStart_), &data);
    }
  }
  finished_ = activated_ = hasPending_ = false;
  pending_.clear();
  total_ = done_ = 0;
  doc_->ReInit();
  // Repeated from PrepareExec because the same document serves every run and the previous one has
  // moved its page number on.
  doc_->SetPageNumber(firstPage_);
}

void tRWFExec::Execute() {
  PrintRpForm(kDocBody);
  CheckDocument();
}

// The whole sequence for a single run. Restore sits on the stack so that kEvEnableStatus is sent
// when Execute throws as well, including when the user cancels.
void tRWFExec::ExecuteOnce() {
  CreateDefVis();
  PrepareExec();
  StartExec();
  tEvent_SetStatusText status{_SRunStatus};
  SendEvent(GetAppEventList(), kEvSetStatusText, &status);
  struct Restore {
    ~Restore() {
      LogFailureOf("Строка состояния не восстановлена",
                   [] { SendEvent(GetAppEventList(), kEvEnableStatus, nullptr); });
    }
  } restore;
  Execute();
}

void tRWFExec::ClearFieldsValues() {
  for (auto& f : fields_) f->Reset();
  for (auto& l : lines_) l->Printed = l->Marked = false;
}

// Holds the newest line back by one call: writing "A" outputs nothing, writing "B" then outputs
// "A". PrintRpForm uses this to trim the end of the last line. TextSink takes precedence over
// Output; with neither set the text is dropped.
void tRWFExec::WriteLine(const std::string& Text) {
  if (hasPending_) {
    if (TextSink != nullptr) {
      *TextSink += pending_;
    } else if (Output != nullptr) {
      Output->WriteBuffer(pending_.data(), static_cast<int32_t>(pending_.size()));
    }
  }
  pending_ = Text;
  hasPending_ = true;
}

// Turns the document's error code into an exception. kDocNoOutput and kDocFootPastPage are
// accepted as normal results, so an empty report does not fail here.
void tRWFExec::CheckDocument() {
  const uint16_t code = doc_->ErrorCode();
  if (code == 0 || code == kDocNoOutput || code == kDocFootPastPage) return;
  if (code == kDocHeadTooLong) throw ELog(EError(_SHeadDoesNotFit), 1);
  if (code == kDocClusterTooLong) throw ELog(EError(_SClusterDoesNotFit), 1);
  throw ELog(EError(Format(_SPagingError, static_cast<int>(code))), 1);
}

void tRWFExec::Tick() {
  if (progress_ == nullptr) return;
  // The ratio is used only with a total above zero, which also avoids a division by zero. A false
  // answer means the run is to stop, and EAbort carries that up through all levels of sub-reports.
  const bool go =
      ratio_ && total_ > 0
          ? progress_->UpdateRatio(static_cast<float>(done_) / static_cast<float>(total_))
          : progress_->Update();
  if (!go) throw EAbort();
}

// Keeps the body loop alive in steps that print nothing, for instance while a set is being closed.
bool tRWFExec::AnySetOpen() const {
  return std::any_of(items_.begin(), items_.end(), [](const Owned<tFDItemDS>& i) {
    return i->Built && (i->State & kItemSetOpen) != 0;
  });
}

// ---- the data walk

void tRWFExec::BuildFDNode(tFDItemDS* Item) {
  Item->FreeData();
  tFDItem* node = Item->Node;
  if (node->RecUsers + node->SetUsers > 0) {
    Item->BuildData();
    if ((Item->State & kItemHasRecord) != 0) Item->LockOwnerRec();
    Tick();
  }
  for (auto& child : items_) {
    if (child->Node->Chief != node) continue;
    if ((Item->State & kItemNewRecord) != 0) {
      BuildFDNode(child.get());
    } else {
      child->FreeData();
    }
  }
}

// Moves the data on by one step, deepest open sets first. Take a chief with two rows and a child
// with one row per chief row, both printing records. Step 1 reads row 1 of both and the child
// locks the chief. Step 2 goes down, finds no further child row and unlocks the chief. Step 3
// frees the child, reads chief row 2 and builds the child again. Steps in which printed fields
// still hold an item leave it where it is.
void tRWFExec::TuningSubTree(tFDItemDS* Parent) {
  const tFDItem* parentNode = Parent != nullptr ? Parent->Node : TopNode();
  for (auto& owned : items_) {
    tFDItemDS* item = owned.get();
    if (item->Node->Chief != parentNode || item->Node == parentNode) continue;
    if (!item->Built) {
      if (Parent == nullptr || (Parent->State & kItemNewRecord) != 0) BuildFDNode(item);
      continue;
    }
    // Counterpart of the lock taken in ClearStepMarks: once no field holds the set any more, the
    // chief may move on.
    if ((item->State & kItemHoldsChief) != 0 && item->FieldHolds == 0) {
      item->UnLockOwnerRec();
      item->State &= ~kItemHoldsChief;
    }
    if (item->FieldHolds > 0) continue;  // its lines still hold data
    if (item->HoldCount > 0) {
      TuningSubTree(item);
      continue;
    }
    if ((item->State & kItemHasRecord) != 0) {
      // Everything below belongs to the record about to be left, so it is freed at all depths
      // before the next scan. Subordinates still built would otherwise keep showing data of the
      // old chief record.
      for (auto& d : items_) {
        for (tFDItem* up = d->Node->Chief; up != nullptr; up = up->Chief) {
          if (up == item->Node) {
            d->FreeData();
            break;
          }
        }
      }
      if (item->Node->RecUsers > 0 && item->ItemScan()) {
        TuningSubTree(item);
      } else {
        item->State &= ~kItemHasRecord;
        item->UnLockOwnerRec();
      }
    } else if ((item->State & kItemSetOpen) != 0) {
      // Closing takes two steps: one drops kItemHasRecord, a later one drops kItemSetOpen.
      // AnySetOpen and the repeated table heads go by the second mark.
      item->State &= ~(kItemSetOpen | kItemSetEnded);
    }
  }
}

// The first node without a table is a mere root, and the walk starts with its subordinates. With a
// table, or with no nodes, the result is null and the walk starts with nodes that have no chief.
const tFDItem* tRWFExec::TopNode() const {
  tFDCollection* nodes = report_->Nodes();
  if (nodes->Count() == 0 || nodes->Item(0)->Table() != nullptr) return nullptr;
  return nodes->Item(0);
}

// A table head is a body line until it has been printed once. After that PrintLinesOf repeats it
// at the top of pages, and the body passes over it.
bool tRWFExec::BodyLine(const tFFStr* Line) const {
  return Line->Kind == vRegStr || Line->Kind == vCondRegStr ||
         (Line->Kind == vTableHlStr && !Line->State->Printed);
}

// Takes the data of this step into the fields whose event has just happened, between the walk and
// ClearStepMarks. A field still pending keeps its older data. Each filled field adds to FieldHolds
// of its item, which stops TuningSubTree from moving that item until the field is consumed. On a
// last row both neNewCurRec and neEndRecSet fields fill in one step.
void tRWFExec::TuningData() {
  for (int l = 0; l < report_->Count(); ++l) {
    tFFStr* line = report_->Line(l);
    if (!BodyLine(line)) continue;
    for (int k = 0; k < line->Count(); ++k) {
      tARField* f = line->Field(k);
      tFFElDS* state = f->State;
      tFDItemDS* item = ItemOf(f->ManNode);
      if (state->Pending || item == nullptr || !item->Built) continue;
      uint16_t trigger;
      switch (f->EventType) {
        case neNewCurRec:
          trigger = kItemNewRecord;
          break;
        case neNewRecSet:
          trigger = kItemNewSet;
          break;
        case neEndRecSet:
          trigger = kItemSetEnded;
          break;
        default:
          trigger = kItemNewRecord | kItemNewSet;
      }
      if ((item->State & trigger) == 0) continue;
      // With DefinePrint the field is filled in any case and its condition is tested only in
      // DoFormStr. Without it a failed condition means that no data is taken and no hold is set.
      if (!f->DefinePrint && !state->PrintCondition()) continue;
      state->Refill();
      state->Pending = true;
      state->Holds = item;
      ++item->FieldHolds;
    }
  }
}

// The marks for new record, new set and ended set last for one step. Left standing, they would
// make TuningData fill consumed fields again from the same record. The chief is locked here while
// kItemNewSet is still readable: fields that hold a new set, even one without records, need the
// chief's record to stay.
void tRWFExec::ClearStepMarks() {
  for (auto& item : items_) {
    item->State &= ~kItemSetEnded;
    if ((item->State & kItemNewSet) != 0 && item->FieldHolds > 0 &&
        (item->State & kItemHoldsChief) == 0) {
      item->LockOwnerRec();
      item->State |= kItemHoldsChief;
    }
    item->State &= ~(kItemNewSet | kItemNewRecord);
  }
}

// Forms at most one line per step, the first in report order with waiting data, so that sets can
// move on between lines. Fields without a node do not make a line due, as DoFormStr fills them
// whenever the line prints. Returns false when nothing waits.
bool tRWFExec::FormOneStr() {
  for (int l = 0; l < report_->Count(); ++l) {
    tFFStr* line = report_->Line(l);
    if (!BodyLine(line)) continue;
    bool pending = false, data = false;
    for (int k = 0; k < line->Count(); ++k) {
      tFFElDS* s = line->Field(k)->State;
      if (s->Pending && line->Field(k)->ManNode != nullptr) {
        pending = true;
        data = data || !s->Data.Empty();
      }
    }
    if (!pending) continue;
    if (line->Kind == vCondRegStr && !data) {
      // An empty conditional line is never printed; its data is let go.
      for (int k = 0; k < line->Count(); ++k) {
        if (line->Field(k)->State->Pending) line->Field(k)->State->Consumed();
      }
      // Letting the data go counts as progress: true makes the body loop continue, and the freed
      // items can advance in the next step.
      return true;
    }
    DoFormStr(line, false);
    return true;
  }
  return false;
}

// Forms one printed line from its fields and hands it to the document. Force sends the line even
// when its text is empty, as page heads and feet need; a body line without text is left out. Every
// pending field is consumed here unless it still has lines to give, otherwise its item would stay
// held.
void tRWFExec::DoFormStr(tFFStr* Line, bool Force) {
  tFFStrDS* ls = Line->State;
  const bool body = BodyLine(Line);
  const bool marking =
      Line->Kind == vRegStr || Line->Kind == vCondRegStr || Line->Kind == vTableHlStr;
  if (marking) ls->Marked = true;
  std::string& text = lineText_;
  text.clear();
  bool more = false;  // a field has lines left for the next step
  for (int k = 0; k < Line->Count(); ++k) {
    tARField* f = Line->Field(k);
    tFFElDS* s = f->State;
    // Managed fields were filled by TuningData and must keep that data. All others are filled
    // right here, so a page head or foot shows the values current when it is printed.
    const bool managed = body && f->ManNode != nullptr;
    if (!f->ExistDataIf.empty() && !s->PrintCondition()) {
      // A suppressed field must release its data too, or its item would never advance.
      if (s->Pending) s->Consumed();
      continue;
    }
    if (!managed) {
      s->Refill();
      s->Pending = true;
    }
    // Tested after the filling above, so an invisible field has its value worked out even though
    // it prints nothing.
    if ((f->VisFlag & fvInVisible) != 0) {
      if (s->Pending) s->Consumed();
      continue;
    }
    const bool picture = s->ShowsPicture;
    std::string part;
    if (picture) {
      if (s->Pending && !s->Picture.empty())
        part = PictureCommand(*f, EmbedBinaryStream(s->Picture));
    } else {
      text += FontCommands(CurFont, f->Font);
      part = s->Pending ? s->GetFieldStr() : std::string();
    }
    if (!picture && (f->VisFlag & fvShrinkEmpty) == 0 && part.size() < f->VisLen &&
        part.find("\r\n") == std::string::npos) {
      // For a width of 10 and the text "abc" the padding is 7: centred it splits into 3 before and
      // 4 after, and with fvRightTrim all 7 go before, even if fvCenter is set too. Padding comes
      // before the markup is escaped, so added escape characters do not count as width.
      const size_t pad = f->VisLen - part.size();
      size_t before = 0;
      if ((f->VisFlag & fvCenter) != 0) before = pad / 2;
      if ((f->VisFlag & fvRightTrim) != 0) before = pad;
      part.insert(0, before, ' ');
      part.append(pad - before, ' ');
    }
    // Data never acts as markup; a picture's own command stays one.
    if (s->FromData && !picture && part.find('#') != std::string::npos)
      part = EscapePrintMarkup(part);
    if (!part.empty()) {
      double shift = 0;
      text += PositionCommands(*f, picture, (CurFont.Style & fsDoubleHeight) != 0, shift);
      text += part;
      text += BackPositionCommands(*f, picture, shift);
    }
    if (s->Pending) {
      // A managed field with further lines stays pending. FormOneStr then finds the same line
      // again in the next step and prints the continuation.
      if (managed && s->HasMore())
        more = true;
      else
        s->Consumed();
    }
  }
  // Lines are joined in two cases: the line is to stay with the next one, is not the report's last
  // and has no continuation, or it has a continuation and must not be split. Continuity is
  // switched on before the text is sent and off after the first line that need not be kept.
  const bool last = Line == report_->Line(report_->Count() - 1);
  const bool keep = ((Line->Flags & vKeepWithNext) != 0 && !last && !more) ||
                    (more && (Line->Flags & vNoSplit) != 0);
  if (keep) doc_->SetContinuity(true);
  if (restoreFont_ != nullptr) text += FontCommands(CurFont, *restoreFont_);
  if (!text.empty() || Force) {
    // A multi-line text (a sub-report's) goes as its lines, kept together.
    if (text.find("\r\n") == std::string::npos) {
      doc_->SetStrToCluster(text);
    } else {
      if (!keep) doc_->SetContinuity(true);
      for (size_t at = 0;;) {
        const size_t end = text.find("\r\n", at);
        doc_->SetStrToCluster(
            text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
      }
    }
    ls->Printed = true;
  }
  if (!keep) {
    doc_->SetContinuity(false);
    if (marking) {
      for (auto& l : lines_) l->Marked = false;
    }
  }
  CheckDocument();
}

// Chooses the lines for a page head or foot. vHeadLnStr prints on the first page only, vUnderLnStr
// only in the foot after the body has finished. The list is complete before printing starts, so
// the last line is known when the font has to be restored.
void tRWFExec::PrintLinesOf(uint16_t Phase) {
  const bool firstPage = doc_->PageNumber() == firstPage_;
  std::vector<tFFStr*> lines;
  for (int l = 0; l < report_->Count(); ++l) {
    tFFStr* line = report_->Line(l);
    bool print = false;
    if (Phase == kDocHead) {
      if (line->Kind == vPageHlStr) print = true;
      if (line->Kind == vHeadLnStr) print = firstPage;
      if (line->Kind == vTableHlStr) {
        if (firstPage) {
          print = !line->State->Printed;
        } else if (line->State->Printed) {
          // Repeated while the node of its data still has an open set.
          for (int k = 0; k < line->Count() && !print; ++k) {
            tFDItemDS* item = ItemOf(line->Field(k)->ManNode);
            print = item != nullptr && item->Built && (item->State & kItemSetOpen) != 0;
          }
        }
      }
    } else {
      print = line->Kind == vPageUlStr || (line->Kind == vUnderLnStr && finished_);
    }
    if (print) lines.push_back(line);
  }
  // A head or foot ends in the font the page's body was in: the body line
  // that made the new page was formed in that font already. After the
  // report's last foot no body line follows.
  const tRepFont body = CurFont;
  for (size_t i = 0; i < lines.size(); ++i) {
    restoreFont_ = i + 1 == lines.size() && !finished_ ? &body : nullptr;
    DoFormStr(lines[i], true);
  }
  restoreFont_ = nullptr;
}

// Serves the document as its callback for heads and feet, and Execute calls it with kDocBody. The
// phases nest: a body line passed to the document can bring it back here for a foot and a head
// before that line is done.
void tRWFExec::PrintRpForm(uint16_t Phase) {
  tIARecord* params = report_->Nodes()->ParamRec();
  if (Phase == kDocHead) {
    // Updated before the head lines are formed, so fields that show the current page number get
    // the new one.
    if (const int k = ParamField(params, kCurrentPageAlias); k > 0) {
      const int32_t page = doc_->PageNumber();
      params->SetField(static_cast<int16_t>(k), &page);
    }
    if (doc_->PageNumber() != firstPage_) {
      const std::string title = PageTitle(doc_->PageNumber());
      if (!title.empty()) {
        // Sets the title against a right edge 10 columns short of the form: a form width of 80 and
        // a title of 20 characters give 50 leading spaces. A title that does not fit is printed
        // without any.
        const size_t width = static_cast<size_t>(std::max(formWidth_ - 10, 0));
        doc_->SetStrToCluster(title.size() < width ? std::string(width - title.size(), ' ') + title
                                                   : title);
      }
    }
    PrintLinesOf(kDocHead);
    doc_->SetContinuity(false);
    return;
  }
  if (Phase == kDocFoot) {
    PrintLinesOf(kDocFoot);
    return;
  }
  bool firstPass = true;
  for (;;) {
    // The order within a step is fixed: move the data, count it, fill the fields, clear the marks,
    // then print one line. Counting and filling both read marks that ClearStepMarks removes.
    TuningSubTree(nullptr);
    if (ratio_) {
      for (auto& item : items_) {
        if (item->Node->Chief != TopNode() || item->Node == TopNode()) continue;
        // The total is the records of the topmost sets plus one, taken on the first pass. Three
        // records give a total of 4 and a final ratio of 0.75; the extra one also keeps the total
        // above zero for empty sets.
        if (firstPass && (item->State & kItemNewSet) != 0) total_ += item->ItemNum();
        if ((item->State & kItemNewRecord) != 0) ++done_;
      }
      if (firstPass) ++total_;
    }
    firstPass = false;
    TuningData();
    ClearStepMarks();
    // Activation waits until the first pass has read data, so whatever the document prints at that
    // point finds current records.
    if (!activated_) {
      activated_ = true;
      doc_->Activate();
      CheckDocument();
    }
    const bool printed = FormOneStr();
    Tick();
    // Both conditions are needed: a step may print nothing while a set is still open, and lines
    // may still be waiting after the last set has closed.
    if (!printed && !AnySetOpen()) break;
  }
  // Set before the document is closed, because PrintLinesOf goes by it to print the vUnderLnStr
  // lines and to leave out the font restoring in the last foot.
  finished_ = true;
  doc_->Page().Length = kUnlimitedPage;
  doc_->Deactivate();
  CheckDocument();
  // An unpaged report or a sub-report ending in "#FFD#" loses the line break after it: "x#FFD#"
  // plus CR LF becomes "x#FFD#". The text can still be changed because WriteLine has held it back.
  if (((report_->Flags & efNoPaging) != 0 || Depth > 0) && pending_.size() >= 7 &&
      pending_.compare(pending_.size() - 7, 7, "#FFD#\r\n") == 0) {
    pending_.resize(pending_.size() - 2);
  }
  // The empty line pushes out the one held back, and clearing hasPending_ then discards the empty
  // line itself.
  WriteLine(std::string());
  hasPending_ = false;
}

// ---- sub-reports

void tRWFExec::ReturnSubExec(const std::string& Name, tRWFExec* Sub) {
  for (auto& [name, sub] : subs_) {
    if (name == Name) {
      FreeObject(Sub);
      return;
    }
  }
  subs_.emplace_back(Name, Sub);
}

// Copies the parameters both reports have by name; the rest of the sub-report's keep their own
// values. With equal types the shorter length counts: 20 bytes into a field of 30 leave 10 zero
// bytes, and a longer value is cut. Differing types must both be numeric, otherwise an exception
// is raised.
void tRWFExec::CopyParams(tFSCol* Sub, const std::string& /*Name*/) {
  tIARecord* from = report_->Nodes()->ParamRec();
  tIARecord* to = Sub->Nodes()->ParamRec();
  if (from == nullptr || to == nullptr) return;
  for (int16_t n = 1; n <= to->FieldNum(); ++n) {
    const std::string name = to->FieldName(n);
    const int16_t m = from->FieldFromName(name);
    if (m <= 0) continue;
    const uint8_t st = from->FieldType(m), dt = to->FieldType(n);
    char* dst = to->GetFieldAddr(n);
    const char* src = from->GetFieldAddr(m);
    if (dst == nullptr || src == nullptr) continue;
    if (st == dt) {
      const size_t dl = to->FieldLen(n), sl = from->FieldLen(m);
      std::memset(dst, 0, dl);
      std::memcpy(dst, src, std::min(dl, sl));
    } else if (!Numeric(st) || !Numeric(dt)) {
      throw Exception(Format(_SParamTypeMismatch, name.c_str()));
    } else if (!ArifmOp::NumericConvert(src, st, dst, dt)) {
      throw Exception(Format(_SParamConvertFailed, name.c_str()));
    }
  }
}

// Passes field values of the calling report to parameters of the same name, before every run of
// the sub-report. The first such field with a value decides. Unlike CopyParams, a pair of types
// that is neither equal nor numeric raises nothing and leaves the parameter as it was.
void tRWFExec::SetFieldParams(tRWFExec* Sub) {
  tIARecord* to = Sub->Report()->Nodes()->ParamRec();
  if (to == nullptr) return;
  for (int16_t n = 1; n <= to->FieldNum(); ++n) {
    const std::string name = to->FieldName(n);
    for (auto& s : fields_) {
      if (!AnsiSameText(s->Field->FieldName, name) || s->Value.empty()) continue;
      const uint8_t dt = to->FieldType(n);
      char* dst = to->GetFieldAddr(n);
      if (s->Type == dt) {
        std::memset(dst, 0, to->FieldLen(n));
        std::memcpy(dst, s->Value.data(), std::min<size_t>(to->FieldLen(n), s->Value.size()));
      } else if (Numeric(s->Type) && Numeric(dt)) {
        ArifmOp::NumericConvert(s->Value.data(), s->Type, dst, dt);
      }
      break;
    }
  }
}

// Runs the sub-report into a string and leaves that text in State, together with the executor and
// its name. DoFormStr later splits the text into lines of the calling page.
void tRWFExec::RunSubReport(tFFElDS* State) {
  auto* field = static_cast<tRFReport*>(State->Field);
  const std::string name = SubRWFFileName(report_, os::OemToAnsi(field->ReportName));
  try {
    Owned<tRWFExec> sub;
    for (auto it = subs_.begin(); it != subs_.end(); ++it) {
      if (it->first == name) {
        // The executor leaves subs_ while it is in use. A report that calls itself therefore gets
        // a separate one, and if the run fails the local owner frees it with no entry left behind.
        sub.reset(it->second);
        subs_.erase(it);
        break;
      }
    }
    if (sub == nullptr) {
      // The calling report has depth 0. With the limit at 16, an executor of depth 15 may still
      // open one of depth 16, which itself can open none. This ends a report that includes itself;
      // a kept executor passed the test when it was made.
      if (Depth + 1 > MaxSubReportDepth()) {
        throw EError(Format(_SSubReportTooDeep, MaxSubReportDepth()));
      }
      CheckTrustedCodeFile(name);
      Owned<tFSCol> opened(OpenRWF(Connection, name, nullptr));
      opened->Flags |= efRecord;
      CopyParams(opened.get(), name);
      sub = MakeOwned<tRWFExec>(Flag);
      sub->Connection = Connection;
      sub->Depth = Depth + 1;
      tIARecord* subParams = opened->Nodes()->ParamRec();
      sub->SetReport(opened.release(), true);
      if (subParams != nullptr) {
        for (int16_t n = 1; n <= subParams->FieldNum(); ++n) {
          for (auto& s : fields_) {
            // A parameter named like a field changes from run to run. The mark must be set before
            // PrepareExec, which reads it to give nfParUse to the nodes whose requests use such a
            // parameter.
            if (AnsiSameText(s->Field->FieldName, subParams->FieldName(n))) {
              subParams->SetSpecific(n, subParams->FieldSpecific(n) | kParamSetDuringRun);
              break;
            }
          }
        }
      }
      if (subMade_ != nullptr) {
        // Sent before PrepareExec, so a listener can subscribe to the new executor and receive
        // kEvItemMade for its items.
        tEvent_SubExec data{this, sub.get()};
        SendEventDirectly(reinterpret_cast<TObject*>(subMade_), &data);
      }
      sub->PrepareExec();
    }
    sub->ClearFieldsValues();
    SetFieldParams(sub.get());
    if (subRun_ != nullptr) {
      auto* n = dynamic_cast<tRFReport*>(State->Field);
      tEvent_SubExec data{this, sub.get(), ItemOf(n->SrcNode), n->ExecForNode};
      SendEventDirectly(reinterpret_cast<TObject*>(subRun_), &data);
    }
    sub->SetProgress(progress_, false);
    std::string text;
    sub->TextSink = &text;
    sub->Output = nullptr;
    sub->StartExec();
    sub->Execute();
    // The sink points at a local string, while the executor is kept beyond this call.
    sub->TextSink = nullptr;
    // Line breaks at the end would turn into empty lines when DoFormStr splits the text.
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
      text.resize(text.size() - 2);
    State->Text = text;
    State->SubName = name;
    State->SubExec = sub.release();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // The report's name is put before the message at each level, so an error deep inside shows the
    // path of nested reports. EAbort is passed on unchanged above, which keeps a cancelled run
    // from being reported as a failure.
    throw ELog(EError(Format(_SSubReportError, name.c_str()) + e.Message()), 1);
  }
}

// The application supplies the executor by answering the event; without an answer the result is
// null.
tRWFExec* CreateDataBaseRwfExec(TCustomConnection* Connection) {
  tEvent_CreateRwfExec data{Connection, nullptr};
  SendEvent(GetAppEventList(), kEvCreateRwfExec, &data);
  return data.Result;
}

TStream* RwfExecGetBinDataStream(TObject* Record) {
  tEvent_GetBinDataStream data{Record, nullptr};
  SendEventEx(GetAppEventList(), kEvGetBinDataStream, &data,
              ProcToEventHandler([](void*, TComEvent& event) {
                auto* d = static_cast<tEvent_GetBinDataStream*>(event.Data);
                // The default answer covers only data-layer records. For other record objects
                // Result stays null unless a listener provides the stream.
                if (auto* record = dynamic_cast<tIARecord*>(d->Record))
                  d->Result = GetBinDataStream(record);
              }));
  return data.Result;
}
