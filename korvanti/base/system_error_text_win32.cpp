/*
 * Asks FormatMessageA for the system's text of a Win32 error code, trims the trailing line break
 * and blanks, and falls back to "system error N" when no text comes back.
 */
#include "system_error_text.h"

#include <windows.h>

namespace korvanti {

std::string SystemErrorText(unsigned long code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace korvanti
