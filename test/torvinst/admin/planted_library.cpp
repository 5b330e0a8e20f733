// torvplant.dll: a library that someone planted beside a program. It exports
// one function, so that a test can tell it was the one loaded.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedLibraryMarker() { return 1; }
