#pragma once
// Small helpers shared by the tests.
#include <string>

inline std::string TestDataPath(const std::string& name) {
  return std::string(SCRIVORA_TEST_DATA) + "/" + name;
}
