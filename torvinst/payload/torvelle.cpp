// torvelle.exe: the program of the Lumivane payload. It only tells the user
// that Lumivane is installed.
#include <windows.h>

#include "version.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "Lumivane " LUMIVANE_VERSION_TEXT " is installed on this computer.",
                "Lumivane " LUMIVANE_VERSION_TEXT, MB_OK | MB_ICONINFORMATION);
    return 0;
}
