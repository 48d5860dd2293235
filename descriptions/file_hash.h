// The MD5 of a file in hexadecimal, read block by block so that a descendant
// can stop a long computation between blocks.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"

class TMD5FileHashEvaluator : public TSBaseClass {
  KALO_CLASS(TMD5FileHashEvaluator, TSBaseClass)
 public:
  static constexpr int kBlockSize = 32768;

  TMD5FileHashEvaluator();

  // The 32-digit upper-case hexadecimal MD5 of the file, or an empty text
  // when GetBreaked answered true before a block. The file is opened for
  // reading with every kind of sharing allowed; failures to open or read
  // raise the stream's exceptions.
  std::string GetFileHash(const std::string& FileName);

 protected:
  // Asked before every block; true stops the computation.
  virtual bool GetBreaked();

 private:
  std::vector<char> buffer_;
};

// GetFileHash of a temporary evaluator.
std::string GetFileHash_Hex(const std::string& FileName);
