// Answers the project identifier (the installation's network address) for
// the life of the object, as a program's own handler would.
#pragma once

#include <cstdint>

#include "core/bus/bus.h"
#include "descriptions/common_db_utils.h"

class ProjectIdAnswer {
 public:
  explicit ProjectIdAnswer(uint32_t id) : id_(id) { SetupAppEventHandler(kEvGetProjectId, Handler(), true); }
  ~ProjectIdAnswer() { SetupAppEventHandler(kEvGetProjectId, Handler(), false); }
  ProjectIdAnswer(const ProjectIdAnswer&) = delete;
  ProjectIdAnswer& operator=(const ProjectIdAnswer&) = delete;

 private:
  static void Answer(void* data, TComEvent& event) {
    static_cast<tEvent_GetProjectId*>(event.Data)->Id = *static_cast<uint32_t*>(data);
    event.Handled = true;
  }
  TComEventHandler Handler() { return ProcToEventHandler(&id_, &Answer); }
  uint32_t id_;
};
