// The texts of the message boxes shown while an object lives, each answered
// with OK (or the answer given) instead of a window.
#pragma once

#include <string>
#include <vector>

#include "core/sys/message_box.h"

struct ShownMessages {
  static inline std::vector<std::string> texts;
  static inline int answer = kMbResultOk;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  explicit ShownMessages(int Answer = kMbResultOk) {
    texts.clear();
    answer = Answer;
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      texts.push_back(text);
      return answer;
    };
  }
  ~ShownMessages() { MessageBoxWindowProc = saved; }
};
