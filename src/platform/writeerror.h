// Why a write failed: the step that failed and the errno it gave, told in the user's words.
#pragma once
#include <string>

// The part of a write that failed.
enum class WriteStep {
  None,           // nothing failed
  Path,           // the file's name could not be resolved or looked at
  NotAFile,       // the name leads to a folder, a device or a FIFO
  ReadOnlyFile,   // the file may not be written (its mode, or the file system)
  Read,           // the source of a copy, or the file to rewrite in place, could not be read
  TemporaryFile,  // no temporary file could be made beside the file
  Write,          // the bytes could not be written
  Sync,           // the bytes could not be synced to the disk
  Rename,         // the temporary file could not be renamed over the file
  Lock,           // another program took the temporary file while it was being written
  Journal,        // the journal that guards an in-place rewrite could not be written
};

struct WriteError {
  WriteStep step = WriteStep::None;
  int code = 0;      // errno of the failing call; 0 where none applies
  std::string path;  // the file that was to be written

  bool Failed() const { return step != WriteStep::None; }
};

// The reason for the user: in Japanese for the window, in English for the commands' English
// output. An errno that says what the user can do about it ("the disk is full") wins over the
// step; otherwise the step is named, with the system's text of the errno where there is one.
std::string WriteReasonJapanese(const WriteError& error);
std::string WriteReasonEnglish(const WriteError& error);
// The line that follows a write-failure message: "<file>: <reason in Japanese>". Empty when
// nothing failed.
std::string WriteFailureLine(const WriteError& error);
// The failure message followed by that line, when there is one.
std::string WithWriteFailure(const std::string& message, const WriteError& error);
