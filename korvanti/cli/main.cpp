#include <iostream>

#include "cli.h"

#include <stdio.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Lines end in "\n" on every build.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
#if defined(_WIN32)
    const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
    const bool errIsTerminal = isatty(fileno(stderr)) != 0;
#endif
    return korvanti::RunCommandLine(argc, argv, std::cout, std::cerr, errIsTerminal);
}
