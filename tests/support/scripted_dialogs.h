// A Dialogs that records every call and returns scripted answers, for tests.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/dialogs.h"

struct DialogCall {
  std::string kind;   // "Message", "OpenFile", "SaveFile", "BrowseFolder", "ChooseFont",
                      // "InputText", "PickIcon"
  std::string text;   // message text, or the prompt
  std::string title;  // message title, dialog title or caption
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  FileDialogRequest file;
  FolderDialogRequest folder;
  FontRequest font;
  std::string defaultText;  // InputText default
  IconChoice icon_in;       // PickIcon arguments
};

using DialogAnswer = std::variant<MsgResult, std::string, std::optional<std::string>,
                                  std::optional<FontResponse>, std::optional<IconChoice>>;

class ScriptedDialogs : public Dialogs {
 public:
  // Answers are consumed in order. An unscripted call answers Cancel / empty / nullopt
  // (an unscripted Message with Ok buttons answers Ok) and is recorded all the same.
  void Answer(MsgResult r) { answers_.push_back(r); }
  void AnswerText(const std::string& s) { answers_.push_back(s); }  // file, folder
  void AnswerInput(std::optional<std::string> s) { answers_.push_back(std::move(s)); }
  void AnswerFont(std::optional<FontResponse> f) { answers_.push_back(std::move(f)); }
  void AnswerIcon(std::optional<IconChoice> i) { answers_.push_back(std::move(i)); }

  std::vector<DialogCall> calls;
  std::size_t Pending() const { return answers_.size(); }
  // Only the Message calls, for tests that look at texts and titles.
  std::vector<DialogCall> Messages() const;
  void Clear() {
    calls.clear();
    answers_.clear();
  }

  MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                    MsgButtons buttons) override;
  std::string OpenFile(const FileDialogRequest& request) override;
  std::string SaveFile(const FileDialogRequest& request) override;
  std::string BrowseFolder(const FolderDialogRequest& request) override;
  std::optional<FontResponse> ChooseFont(const FontRequest& request) override;
  std::optional<std::string> InputText(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText) override;
  std::optional<IconChoice> PickIcon(const std::string& file, int index) override;

 private:
  template <class T>
  std::optional<T> Next();
  std::deque<DialogAnswer> answers_;
};
