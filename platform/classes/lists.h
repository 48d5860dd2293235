// The class library's lists: `TList` of untyped pointers and the string
// lists `TStrings` (the abstract interface, with its stored form) and
// `TStringList` (strings with attached objects, optionally sorted).
//
// Indexes are 0-based `int`; an index out of range raises EListError
// "Индекс списка вне границ (<index>)".
#pragma once

#include <string>
#include <vector>

#include "platform/classes/persistent.h"

class TList : public TSBaseClass {
  KALO_CLASS(TList, TSBaseClass)
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  void* Get(int Index) const;
  void Put(int Index, void* Item);
  void* operator[](int Index) const { return Get(Index); }

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // Removes the first occurrence; returns its former index or -1.
  int Remove(void* Item);
  // Removes the first occurrence and returns the item, nullptr when absent.
  void* Extract(void* Item);
  int IndexOf(const void* Item) const;
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  // Drops the nullptr entries.
  void Pack();
  void Clear();
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }

 private:
  void CheckIndex(int Index, int Limit) const;
  std::vector<void*> items_;
};

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  KALO_CLASS(TStrings, TPersistent)
 public:
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  // Appends; returns the new index.
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  void AddStrings(const TStrings& Strings);
  // Index of S (compared without case of ASCII letters), or -1.
  virtual int IndexOf(const std::string& S) const;
  int IndexOfObject(const TObject* AObject) const;

  // "Name=Value" lines: the part before the first "=" and the rest.
  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  int IndexOfName(const std::string& Name) const;
  std::string Values(const std::string& Name) const;
  // An empty value deletes the line.
  void SetValue(const std::string& Name, const std::string& Value);

  // The lines ended by CR LF; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& Text);

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  int UpdateCount() const { return updateCount_; }

  // Another TStrings: its lines and objects replace these.
  void Assign(TPersistent* Source) override;
  // Stored as the property "Strings", a list of string values.
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);
  int updateCount_ = 0;
};

class TStringList : public TStrings {
  KALO_CLASS(TStringList, TStrings)
 public:
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  // A sorted list puts S in its place; Duplicates then decides about an
  // equal string (dupError raises EStringListError).
  int Add(const std::string& S) override;
  int IndexOf(const std::string& S) const override;

  // Binary search of a sorted list: true when found; Index is the place.
  bool Find(const std::string& S, int& Index) const;
  void Sort();
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value);
  // When set, the list frees its objects as their lines go.
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }

 protected:
  // Called after every change of the lines or their objects.
  virtual void Changed() {}

 private:
  struct Item {
    std::string s;
    TObject* obj;
  };
  int CompareStrings(const std::string& a, const std::string& b) const;
  void CheckIndex(int Index, int Limit) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = dupIgnore;
};
