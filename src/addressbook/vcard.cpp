// vCard writer (3.0) and reader (2.1, 3.0, 4.0) of the address book exchange.
#include "addressbook/vcard.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <optional>

#include "addressbook/textencoding.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace {

// ---- writing ----

constexpr std::size_t kFoldOctets = 75;

// The counterpart of Components: backslash, comma and semicolon get a backslash in front, and each
// line end becomes the two characters \n. No raw CR or LF is left in the result, since one would
// end the property early. For example a;b, a line end and c give a\;b\nc.
void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
      case ',':
      case ';':
        out.push_back('\\');
        out.push_back(c);
        break;
      case '\r':
        // CR LF counts as one line end: without skipping the LF here it would be written as two.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out.append("\\n");
        break;
      case '\n':
        out.append("\\n");
        break;
      default:
        out.push_back(c);
    }
  }
}

// UTF-8 continuation bytes have the form 10xxxxxx, so the mask keeps the top two bits and compares
// them with 10.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The line with its CR LF, folded so that no physical line passes 75 octets: a continuation
// starts with one blank, and a cut never falls inside a UTF-8 sequence.
void AppendFolded(std::string& out, std::string_view line) {
  std::size_t limit = kFoldOctets;
  while (line.size() > limit) {
    // line[cut] would be the first byte of the next physical line, and it exists because the line
    // is longer than limit. While it is a continuation byte the cut moves back: a three-byte
    // character starting at offset 74 moves the cut from 75 to 74.
    std::size_t cut = limit;
    while (cut > 0 && IsUtf8Continuation(line[cut])) --cut;
    if (cut == 0) cut = limit;  // not UTF-8 at all: any cut keeps the bytes
    out.append(line.substr(0, cut));
    out.append("\r\n ");
    line.remove_prefix(cut);
    // The blank written before a continuation counts among its 75 octets, so 74 of the line's own
    // bytes fit. A line of 160 ASCII bytes goes out as 75, 74 and 11 of them.
    limit = kFoldOctets - 1;
  }
  out.append(line);
  out.append("\r\n");
}

// ---- reading: lines ----

bool ContainsNoCase(std::string_view s, std::string_view what) {
  // Written as a sum because s.size() - what.size() would wrap around for an s shorter than what.
  for (std::size_t i = 0; i + what.size() <= s.size(); ++i)
    if (StartsWithAsciiNoCase(s.substr(i), what)) return true;
  return false;
}

// Position of the colon that ends a property's name and parameters (quoted parameter values
// may hold colons), or npos.
std::size_t ValueColon(std::string_view line) {
  // A quote that is never closed hides every colon after it; the result is then npos and
  // ParseProperty passes the line over.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Logical lines of a vCard file: CR LF, LF or CR end a physical line; a physical line that
// starts with a blank or TAB continues the one before it (that one character dropped), and in
// a quoted-printable property a line ending in "=" continues on the next line.
class LogicalLines {
 public:
  // The text is not copied and must outlive this object. A line from Next points into the text or
  // into buffer_, so it is to be used before the next call.
  explicit LogicalLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    // A line without continuations is handed out as a view of the text itself; buffer_ is filled
    // only once something has to be joined.
    std::string_view first = Physical();
    bool joined = false;
    std::optional<bool> quotedPrintable;
    for (;;) {
      // Taken anew in each round, because appending to buffer_ may move its bytes and leave an
      // older view dangling.
      std::string_view current = joined ? std::string_view(buffer_) : first;
      // At the end of the text nothing can continue the line, and text_[pos_] below would lie
      // outside it. A last "=" stays in the line.
      if (pos_ >= text_.size()) {
        line = current;
        return true;
      }
      const bool blankNext = text_[pos_] == ' ' || text_[pos_] == '\t';
      // A soft line break of quoted-printable text; writers that also indent the next line
      // mean the blank as folding.
      if (!current.empty() && current.back() == '=') {
        // The parameters are searched only at the first line that ends in "=", and the answer is
        // kept for the rest of the logical line. In other properties a closing "=", such as base64
        // padding, is plain content.
        if (!quotedPrintable)
          quotedPrintable =
              ContainsNoCase(current.substr(0, ValueColon(current)), "QUOTED-PRINTABLE");
        if (*quotedPrintable) {
          if (blankNext) ++pos_;
          // Drops the "=" of the soft break before the next physical line is appended.
          Join(joined, first, 1).append(Physical());
          continue;
        }
      }
      if (blankNext) {
        ++pos_;
        Join(joined, first, 0).append(Physical());
        continue;
      }
      line = current;
      return true;
    }
  }

 private:
  // Takes the text up to the next line end and steps over that end. CR and LF are tested one after
  // the other, so CR LF is one end, while LF CR is two with an empty line between them.
  std::string_view Physical() {
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
  }
  // The buffer holding the line so far, without its last dropLast bytes.
  std::string& Join(bool& joined, std::string_view first, std::size_t dropLast) {
    // Only the first join copies the physical line; later ones go on with what the buffer already
    // holds.
    if (!joined) {
      buffer_.assign(first);
      joined = true;
    }
    buffer_.resize(buffer_.size() - std::min(dropLast, buffer_.size()));
    return buffer_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string buffer_;
};

// ---- reading: properties ----

constexpr int kUnranked = 101;  // after every PREF=1..100

// The views point into the logical line they were parsed from, so a Property must be used up
// before LogicalLines::Next is called again.
struct Property {
  std::string_view name;  // without its group
  std::string_view value;
  std::string_view charset;
  bool quotedPrintable = false;
  bool base64 = false;
  int rank = kUnranked;
};

// The size test keeps a lone quote character as it is: it would otherwise count as both the
// opening and the closing one.
std::string_view StripQuotes(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Pieces of s between separators outside double quotes.
template <class F>
void ForEachPiece(std::string_view s, char separator, F f) {
  bool quoted = false;
  std::size_t start = 0;
  // i runs up to and including s.size(), so the last piece is handed over too, even an empty one:
  // "a;b;" gives "a", "b" and "", and an empty s gives one empty piece.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] == '"') quoted = !quoted;
    if (i == s.size() || (s[i] == separator && !quoted)) {
      f(s.substr(start, i - start));
      start = i + 1;
    }
  }
}

// An empty key is a bare parameter as vCard 2.1 writes it, such as ;QUOTED-PRINTABLE or ;PREF, and
// is read like a value of TYPE or ENCODING. Keys not named here change nothing.
void ApplyParameterValue(Property& p, std::string_view key, std::string_view value) {
  value = Trim(StripQuotes(Trim(value)));
  if (key.empty() || EqualsAsciiNoCase(key, "TYPE") || EqualsAsciiNoCase(key, "ENCODING")) {
    if (EqualsAsciiNoCase(value, "QUOTED-PRINTABLE")) p.quotedPrintable = true;
    if (EqualsAsciiNoCase(value, "B") || EqualsAsciiNoCase(value, "BASE64")) p.base64 = true;
    // The lowest rank wins whatever the order of the parameters: PREF=5 together with TYPE=pref
    // gives 1.
    if (EqualsAsciiNoCase(value, "PREF")) p.rank = std::min(p.rank, 1);
  } else if (EqualsAsciiNoCase(key, "CHARSET")) {
    p.charset = value;
  } else if (EqualsAsciiNoCase(key, "PREF")) {
    int n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return;
      // Capped after every digit, so a long number cannot overflow: 250 goes 2, 25, 101 and ranks
      // like an address without PREF. A character that is no digit leaves the rank as it was.
      n = std::min(n * 10 + (c - '0'), kUnranked);
    }
    if (!value.empty()) p.rank = std::min(p.rank, n);
  }
}

// Splits at the value's colon, then the head at semicolons and each parameter's values at commas.
// item1.EMAIL;TYPE=WORK,PREF:x gives the name EMAIL, the value x and rank 1. A line without a
// colon or without a name gives nullopt.
std::optional<Property> ParseProperty(std::string_view line) {
  std::size_t colon = ValueColon(line);
  if (colon == std::string_view::npos) return std::nullopt;
  Property p;
  p.value = line.substr(colon + 1);
  bool first = true;
  ForEachPiece(line.substr(0, colon), ';', [&](std::string_view piece) {
    if (first) {
      first = false;
      piece = Trim(piece);
      std::size_t dot = piece.rfind('.');
      p.name = dot == std::string_view::npos ? piece : piece.substr(dot + 1);
      return;
    }
    std::size_t equals = piece.find('=');
    std::string_view key = equals == std::string_view::npos ? "" : Trim(piece.substr(0, equals));
    std::string_view values = equals == std::string_view::npos ? piece : piece.substr(equals + 1);
    ForEachPiece(values, ',', [&](std::string_view v) { ApplyParameterValue(p, key, v); });
  });
  if (p.name.empty()) return std::nullopt;
  return p;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Gives bytes, not characters: DecodeValue applies the charset afterwards. An "=" without two hex
// digits after it is kept as written, so damaged text loses nothing.
std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    int high = 0, low = 0;
    if (s[i] == '=' && i + 2 < s.size() && (high = HexDigit(s[i + 1])) >= 0 &&
        (low = HexDigit(s[i + 2])) >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The value's text as UTF-8, escapes not yet undone.
std::string DecodeValue(const Property& p) {
  // Quoted-printable comes first because it holds the bytes of the charset. When DecodeCharset
  // gives no text, the value is guessed as if it had no CHARSET.
  std::string raw = p.quotedPrintable ? DecodeQuotedPrintable(p.value) : std::string(p.value);
  if (!p.charset.empty())
    if (auto text = DecodeCharset(raw, p.charset)) return std::move(*text);
  if (IsValidUtf8(raw)) return raw;
  return FromCp932(raw);
}

// The components of a value between unescaped separators, each with its escapes undone.
std::vector<std::string> Components(std::string_view text, std::optional<char> separator) {
  // There is at least one part, even for empty text, so callers may use [0] unchecked. With ';' as
  // separator, Doe\;X;Jane gives "Doe;X" and "Jane".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      // Stepping over the escaped character here keeps it from being taken for a separator. An
      // unknown escape keeps its backslash, and so does a backslash at the very end.
      const char next = text[++i];
      if (next == 'n' || next == 'N')
        parts.back().push_back('\n');
      else if (next == '\\' || next == ',' || next == ';')
        parts.back().push_back(next);
      else
        parts.back().append({c, next});
    } else if (separator && c == *separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

std::string Unescaped(std::string_view text) {
  return std::move(Components(text, std::nullopt)[0]);
}

// CR LF and a lone CR both become one LF; an LF stays.
std::string WithLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A name or address on one line: line ends and TABs as blanks, no blanks at either end.
std::string OneLine(std::string_view text) {
  std::string line = WithLfLineEnds(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\t'; }, ' ');
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return line.substr(start, line.find_last_not_of(' ') - start + 1);
}

struct RankedAddress {
  int rank;
  std::string address;
};

// The optional texts are decoded to UTF-8 but still escaped: N and ORG must be split at their
// unescaped semicolons before the escapes are undone.
struct Card {
  std::optional<std::string> fn, n, org, note;
  std::vector<RankedAddress> emails;
};

void TakeProperty(Card& card, const Property& p) {
  if (p.base64) return;
  struct Field {
    std::string_view name;
    std::optional<std::string> Card::*slot;
  };
  static constexpr std::array<Field, 4> kFirstOnly = {
      {{"FN", &Card::fn}, {"N", &Card::n}, {"ORG", &Card::org}, {"NOTE", &Card::note}}};
  for (auto& f : kFirstOnly)
    if (EqualsAsciiNoCase(p.name, f.name)) {
      // The first property of a name wins, even if its value is empty; later ones are ignored.
      if (!(card.*f.slot)) card.*f.slot = DecodeValue(p);
      return;
    }
  if (EqualsAsciiNoCase(p.name, "EMAIL")) {
    // Escapes are undone only after decoding: in CP932 the second byte of a character can have the
    // value of a backslash.
    std::string address = OneLine(Unescaped(DecodeValue(p)));
    if (!address.empty()) card.emails.push_back({p.rank, std::move(address)});
  }
}

// Tries FN, N and ORG in turn. A name that is blank after OneLine counts as missing, so an empty
// FN still lets N be used.
std::string CardName(const Card& card) {
  if (card.fn)
    if (std::string name = OneLine(Unescaped(*card.fn)); !name.empty()) return name;
  if (card.n) {
    auto parts = Components(*card.n, ';');
    // An N with the family name alone has one component; the resize makes parts[1] exist.
    parts.resize(std::max<std::size_t>(parts.size(), 2));
    if (std::string name = OneLine(JoinPersonName(OneLine(parts[0]), OneLine(parts[1])));
        !name.empty())
      return name;
  }
  if (card.org) return OneLine(Components(*card.org, ';')[0]);
  return {};
}

// Moves the addresses out of the card, which is not to be used again until ReadVCards resets it at
// the next outer BEGIN.
void FinishCard(Card& card, VCardBook& book) {
  ++book.cards;
  if (card.emails.empty()) {
    ++book.cardsWithoutEmail;
    return;
  }
  // A stable sort keeps addresses of equal rank in file order: ranks 101, 1, 101 give the second
  // address, then the first and the third.
  std::stable_sort(card.emails.begin(), card.emails.end(),
                   [](const RankedAddress& a, const RankedAddress& b) { return a.rank < b.rank; });
  const std::string name = CardName(card);
  const std::string comment = card.note ? WithLfLineEnds(Unescaped(*card.note)) : std::string();
  for (auto& email : card.emails) {
    // Writers that need a name put the address itself into FN; it is no name of the contact.
    const bool nameIsAddress = EqualsAsciiNoCase(name, email.address);
    // The comparison with the name stands before this line because the address is moved away here.
    book.entries.push_back(
        {nameIsAddress ? std::string() : name, std::move(email.address), comment});
  }
}

}  // namespace

std::string CardUid(std::string_view address, std::size_t repeat) {
  // Mail systems treat the domain without regard to case, the local part as written.
  std::string name(address);
  // The last "@" starts the domain, as a quoted local part may hold one itself. A text without "@"
  // is hashed unchanged.
  const std::size_t at = name.rfind('@');
  if (at != std::string::npos)
    for (std::size_t i = at + 1; i < name.size(); ++i)
      if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] + 32);
  // The first contact adds nothing, so its UID equals that of a card written with the default
  // repeat. The second hashes the address, a line feed and 1.
  if (repeat > 0) name += "\n" + std::to_string(repeat);
  // RFC 4122 version 5: SHA-1 over a namespace of the tool's own and the name.
  static constexpr unsigned char kNamespace[16] = {0x6b, 0x1f, 0x3c, 0x52, 0x9e, 0x47, 0x4a, 0x2d,
                                                   0x8c, 0x05, 0x71, 0xd3, 0xa8, 0x60, 0x2e, 0x94};
  QCryptographicHash sha1(QCryptographicHash::Sha1);
  // The namespace goes in before the name. Changing its bytes, or how the name is formed above,
  // would give every address a new UID.
  sha1.addData(QByteArrayView(kNamespace, sizeof kNamespace));
  sha1.addData(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
  // SHA-1 gives 20 bytes, of which a UUID uses the first 16.
  QByteArray digest = sha1.result().left(16);
  // Byte 6 carries the version in its high half and byte 8 the variant in its top two bits; the
  // other bits stay from the hash. 0xAB becomes 0x5B in byte 6.
  digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
  const QByteArray hex = digest.toHex();
  std::string uid;
  uid.reserve(36);
  for (qsizetype i = 0; i < hex.size(); ++i) {
    // Hyphens before hex digits 8, 12, 16 and 20 give the groups 8-4-4-4-12: 32 digits and 4
    // hyphens, the 36 reserved.
    if (i == 8 || i == 12 || i == 16 || i == 20) uid.push_back('-');
    uid.push_back(hex[i]);
  }
  return uid;
}

bool AppendVCard(std::string& out, const ContactEntry& contact, std::string_view uid) {
  // Tested before anything is appended, so a refused contact leaves out unchanged.
  if (contact.address.empty()) return false;
  thread_local std::string line;
  // The head goes in as it is and only the texts are escaped; folding comes last, so it counts the
  // backslashes as well.
  const auto property = [&](std::string_view head, auto&&... texts) {
    line.assign(head);
    (AppendEscaped(line, texts), ...);
    AppendFolded(out, line);
  };
  out.append("BEGIN:VCARD\r\nVERSION:3.0\r\n");
  // Readers drop or refuse a card with an empty FN.
  property("FN:", contact.name.empty() ? contact.address : contact.name);
  const PersonNameParts parts = SplitPersonName(contact.name);
  // Built by hand because the semicolons between the five components of N must stay unescaped. The
  // last three components are left empty.
  line.assign("N:");
  AppendEscaped(line, parts.family);
  line.push_back(';');
  AppendEscaped(line, parts.given);
  line.append(";;;");
  AppendFolded(out, line);
  property("EMAIL;TYPE=INTERNET:", contact.address);
  if (!contact.comment.empty()) property("NOTE:", contact.comment);
  if (uid.empty())
    property("UID:", CardUid(contact.address));
  else
    property("UID:", uid);
  out.append("END:VCARD\r\n");
  return true;
}

VCardBook ReadVCards(std::string_view bytes) {
  const DetectedEncoding detected = DetectTextEncoding(bytes);
  std::string decoded;
  // UTF-16 is converted as a whole, since the line and property scan looks for single ASCII bytes.
  // Other files stay as bytes, because each value may name a CHARSET of its own.
  if (detected.encoding == TextEncoding::Utf16Le || detected.encoding == TextEncoding::Utf16Be) {
    decoded = DecodeToUtf8(bytes, detected);
    bytes = decoded;
  } else {
    bytes.remove_prefix(detected.bomLength);
  }
  VCardBook book;
  Card card;
  // Counts open BEGIN:VCARD lines. Only properties at depth 1 are taken, so a card nested in
  // another neither adds to the outer one nor counts as a card.
  int depth = 0;
  LogicalLines lines(bytes);
  for (std::string_view line; lines.Next(line);) {
    auto p = ParseProperty(line);
    if (!p) continue;
    const bool isVCard = EqualsAsciiNoCase(Trim(p->value), "VCARD");
    if (EqualsAsciiNoCase(p->name, "BEGIN") && isVCard) {
      if (depth++ == 0) card = Card();
    } else if (EqualsAsciiNoCase(p->name, "END") && isVCard) {
      // An END without a BEGIN is ignored, so depth never falls below zero.
      if (depth > 0 && --depth == 0) FinishCard(card, book);
    } else if (depth == 1) {
      TakeProperty(card, *p);
    }
  }
  // A file that breaks off before END:VCARD still gives the contacts of its last card.
  if (depth > 0) FinishCard(card, book);
  return book;
}
