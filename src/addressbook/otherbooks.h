// The import of other programs' address books (vCard files, the CSV of Thunderbird, Google and
// Outlook) into the client's book, and what the import shows before and after it replaces it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "addressbook/exchange.h"
#include "common/dialogs.h"
#include "platform/readfile.h"

struct OtherBook {
  // None: an Outlook Express CSV or a heading line of no known program: the definition file's
  // recipes read the file. Failed: a vCard or known CSV that could not be read.
  enum Kind { None, Book, Failed } kind = None;
  std::string format;     // what the file was read as, for every kind
  std::string records;    // the new book's bytes, for Book
  ImportSummary summary;  // for Book
};
// Looks at the start of the file (its first 64 KiB, cut before a character they end inside,
// read in the encoding of the whole file); converts it whole when it is another program's
// book. task (may be null): a cancel stops the conversion between records (then Failed).
inline constexpr std::size_t kOtherBookSampleBytes = 64 * 1024;
OtherBook ReadOtherBook(const std::string& path, bool newFormat,
                        const ProgressTask* task = nullptr);
OtherBook ReadOtherBook(ByteSource& source, bool newFormat, const ProgressTask* task = nullptr,
                        std::size_t sampleBytes = kOtherBookSampleBytes);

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
