// Subjects and masters of the component framework (subjects.h).
#include "lib/components/subjects.h"

#include <algorithm>

tSubject::~tSubject() {
  if (master_ != nullptr) master_->Delete(this);
}

tSComponent* tSubject::GetComponentOwner() const { return master_; }

void tSubject::ClearMessage(tMMessage& message) {
  message = tMMessage();
  message.Result = reinterpret_cast<intptr_t>(this);
}

tMaster* tSubject::GetMaskOwner(uint16_t mask) {
  for (tMaster* m = master_; m != nullptr && m != this; m = m->master_) {
    if ((m->Mask() & mask) == mask) return m;
  }
  return nullptr;
}

tMaster::~tMaster() { DisposeSubjects(); }

void tMaster::Insert(tSubject* subject) {
  if (subject == nullptr || subject->master_ == this) return;
  if (subject->master_ != nullptr) subject->master_->Delete(subject);
  if (subject->Owner() != nullptr) subject->Owner()->RemoveComponent(subject);
  InsertComponent(subject);
  subjects_.push_back(subject);
  subject->master_ = this;
}

void tMaster::Delete(tSubject* subject) {
  if (subject == nullptr || subject->master_ != this) return;
  std::erase(subjects_, subject);
  RemoveComponent(subject);
  subject->master_ = nullptr;
}

void tMaster::DisposeSubjects() {
  while (!subjects_.empty()) {
    tSubject* subject = subjects_.front();
    Delete(subject);
    FreeObject(subject);
  }
}

std::vector<tSubject*> tMaster::SubObjects(uint16_t mask) const {
  std::vector<tSubject*> out;
  for (tSubject* s : subjects_) {
    if ((s->Mask() & mask) == mask) out.push_back(s);
  }
  return out;
}

void tMaster::DefaultHandler(tMMessage& message) {
  // Re-reads the size each round: a subject may leave during its turn.
  for (size_t i = 0; i < subjects_.size() && message.Msg != 0; ++i) {
    tSubject* s = subjects_[i];
    if ((s->State() & kStateNoMessages) == 0) s->Dispatch(message);
  }
}

intptr_t SendMMessage(tSubject* obj, uint32_t msg, uint16_t command, void* data) {
  if (obj == nullptr) return 0;
  tMMessage message;
  message.Msg = msg;
  message.Command = command;
  message.Mask = 0xFFFF;
  message.Data = data;
  obj->Dispatch(message);
  return message.Result;
}
