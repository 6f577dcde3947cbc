// ExpandHeaderTemplate on any template and any sample values.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "editors/headertemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  HeaderSamples samples;
  for (std::string* s : {&samples.from, &samples.to, &samples.cc, &samples.subject, &samples.date,
                         &samples.messageId})
    *s = in.ConsumeRandomLengthString(40);
  ExpandHeaderTemplate(in.ConsumeRemainingBytesAsString(), samples);
  return 0;
}
