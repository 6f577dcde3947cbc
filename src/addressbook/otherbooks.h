// The import of other programs' address books (vCard files, the CSV of Thunderbird, Google and
// Outlook) into the client's book, and what the import shows before and after it replaces it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/exchange.h"
#include "addressbook/textencoding.h"
#include "common/dialogs.h"
#include "platform/readfile.h"

struct OtherBook {
  // None: an Outlook Express CSV or a heading line of no known program: the definition file's
  // recipes read the file. Failed: a vCard or known CSV that could not be read. Refused: the
  // file would give no entry with an address (reason says why), so the book is not touched.
  enum Kind { None, Book, Failed, Refused } kind = None;
  std::string format;                 // what the file was read as, for every kind
  std::string records;                // the new book's bytes, for Book
  ImportSummary summary;              // for Book
  std::string reason;                 // for Refused: the message, UTF-8
  std::vector<std::string> headings;  // of a CSV read by the recipes (None), UTF-8
  // For Book: where each entry's record ends in records, and its address as CompareKey gives
  // it, so that entries can be told apart from those of the current book.
  std::vector<std::size_t> recordEnds;
  std::vector<std::string> keys;
  // For a CSV read as Book: the encoding it was read in, so that it can be read in another.
  std::optional<TextEncoding> encoding;
};
// Looks at the start of the file (its first 64 KiB, cut before a character they end inside,
// read in the encoding of the whole file); converts it whole when it is another program's
// book. task (may be null): a cancel stops the conversion between records (then Failed).
inline constexpr std::size_t kOtherBookSampleBytes = 64 * 1024;
// toColumns (may be null: the recipes are not consulted): the column items of the definition
// file's "To" recipe. When none of them is a heading of the file, an Outlook Express CSV is
// read by its layout's own columns, and a file of no known layout is refused; so is a file
// separated by semicolons or TABs that no known layout reads, since the recipes cut at commas.
// chosen: the encoding the user picked in the preview instead of the detected one (a vCard
// keeps its own rules).
OtherBook ReadOtherBook(const std::string& path, bool newFormat, const ProgressTask* task = nullptr,
                        const std::vector<std::string>* toColumns = nullptr,
                        std::optional<TextEncoding> chosen = std::nullopt);
OtherBook ReadOtherBook(ByteSource& source, bool newFormat, const ProgressTask* task = nullptr,
                        std::size_t sampleBytes = kOtherBookSampleBytes,
                        const std::vector<std::string>* toColumns = nullptr,
                        std::optional<TextEncoding> chosen = std::nullopt);

// The address an entry's address text holds (CP932 or UTF-8): the part in the last "<...>"
// at its end, else the whole text, without blanks at either end; empty when there is none.
std::string_view EntryAddress(std::string_view addressText);
// An address as duplicates are found: the domain (after the last "@") in ASCII lower case,
// the local part as written.
std::string CompareKey(std::string_view address);

// Why an import stops before the book is touched (UTF-8, the reason's line first).
inline constexpr const char* kNoAddressColumn =
    "アドレスの列が見つからないため、インポートを中止しました。アドレス帳は変更していません。";
inline constexpr const char* kNoAddressEntry =
    "アドレスのある連絡先がひとつもないため、インポートを中止しました。アドレス帳は変更していま"
    "せん。";
inline constexpr const char* kHeadingsSeen = "見出し: ";
// The completion message of 追加, after kImportDone and an empty line: the counts.
inline constexpr const char* kAddedCount = " 件を追加しました。";
inline constexpr const char* kSkippedCount = " 件は既にあるアドレスのため追加しませんでした。";
inline constexpr const char* kSeparatorSeen = "区切り文字: ";
// The refusal's message: the reason, the separator when it is not a comma, and the headings.
std::string RefusalText(const char* reason, char separator,
                        const std::vector<std::string>& headings);

// The address text the book keeps for a contact (CP932 name and address, the name's UTF-8 form
// for the test below): a bare address without a name, else "name <address>", the name in double
// quotes when it holds a character that separates or ends addresses in a mail header.
std::string BookAddressText(std::string_view nameUtf8, std::string_view name,
                            std::string_view address);

// What the preview shows of a field: at most this many characters, then kPreviewCut.
inline constexpr std::size_t kPreviewCharacters = 512;
inline constexpr const char* kPreviewCut = "…（以下省略）";
// The start of a CP932 text that the preview may need: one character more than it shows, so
// that it can tell a cut text from one of exactly that length.
std::string PreviewPart(std::string_view cp932);
// A field as the preview shows it (UTF-8).
std::string PreviewField(const std::string& cp932);
ImportPreview MakeImportPreview(const ImportSummary& summary, const std::string& format,
                                const std::string& bookPath);
// What the completion message gets after its text: nothing, or the count of fitted texts.
std::string FittedNote(std::size_t fitted);
