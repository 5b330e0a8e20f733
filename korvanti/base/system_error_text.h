// The system's text for a Win32 error code (Windows builds only): what the
// disk test and the file commands add to their messages as the reason.
#pragma once
#include <string>

namespace korvanti {

// The text without its line break; "system error N" when the system has none.
std::string SystemErrorText(unsigned long code);

}  // namespace korvanti
