// Golden files: facts that the product derives from its tables (keyboard orders, the bytes a
// save writes) kept once in the source tree (below tests/fixtures/, and the demo installation) and
// compared whole. TAVI_UPDATE_GOLDEN=1 writes what the product gives into the golden file instead,
// so that a change of a table updates every such fact in one run (and `git diff` shows what it
// changed).
#pragma once

#include <gtest/gtest.h>

#include <string>

// Compares `actual` with the golden file `fixture` (a path from the root of the source tree). On a
// difference the result names the first differing line of each.
testing::AssertionResult MatchesGolden(const std::string& fixture, const std::string& actual);

// The golden file's bytes, or an empty text when it does not exist yet.
std::string GoldenText(const std::string& fixture);

// True in a run that rewrites the golden files.
bool UpdatingGolden();

// The CP932 CR LF bytes of a profile file as the UTF-8 LF text a golden file keeps.
std::string ReadableProfileText(const std::string& cp932Bytes);
