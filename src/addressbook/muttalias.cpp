// mutt alias writer and reader of the address book exchange.
#include "addressbook/muttalias.h"

#include <unordered_set>

#include "platform/codepage.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace {

// ---- writing ----

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string NickBase(std::string_view address) {
  std::string_view local = address.substr(0, address.find('@'));
  std::string nick;
  for (char c : local) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    nick.push_back(IsAsciiAlnum(c) || c == '.' || c == '-' || c == '_' ? c : '_');
  }
  // A leading "-" would read as an option of the command ("-group").
  while (!nick.empty() && !IsAsciiAlnum(nick.front())) nick.erase(0, 1);
  return nick.empty() ? "contact" : nick;
}

// RFC 5322 atext and blanks: a name of these needs no quotes; anything else from ASCII does.
bool NeedsQuotes(std::string_view name) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || IsAsciiAlnum(c) || c == ' ') continue;
    if (std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos) continue;
    return true;
  }
  return false;
}

// The text as mutt's configuration reader must see it to hand on exactly the text.
void AppendForMuttrc(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      out.push_back(' ');
      continue;
    }
    if (c == '\\' || c == '`' || c == '$' || c == '#') out.push_back('\\');
    out.push_back(c);
  }
}

// ---- reading ----

std::string Utf8(std::string text) {
  if (!IsValidUtf8(text)) text = FromCp932(text);
  return text;
}

// The address list of a line with mutt's escapes undone: "\x" is x, and an unescaped "#"
// outside the list's own quotes ends the line.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char n = text[++i];
      out.push_back(n == 'n' || n == 'r' || n == 't' ? ' ' : n);
    } else if (c == '#') {
      break;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The next word of the line (blank-separated), advancing pos.
std::string_view Word(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// The list split at commas outside double quotes, angle brackets and parentheses.
std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  int angle = 0, paren = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quoted && c == '\\' && i + 1 < list.size()) {
      current.push_back(c);
      current.push_back(list[++i]);
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '<') ++angle;
      if (c == '>' && angle > 0) --angle;
      if (c == '(') ++paren;
      if (c == ')' && paren > 0) --paren;
      if (c == ',' && angle == 0 && paren == 0) {
        parts.push_back(std::move(current));
        current.clear();
        continue;
      }
    }
    current.push_back(c);
  }
  parts.push_back(std::move(current));
  return parts;
}

std::string Unquoted(std::string_view phrase) {
  phrase = TrimSpaces(phrase);
  std::string out;
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] == '"') continue;
    if (phrase[i] == '\\' && i + 1 < phrase.size()) ++i;
    out.push_back(phrase[i]);
  }
  return std::string(TrimSpaces(out));
}

ContactEntry Mailbox(std::string_view part) {
  part = TrimSpaces(part);
  ContactEntry e;
  const std::size_t lt = part.rfind('<');
  if (lt != std::string_view::npos && part.back() == '>') {
    e.name = Unquoted(part.substr(0, lt));
    e.address = std::string(TrimSpaces(part.substr(lt + 1, part.size() - lt - 2)));
    return e;
  }
  const std::size_t open = part.find('(');
  if (open != std::string_view::npos && part.back() == ')') {
    e.address = std::string(TrimSpaces(part.substr(0, open)));
    e.name = Unquoted(part.substr(open + 1, part.size() - open - 2));
    return e;
  }
  e.address = std::string(part);
  return e;
}

}  // namespace

std::string BuildMuttAliases(const std::vector<ContactEntry>& contacts) {
  std::string out;
  std::unordered_set<std::string> used;
  for (const ContactEntry& c : contacts) {
    if (c.address.empty()) continue;
    const std::string base = NickBase(c.address);
    std::string nick = base;
    for (int n = 2; !used.insert(nick).second; ++n) nick = base + "-" + std::to_string(n);
    out.append("alias ").append(nick).push_back(' ');
    if (!c.name.empty()) {
      if (NeedsQuotes(c.name)) {
        std::string quoted = "\"";
        for (char ch : c.name) {
          if (ch == '"' || ch == '\\') quoted.push_back('\\');
          quoted.push_back(ch);
        }
        quoted.push_back('"');
        AppendForMuttrc(out, quoted);
      } else {
        AppendForMuttrc(out, c.name);
      }
      out.push_back(' ');
    }
    out.push_back('<');
    AppendForMuttrc(out, c.address);
    out.append(">\n");
  }
  return out;
}

ContactRecords ReadMuttAliases(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  ContactRecords book;
  std::string line;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    line.clear();
    // A backslash before the line end continues the line.
    for (;;) {
      std::size_t end = bytes.find('\n', pos);
      if (end == std::string_view::npos) end = bytes.size();
      std::string_view physical = bytes.substr(pos, end - pos);
      pos = end + 1;
      if (!physical.empty() && physical.back() == '\r') physical.remove_suffix(1);
      if (!physical.empty() && physical.back() == '\\' && pos < bytes.size()) {
        line.append(physical.substr(0, physical.size() - 1));
        continue;
      }
      line.append(physical);
      break;
    }
    std::size_t at = 0;
    if (Word(line, at) != "alias") continue;
    std::string_view key = Word(line, at);
    while (key == "-group") {
      Word(line, at);
      key = Word(line, at);
    }
    if (key.empty()) continue;
    ++book.records;
    const std::size_t before = book.entries.size();
    // abook writes a name with a comma unquoted ("Doe, John <john@example.com>"): a piece
    // that holds no address at all is the start of the next one's name.
    std::string pending;
    for (std::string& part : SplitList(Utf8(Unescaped(std::string_view(line).substr(at))))) {
      if (part.find_first_of("@<") == std::string::npos) {
        pending += part + ",";
        continue;
      }
      ContactEntry e = Mailbox(pending + part);
      pending.clear();
      if (!e.address.empty()) book.entries.push_back(std::move(e));
    }
    if (book.entries.size() == before) ++book.recordsWithoutAddress;
  }
  return book;
}

bool LooksLikeMuttAliases(std::string_view head) {
  const std::string_view line = FirstContentLine(head);
  return line.size() > 5 && line.substr(0, 5) == "alias" && IsBlank(line[5]);
}
