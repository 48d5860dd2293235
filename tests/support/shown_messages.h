// The texts of the message boxes shown while an object lives, each answered
// with OK instead of a window.
#pragma once

#include <string>
#include <vector>

#include "core/sys/message_box.h"

struct ShownMessages {
  static inline std::vector<std::string> texts;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  ShownMessages() {
    texts.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      texts.push_back(text);
      return kMbResultOk;
    };
  }
  ~ShownMessages() { MessageBoxWindowProc = saved; }
};
