// UTF-8 text from other address books fitted into the client's code page.
#pragma once
#include <string>
#include <string_view>

struct Cp932Fit {
  std::string text;      // CP932 bytes
  bool changed = false;  // some character had no CP932 form of its own
};

// The closest CP932 text: characters CP932 holds stay as they are; a run of characters it
// lacks is replaced by its compatibility form (NFKC), taken together with the character before
// it so that a combining mark can join its base ("カ" + U+3099 becomes "ガ", "ℌ" becomes "H");
// when that piece still does not fit, ICU's transliteration fits it: Latin letters lose their
// accents, the quotes and dashes CP932 lacks become its own, and Latin-ASCII goes last
// ("Zoë" → "Zoe", "Grüße" → "Grusse"). Otherwise the base stays and the run alone is fitted so.
// What CP932 cannot hold even then becomes "?".
Cp932Fit FitToCp932(std::string_view utf8);
