/*
 * Cuts and rewrites byte strings by plain searches from left to right; the pieces of a split are
 * views into the caller's text, which must outlive them, while a replacement returns its own
 * string.
 */
#include "platform/text.h"

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    // An empty separator would be found at start again and again; treated as not found, it gives
    // the whole text as one piece.
    const std::size_t end =
        separator.empty() ? std::string_view::npos : text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}

std::vector<std::string_view> SplitCrLf(std::string_view text) {
  if (text.empty()) return {};
  return Split(text, "\r\n");
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty from would match without moving start, and the loop would never end.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t hit = text.find(from, start);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(start, hit - start)).append(to);
    start = hit + from.size();
  }
  out.append(text.substr(start));
  return out;
}
