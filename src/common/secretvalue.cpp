/*
 * Finds "pass" in key names and puts one fixed mask in place of their values.
 */
#include "common/secretvalue.h"

#include <algorithm>

bool IsSecretKey(std::string_view key) {
  constexpr std::string_view word = "pass";
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Only the key is lowered, so word must stay lower case: "MailPassword" matches.
  return std::search(key.begin(), key.end(), word.begin(), word.end(),
                     [&](char a, char b) { return lower(a) == b; }) != key.end();
}

std::string MaskedFor(std::string_view key, std::string value) {
  return IsSecretKey(key) ? std::string(kMaskedValue) : std::move(value);
}
