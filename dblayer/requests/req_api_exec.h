// The request API, execution and copies: running a root against a table or
// a result set, keeping a tree consistent after its surroundings changed,
// deep copies of trees and limits, and the turn of a root into a
// sub-request and back. New trees belong to the caller, who frees them with
// FreeReqHandle.
#pragma once

#include "dblayer/requests/req_api_build.h"

class tMAB;

// Narrows `target` (a table object with a selection, or a result set) to
// the records the root `req` selects; false for none. The access-category
// cut is skipped when `ignoreAccess`, for this call only: the root's own
// setting is restored afterwards. A node that is no root raises a logged
// EError naming its class.
bool ExecRequest(TObject* req, TObject* target, bool ignoreAccess);
// The records of the root's table that the root selects (the caller owns
// the set); none for none. Access as for ExecRequest.
tMAB* GetReqResult(TObject* req, bool ignoreAccess);
// Frees the node with its subtree and clears the reference.
void FreeReqHandle(TObject*& node);

// Re-targets a tree to `table`; true when it is valid there (and for none).
bool TransferToTable(TObject* req, TObject* table);
// Sets the tree up and prunes what cannot be applied; true when something
// had to be pruned (false for none and for a valid tree).
bool ValidateRequest(TObject* req);
void ReSetRequest(TObject* req);
// Recomputes a limit that carries lfOnCall.
void ReCalcLimit(tLimit* limit);
// Recomputes every lfOnCall limit of the tree and every user node.
void ReCalcLimits(TObject* req);

// A deep copy (none for none): conditions, limits, paths, sub-requests and,
// for a root, its field-information method and a copy of its parameters.
TObject* CopyReq(TObject* node);
tLimit* CopyLimit(tLimit* limit);
// A new root holding copies of a sub-request's children and the
// definitions (not the values) of the parameters they use.
tRootReq* ReqLimitToRootReq(TObject* sub);
// A new sub-request holding a copy of `root`, owned by condition `owner`
// when given (its parameters join owner's root).
tReqLimit* RootReqToReqLimit(TObject* root, TObject* owner);
