// Subjects, masters and messages (subjects.h).
#include "lib/objects/subjects.h"

#include "lib/objects/stream.h"

namespace objlib {

// Keeps a tree of owned subjects and passes messages down it. The link between master and subject
// is stored on both sides, in the collection and in `master_`, and Insert, Delete and
// DisposeSubjects change both together. A message starts at SendMess, goes through Dispatch, and
// falls to DefaultHandler where a master has no handler of its own; ClearSMessage stops the round
// by setting the command to 0.
void SetSMessage(TObject* sender, tSMessage& message, uint8_t kind, uint16_t command) {
  message = tSMessage();
  message.Kind = kind;
  message.Sender = sender;
  message.Command = command;
}

void ClearSMessage(TObject* sender, tSMessage& message) {
  message.Command = 0;
  message.Mask = 0;
  message.Answer = sender;
}

void tSObject::SetMessage(tSMessage& message, uint8_t kind, uint16_t command) {
  SetSMessage(this, message, kind, command);
}

void tSObject::ClearMessage(tSMessage& message) { ClearSMessage(this, message); }

TObject* SendMess(TSBaseClass* target, TObject* sender, uint16_t mask, uint16_t command,
                  uint8_t kind, void* data) {
  if (target == nullptr) return nullptr;
  tSMessage message;
  SetSMessage(sender, message, kind, command);
  // Mask and data are set after SetSMessage, which resets the whole record. The message is a
  // local, so a receiver must not keep its address.
  message.Mask = mask;
  message.Data.Pointer = data;
  target->Dispatch(&message);
  return message.Answer;
}

tSubject::~tSubject() {
  // Keeps the master from holding a pointer to a destroyed subject. Skipped when DisposeSubjects
  // frees it, since `master_` is already cleared there.
  if (master_ != nullptr) master_->Delete(this);
}

tMaster* tSubject::GetMaskOwner(uint16_t mask) {
  for (tMaster* m = master_; m != nullptr && m != this; m = m->master_) {
    // Every requested bit must be present: mask 5 is met by a master with 7, but not by one with
    // 4.
    if ((m->Mask() & mask) == mask) return m;
  }
  return nullptr;
}

void tSubject::PutPeerSubjectPtr(tStream& stream, tSubject*) { stream.WriteWord(0); }

void tSubject::GetPeerSubjectPtr(tStream& stream, tSubject*& subject) {
  // The value is dropped, but reading it keeps the stream in step with what PutPeerSubjectPtr
  // wrote.
  stream.ReadWord();
  subject = nullptr;
}

tMaster::tMaster(uint16_t mask) : tSubject(mask), subjects_(new tTempCollection(8, 8)) {}

// The subjects must go in this body, while `subjects_` still exists; members are destroyed after
// it.
tMaster::~tMaster() { DisposeSubjects(); }

void tMaster::Insert(tSubject* subject) {
  if (subject == nullptr) return;
  // A subject listed by two masters would be freed by both.
  if (subject->master_ == this && subjects_->IndexOf(subject) >= 0) return;
  // Must come before `master_` is reassigned, because Delete ignores a subject whose master is a
  // different one.
  if (subject->master_ != nullptr) subject->master_->Delete(subject);
  subjects_->Insert(subject);
  subject->master_ = this;
}

void tMaster::Delete(tSubject* subject) {
  if (subject == nullptr || subject->master_ != this) return;
  const int index = subjects_->IndexOf(subject);
  if (index >= 0) subjects_->AtDelete(index);
  subject->master_ = nullptr;
}

tSubject* tMaster::First() const {
  return subjects_->Count() == 0 ? nullptr : static_cast<tSubject*>(subjects_->At(0));
}

void tMaster::DisposeSubjects() {
  // Taken out before it is freed, so that the collection never holds a
  // freed subject, whatever its destructor does.
  while (subjects_->Count() > 0) {
    auto* subject = static_cast<tSubject*>(subjects_->At(0));
    subjects_->AtDelete(0);
    // With the master cleared, the subject's destructor does not call back into Delete.
    subject->master_ = nullptr;
    FreeObject(subject);
  }
}

void tMaster::Awaken() {
  for (int i = 0; i < subjects_->Count(); ++i) static_cast<tSubject*>(subjects_->At(i))->Awaken();
}

tTempCollection* tMaster::SubObjects(uint16_t mask) {
  auto* result = new tTempCollection(8, 8);
  for (int i = 0; i < subjects_->Count(); ++i) {
    auto* subject = static_cast<tSubject*>(subjects_->At(i));
    if ((subject->Mask() & mask) == mask) result->Insert(subject);
  }
  return result;
}

void tMaster::PutSubSubjectPtr(tStream& stream, tSubject* subject) {
  // The reference is positional: index 2 is stored as 3. It resolves to the same subject only if
  // the order is unchanged when it is read.
  stream.WriteWord(subject == nullptr ? 0 : static_cast<uint16_t>(subjects_->IndexOf(subject) + 1));
}

void tMaster::GetSubSubjectPtr(tStream& stream, tSubject*& subject) {
  const uint16_t ref = stream.ReadWord();
  subject = ref == 0 ? nullptr : static_cast<tSubject*>(subjects_->At(ref - 1));
}

void tMaster::DefaultHandler(tSMessage& message) {
  // Re-reads the count each round: a subject may leave during its turn.
  for (int i = 0; i < subjects_->Count() && message.Command != 0; ++i) {
    auto* subject = static_cast<tSubject*>(subjects_->At(i));
    // One shared bit is enough here, unlike in SubObjects: message mask 3 reaches a subject with
    // mask 6 through bit 2, while SubObjects(3) leaves it out. A message with mask 0 reaches no
    // subject.
    if ((subject->State() & kStateNoBroadcast) == 0 && (subject->Mask() & message.Mask) != 0) {
      subject->Dispatch(&message);
    }
  }
}

void tMaster::StandardDispatch(void* message) { DefaultHandler(*static_cast<tSMessage*>(message)); }

}  // namespace objlib
