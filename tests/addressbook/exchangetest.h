// Shared helpers of the tests of the exchange with other address books.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "addressbook/contact.h"
#include "platform/atomicfile.h"

inline std::string ExchangeFixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(std::string(TAVI_FIXTURES) + "/exchange/" + name, bytes)) << name;
  return bytes;
}

inline void PrintTo(const ContactEntry& c, std::ostream* os) {
  *os << "{" << c.name << " | " << c.address << " | " << c.comment << "}";
}
