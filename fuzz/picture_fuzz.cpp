// The date and time picture formatter on any picture and any calendar record.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_check.h"
#include "platform/codepage.h"
#include "win32/localepicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PictureNames japanese = LoadPictureNames("ja_JP");
  static const PictureNames english = LoadPictureNames("en_US");
  FuzzedDataProvider in(data, size);
  SystemTime t;
  t.year = in.ConsumeIntegral<std::uint16_t>();
  t.month = in.ConsumeIntegral<std::uint16_t>();
  t.dayOfWeek = in.ConsumeIntegral<std::uint16_t>();
  t.day = in.ConsumeIntegral<std::uint16_t>();
  t.hour = in.ConsumeIntegral<std::uint16_t>();
  t.minute = in.ConsumeIntegral<std::uint16_t>();
  t.second = in.ConsumeIntegral<std::uint16_t>();
  t.milliseconds = in.ConsumeIntegral<std::uint16_t>();
  const PictureNames& names = in.ConsumeBool() ? japanese : english;
  const std::string picture = in.ConsumeRemainingBytesAsString();
  // The formatter's buffer holds 255 bytes of CP932 and the closing zero.
  const std::string date = FormatDatePicture(t, picture, names);
  FUZZ_CHECK(Cp932Length(date) <= 255, picture);
  const std::string time = FormatTimePicture(t, picture, names);
  FUZZ_CHECK(Cp932Length(time) <= 255, picture);
  return 0;
}
