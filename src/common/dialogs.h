// Every modal interaction of the tool goes through Dialogs, so tests can script the answers.
#pragma once
#include <QFuture>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

enum class MsgIcon { None, Error, Information, Question, Exclamation };
// SaveDiscardCancel: "保存" (Yes), "保存しない" (No), "キャンセル" (Cancel), Cancel the default
// and the Esc answer.
// ReloadOverwriteReviewCancel: "再読み込み" (Reload), "上書き" (Overwrite), "変更の確認" (Review),
// "キャンセル" (Cancel), Cancel the default and the Esc answer.
enum class MsgButtons {
  Ok,
  OkCancel,
  YesNo,
  YesNoCancel,
  SaveDiscardCancel,
  ReloadOverwriteReviewCancel
};
enum class MsgResult { Ok, Cancel, Yes, No, Reload, Overwrite, Review };
// The button that Enter presses, counted left to right in the order MsgButtons names them:
// Button2 of YesNo is No. A question before a step that destroys data defaults to its No.
enum class MsgDefault { Button1, Button2, Button3 };

struct FileDialogRequest {
  std::string title;
  std::string filter;       // "|"-separated pairs: "Wave (*.wav)|*.wav|All (*.*)|*.*"
  std::string initialName;  // initial file name or path
  bool save = false;    // save dialog (asks before overwriting) rather than open (file must exist)
  int filterIndex = 1;  // 1-based entry of the filter selected when the dialog opens
  // By filter entry (0-based): the suffix (".vcf") a typed name without one gets before the
  // dialog asks about overwriting; "" or a missing entry: the name as typed.
  std::vector<std::string> suffixes;
  // 1-based entry whose choice is a folder: a typed name of an existing folder is chosen
  // rather than opened, a new name is the folder to make. 0: none.
  int folderEntry = 0;
};

// A folder the folder dialog offers, with what the user reads beside it.
struct OfferedFolder {
  std::string folder;
  std::string kind;         // what the folder holds ("Tavi, TaviQ")
  std::string place;        // where it was found (a Wine prefix)
  std::string openIn;       // where the tree opens when no start folder is given; may be empty
  std::string remark = {};  // what the user must know before choosing it; may be empty
  bool operator==(const OfferedFolder&) const = default;
};

// A folder typed in the folder dialog, read: the path it names (empty when none), whether it
// can be chosen, and when not, why, in Japanese.
struct TypedFolder {
  std::string path;
  bool usable = false;
  std::string whyNot;
};
// Reads a typed folder: a relative name is taken from baseFolder; with a required file the
// folder must hold it.
using TypedFolderReader = std::function<TypedFolder(
    const std::string& typed, const std::string& baseFolder, const std::string& requiredFile)>;

struct FolderDialogRequest {
  std::string caption;
  std::string prompt;
  std::string startFolder;  // selected when the dialog opens; one trailing '/' is ignored
  int extraWidth = 0;
  int extraHeight = 0;
  // OK is enabled only while the tree's folder holds this file, or while the edit box names
  // another folder (checked when OK is pressed); empty: always.
  std::string requiredFile;
  // Folders found by a search that may still run when the dialog opens: they are listed when
  // the answer comes, and the dialog never waits for it. Not valid: nothing is offered.
  QFuture<std::vector<OfferedFolder>> offered;
  std::string note;  // shown in the dialog's message line when it opens; may be empty
  int width = 0;     // the width the user left it at last time; 0: the dialog's own
  std::function<void(int)> widthChanged;  // told the width at close when the user changed it
  // How the edit box's text is read; QtDialogs gives its own reader to a request without one.
  TypedFolderReader readTyped = {};
};

// What the font dialog starts from and returns, in the terms of the Windows logical font:
// height in pixels (negative for a character height), weight 0 = default, 400 = normal.
struct FontRequest {
  std::string faceName;
  int height = 0;
  int weight = 0;
  bool italic = false, strikeOut = false, underline = false;
  int minSize = 8, maxSize = 24;  // points
};
struct FontResponse {
  std::string faceName;
  int height = 0;
  int weight = 400;
  bool italic = false, strikeOut = false, underline = false;
  int color = 0;
};

// What the user sees before an import replaces the address book (UTF-8 texts).
struct ImportPreviewEntry {
  std::string addressText;
  std::string comment;
  bool operator==(const ImportPreviewEntry&) const = default;
};
struct ImportPreview {
  std::string title;
  std::size_t entries = 0;                // every entry the book will hold
  std::vector<ImportPreviewEntry> first;  // the first few, as they will be written
  std::string format;                     // the program or layout the file was read as
  std::string encoding;                   // the encoding it was read in
  std::string bookPath;                   // the book that will be replaced
  // Contacts that gave no entry for lack of an address, with the first few names.
  std::size_t withoutAddress = 0;
  std::vector<std::string> withoutAddressNames;
  std::size_t duplicates = 0;  // entries whose address repeats one of the file or the book
  // 追加 is offered when merging makes sense: then added entries would be appended and
  // skipped ones left out, their address being in the book already.
  bool offerAdd = false;
  std::size_t added = 0, skipped = 0;
  // The encodings the file may be read in again (shown names) and the one it was read in;
  // empty when the file is taken as it is.
  std::vector<std::string> encodings;
  std::size_t encodingIndex = 0;
  // Reads the file again in encodings[index]: the new preview, or nullopt when it then
  // gives nothing to import (the preview stays as it was).
  std::function<std::optional<ImportPreview>(std::size_t index)> reread;
};
// What the user answered the preview: 0 (false) is a cancel.
enum ImportChoice { kImportCancelled = 0, kImportReplace, kImportAdd };

// Work that runs off the window's thread while a progress dialog offers キャンセル. The work looks
// at Cancelled() between its steps; from Commit() on it goes to its end and the dialog no longer
// offers to cancel.
class ProgressTask {
 public:
  bool Cancelled() const { return state_.load() == kCancelled; }
  // False when a cancel came first: then the work stops there.
  bool Commit() {
    int running = kRunning;
    return state_.compare_exchange_strong(running, kCommitted) || state_.load() == kCommitted;
  }
  bool Committed() const { return state_.load() == kCommitted; }
  // False when the work has committed already.
  bool Cancel() {
    int running = kRunning;
    return state_.compare_exchange_strong(running, kCancelled) || state_.load() == kCancelled;
  }

 private:
  static constexpr int kRunning = 0, kCancelled = 1, kCommitted = 2;
  std::atomic<int> state_{kRunning};
};
struct ProgressRequest {
  std::string title;
  std::string text;  // what is being done
};

struct IconChoice {
  std::string file;
  int index = 0;
};

// One value that a write of the client's settings would change, in the window's words.
struct ChangeRow {
  std::string item;    // the caption of the key's control; empty when no control shows it
  std::string key;     // the key, "[section] key" outside GENERAL
  std::string before;  // as the control shows the file's value now
  std::string after;   // as it shows the value the write would leave
  std::string raw;     // "before → after" as the file holds them, where it reads otherwise
  std::string note;    // why a value the user did not edit changes; empty for an edit
};
struct ChangeReview {
  std::string title;
  std::string prompt;
  std::vector<ChangeRow> rows;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                            MsgButtons buttons, MsgDefault defaultButton = MsgDefault::Button1) = 0;
  // Empty result: cancelled. chosenFilter (may be null) gets the 1-based filter entry the
  // user left selected.
  virtual std::string OpenFile(const FileDialogRequest& request, int* chosenFilter) = 0;
  virtual std::string SaveFile(const FileDialogRequest& request, int* chosenFilter) = 0;
  virtual std::string BrowseFolder(const FolderDialogRequest& request) = 0;
  virtual std::optional<FontResponse> ChooseFont(const FontRequest& request) = 0;
  // nullopt: cancelled. OK may return an empty text.
  virtual std::optional<std::string> InputText(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) = 0;
  virtual std::optional<IconChoice> PickIcon(const std::string& file, int index) = 0;
  // Lists the rows; true when the user asks for the write from there.
  virtual bool ReviewChanges(const ChangeReview& review) = 0;
  // Replace or add to the book, or cancelled.
  virtual ImportChoice ShowImportPreview(const ImportPreview& preview) = 0;
  // Runs work to its end, off the window's thread where there is a window, and returns once it
  // has ended. False when the user cancelled it (the work saw Cancelled()). Without a window
  // the work simply runs.
  virtual bool RunWithProgress(const ProgressRequest& request,
                               const std::function<void(ProgressTask&)>& work) {
    (void)request;
    ProgressTask task;
    work(task);
    return !task.Cancelled();
  }
};

// The real dialogs, owned by the given window (may be null).
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // How the folder dialog reads a typed folder, for requests that bring no reader.
  void SetTypedFolderReader(TypedFolderReader reader) { readTyped_ = std::move(reader); }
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
  ImportChoice ShowImportPreview(const ImportPreview& preview) override;
  bool RunWithProgress(const ProgressRequest& request,
                       const std::function<void(ProgressTask&)>& work) override;

 private:
  QWidget* owner_;
  TypedFolderReader readTyped_;
};
