// LDIF writer and reader of the address book exchange.
#include "addressbook/ldif.h"

#include <QByteArray>
#include <optional>

#include "platform/codepage.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace {

// ---- writing ----

// RFC 2849's SAFE-STRING, with a trailing blank made unsafe too (readers trim it).
bool IsSafeValue(std::string_view v) {
  if (v.empty()) return true;
  const char first = v.front();
  if (first == ' ' || first == ':' || first == '<') return false;
  if (v.back() == ' ') return false;
  for (char c : v) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u == '\r' || u == '\n' || u >= 0x80) return false;
  }
  return true;
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out.append(name);
  if (IsSafeValue(value)) {
    out.append(": ");
    out.append(value);
  } else {
    out.append(":: ");
    const QByteArray encoded =
        QByteArray(value.data(), static_cast<qsizetype>(value.size())).toBase64();
    out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
  }
  out.push_back('\n');
}

// A value inside a distinguished name (RFC 4514): the characters that separate its parts
// escaped, so that a comma in a name does not make a second part.
void AppendDnValue(std::string& out, std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const bool special = c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' ||
                         c == ';' || c == '=' || (i == 0 && (c == '#' || c == ' ')) ||
                         (i + 1 == value.size() && c == ' ');
    if (special) out.push_back('\\');
    out.push_back(c);
  }
}

// ---- reading ----

std::string CleanedText(std::string text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end: "a\r\nb" gives "a\nb" for a comment and "a b" for a name.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back(keepLineEnds ? '\n' : ' ');
    } else if (c == '\t' && !keepLineEnds) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  if (keepLineEnds) return out;
  return std::string(TrimSpaces(out));
}

// What Take gathers until Finish turns it into entries. An empty optional means the attribute has
// not been seen, which lets the first value win.
struct Record {
  bool any = false;
  std::optional<std::string> cn, sn, givenName, description;
  std::vector<std::string> mail, secondEmail;
};

void Finish(Record& r, ContactRecords& book) {
  // Several empty lines in a row, or a version line by itself, are no record.
  if (!r.any) return;
  ++book.records;
  std::string name = r.cn ? CleanedText(*r.cn, false) : std::string();
  if (name.empty())
    name = JoinPersonName(CleanedText(r.sn.value_or(""), false),
                          CleanedText(r.givenName.value_or(""), false));
  const std::string comment = CleanedText(r.description.value_or(""), true);
  const std::size_t before = book.entries.size();
  for (auto* list : {&r.mail, &r.secondEmail})
    for (const std::string& address : *list) {
      std::string a = CleanedText(address, false);
      if (a.empty()) continue;
      // A writer that needs a cn names a contact without a name by its address.
      const bool nameIsAddress = EqualsAsciiNoCase(name, a);
      // The name is compared with each address in turn: when cn equals the first of two mails, the
      // first entry has no name and the second keeps that address as its name. The comparison must
      // precede the move of a.
      book.entries.push_back({nameIsAddress ? std::string() : name, std::move(a), comment});
    }
  if (book.entries.size() == before) ++book.recordsWithoutAddress;
  r = Record();
}

std::string DecodeValue(std::string_view raw, bool base64) {
  std::string value;
  if (base64) {
    // Decoding skips characters outside the base64 alphabet, such as the blank after "::". The
    // result is not trimmed, since blanks inside base64 belong to the value.
    const QByteArray decoded = QByteArray::fromBase64(
        QByteArray(raw.data(), static_cast<qsizetype>(raw.size())), QByteArray::Base64Encoding);
    value.assign(decoded.constData(), static_cast<std::size_t>(decoded.size()));
  } else {
    value.assign(TrimSpaces(raw));
  }
  if (!IsValidUtf8(value)) value = FromCp932(value);
  return value;
}

// Sorts one unfolded line into the record. For "cn;lang-ja:: IGE=" the name becomes "cn", and rest
// starts with the second colon, which marks base64. Lines without a name or colon, and URL values,
// return before any is set, so they alone make no record.
void Take(Record& r, std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return;
  std::string_view name = line.substr(0, colon);
  name = name.substr(0, name.find(';'));  // options such as ";lang-ja" or ";binary"
  std::string_view rest = line.substr(colon + 1);
  bool base64 = false;
  if (!rest.empty() && rest.front() == ':') {
    base64 = true;
    rest.remove_prefix(1);
  } else if (!rest.empty() && rest.front() == '<') {
    return;  // a value to fetch from a URL: nothing an address book needs
  }
  const auto is = [&](std::string_view n) { return EqualsAsciiNoCase(name, n); };
  if (is("version")) return;  // the file's LDIF version, before the first record
  // dn and unknown attributes count too: a record with just a dn is counted by Finish, as one
  // without an address.
  r.any = true;
  const auto once = [&](std::optional<std::string>& slot) {
    if (!slot) slot = DecodeValue(rest, base64);
  };
  if (is("cn"))
    once(r.cn);
  else if (is("sn"))
    once(r.sn);
  else if (is("givenName"))
    once(r.givenName);
  else if (is("description"))
    once(r.description);
  else if (is("mail"))
    r.mail.push_back(DecodeValue(rest, base64));
  else if (is("mozillaSecondEmail"))
    r.secondEmail.push_back(DecodeValue(rest, base64));
}

}  // namespace

std::string BuildLdif(const std::vector<ContactEntry>& contacts) {
  std::string out;
  // Every person must have at least one address, as addresses[0] is read unchecked; one past the
  // second would not be written.
  for (const Person& p : GroupPeople(contacts, 2)) {
    // Thunderbird's form of the name: "cn=<name>,mail=<address>".
    // Readers (abook) drop a record without cn: a contact without a name is named by its
    // address, as its card's FN is.
    const std::string_view cn = p.name.empty() ? p.addresses[0] : p.name;
    std::string dn = "cn=";
    AppendDnValue(dn, cn);
    dn.append(",mail=");
    AppendDnValue(dn, p.addresses[0]);
    AppendAttribute(out, "dn", dn);
    out.append(
        "objectclass: top\nobjectclass: person\nobjectclass: organizationalPerson\n"
        "objectclass: inetOrgPerson\nobjectclass: mozillaAbPersonAlpha\n");
    // Split from p.name rather than cn, so that an address standing in for a missing name is not
    // taken apart.
    const PersonNameParts parts = SplitPersonName(p.name);
    if (!parts.given.empty()) AppendAttribute(out, "givenName", parts.given);
    if (!parts.family.empty()) AppendAttribute(out, "sn", parts.family);
    AppendAttribute(out, "cn", cn);
    AppendAttribute(out, "mail", p.addresses[0]);
    if (p.addresses.size() > 1) AppendAttribute(out, "mozillaSecondEmail", p.addresses[1]);
    if (!p.comment.empty()) AppendAttribute(out, "description", p.comment);
    out.append("modifytimestamp: 0\n\n");
  }
  return out;
}

// logical collects a line with its continuations and reaches Take at the next line that is not
// one, or at the end of the input. Joining comes before decoding, as a fold can cut base64 or a
// UTF-8 character in two.
ContactRecords ReadLdif(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  ContactRecords book;
  Record record;
  std::string logical;
  bool inComment = false, have = false;
  const auto flush = [&] {
    if (have && !inComment) Take(record, logical);
    logical.clear();
    have = inComment = false;
  };
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    // Without this the empty line of a CR LF file would hold a CR and not end its record.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == ' ') {
      // The continuation of a comment, or one right after an empty line, belongs to no value and
      // is dropped.
      if (have && !inComment) logical.append(line.substr(1));
      continue;
    }
    // Comes before the empty-line test, so that a record's last attribute is in it when Finish
    // runs.
    flush();
    if (line.empty()) {
      Finish(record, book);
      continue;
    }
    have = true;
    if (line.front() == '#') {
      inComment = true;
      continue;
    }
    logical.assign(line);
  }
  // The file may end without an empty line; if it had one, record is blank and Finish does
  // nothing.
  flush();
  Finish(record, book);
  return book;
}

bool LooksLikeLdif(std::string_view head) {
  const std::string_view line = FirstContentLine(head);
  // "dn:" also matches "dn::", the form of a base64 name.
  return StartsWithAsciiNoCase(line, "dn:") || StartsWithAsciiNoCase(line, "version:");
}
