#pragma once
// Diagnostic lines "module::operation detail". Developer builds print them; release builds
// (or setQuiet) keep only errors.
#include <string>

namespace eng {

void setQuiet(bool quiet);
bool isQuiet();
void logInfo(const std::string& line);   // silenced in release builds
void logError(const std::string& line);  // always printed (stderr)

}  // namespace eng
