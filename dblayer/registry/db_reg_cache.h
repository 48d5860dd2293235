// A cached registry over a registry table: chosen subtrees (absolute paths)
// are read once, at construction, into a private binary registry over a
// temporary file; every read is answered from there. Values are not copied:
// each cached value keeps where its bytes lie in the table's binary data
// (volume, start, sizes, CRC) and a read opens the real data. The cache is
// read-only and a snapshot: later changes of the table are not seen;
// changing operations raise ERegException.
//
// A cached value is a binary value of the private registry, 21 bytes,
// little-endian: the registry type code (byte), then as int32 the volume,
// the data start, the size, the stored size and the CRC of the row.
// Physical numbers handed out are those of the private registry.
#pragma once

#include <string>
#include <vector>

#include "core/registry/reg_def.h"
#include "dblayer/registry/db_reg.h"
#include "dblayer/tables/tab_select.h"

class tDBCacheStorage : public tRegStorage {
  KALO_CLASS(tDBCacheStorage, tRegStorage)
 public:
  // Reads the subtrees below `paths` (absolute; a relative one raises
  // before anything is read; a path inside another is read once). A
  // missing path raises the source's error.
  tDBCacheStorage(tDBRegStorage* source, const std::vector<std::string>& paths);
  ~tDBCacheStorage() override;

  void hnd_GetItemDefByPhysNum(TComEvent& event) override;
  void hnd_GetRegNode(TComEvent& event) override;

  tRegNode* CacheRoot() const { return root_; }
  // Turns a description of the private registry (with its stored bytes for
  // a value) into the real one; with `withStream` a stream of the value.
  void ToRealItemDef(tRegItemDef& def, bool withStream);

 private:
  void CopySubtree(const std::string& path);
  // Frees the private registry and its temporary file.
  void FreeCache();

  tDBRegStorage* source_;
  TStream* stream_ = nullptr;  // owned
  tRegNode* root_ = nullptr;   // owned; a node of the private registry
  // A table object whose record takes a cached value's descriptor fields
  // to open its data; never written.
  Owned<tTabSelect> reader_;
};

class tDBCacheRegNode : public tRegNode {
  KALO_CLASS(tDBCacheRegNode, tRegNode)
 public:
  // At the root of the cache.
  explicit tDBCacheRegNode(tDBCacheStorage* storage);
  ~tDBCacheRegNode() override;

  void hnd_Copy(TComEvent& event) override;
  void hnd_CreateSnapshot(TComEvent& event) override;
  void hnd_Delete(TComEvent& event) override;
  void hnd_FindItemDef(TComEvent& event) override;
  void hnd_GetData(TComEvent& event) override;
  void hnd_GetLocation(TComEvent& event) override;
  void hnd_GetStream(TComEvent& event) override;
  void hnd_New(TComEvent& event) override;
  void hnd_OpenNode(TComEvent& event) override;
  void hnd_OpenNodeByPhysNum(TComEvent& event) override;
  void hnd_PutData(TComEvent& event) override;
  void hnd_PutStream(TComEvent& event) override;
  void hnd_Rename(TComEvent& event) override;

  tRegNode* CacheNode() const { return cache_; }

 private:
  tDBCacheStorage* Cache() const { return static_cast<tDBCacheStorage*>(storage_); }
  // The description of child `name` with its stored bytes; raises when
  // there is none.
  tRegItemDef Child(const std::string& name);

  tRegNode* cache_ = nullptr;  // owned
};

class tDBCacheSelection : public tRegSelection {
  KALO_CLASS(tDBCacheSelection, tRegSelection)
 public:
  explicit tDBCacheSelection(tDBCacheRegNode* node);
  ~tDBCacheSelection() override;

  void hnd_GetCount(TComEvent& event) override;
  void hnd_GetItemDef(TComEvent& event) override;
  void hnd_Touch(TComEvent&) override {}

 private:
  tRegSelection* snapshot_ = nullptr;  // owned
};
