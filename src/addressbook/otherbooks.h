// The import of other programs' address books (vCard files, the CSV of Thunderbird, Google and
// Outlook) into the client's book, and what the import shows before and after it replaces it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "addressbook/exchange.h"
#include "common/dialogs.h"

struct OtherBook {
  // None: an Outlook Express CSV or a heading line of no known program: the definition file's
  // recipes read the file. Failed: a vCard or known CSV that could not be read.
  enum Kind { None, Book, Failed } kind = None;
  std::string format;     // what the file was read as, for every kind
  std::string records;    // the new book's bytes, for Book
  ImportSummary summary;  // for Book
};
// Looks at the start of the file; converts it whole when it is another program's book.
OtherBook ReadOtherBook(const std::string& path, bool newFormat);

// The address text the book keeps for a contact (CP932 name and address, the name's UTF-8 form
// for the test below): a bare address without a name, else "name <address>", the name in double
// quotes when it holds a character that separates or ends addresses in a mail header.
std::string BookAddressText(std::string_view nameUtf8, std::string_view name,
                            std::string_view address);

ImportPreview MakeImportPreview(const ImportSummary& summary, const std::string& format,
                                const std::string& bookPath);
// What the completion message gets after its text: nothing, or the count of fitted texts.
std::string FittedNote(std::size_t fitted);
