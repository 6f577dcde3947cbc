// Dialogs that never show a window, for tools, benchmarks and fuzzing: a message gets a fixed
// answer (OK when it only has OK), file dialogs a fixed path, everything else is cancelled.
#pragma once
#include <cstdio>
#include <string>

#include "common/dialogs.h"

class UnattendedDialogs : public Dialogs {
 public:
  explicit UnattendedDialogs(MsgResult answer = MsgResult::Cancel, bool printMessages = false)
      : answer_(answer), printMessages_(printMessages) {}

  std::string filePath;  // what the open and save dialogs answer; empty: cancelled

  MsgResult Message(const std::string& text, const std::string& title, MsgIcon, MsgButtons buttons,
                    MsgDefault = MsgDefault::Button1) override {
    if (printMessages_) std::fprintf(stderr, "message %s: %s\n", title.c_str(), text.c_str());
    return buttons == MsgButtons::Ok ? MsgResult::Ok : answer_;
  }
  std::string OpenFile(const FileDialogRequest&, int*) override { return filePath; }
  std::string SaveFile(const FileDialogRequest&, int*) override { return filePath; }
  std::string BrowseFolder(const FolderDialogRequest&) override { return {}; }
  std::optional<FontResponse> ChooseFont(const FontRequest&) override { return std::nullopt; }
  std::optional<std::string> InputText(const std::string&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  std::optional<IconChoice> PickIcon(const std::string&, int) override { return std::nullopt; }
  bool ReviewChanges(const ChangeReview&) override { return false; }
  // The import goes on when questions are answered Yes.
  ImportChoice ShowImportPreview(const ImportPreview&) override {
    return answer_ == MsgResult::Yes ? kImportReplace : kImportCancelled;
  }

 private:
  MsgResult answer_;
  bool printMessages_;
};
