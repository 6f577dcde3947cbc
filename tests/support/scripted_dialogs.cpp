// Scripted answers for the Dialogs interface.
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

std::optional<DialogAnswer> ScriptedDialogs::Next(DialogAnswer::Kind kind) { return Next({kind}); }

// Takes the front answer off the queue before checking its kind, so a mismatch uses that answer up
// and the next dialog gets the one after it. Callers push their DialogCall first, because the
// failure text reads calls.back().
std::optional<DialogAnswer> ScriptedDialogs::Next(std::initializer_list<DialogAnswer::Kind> kinds) {
  // Running out of answers is no test failure; the caller turns nullopt into its own cancelled
  // result.
  if (answers_.empty()) return std::nullopt;
  DialogAnswer a = std::move(answers_.front());
  answers_.pop_front();
  if (std::find(kinds.begin(), kinds.end(), a.kind) == kinds.end()) {
    ADD_FAILURE() << "scripted answer of the wrong kind for " << calls.back().kind;
    return std::nullopt;
  }
  return a;
}

std::vector<DialogCall> ScriptedDialogs::Messages() const {
  std::vector<DialogCall> out;
  for (const auto& c : calls)
    if (c.kind == "Message") out.push_back(c);
  return out;
}

MsgResult ScriptedDialogs::Message(const std::string& text, const std::string& title, MsgIcon icon,
                                   MsgButtons buttons, MsgDefault defaultButton) {
  DialogCall c;
  c.kind = "Message";
  c.text = text;
  c.title = title;
  c.icon = icon;
  c.buttons = buttons;
  c.defaultButton = defaultButton;
  calls.push_back(c);
  if (auto r = Next(DialogAnswer::Message)) return r->message;
  // A box with only an Ok button has no Cancel to give, so Ok is its fallback.
  return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

// Open and save share this path; kind goes into the record and is what tells the two apart in
// calls.
std::string ScriptedDialogs::FileDialog(const char* kind, const FileDialogRequest& request,
                                        int* chosenFilter) {
  DialogCall c;
  c.kind = kind;
  c.title = request.title;
  c.file = request;
  calls.push_back(c);
  auto r = Next(DialogAnswer::Text);
  if (!r) return {};
  // A filterIndex of 0 leaves the caller's variable untouched, so AnswerText keeps the filter the
  // caller set, while AnswerFile(path, 2) writes 2.
  if (chosenFilter && r->filterIndex > 0) *chosenFilter = r->filterIndex;
  return r->text;
}

std::string ScriptedDialogs::OpenFile(const FileDialogRequest& request, int* chosenFilter) {
  return FileDialog("OpenFile", request, chosenFilter);
}

std::string ScriptedDialogs::SaveFile(const FileDialogRequest& request, int* chosenFilter) {
  return FileDialog("SaveFile", request, chosenFilter);
}

std::string ScriptedDialogs::BrowseFolder(const FolderDialogRequest& request) {
  DialogCall c;
  c.kind = "BrowseFolder";
  c.text = request.prompt;
  c.title = request.caption;
  c.folder = request;
  // The search runs on a pool thread; a test may wait for it where the real dialog does not.
  QFuture<std::vector<OfferedFolder>> offered = request.offered;
  offered.waitForFinished();
  // A search that ended without a result leaves c.offered empty; result() may only be called when
  // there is one.
  if (offered.resultCount() > 0) c.offered = offered.result();
  calls.push_back(c);
  auto r = Next({DialogAnswer::Text, DialogAnswer::Offered});
  if (!r) return {};
  if (r->kind == DialogAnswer::Text) return r->text;
  // Rows count from 0: with two folders offered, 0 and 1 pick one, while 2 fails the test and
  // returns an empty path.
  if (r->offered < c.offered.size()) return c.offered[r->offered].folder;
  ADD_FAILURE() << "no offered folder in row " << r->offered << " of " << c.offered.size();
  return {};
}

std::optional<FontResponse> ScriptedDialogs::ChooseFont(const FontRequest& request) {
  DialogCall c;
  c.kind = "ChooseFont";
  c.font = request;
  calls.push_back(c);
  // AnswerFont(nullopt) gives the caller the same result as no script at all, but uses up an
  // answer.
  if (auto r = Next(DialogAnswer::Font)) return r->font;
  return std::nullopt;
}

std::optional<std::string> ScriptedDialogs::InputText(const std::string& prompt,
                                                      const std::string& title,
                                                      const std::string& defaultText) {
  DialogCall c;
  c.kind = "InputText";
  c.text = prompt;
  c.title = title;
  c.defaultText = defaultText;
  calls.push_back(c);
  if (auto r = Next(DialogAnswer::Input)) return r->input;
  return std::nullopt;
}

std::optional<IconChoice> ScriptedDialogs::PickIcon(const std::string& file, int index) {
  DialogCall c;
  c.kind = "PickIcon";
  c.icon_in = {file, index};
  calls.push_back(c);
  if (auto r = Next(DialogAnswer::Icon)) return r->icon;
  return std::nullopt;
}

bool ScriptedDialogs::ReviewChanges(const ChangeReview& review) {
  DialogCall c;
  c.kind = "ReviewChanges";
  c.text = review.prompt;
  c.title = review.title;
  c.changes = review.rows;
  calls.push_back(c);
  if (auto r = Next(DialogAnswer::Review)) return r->write;
  return false;
}

bool ScriptedDialogs::RunWithProgress(const ProgressRequest& request,
                                      const std::function<void(ProgressTask&)>& work) {
  ProgressTask task;
  // The size is read before the push, so it is this run's number counted from 0: cancelRun 1
  // cancels the second run, and the default -1 matches none.
  if (static_cast<int>(progress.size()) == cancelRun) task.Cancel();
  progress.push_back(request);
  std::thread worker([&] { work(task); });
  // Joining here keeps task and the captured references alive for as long as the worker uses them.
  worker.join();
  return !task.Cancelled();
}

ImportChoice ScriptedDialogs::ShowImportPreview(const ImportPreview& preview) {
  DialogCall c;
  c.kind = "ImportPreview";
  c.title = preview.title;
  c.preview = preview;
  calls.push_back(c);
  auto r = Next(DialogAnswer::Preview);
  if (!r) return kImportCancelled;
  // The encoding is picked before the choice is returned. When reread yields a preview, a copy of
  // the first record with that preview becomes a second call; when it yields nothing, only the
  // first call stays and the choice is returned all the same.
  if (r->encoding && preview.reread) {
    if (std::optional<ImportPreview> again = preview.reread(*r->encoding)) {
      DialogCall next = c;
      next.preview = *again;
      calls.push_back(next);
    }
  }
  return r->choice;
}
