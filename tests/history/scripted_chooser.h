// A restore list answered by the test: a scripted choice, and what it was shown.
#pragma once
#include <optional>
#include <vector>

#include "history/restore.h"

struct ScriptedChooser : RestoreChooser {
  std::optional<std::size_t> answer;
  std::vector<std::vector<RestoreEntry>> shown;
  std::optional<std::size_t> ChooseGeneration(const std::vector<RestoreEntry>& entries) override {
    shown.push_back(entries);
    return answer;
  }
};
