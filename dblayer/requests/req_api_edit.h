// The request API, editing: attaching, detaching and visiting nodes of a
// tree that exists, and merging one request into another. Nodes travel as
// core objects; routines do nothing for none unless they say otherwise.
#pragma once

#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/requests.h"

// `node` becomes the first child of `parent` (a logical node), leaving its
// former parent.
void InsertReq(TObject* node, TObject* parent);
// `node` goes before `before` in `parent`, or last when `before` is none
// or no child of it.
void InsertReqBefore(TObject* parent, TObject* node, TObject* before);
// Detaches `node` from its parent; the caller owns it afterwards.
void DeleteReq(TObject* node);
// Visits the children of a logical node (a leaf is not visited).
void ForEach(TObject* node, tReqProc proc, void* data);
// Visits every descendant of a logical node, depth first.
void ForBranch(TObject* node, tReqProc proc, void* data);
// True for none and for a logical node without children.
bool IsEmptyReq(TObject* obj);

// Merges the root `source` into `target` under `op`: afterwards `target`
// means its old request combined with source's under op (a none target
// simply becomes source), source's parameters are appended to the
// parameters of target's root, and `source` is freed and set to none
// (unless both are one node). A source that is no root raises the logged
// EError "Ошибка вставки запроса: некорректный запрос" and changes
// nothing. A parameter name present in both raises a logged EError naming
// it; on that and every other failure both trees are freed and set to none.
void AttachRequest(TObject*& source, TObject*& target, ReqLogicOp op);
// A root's own settings become op: its old body moves into a child.
void ChangeRoot2Log(TObject*& node, ReqLogicOp op);
