// Subjects and masters of the component framework: a message tree in which
// a `tMaster` owns its `tSubject`s (as owned children) and passes on the
// messages it does not handle itself. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/components/component.h"

// A message: the code (the dispatch index; 0 = handled), command, mask,
// data and result (or, after ClearMessage, the sender).
struct tMMessage {
  uint32_t Msg = 0;
  uint16_t Command = 0;
  uint16_t Mask = 0;
  void* Data = nullptr;
  intptr_t Result = 0;
};

class tMaster;

class tSubject : public tSComponent {
  KALO_CLASS(tSubject, tSComponent)
 public:
  // The state bit that keeps a subject out of message passing.
  static constexpr uint16_t kStateNoMessages = 4;

  tSubject() : tSubject(0) {}
  explicit tSubject(uint16_t mask) : mask_(mask) {}
  // Leaves its master first.
  ~tSubject() override;

  tMaster* Master() const { return master_; }
  tSComponent* GetComponentOwner() const override;
  uint16_t State() const { return state_; }
  void SetState(uint16_t state) { state_ = state; }
  uint16_t Mask() const { return mask_; }
  void SetMask(uint16_t mask) { mask_ = mask; }

  // Zeroes the message and puts this subject in its result field.
  void ClearMessage(tMMessage& message);
  // The first master up the chain whose mask holds every bit of `mask`;
  // nil when none does (or the chain leads back here).
  tMaster* GetMaskOwner(uint16_t mask);

  // Handles the message; the default passes it to DefaultHandler.
  virtual void Dispatch(tMMessage& message) { DefaultHandler(message); }
  // Does nothing here.
  virtual void DefaultHandler(tMMessage& /*message*/) {}

 private:
  friend class tMaster;
  tMaster* master_ = nullptr;
  uint16_t state_ = 0;
  uint16_t mask_;
};

class tMaster : public tSubject {
  KALO_CLASS(tMaster, tSubject)
 public:
  tMaster() : tMaster(0) {}
  explicit tMaster(uint16_t mask) : tSubject(mask) {}
  // Frees the subjects first.
  ~tMaster() override;

  const std::vector<tSubject*>& Subjects() const { return subjects_; }
  // Appends `subject` as an owned child and becomes its master (taking it
  // from another master first).
  void Insert(tSubject* subject);
  // Only a subject of this master: removed from children and list, not
  // freed.
  void Delete(tSubject* subject);
  tSubject* First() const { return subjects_.empty() ? nullptr : subjects_.front(); }
  void DisposeSubjects();
  // The subjects whose mask holds every bit of `mask`, in order (not owned).
  std::vector<tSubject*> SubObjects(uint16_t mask) const;
  // Passes the message to the subjects in order, skipping those kept out,
  // until its code becomes 0.
  void DefaultHandler(tMMessage& message) override;

 private:
  std::vector<tSubject*> subjects_;
};

// Dispatches a message with that code and command, mask 0xFFFF, data and
// result 0 to `obj`; returns the result (0 for nil).
intptr_t SendMMessage(tSubject* obj, uint32_t msg, uint16_t command, void* data);
