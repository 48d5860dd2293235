// A small composite-and-message facility: a `tSubject` belongs to at most one
// `tMaster` (itself a subject, so masters form trees) and carries a 16-bit
// mask of the message groups it takes part in. `tSMessage` records are
// delivered through TSBaseClass::Dispatch (first field = message number); a
// master without a handler of its own passes a message to its subjects whose
// mask matches, until one of them marks it handled (command 0).
//
// Every message dispatched to a subject or a master must be a tSMessage: the
// master's default handler reads it as one. Main thread only.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "lib/objects/collection.h"

namespace objlib {

class tStream;

// A message record. It lives in memory only, so pointers have their native
// width; the fields and their order are those every sender fills.
struct tSMessage {
  uint16_t Command = 0;  // the message number used by dispatch; 0 = handled
  uint8_t Kind = 0;      // a sub-code of the command
  uint16_t Mask = 0;     // the message groups addressed
  TObject* Sender = nullptr;
  TObject* Answer = nullptr;  // set by whoever handles the message
  union {
    void* Pointer;
    uint16_t Word;  // a 16-bit answer, for commands that use one
  } Data = {nullptr};
};

// Zeroes the message, then sets kind, sender and command.
void SetSMessage(TObject* sender, tSMessage& message, uint8_t kind, uint16_t command);
// Marks the message handled: command 0, mask 0, answering object `sender`.
void ClearSMessage(TObject* sender, tSMessage& message);
// Dispatches a new message with these fields to `target`; returns the
// answering object, nil when target is nil or nobody answered.
TObject* SendMess(TSBaseClass* target, TObject* sender, uint16_t mask, uint16_t command,
                  uint8_t kind, void* data = nullptr);

class tMaster;

class tSubject : public TSBaseClass {
  KALO_CLASS(tSubject, TSBaseClass)
 public:
  // The state bit that keeps a subject out of its master's broadcasts.
  static constexpr uint16_t kStateNoBroadcast = 4;

  explicit tSubject(uint16_t mask) : mask_(mask) {}
  // Leaves its master first.
  ~tSubject() override;
  tSubject(const tSubject&) = delete;
  tSubject& operator=(const tSubject&) = delete;

  tMaster* Master() const { return master_; }
  uint16_t State() const { return state_; }
  void SetState(uint16_t state) { state_ = state; }
  uint16_t Mask() const { return mask_; }
  void SetMask(uint16_t mask) { mask_ = mask; }

  // Does nothing here.
  virtual void Awaken() {}
  // The nearest master up the chain whose mask holds every bit of `mask`;
  // nil when there is none or the chain leads back to this subject.
  tMaster* GetMaskOwner(uint16_t mask);

  // The library keeps no list of peers: Put writes 0, Get reads 16 bits and
  // yields nil.
  void PutPeerSubjectPtr(tStream& stream, tSubject* subject);
  void GetPeerSubjectPtr(tStream& stream, tSubject*& subject);

 private:
  friend class tMaster;
  tMaster* master_ = nullptr;
  uint16_t state_ = 0;
  uint16_t mask_;
};

class tMaster : public tSubject {
  KALO_CLASS(tMaster, tSubject)
 public:
  explicit tMaster(uint16_t mask);
  // Frees the subjects, then the collection, then leaves its own master.
  ~tMaster() override;

  // The subjects in order; the master owns them, the collection does not.
  tCollection* Subjects() const { return subjects_.get(); }

  // Appends `subject` and becomes its master; nil is ignored, a subject
  // already here stays where it is, and one held by another master is first
  // taken out there.
  void Insert(tSubject* subject);
  // Only when this is the subject's master: takes it out (not freed) and
  // clears its master.
  void Delete(tSubject* subject);
  // The first subject or nil.
  tSubject* First() const;
  // Frees every subject.
  void DisposeSubjects();
  // Awaken of every subject in order.
  void Awaken() override;
  // A new collection (the caller owns it; it does not own the subjects) of
  // the subjects whose mask holds every bit of `mask`, in order.
  tTempCollection* SubObjects(uint16_t mask);

  // A 16-bit reference to one of the subjects: 0 for nil (and for a subject
  // not held here), else its index + 1.
  void PutSubSubjectPtr(tStream& stream, tSubject* subject);
  // 0 reads as nil; an index outside the subjects is collection error -1.
  void GetSubSubjectPtr(tStream& stream, tSubject*& subject);

  // For a message nobody here handles: dispatches it to each subject in
  // order that is not excluded from broadcasts and shares a bit with the
  // message's mask, until the command is cleared.
  virtual void DefaultHandler(tSMessage& message);

 protected:
  // Masters handle no message numbers themselves; a descendant that does
  // calls this for the others.
  void StandardDispatch(void* message) override;

 private:
  Owned<tTempCollection> subjects_;
};

}  // namespace objlib
