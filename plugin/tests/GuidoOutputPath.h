#pragma once

#include <string>

namespace kelvane::test {

// Path of a GUIDO file in the folder whose files the GUIDO engine checks after the tests.
std::string guidoOutputPath(const std::string& name);

} // namespace kelvane::test
