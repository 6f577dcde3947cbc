// vCard files and other programs' CSV, converted into the client's book.
#include "addressbook/otherbooks.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/contact.h"
#include "addressbook/cp932fit.h"
#include "addressbook/csvdialect.h"
#include "addressbook/ldif.h"
#include "addressbook/muttalias.h"
#include "addressbook/textencoding.h"
#include "addressbook/vcard.h"
#include "common/helpers.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/readfile.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace {

using namespace addressbook_text;

constexpr const char* kVCardFormat = "vCard";
constexpr const char* kLdifFormat = "LDIF";
constexpr const char* kMuttFormat = "mutt";
constexpr const char* kRecipeFormat = "不明な見出し（定義ファイルの列の指定で読み込み）";

// The text of the bytes (all of a file, or its first bytes) as UTF-8 in the file's encoding.
// The first bytes of a UTF-16 file may end inside a character: only whole code units are
// decoded.
std::string DecodedText(std::string_view bytes, const DetectedEncoding& encoding) {
  if (encoding.encoding == TextEncoding::Utf16Le || encoding.encoding == TextEncoding::Utf16Be)
    bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
  return DecodeToUtf8(bytes, encoding);
}

bool IsVCard(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos &&
         StartsWithAsciiNoCase(text.substr(start), "BEGIN:VCARD");
}

// Records of a CSV as the programs that quote their fields write it: a field in double quotes
// may hold commas, line ends and doubled quotes; CR LF, LF or a lone CR ends a record outside
// quotes. A line end at the very end of the text starts no further record.
class QuotedCsv {
 public:
  explicit QuotedCsv(std::string_view text, char separator = ',')
      : text_(text), separator_(separator) {}
  bool Next(std::vector<std::string>& fields) {
    fields.clear();
    if (pos_ >= text_.size()) return false;
    fields.emplace_back();
    bool quoted = false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (quoted) {
        if (c != '"')
          fields.back().push_back(c);
        else if (pos_ < text_.size() && text_[pos_] == '"')
          fields.back().push_back(text_[pos_++]);
        else
          quoted = false;
      } else if (c == '"') {
        quoted = true;
      } else if (c == separator_) {
        fields.emplace_back();
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
      } else {
        fields.back().push_back(c);
      }
    }
    return true;
  }

 private:
  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
};

std::vector<std::string_view> Views(const std::vector<std::string>& fields) {
  return {fields.begin(), fields.end()};
}

// A name or address on the one line of its record; a comment keeps its line ends as LF, which
// neither format reads as the end of a line.
std::string OnOneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}
std::string WithLf(std::string_view text) {
  return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
}

class BookBuilder {
 public:
  explicit BookBuilder(bool newFormat) : newFormat_(newFormat) {}
  void Add(const ContactEntry& contact) {
    const std::string nameUtf8 = OnOneLine(contact.name);
    const std::string addressUtf8 = OnOneLine(contact.address);
    if (TrimBlanks(addressUtf8).empty()) return;
    const Cp932Fit name = FitToCp932(nameUtf8), address = FitToCp932(addressUtf8),
                   comment = FitToCp932(WithLf(contact.comment));
    for (const Cp932Fit* fit : {&name, &address, &comment})
      book_.summary.fitted += fit->changed ? 1 : 0;
    const std::string addressText = BookAddressText(nameUtf8, name.text, address.text);
    if (newFormat_)
      AppendNewFormatRecord(book_.records, addressText, comment.text);
    else
      AppendOldFormatRecord(book_.records, addressText, comment.text);
    book_.recordEnds.push_back(book_.records.size());
    // Repeats are counted against the current book too, by the import.
    book_.keys.push_back(CompareKey(TrimBlanks(address.text)));
    if (book_.summary.first.size() < kPreviewEntries)
      book_.summary.first.push_back({PreviewPart(addressText), PreviewPart(comment.text)});
    ++book_.summary.entries;
    ++book_.summary.withAddress;
  }
  // A contact of the file with no address at all: counted, and the first few named.
  void WithoutAddress(std::string_view nameUtf8) {
    ++book_.summary.withoutAddress;
    if (book_.summary.withoutAddressNames.size() < kPreviewEntries && !nameUtf8.empty())
      book_.summary.withoutAddressNames.push_back(OnOneLine(nameUtf8));
  }
  void WithoutAddress(std::size_t count) { book_.summary.withoutAddress += count; }
  OtherBook Finish(std::string format, const DetectedEncoding& encoding) {
    book_.kind = OtherBook::Book;
    book_.format = std::move(format);
    book_.summary.encoding = EncodingDisplayName(encoding.encoding);
    return std::move(book_);
  }

 private:
  bool newFormat_;
  OtherBook book_;
};

// The separator of a CSV: the one of comma, semicolon and TAB that its heading line holds most
// often outside double quotes (a comma when there is none).
char HeadingSeparator(std::string_view line) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

struct Heading {
  char separator = ',';
  std::vector<std::string> fields;
  CsvColumns columns;
};

// The known layout of a CSV's heading line.
Heading ReadHeading(std::string_view text) {
  Heading heading;
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  heading.separator = HeadingSeparator(line);
  QuotedCsv headings(line, heading.separator);
  headings.Next(heading.fields);
  heading.columns = DetectCsvDialect(Views(heading.fields));
  return heading;
}

// Whether one of the recipe's column items equals a heading as the recipes' import cuts the
// heading line: at every comma, nothing unquoted.
bool RecipeFindsColumn(std::string_view text, const std::vector<std::string>& toColumns) {
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  for (std::string_view field : Split(line, ","))
    for (const std::string& item : toColumns)
      if (field == item) return true;
  return false;
}

// The length of bytes without a UTF-8 sequence that the end cuts short: what is left is valid
// UTF-8 exactly when the whole sequence would be, as far as these bytes go.
std::size_t Utf8WholeCharacters(std::string_view bytes) {
  std::size_t lead = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (c < 0x80) return bytes.size();
    if (c >= 0xC0) {
      lead = bytes.size() - back;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      return back < length ? lead : bytes.size();
    }
  }
  return bytes.size();
}

// The encoding DetectImportEncoding gives for all the file's bytes, worked out by pieces so
// that the file is never held whole: the UTF-16 NULs counted, UTF-8 and CP932 checked over the
// whole file. head: the file's first bytes, for a byte-order mark. None on a read error.
std::optional<DetectedEncoding> DetectFileEncoding(ByteSource& source, std::string_view head) {
  const DetectedEncoding marked = DetectTextEncoding(head);
  if (marked.bomLength != 0) return marked;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string piece(kPiece, '\0'), utf8Carry, cp932Carry;
  std::uint64_t total = 0, evenNuls = 0, oddNuls = 0;
  bool utf8 = true, cp932 = true;
  for (;;) {
    const std::ptrdiff_t n = source.ReadAt(total, piece.data(), kPiece);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    const std::string_view got(piece.data(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < got.size(); ++i)
      if (got[i] == '\0') ((total + i) % 2 == 0 ? evenNuls : oddNuls) += 1;
    total += static_cast<std::uint64_t>(n);
    if (utf8) {
      utf8Carry.append(got);
      const std::size_t whole = Utf8WholeCharacters(utf8Carry);
      utf8 = IsValidUtf8(std::string_view(utf8Carry).substr(0, whole));
      utf8Carry.erase(0, whole);
    }
    if (cp932) {
      cp932Carry.append(got);
      // A lead byte at the end of the piece waits for its trail byte in the next one.
      std::size_t i = 0, last = 0;
      while (i < cp932Carry.size()) {
        last = i;
        i += Cp932CharLength(cp932Carry, i);
      }
      const bool openPair = last + 1 == cp932Carry.size() &&
                            IsCp932LeadByte(static_cast<unsigned char>(cp932Carry.back()));
      const std::size_t whole = openPair ? last : cp932Carry.size();
      cp932 = IsValidCp932(std::string_view(cp932Carry).substr(0, whole));
      cp932Carry.erase(0, whole);
    }
  }
  if (utf8) utf8 = IsValidUtf8(utf8Carry);
  if (cp932) cp932 = IsValidCp932(cp932Carry);
  // As DetectImportEncoding: pairs are counted up to the last whole one.
  if (total % 2 == 1) {
    std::string last(1, '\0');
    if (source.ReadAt(total - 1, last.data(), 1) == 1 && last[0] == '\0')
      ((total - 1) % 2 == 0 ? evenNuls : oddNuls) -= 1;
  }
  const std::uint64_t units = total / 2;
  if (units != 0 && oddNuls * 4 >= units && evenNuls * 8 <= oddNuls)
    return DetectedEncoding{TextEncoding::Utf16Le, 0};
  if (units != 0 && evenNuls * 4 >= units && oddNuls * 8 <= evenNuls)
    return DetectedEncoding{TextEncoding::Utf16Be, 0};
  if (utf8) return DetectedEncoding{TextEncoding::Utf8, 0};
  return DetectedEncoding{cp932 ? TextEncoding::Cp932 : TextEncoding::Cp1252, 0};
}

bool ReadAll(ByteSource& source, std::string& out) {
  out.clear();
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + kPiece);
    const std::ptrdiff_t n = source.ReadAt(at, out.data() + at, kPiece);
    if (n < 0) return false;
    out.resize(at + static_cast<std::size_t>(n));
    if (n == 0) return true;
  }
}

OtherBook Failed(std::string format) {
  OtherBook book;
  book.kind = OtherBook::Failed;
  book.format = std::move(format);
  return book;
}
OtherBook Refused(std::string format, std::string reason) {
  OtherBook book;
  book.kind = OtherBook::Refused;
  book.format = std::move(format);
  book.reason = std::move(reason);
  return book;
}
OtherBook Recipes(std::string format, std::vector<std::string> headings) {
  OtherBook book;
  book.format = std::move(format);
  book.headings = std::move(headings);
  return book;
}

}  // namespace

std::string BookAddressText(std::string_view nameUtf8, std::string_view name,
                            std::string_view address) {
  if (TrimBlanks(name).empty()) return std::string(address);
  const bool special = nameUtf8.find_first_of(",;:@<>[]") != std::string_view::npos;
  const bool quote = special && nameUtf8.find('"') == std::string_view::npos;
  std::string text;
  if (quote) text.push_back('"');
  text.append(name);
  if (quote) text.push_back('"');
  return text.append(" <").append(address).append(">");
}

std::string_view EntryAddress(std::string_view addressText) {
  std::string_view text = TrimBlanks(addressText);
  if (text.ends_with('>')) {
    const std::size_t open = text.rfind('<');
    if (open != std::string_view::npos)
      return TrimBlanks(text.substr(open + 1, text.size() - open - 2));
  }
  return text;
}

std::string CompareKey(std::string_view address) {
  std::string key(address);
  const std::size_t at = key.rfind('@');
  if (at == std::string::npos) return key;
  for (std::size_t i = at + 1; i < key.size(); ++i)
    if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
  return key;
}

std::string RefusalText(const char* reason, char separator,
                        const std::vector<std::string>& headings) {
  std::string text = reason;
  if (separator == ';') text += std::string("\r\n") + kSeparatorSeen + "セミコロン";
  if (separator == '\t') text += std::string("\r\n") + kSeparatorSeen + "タブ";
  if (headings.empty()) return text;
  // A heading line may be anything: at most the first 30 headings, each cut short.
  constexpr std::size_t kShownHeadings = 30, kHeadingCharacters = 40;
  text += "\r\n";
  text += kHeadingsSeen;
  for (std::size_t i = 0; i < headings.size() && i < kShownHeadings; ++i) {
    if (i != 0) text += ", ";
    const std::string& h = headings[i];
    std::size_t end = 0;
    for (std::size_t n = 0; end < h.size() && n < kHeadingCharacters; ++n) {
      ++end;
      while (end < h.size() && (static_cast<unsigned char>(h[end]) & 0xC0) == 0x80) ++end;
    }
    text.append(h, 0, end);
    if (end < h.size()) text += "…";
  }
  if (headings.size() > kShownHeadings) text += ", …";
  return text;
}

OtherBook ReadOtherBook(const std::string& path, bool newFormat, const ProgressTask* task,
                        const std::vector<std::string>* toColumns,
                        std::optional<TextEncoding> chosen) {
  FileByteSource source(path);
  if (!source.IsOpen()) return {};  // the recipes' import reports it as it always has
  return ReadOtherBook(source, newFormat, task, kOtherBookSampleBytes, toColumns, chosen);
}

OtherBook ReadOtherBook(ByteSource& source, bool newFormat, const ProgressTask* task,
                        std::size_t sampleBytes, const std::vector<std::string>* toColumns,
                        std::optional<TextEncoding> chosen) {
  // A read may give fewer bytes than asked before the end: the sample is read until it is
  // full or the file has ended.
  std::string head(sampleBytes, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::ptrdiff_t n = source.ReadAt(got, head.data() + got, head.size() - got);
    if (n < 0) return {};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  // The first bytes alone may end inside a character: the decision is made on whole ones, in
  // the encoding of the whole file.
  const bool partial = head.size() == sampleBytes;
  if (partial) head.resize(Utf8WholeCharacters(head));
  DetectedEncoding encoding = DetectImportEncoding(head, partial);
  if (partial) {
    // The first bytes alone decide nothing: the encoding is the whole file's.
    const std::optional<DetectedEncoding> whole = DetectFileEncoding(source, head);
    if (!whole) return {};
    encoding = *whole;
  }
  if (chosen) {
    // A mark of the chosen encoding is still not part of the text.
    encoding = {*chosen, 0};
    if (*chosen == TextEncoding::Utf8 && head.starts_with("\xEF\xBB\xBF"))
      encoding = {TextEncoding::Utf8WithBom, 3};
    if ((*chosen == TextEncoding::Utf16Le && head.starts_with("\xFF\xFE")) ||
        (*chosen == TextEncoding::Utf16Be && head.starts_with("\xFE\xFF")))
      encoding.bomLength = 2;
  }
  const std::string headText = DecodedText(head, encoding);
  const bool vCard = IsVCard(headText);
  // An LDIF export (Thunderbird's) and a mutt alias file are read whole by their own readers,
  // which take UTF-8 and CP932 values themselves.
  const bool ldif = !vCard && LooksLikeLdif(headText);
  if (ldif || (!vCard && LooksLikeMuttAliases(headText))) {
    const std::string format = ldif ? kLdifFormat : kMuttFormat;
    std::string bytes;
    if (!ReadAll(source, bytes)) return Failed(format);
    const ContactRecords read = ldif ? ReadLdif(bytes) : ReadMuttAliases(bytes);
    BookBuilder builder(newFormat);
    for (const ContactEntry& contact : read.entries) {
      if (task && task->Cancelled()) return Failed(format);
      builder.Add(contact);
    }
    builder.WithoutAddress(read.recordsWithoutAddress);
    OtherBook book = builder.Finish(format, DetectTextEncoding(bytes));
    if (book.summary.entries == 0) return Refused(format, RefusalText(kNoAddressEntry, ',', {}));
    return book;
  }
  Heading heading;
  if (!vCard) {
    heading = ReadHeading(headText);
    const CsvDialect dialect = heading.columns.dialect;
    // An empty first line fails in the recipes' import as it always has.
    const bool recipesRead =
        headText.find_first_of("\r\n") == 0 || headText.empty() ||
        (heading.separator == ',' &&
         (!toColumns || toColumns->empty() || RecipeFindsColumn(headText, *toColumns)));
    if (dialect == CsvDialect::Unknown) {
      if (recipesRead) return Recipes(kRecipeFormat, heading.fields);
      return Refused(kRecipeFormat,
                     RefusalText(kNoAddressColumn, heading.separator, heading.fields));
    }
    if (dialect == CsvDialect::OutlookExpress && recipesRead)
      return Recipes(std::string(heading.columns.dialectName), heading.fields);
  }
  const CsvColumns& columns = heading.columns;
  const std::string format = vCard ? kVCardFormat : std::string(columns.dialectName);
  std::string bytes;
  if (!ReadAll(source, bytes)) return Failed(format);
  BookBuilder builder(newFormat);
  const auto cancelled = [task] { return task && task->Cancelled(); };
  if (vCard) {
    VCardBook cards = ReadVCards(bytes);
    for (const ContactEntry& contact : cards.entries) {
      if (cancelled()) return Failed(format);
      builder.Add(contact);
    }
    builder.WithoutAddress(cards.cardsWithoutEmail);
    OtherBook book = builder.Finish(format, DetectTextEncoding(bytes));
    if (book.summary.entries == 0) return Refused(format, RefusalText(kNoAddressEntry, ',', {}));
    return book;
  }
  // The first bytes may be valid CP932 and the rest not.
  if (!chosen && encoding.encoding == TextEncoding::Cp932 && !IsValidCp932(bytes))
    encoding = {TextEncoding::Cp1252, 0};
  const std::string text = DecodedText(bytes, encoding);
  std::string().swap(bytes);
  QuotedCsv records(text, heading.separator);
  std::vector<std::string> fields;
  records.Next(fields);  // the heading line
  while (records.Next(fields)) {
    if (cancelled()) return Failed(format);
    const std::vector<std::string_view> views = Views(fields);
    ContactEntry contact = CsvContact(views, columns);
    const std::vector<std::string> addresses = CsvAddresses(views, columns);
    if (addresses.empty()) {
      // A blank line is no contact.
      const bool blank = std::all_of(fields.begin(), fields.end(),
                                     [](const std::string& f) { return TrimBlanks(f).empty(); });
      if (!blank) builder.WithoutAddress(OnOneLine(contact.name));
      continue;
    }
    for (const std::string& address : addresses) {
      contact.address = address;
      builder.Add(contact);
    }
  }
  OtherBook book = builder.Finish(format, encoding);
  book.encoding = encoding.encoding;
  if (book.summary.entries == 0)
    return Refused(format, RefusalText(kNoAddressEntry, heading.separator, heading.fields));
  return book;
}

std::string PreviewPart(std::string_view cp932) {
  std::size_t end = 0;
  for (std::size_t n = 0; end < cp932.size() && n <= kPreviewCharacters; ++n)
    end += Cp932CharLength(cp932, end);
  return std::string(cp932.substr(0, end));
}

std::string PreviewField(const std::string& cp932) {
  std::string text = FromCp932(cp932);
  std::size_t end = 0, n = 0;
  for (; end < text.size() && n < kPreviewCharacters; ++n) {
    end += 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  if (end < text.size()) text.replace(end, std::string::npos, kPreviewCut);
  return text;
}

ImportPreview MakeImportPreview(const ImportSummary& summary, const std::string& format,
                                const std::string& bookPath) {
  ImportPreview preview;
  preview.title = MakeTitle(kPreviewWord);
  preview.entries = summary.entries;
  for (const AddressEntry& e : summary.first)
    preview.first.push_back({PreviewField(e.addressText), PreviewField(e.comment)});
  preview.format = format;
  preview.encoding = summary.encoding;
  preview.bookPath = bookPath;
  preview.withoutAddress = summary.withoutAddress;
  preview.withoutAddressNames = summary.withoutAddressNames;
  return preview;
}

std::string FittedNote(std::size_t fitted) {
  if (fitted == 0) return {};
  return "\r\n" + std::to_string(fitted) + " " + kFittedNote;
}
