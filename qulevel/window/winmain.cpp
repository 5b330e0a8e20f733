// qulevel.exe: switches the icon colour depth of the desktop shell.
#include <windows.h>

#include "level_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return qulevel::runQulevel(instance, showCommand);
}
