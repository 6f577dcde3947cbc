// ParseVersionResponse on any server answer and ReadVersionFile on any body.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "common/target.h"
#include "common/unattendeddialogs.h"
#include "versioncheck/frmvercheck.h"

namespace {

// Made once and never destroyed: libFuzzer ends the process with exit(), and Qt objects must
// not be torn down from exit handlers.
frmVerCheck* window = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QApplication(*argc, *argv);
  window = new frmVerCheck(*new UnattendedDialogs, *new OwnSettings, "01.04.02");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadVersionFile(text);
  window->ParseVersionResponse(text);
  return 0;
}
