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
  *out << "{" << o.folder << " | " << o.kind << " | " << o.place << " | " << o.openIn << " | "
       << o.remark << "}";
}

struct DialogCall {
  std::string kind;   // "Message", "OpenFile", "SaveFile", "BrowseFolder", "ChooseFont",
                      // "InputText", "PickIcon", "ReviewChanges", "ImportPreview"
  std::string text;   // message text, or the prompt
  std::string title;  // message title, dialog title or caption
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  MsgDefault defaultButton = MsgDefault::Button1;
  FileDialogRequest file;
  FolderDialogRequest folder;
  std::vector<OfferedFolder> offered;  // BrowseFolder: the folders offered, once the search ended
  FontRequest font;
  std::string defaultText;         // InputText default
  IconChoice icon_in;              // PickIcon arguments
  std::vector<ChangeRow> changes;  // ReviewChanges rows
  ImportPreview preview;           // ShowImportPreview argument
};

// One scripted answer; kind says which of the fields holds it.
struct DialogAnswer {
  enum Kind { Message, Text, Offered, Input, Font, Icon, Review, Preview } kind = Message;
  MsgResult message = MsgResult::Cancel;
  std::string text;
  int filterIndex = 0;  // the file dialog's chosen filter entry; 0: the one it opened with
  bool accept = false;  // the import preview
  ImportChoice choice = kImportCancelled;
  std::optional<std::size_t> encoding;  // the preview's encoding picked before the choice
  std::size_t offered = 0;              // Offered: the row chosen
  std::optional<std::string> input;
  std::optional<FontResponse> font;
  std::optional<IconChoice> icon;
  bool write = false;  // Review: the write asked for from the list
};

class ScriptedDialogs : public Dialogs {
 public:
  // Answers are consumed in order. An unscripted call answers Cancel / empty / nullopt
  // (an unscripted Message with Ok buttons answers Ok) and is recorded all the same.
  void Answer(MsgResult r) { Push(DialogAnswer::Message).message = r; }
  void AnswerText(const std::string& s) { Push(DialogAnswer::Text).text = s; }  // file, folder
  // A file chosen with the given filter entry (1-based) selected.
  void AnswerFile(const std::string& path, int filterIndex) {
    DialogAnswer& a = Push(DialogAnswer::Text);
    a.text = path;
    a.filterIndex = filterIndex;
  }
  void AnswerPreview(bool accept) {
    Push(DialogAnswer::Preview).choice = accept ? kImportReplace : kImportCancelled;
  }
  // The preview answered 追加, or (encoding) another encoding picked first: the preview read
  // again is recorded as one more ImportPreview call.
  void AnswerPreviewChoice(ImportChoice choice, std::optional<std::size_t> encoding = {}) {
    DialogAnswer& a = Push(DialogAnswer::Preview);
    a.choice = choice;
    a.encoding = encoding;
  }
  // BrowseFolder: the row of the offered folders that the user clicks (none: a test failure and
  // a cancelled dialog).
  void AnswerOffered(std::size_t row) { Push(DialogAnswer::Offered).offered = row; }
  void AnswerInput(std::optional<std::string> s) { Push(DialogAnswer::Input).input = std::move(s); }
  void AnswerFont(std::optional<FontResponse> f) { Push(DialogAnswer::Font).font = std::move(f); }
  void AnswerIcon(std::optional<IconChoice> i) { Push(DialogAnswer::Icon).icon = std::move(i); }
  void AnswerReview(bool write) { Push(DialogAnswer::Review).write = write; }

  std::vector<DialogCall> calls;
  std::size_t Pending() const { return answers_.size(); }
  // Only the Message calls, for tests that look at texts and titles.
  std::vector<DialogCall> Messages() const;
  void Clear() {
    calls.clear();
    answers_.clear();
    progress.clear();
    cancelRun = -1;
  }

  MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                    MsgButtons buttons, MsgDefault defaultButton = MsgDefault::Button1) override;
  std::string OpenFile(const FileDialogRequest& request, int* chosenFilter) override;
  std::string SaveFile(const FileDialogRequest& request, int* chosenFilter) override;
  std::string BrowseFolder(const FolderDialogRequest& request) override;
  std::optional<FontResponse> ChooseFont(const FontRequest& request) override;
  std::optional<std::string> InputText(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText) override;
  std::optional<IconChoice> PickIcon(const std::string& file, int index) override;
  bool ReviewChanges(const ChangeReview& review) override;
  // Unscripted: cancelled, like every other dialog.
  ImportChoice ShowImportPreview(const ImportPreview& preview) override;
  // The work runs on a thread of its own, as under the real dialog; the run numbered
  // cancelRun (0 the first) is cancelled before its work starts.
  bool RunWithProgress(const ProgressRequest& request,
                       const std::function<void(ProgressTask&)>& work) override;
  std::vector<ProgressRequest> progress;  // every RunWithProgress, apart from calls
  int cancelRun = -1;

 private:
  std::string FileDialog(const char* kind, const FileDialogRequest& request, int* chosenFilter);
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
