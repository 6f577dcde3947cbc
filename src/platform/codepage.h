// Code page 932 (Shift_JIS as Windows writes it): the only encoding that reaches files, the
// registry store and the network.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 to CP932; a character CP932 cannot hold becomes '?'.
std::string ToCp932(std::string_view utf8);
// CP932 to UTF-8; bytes that are not valid CP932 become U+FFFD.
std::string FromCp932(std::string_view bytes);
// Length in bytes of the text once written in CP932.
std::size_t Cp932Length(std::string_view utf8);
// True when every character of the text has a CP932 form.
bool Cp932CanHold(std::string_view utf8);
// True for a byte that starts a double-byte CP932 character.
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// True for a byte that can end a double-byte CP932 character.
constexpr bool IsCp932TrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The one rule of what a CP932 character is: a lead byte followed by a trail byte is one
// character of two bytes; every other byte, a lead byte without a trail byte after it
// included, is a character of its own (as Windows' conversion to Unicode reads it).
// Bytes of the character that starts at s[i], for i < s.size().
constexpr std::size_t Cp932CharLength(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && IsCp932LeadByte(static_cast<unsigned char>(s[i])) &&
                 IsCp932TrailByte(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

// The characters of CP932 bytes in order, each as a view of its bytes:
//   for (std::string_view ch : Cp932Chars(bytes)) ...   (ch.data() - bytes.data() is its offset)
class Cp932Chars {
 public:
  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    constexpr Iterator() = default;
    constexpr Iterator(std::string_view s, std::size_t i) : s_(s), i_(i) {}
    constexpr std::string_view operator*() const { return s_.substr(i_, Cp932CharLength(s_, i_)); }
    constexpr Iterator& operator++() {
      i_ += Cp932CharLength(s_, i_);
      return *this;
    }
    constexpr Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    constexpr std::size_t offset() const { return i_; }
    constexpr bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    std::string_view s_;
    std::size_t i_ = 0;
  };
  constexpr explicit Cp932Chars(std::string_view s) : s_(s) {}
  constexpr Iterator begin() const { return {s_, 0}; }
  constexpr Iterator end() const { return {s_, s_.size()}; }

 private:
  std::string_view s_;
};

// Position of the first character that is the single byte c, from byte from on (from must
// start a character), or npos.
constexpr std::size_t FindCp932Char(std::string_view s, char c, std::size_t from = 0) {
  // Below 0x40 no trail byte can match, and the plain search is much faster.
  if (static_cast<unsigned char>(c) < 0x40) return s.find(c, from);
  for (std::size_t i = from; i < s.size(); i += Cp932CharLength(s, i))
    if (s[i] == c) return i;
  return std::string_view::npos;
}
