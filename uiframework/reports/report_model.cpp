// The report model: nodes, lines, fields and the use counters.
#include "uiframework/reports/report_model.h"

#include <vector>

#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_conv.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"

// ---- tFDItem

tFDItem::tFDItem(tFDCollection* Collection, tFDItem* Chief, PTransferInfo Path)
    : Collection(Collection), Chief(Chief), TransInfo(Path) {}

// Collection, Chief and RunItem are plain references and are left alone; the path, the request and
// the sort list belong to the node.
tFDItem::~tFDItem() {
  DisposeTransInfo(TransInfo);
  FreeReqHandle(Request);
  DisposeFieldList(SortList);
}

TObject* tFDItem::Table() const {
  // A node without a path, or with a path of no steps, has no table. With several steps the last
  // one counts: a path over tables A, B, C gives C.
  if (TransInfo == nullptr || TransInfo->Count() == 0) return nullptr;
  return TransInfo->Items.back().Table;
}

// Falls back step by step until some text is found, so the result is never empty. A node named "X"
// on a table with the long name "Y" gives "X : Y".
std::string tFDItem::GetVName() const {
  std::string text = TransInfo != nullptr ? GetSpecifyName(TransInfo) : std::string();
  if (text.empty() && Table() != nullptr) text = mdbapi::GetLongName(Table());
  if (text.empty()) text = "База данных";
  return Name.empty() ? text : os::OemToAnsi(Name) + " : " + text;
}

int tFDItem::Level() const {
  int level = 0;
  for (const tFDItem* n = Chief; n != nullptr; n = n->Chief) ++level;
  return level;
}

// ---- tFDCollection

tFDCollection::tFDCollection() : objlib::tCollection(8, 8) {}

tFDCollection::tFDCollection(TObject* Table) : tFDCollection() {
  PTransferInfo path = NewTransInfo(1);
  path->Items[0].Table = Table;
  // The delegated constructor has finished by now, so if a later step throws, the destructor runs
  // and frees the node added here.
  AddNode(new tFDItem(this, nullptr, path))->Flags = nfExtUse;
  InsertTechFields();
}

tFDCollection::~tFDCollection() {
  // Children before their chiefs: a node never outlives its chief.
  while (Count() > 0) AtFree(Count() - 1);
  if (paramRec_ != nullptr) FreeObject(paramRec_);
}

int tFDCollection::IndexOfNode(const tFDItem* Node) const {
  for (int i = 0; i < Count(); ++i) {
    if (Item(i) == Node) return i;
  }
  return -1;
}

// Appends at the end without looking at Chief. The caller keeps the pre-order: a node has to be
// added while its chief's subtree is still the last one in the collection.
tFDItem* tFDCollection::AddNode(tFDItem* Node) {
  Node->Collection = this;
  Insert(Node);
  return Node;
}

// Passing the current record again changes nothing, and nil drops the parameters altogether.
void tFDCollection::SetParamRec(tIARecord* Record) {
  if (paramRec_ != nullptr && paramRec_ != Record) FreeObject(paramRec_);
  paramRec_ = Record;
}

void tFDCollection::ReCreateParamRec(TObject* Schema) {
  if (paramRec_ == nullptr) return;
  // The rebuild frees the record it replaces.
  tIARecord* record = paramRec_;
  // The member stays empty during the rebuild, so that nobody reaches through it a record that may
  // be freed already; the local variable carries the result back.
  paramRec_ = nullptr;
  try {
    mdbapi::ReCreateRec(Schema, record);
  } catch (...) {
    paramRec_ = record;  // left as it was
    throw;
  }
  paramRec_ = record;
}

void tFDCollection::RemoveItem(tFDItem* Node) {
  const int index = IndexOfNode(Node);
  // Covers two cases at once: -1 for a node that is not in this collection and 0 for the first
  // node, which must stay.
  if (index <= 0) return;
  for (int i = 0; i < Count(); ++i) {
    tFDItem* child = Item(i);
    if (child->Chief != Node) continue;
    // With root, A (path a) and its child B (path b), removing A leaves B below the root with the
    // path a then b. The joined path is built before the child's old one is disposed, as it is
    // made from it. The children must have their new chief before the node is freed, because
    // FreeNode takes along every node that still has it as chief.
    PTransferInfo joined = ConcatTransInfo(Node->TransInfo, child->TransInfo);
    DisposeTransInfo(child->TransInfo);
    child->TransInfo = joined;
    child->Chief = Node->Chief;
  }
  if (Report != nullptr) {
    Report->FreeNode(Node);
  } else {
    AtFree(index);
  }
}

void tFDCollection::InsertTechFields() {
  if (paramRec_ == nullptr) paramRec_ = new tMemRecord(2, "", "");
  // One of the two aliases is enough to leave the record alone, so calling this again adds no
  // second pair.
  if (paramRec_->FieldFromName(kFirstPageAlias) > 0 ||
      paramRec_->FieldFromName(kCurrentPageAlias) > 0) {
    return;
  }
  auto* record = dynamic_cast<tMemRecord*>(paramRec_);
  if (record == nullptr) return;  // a record of fixed layout cannot grow
  for (auto [alias, title] : {std::pair{kFirstPageAlias, kFirstPageTitle},
                              std::pair{kCurrentPageAlias, kCurrentPageTitle}}) {
    record->AddField(indLongInt, 0, "", title, "");
    record->SetAlias(record->FieldNum(), alias, title);
  }
  // The buffer is set up once both fields are in the layout and before values are stored. The new
  // fields are the last two: a record of 3 fields gets numbers 4 (first page) and 5 (current
  // page), both starting at 1.
  record->AllocateRecord();
  const int32_t one = 1;
  record->SetField(record->FieldNum() - 1, &one);
  record->SetField(record->FieldNum(), &one);
}

// ---- lines

tFFStr* tFFStr::Clone() const {
  auto* copy = new tFFStr();
  copy->Kind = Kind;
  copy->Flags = Flags;
  // Cloned fields keep their references, so a part value in the copy still points at the source
  // field of the original; RelinkFields repairs that when the source is not in the report.
  for (int i = 0; i < Count(); ++i) copy->AddField(Field(i)->Clone());
  return copy;
}

tARField* tFFStr::AddField(tARField* Field) {
  // Owner must match the line that holds the field: LineOf and FreeField find the line through it.
  Field->Owner = this;
  Insert(Field);
  return Field;
}

// ---- tFSCol

tFSCol::tFSCol() : objlib::tCollection(4, 4) { SetNodes(new tFDCollection()); }

tFSCol::~tFSCol() {
  // Lines go before nodes, because the fields point at nodes and the node collection's destructor
  // does not clear such references.
  FreeAll();
  if (nodes_ != nullptr) FreeObject(nodes_);
}

// Fields that point into the old collection are not adjusted, so they must not be used after the
// change. Setting the same collection again only renews its Report link.
void tFSCol::SetNodes(tFDCollection* Nodes) {
  if (nodes_ != nullptr && nodes_ != Nodes) FreeObject(nodes_);
  nodes_ = Nodes;
  if (nodes_ != nullptr) nodes_->Report = this;
}

tFFStr* tFSCol::AddLine(tFFStr* Line) {
  Insert(Line);
  return Line;
}

int tFSCol::LineOf(const tARField* Field) const {
  for (int i = 0; i < Count(); ++i) {
    if (Line(i) == Field->Owner) return i;
  }
  return -1;
}

namespace {

// The callback may change a field but must not add or free fields, since the loops run over the
// live lines. Callers that free gather the fields in a vector first.
template <class F>
void ForEachField(const tFSCol& report, F&& use) {
  for (int i = 0; i < report.Count(); ++i) {
    tFFStr* line = report.Line(i);
    for (int k = 0; k < line->Count(); ++k) use(line->Field(k));
  }
}

// Whether the field cannot live without Node.
bool StandsOn(tARField* f, tFDItem* node) {
  // ManNode and CENode are left out on purpose: they are weak, and FreeNode clears them while the
  // field lives on.
  if (auto* n = dynamic_cast<tARFNode*>(f); n != nullptr && n->SrcNode == node) return true;
  auto* total = dynamic_cast<tRFGroupTotal*>(f);
  return total != nullptr && total->GrpNode == node;
}

}  // namespace

// Counts who needs a node's current record (RecUsers) and who needs its whole set (SetUsers).
// Fields are counted first, then the needs are passed up to the chiefs. Short and full name fields
// add no use through their source node, as they print only names.
void tFSCol::SetNFlags() {
  for (int i = 0; i < nodes_->Count(); ++i)
    nodes_->Item(i)->RecUsers = nodes_->Item(i)->SetUsers = 0;
  auto useSet = [](tFDItem* n) {
    if (n != nullptr) ++n->SetUsers;
  };
  auto useRec = [](tFDItem* n) {
    if (n != nullptr) ++n->RecUsers;
  };
  ForEachField(*this, [&](tARField* f) {
    if (f->ManNode != nullptr) (f->EventType == neNewCurRec ? useRec : useSet)(f->ManNode);
    if (f->CENode != nullptr) (f->CEFName.empty() ? useSet : useRec)(f->CENode);
    if (auto* total = dynamic_cast<tRFGroupTotal*>(f)) {
      useSet(total->GrpNode);
      useSet(total->SrcNode);
    } else if (auto* sub = dynamic_cast<tRFReport*>(f)) {
      (sub->ExecForNode ? useSet : useRec)(sub->SrcNode);
    } else if (dynamic_cast<tRFValue*>(f) != nullptr || dynamic_cast<tRFNumber*>(f) != nullptr) {
      useSet(static_cast<tARFNode*>(f)->SrcNode);
    }
  });
  // Going backwards meets each node before its chief, so one pass carries a use to the root. With
  // root, A and B in a chain of slEqual links and one value field on B, B gets SetUsers 1, then A
  // and the root get RecUsers 1 each. An unused node passes nothing on.
  for (int i = nodes_->Count() - 1; i >= 0; --i) {
    tFDItem* n = nodes_->Item(i);
    if (n->Chief == nullptr || n->RecUsers + n->SetUsers == 0) continue;
    (n->Link == slInList || n->Link == slNotInList ? useSet : useRec)(n->Chief);
  }
}

void tFSCol::FreeField(tARField* Field) {
  std::vector<tARField*> parts;
  ForEachField(*this, [&](tARField* f) {
    if (auto* part = dynamic_cast<tRFPartValue*>(f); part != nullptr && part->SrcField == Field) {
      parts.push_back(part);
    }
  });
  // Part values go first, while their source still exists; the recursion also takes parts of
  // parts.
  for (tARField* part : parts) FreeField(part);
  // Delete only takes the field out of its line; the object is freed by the next call.
  if (Field->Owner != nullptr) Field->Owner->Delete(Field);
  FreeObject(Field);
}

void tFSCol::FreeNode(tFDItem* Node) {
  // The descendants first (they follow the node in pre-order).
  for (int i = nodes_->Count() - 1; i >= 0; --i) {
    // Freeing a child removes entries at its index and behind it only, so the lower indexes still
    // to be visited stay valid.
    if (nodes_->Item(i)->Chief == Node) FreeNode(nodes_->Item(i));
  }
  std::vector<tARField*> dependent;
  ForEachField(*this, [&](tARField* f) {
    if (StandsOn(f, Node)) dependent.push_back(f);
    if (f->ManNode == Node) f->ManNode = nullptr;
    if (f->CENode == Node) f->CENode = nullptr;
  });
  for (tARField* f : dependent) {
    // An earlier one may have taken it along (a part value of it): look by
    // address only.
    bool alive = false;
    ForEachField(*this, [&](tARField* g) { alive = alive || g == f; });
    if (alive) FreeField(f);
  }
  const int index = nodes_->IndexOfNode(Node);
  if (index >= 0) nodes_->AtFree(index);
}

void tFSCol::RelinkFields() {
  auto inReport = [this](tARField* f) {
    bool found = false;
    ForEachField(*this, [&](tARField* g) { found = found || g == f; });
    return found;
  };
  ForEachField(*this, [&](tARField* f) {
    auto* part = dynamic_cast<tRFPartValue*>(f);
    if (part == nullptr || part->SrcField == nullptr || inReport(part->SrcField)) return;
    // The source may lie outside the report but must still exist, because its name is read here.
    // Without a field of that name SrcField stays nil, and the part value shows as "Фрагмент ()".
    const std::string name = part->SrcField->FieldName;
    part->SrcField = nullptr;
    ForEachField(*this, [&](tARField* g) {
      if (part->SrcField == nullptr && AnsiSameText(g->FieldName, name)) part->SrcField = g;
    });
  });
}
