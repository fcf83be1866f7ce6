#pragma once

#include "RecordStore.h"

#include <string>

namespace kelvane::host {

// The host records of a score file's text; a test fails when the text is not a valid score file.
RecordStore storeOf(const std::string& json);

} // namespace kelvane::host
