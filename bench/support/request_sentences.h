// The sentence texts of a request tree, as its view draws them: the
// benches of the request designer and editor compare against this walk.
#pragma once

#include <cstddef>
#include <string>

#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"

namespace benchreq {

// The total length of the sentences of Node and every node below it;
// Flag is DrawReq's.
inline size_t Sentences(tRequest* Node, bool Flag) {
  std::string text;
  DrawReq(Node, Flag, text);
  size_t size = text.size();
  if (auto* list = dynamic_cast<tLogicReq*>(Node))
    for (tRequest* child : list->Items()) size += Sentences(child, Flag);
  return size;
}

}  // namespace benchreq
