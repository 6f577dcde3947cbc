// The reasons of failed writes in the user's words.
#include "platform/writeerror.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Turns the step and errno of a failed write into one sentence for the user. Describe does the
// choosing: an errno with a meaning of its own decides first, otherwise the failed step does, and
// the functions after it only fix the language or add the path and a line break. Both languages
// travel together in one pair whose views point at string literals, so a copied pair stays valid.
struct Reason {
  std::string_view japanese, english;
};

// Errors whose meaning does not depend on the step: they tell the user what to change.
const Reason* ReasonOfCode(int code) {
  // Static storage, because the function returns pointers to these entries and they must outlive
  // the call.
  static constexpr Reason kNoSpace{"ディスクの空きがありません", "no space left on the disk"};
  static constexpr Reason kNoPermission{"書き込み権限がありません", "no permission to write"};
  static constexpr Reason kTooLarge{"ファイルが大きすぎます", "the file is too large"};
  static constexpr Reason kNoFolder{"フォルダがありません", "the folder does not exist"};
  static constexpr Reason kLongName{"名前が長すぎます", "the name is too long"};
  static constexpr Reason kDiskError{"ディスクの読み書きでエラーが起きました",
                                     "the disk reported an input/output error"};
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return &kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
      return &kNoPermission;
    case EFBIG:
      return &kTooLarge;
    case ENOENT:
    case ENOTDIR:
      return &kNoFolder;
    case ENAMETOOLONG:
      return &kLongName;
    case EIO:
      return &kDiskError;
    // Null sends Describe on to the text of the step.
    default:
      return nullptr;
  }
}

Reason ReasonOfStep(WriteStep step) {
  switch (step) {
    case WriteStep::None:
      return {"", ""};
    case WriteStep::Path:
      return {"ファイルの場所を確かめられません", "the file's location cannot be checked"};
    case WriteStep::NotAFile:
      return {"通常のファイルではありません", "not a regular file"};
    case WriteStep::ReadOnlyFile:
      return {"読み取り専用のファイルです", "the file is read-only"};
    case WriteStep::Read:
      return {"ファイルを読めません", "the file cannot be read"};
    case WriteStep::TemporaryFile:
      return {"一時ファイルを作れません", "no temporary file can be made beside it"};
    case WriteStep::Write:
      return {"書き込めません", "the bytes cannot be written"};
    case WriteStep::Sync:
      return {"ディスクへの書き出しに失敗しました", "the bytes cannot be synced to the disk"};
    case WriteStep::Rename:
      return {"ファイルを置き換えられません", "the file cannot be replaced"};
    case WriteStep::Lock:
      return {"ファイルがほかのプログラムに使われています",
              "the file is in use by another program"};
    case WriteStep::Journal:
      return {"書き換えの記録を保存できません", "the journal of the rewrite cannot be written"};
  }
  // Reached only by a value outside the enumerators. With no default label, compilers can warn
  // when a new step has no text here.
  return {"", ""};
}

// For example, Write with ENOSPC gives just "no space left on the disk", while Rename with EBUSY,
// which ReasonOfCode does not know, gives "the file cannot be replaced" plus the system's text in
// parentheses.
std::string Describe(const WriteError& error, bool japanese) {
  if (!error.Failed()) return {};
  // A lost lock is told as such whatever the call that noticed it said.
  if (error.step != WriteStep::Lock)
    if (const Reason* r = ReasonOfCode(error.code))
      return std::string(japanese ? r->japanese : r->english);
  const Reason r = ReasonOfStep(error.step);
  std::string text(japanese ? r.japanese : r.english);
  // With code 0 there is no errno to explain, and strerror would add a misleading success text.
  if (error.code != 0 && error.step != WriteStep::Lock)
    text += japanese ? "（" + std::string(std::strerror(error.code)) + "）"
                     : " (" + std::string(std::strerror(error.code)) + ")";
  return text;
}

}  // namespace

std::string WriteReasonJapanese(const WriteError& error) { return Describe(error, true); }

std::string WriteReasonEnglish(const WriteError& error) { return Describe(error, false); }

std::string WriteFailureLine(const WriteError& error) {
  if (!error.Failed()) return {};
  return error.path + ": " + WriteReasonJapanese(error);
}

// An empty line means nothing failed, so the message comes back without a trailing line break.
std::string WithWriteFailure(const std::string& message, const WriteError& error) {
  const std::string line = WriteFailureLine(error);
  return line.empty() ? message : message + "\n" + line;
}
