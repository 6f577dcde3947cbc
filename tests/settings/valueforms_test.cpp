// The value forms' codecs give, without widgets, what the window's load and save give.
#include "settings/valueforms.h"

#include <map>
#include <optional>
#include <string_view>

#include "settings_fixture.h"

namespace {

// Texts a client's file may hold for any key: flags, positions, codes, numbers and not.
const char* const kStoredTexts[] = {"",    "0",   "1",  "2",   "3",  "-1",      "7",
                                    "128", "255", "01", "abc", "９", "C:\\x y", "1 "};

using FormsAgainstTheWindow = EditorTest;

TEST_F(FormsAgainstTheWindow, EverySavedFormIsWhatALoadAndSaveOfAFreshWindowWrites) {
  // Each text in every key, once with the boxes that flags need holding the same text and
  // once holding a path (so that a flag's own rule shows), each loaded into a window whose
  // controls show nothing yet and saved.
  for (const bool requiredOn : {false, true}) {
    for (const char* stored : kStoredTexts) {
      QWidget freshRoot;
      auto* freshBar = new pages::BottomBar(&freshRoot);
      pages::Pages freshPages(&freshRoot);
      SettingsEditor fresh(freshPages, *freshBar,
                           SettingsHost{target, definition, &dialogs, window});
      fresh.FillSettingLists();
      auto storedFor = [&](const CatalogueEntry& e) -> std::string {
        for (const CatalogueEntry& other : kCatalogue)
          if (requiredOn && RequiredRowOf(other) == &e) return "C:\\app.exe";
        return stored;
      };
      std::vector<std::string> lines{"[GENERAL]"};
      for (const CatalogueEntry& e : kCatalogue)
        lines.push_back(std::string(e.key) + "=" + storedFor(e));
      WriteClient(lines);
      // The texts as a load reads them (a profile read drops the blanks around a value).
      std::map<std::string_view, std::string> read;
      for (const CatalogueEntry& e : kCatalogue) read[e.key] = Stored(std::string(e.key));
      fresh.LoadSettings(false);
      ASSERT_TRUE(fresh.SaveSettings());
      for (const CatalogueEntry& e : kCatalogue) {
        if (e.form == ValueForm::BitSet) continue;  // the style pair has controls of its own
        const CatalogueEntry* required = RequiredRowOf(e);
        const std::optional<std::string> requiredStored =
            required ? std::optional<std::string>(read[required->key]) : std::nullopt;
        EXPECT_EQ(SavedFormOf(e, read[e.key], requiredStored), Stored(std::string(e.key)))
            << e.key << "=" << storedFor(e);
      }
    }
  }
}

TEST(ValueForms, AFlagNeedingAnotherBoxIsSavedOffWhileThatBoxIsOff) {
  const CatalogueEntry* defView = FindEntry("DefViewApp");
  ASSERT_NE(defView, nullptr);
  ASSERT_NE(RequiredRowOf(*defView), nullptr);
  EXPECT_EQ(SavedFormOf(*defView, "1", std::string("viewer.exe")), "1");
  EXPECT_EQ(SavedFormOf(*defView, "1", std::string()), "0");
  EXPECT_EQ(RequiredRowOf(*FindEntry("SendDate")), nullptr);
}

TEST(ValueForms, ListEntriesComeFromTheCataloguesListTable) {
  const ListEntries sort = ListEntriesOf("cmbLvAutoSort");
  EXPECT_EQ(sort.texts.size(), 3u);
  EXPECT_TRUE(sort.codes.empty());
  const ListEntries encoding = ListEntriesOf("cmbHeadEncoding");
  ASSERT_EQ(encoding.codes.size(), 4u);
  EXPECT_EQ(encoding.texts[2], "BASE64");
  EXPECT_EQ(encoding.codes[2], 2);
  EXPECT_TRUE(ListEntriesOf("txtSendHelo").texts.empty());
}

}  // namespace
