// tavicust complete commands | keys | values KEY | installations: the words the shell completions
// offer, one a line, from the catalogue and the search itself so that they never fall behind it.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "commands/commandcontext.h"
#include "commands/commands.h"
#include "settings/catalogue.h"
#include "settings/valueforms.h"
#include "wine/discovery.h"

namespace {

// ASCII letters match in either case. The four-iterator std::equal also compares lengths, so a
// mere prefix of a key does not match, and the casts are needed because std::tolower is undefined
// for a negative char.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

int RunCompleteCommand(CommandContext& c) {
  const std::vector<std::string>& words = c.Words();
  const std::string what = words.size() > 1 ? words[1] : "";
  if (what == "commands" && words.size() == 2) {
    for (std::string_view word : CommandWords()) c.Line(std::string(word));
  } else if (what == "keys" && words.size() == 2) {
    for (const CatalogueEntry& e : kCatalogue) c.Line(std::string(e.key));
  } else if (what == "values" && words.size() == 3) {
    for (const CatalogueEntry& e : kCatalogue) {
      if (!SameLetters(e.key, words[2])) continue;
      // A flag takes 0 or 1. An optional text offers no words, since nothing typed there comes
      // from a fixed list.
      if (e.form == ValueForm::Flag || e.form == ValueForm::OptionalText) {
        if (e.form == ValueForm::Flag) {
          c.Line("0");
          c.Line("1");
        }
        continue;
      }
      // Other forms offer the entries of their control's list. A control without entries, like an
      // unknown key, prints nothing and still ends with Done, so the shell just shows no
      // suggestions.
      for (std::string_view text : ListEntriesOf(e.control).texts) c.Line(std::string(text));
    }
  } else if (what == "installations" && words.size() == 2) {
    for (const ClientInstallation& found :
         FindClientInstallations(DiscoveryPlaces::FromEnvironment()))
      c.Line(found.folder);
  } else {
    return c.Finish(ExitStatus::Usage,
                    "usage: tavicust complete commands | keys | values KEY | installations");
  }
  return c.Finish(ExitStatus::Done);
}
