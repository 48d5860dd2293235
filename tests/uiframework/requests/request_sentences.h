// The sentences of a request tree, to compare a tree with its stored and
// recovered copy.
#pragma once

#include <string>
#include <vector>

#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"

namespace reqtest {

// Every node's sentence, depth first.
inline void Sentences(tRequest* node, std::vector<std::string>& out) {
  std::string text;
  DrawReq(node, true, text);
  out.push_back(text);
  if (auto* list = dynamic_cast<tLogicReq*>(node))
    for (tRequest* child : list->Items()) Sentences(child, out);
}

}  // namespace reqtest
