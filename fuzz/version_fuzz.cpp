// ParseVersionResponse on any server answer and ReadVersionFile on any body.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "common/dialogs.h"
#include "common/target.h"
#include "versioncheck/frmvercheck.h"

namespace {

// Every dialog is answered as cancelled.
class NoDialogs : public Dialogs {
 public:
  MsgResult Message(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
    return MsgResult::Cancel;
  }
  std::string OpenFile(const FileDialogRequest&) override { return {}; }
  std::string SaveFile(const FileDialogRequest&) override { return {}; }
  std::string BrowseFolder(const FolderDialogRequest&) override { return {}; }
  std::optional<FontResponse> ChooseFont(const FontRequest&) override { return std::nullopt; }
  std::optional<std::string> InputText(const std::string&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  std::optional<IconChoice> PickIcon(const std::string&, int) override { return std::nullopt; }
};

// Made once and never destroyed: libFuzzer ends the process with exit(), and Qt objects must
// not be torn down from exit handlers.
frmVerCheck* window = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QApplication(*argc, *argv);
  window = new frmVerCheck(*new NoDialogs, *new OwnSettings, "01.04.02");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadVersionFile(text);
  window->ParseVersionResponse(text);
  return 0;
}
