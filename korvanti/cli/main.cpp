#include <cstring>
#include <iostream>

#include "checked_output.h"
#include "cli.h"
#include "copies.h"
#include "interrupt_cleanup.h"
#include "stack_placement.h"

#include <stdio.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

struct Arguments {
    int argc;
    char** argv;
};

int Run(void* context) {
    const Arguments& args = *static_cast<const Arguments*>(context);
#if defined(_WIN32)
    // Lines end in "\n" on every build.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
#if defined(_WIN32)
    const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
    const bool errIsTerminal = isatty(fileno(stderr)) != 0;
#endif
    if (args.argc == 2 && std::strcmp(args.argv[1], korvanti::kCopyWorkerOption) == 0) {
        // One copy of a test for a korvanti-cli that runs several at once.
        return korvanti::RunCopyWorker(std::cin, std::cout, korvanti::ProgramRunTable());
    }
    // Every write to stdout is checked, and so is its close at the end.
    korvanti::DescriptorOutput checkedStdout(1);
    std::ostream out(&checkedStdout);
    const int status = korvanti::RunCommandLine(args.argc, args.argv, out, std::cerr, errIsTerminal);
    return korvanti::FinishOutput(checkedStdout, status, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl+C or a request to end during a disk test leaves no test file.
    korvanti::RemoveTestFileOnInterrupt();
    // The same stack placement on every start, so that runs repeat.
    Arguments args{argc, argv};
    return korvanti::CallWithStackAtPageStart(Run, &args);
}
