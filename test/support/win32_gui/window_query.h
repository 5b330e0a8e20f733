// Reading windows back: text, class, and where a control stands, in pixels
// and in the dialog units of a template; and the checks of a dialog's font
// and size against its template.
#pragma once
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace win32_gui {

inline std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A window's rectangle in its parent's client coordinates.
inline RECT PlaceInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A place given in dialog units, converted as the dialog manager does:
// position and size separately.
inline RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
    RECT origin = {x, y, 0, 0};
    RECT size = {0, 0, width, height};
    MapDialogRect(dialog, &origin);
    MapDialogRect(dialog, &size);
    return {origin.left, origin.top, origin.left + size.right, origin.top + size.bottom};
}

// The font a window draws with (WM_GETFONT).
inline LOGFONTA FontOf(HWND window) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// The dialog draws with the font `face` of `points` points on this screen
// (lfHeight negative: the character height).
inline void ExpectFont(HWND dialog, const char* face, int points) {
    const LOGFONTA font = FontOf(dialog);
    EXPECT_STREQ(font.lfFaceName, face);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(font.lfHeight, -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
}

// The dialog's client area measures `width` x `height` dialog units.
inline void ExpectClientSizeInDialogUnits(HWND dialog, int width, int height) {
    const RECT size = DialogUnits(dialog, 0, 0, width, height);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
}

}  // namespace win32_gui
