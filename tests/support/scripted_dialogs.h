// A Dialogs that records every call and returns scripted answers, for tests.
#pragma once
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/dialogs.h"

// Readable test failures.
inline void PrintTo(const OfferedFolder& o, std::ostream* out) {
  *out << "{" << o.folder << " | " << o.kind << " | " << o.place << " | " << o.openIn << "}";
}

struct DialogCall {
  std::string kind;   // "Message", "OpenFile", "SaveFile", "BrowseFolder", "ChooseFont",
                      // "InputText", "PickIcon"
  std::string text;   // message text, or the prompt
  std::string title;  // message title, dialog title or caption
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  FileDialogRequest file;
  FolderDialogRequest folder;
  std::vector<OfferedFolder> offered;  // BrowseFolder: the folders offered, once the search ended
  FontRequest font;
  std::string defaultText;  // InputText default
  IconChoice icon_in;       // PickIcon arguments
};

// One scripted answer; kind says which of the fields holds it.
struct DialogAnswer {
  enum Kind { Message, Text, Offered, Input, Font, Icon } kind = Message;
  MsgResult message = MsgResult::Cancel;
  std::string text;
  std::size_t offered = 0;  // Offered: the row chosen
  std::optional<std::string> input;
  std::optional<FontResponse> font;
  std::optional<IconChoice> icon;
};

class ScriptedDialogs : public Dialogs {
 public:
  // Answers are consumed in order. An unscripted call answers Cancel / empty / nullopt
  // (an unscripted Message with Ok buttons answers Ok) and is recorded all the same.
  void Answer(MsgResult r) { Push(DialogAnswer::Message).message = r; }
  void AnswerText(const std::string& s) { Push(DialogAnswer::Text).text = s; }  // file, folder
  // BrowseFolder: the row of the offered folders that the user clicks (none: a test failure and
  // a cancelled dialog).
  void AnswerOffered(std::size_t row) { Push(DialogAnswer::Offered).offered = row; }
  void AnswerInput(std::optional<std::string> s) { Push(DialogAnswer::Input).input = std::move(s); }
  void AnswerFont(std::optional<FontResponse> f) { Push(DialogAnswer::Font).font = std::move(f); }
  void AnswerIcon(std::optional<IconChoice> i) { Push(DialogAnswer::Icon).icon = std::move(i); }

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
  // The next answer when it is of the given kind; a wrong kind fails the test.
  std::optional<DialogAnswer> Next(DialogAnswer::Kind kind);
  std::optional<DialogAnswer> Next(std::initializer_list<DialogAnswer::Kind> kinds);
  DialogAnswer& Push(DialogAnswer::Kind kind) {
    answers_.emplace_back();
    answers_.back().kind = kind;
    return answers_.back();
  }
  std::deque<DialogAnswer> answers_;
};
