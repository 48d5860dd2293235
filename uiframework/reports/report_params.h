// The chief-node parameters: a node's request may use as parameters the
// fields of the nodes above it ("FIELD(k)" for a field of the node k levels
// up, "Узел(k)" in code page 866 for that node itself), the report
// parameters (plain names) and the application's own fields. The node's
// collection answers the request's questions (ChiefNodesParamFI).
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"

class tFDItem;

// The node prefix "Узел" and "Узел(<level>)", code page 866.
std::string fnNodePrefix();
std::string fnNode(int Level);

// What a parameter name of the chain addresses.
struct tUpLinkInfo {
  tFDItem* Node = nullptr;
  TObject* Table = nullptr;
  int Field = 0;  // the field's number; field count + 1 for the node itself
  int Level = 0;
};
// Name must end in "(" + a decimal number k >= 1 + ")"; the text before it
// is a field of the node k levels above Node, or the node prefix. False when
// the name has no such ending, the chain is shorter or the field unknown.
bool GetUpLinkInfo(const std::string& Name, tFDItem* Node, tUpLinkInfo& Info);

// The steps of Path from Position to its end in reverse order, each running
// the other way (source and destination fields swapped); an empty path when
// Position lies beyond Path. The caller owns the result.
PTransferInfo GetInvertTransInfo(const tTransferInfo* Path, int Position);

// Questions of the parameter protocol.
inline constexpr int16_t kPfCount = 1;
inline constexpr int16_t kPfNumber = 2;
inline constexpr int16_t kPfName = 3;
inline constexpr int16_t kPfTitle = 4;
inline constexpr int16_t kPfAddress = 5;
inline constexpr int16_t kPfType = 6;
inline constexpr int16_t kPfSpec = 7;
inline constexpr int16_t kPfFlags = 8;
inline constexpr int16_t kPfReset = 9;

// Attribute bits of report parameters.
inline constexpr int32_t kParamAlwaysAnswered = 0x200000;
inline constexpr int32_t kParamSetDuringRun = 0x2000000;

// The answer for Node (a tFDItem) to question Kind about Name or Index,
// numbered over the chain (level 1 first: its fields, then the node
// itself), then the parameters, then the application's fields. Questions
// 3 and 4 answer a new short string (core/text/short_str.h) that the caller
// disposes, or 0.
intptr_t ChiefNodesParamFI(void* Node, int16_t Kind, const std::string& Name, int32_t Index);

// Makes Node's collection answer the questions of Request (a root request)
// with Node as the asking node.
void InstallChiefNodesParamsSupport(tFDItem* Node, TObject* Request);
