// Fuzzes extraction of a damaged package: the input is the package. It is
// written to the temporary file and extracted into "out" under a private
// temporary folder, as the installer does. Any crash, overrun or leak is a
// fault, and so is a file or folder appearing anywhere beside "out".
// "out" starts with links that lead to the folder "outside" (a folder link
// "l", a file link "f", a dangling link "d" and a second name "h" of an
// outside file), and each run starts with a link to "outside" named like the
// temporary file, which is to be replaced: nothing in "outside" may ever
// change.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "member_stream_decoder.h"
#include "package.h"
#include "platform_package_files.h"

namespace fs = std::filesystem;

namespace {

// Members of up to 1 MiB keep each run short; larger blocks are "not available".
class LimitedFiles : public torvinst::PlatformPackageFiles {
public:
    void* obtainBlock(uint32_t size) override {
        return size <= (1u << 20) ? torvinst::PlatformPackageFiles::obtainBlock(size) : nullptr;
    }
};

fs::path& workFolder() {
    static fs::path folder;
    return folder;
}

void removeWorkFolder() {
    std::error_code ignored;
    if (!workFolder().empty()) fs::remove_all(workFolder(), ignored);
}

void enterWorkFolder() {
    if (!workFolder().empty()) return;
    std::string pattern = (fs::temp_directory_path() / "package-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    workFolder() = pattern;
    fs::current_path(workFolder());
    std::atexit(removeWorkFolder);
}

// "outside" holds one file, "victim", with the text "keep".
void makeOutside() {
    fs::create_directories(workFolder() / "outside");
    FILE* f = std::fopen((workFolder() / "outside" / "victim").c_str(), "wb");
    if (f == nullptr || std::fputs("keep", f) < 0 || std::fclose(f) != 0) std::abort();
}

void expectOutsideUnchanged() {
    std::string content;
    if (FILE* f = std::fopen((workFolder() / "outside" / "victim").c_str(), "rb")) {
        char buffer[16];
        content.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(workFolder() / "outside")) {
        (void)entry;
        ++entries;
    }
    if (content != "keep" || entries != 1) {
        std::fprintf(stderr, "written through a link into the folder outside\n");
        std::abort();
    }
}

void makeLinks() {
    fs::create_directories(workFolder() / "out");
    fs::create_directory_symlink("../outside", workFolder() / "out" / "l");
    fs::create_symlink("../outside/victim", workFolder() / "out" / "f");
    fs::create_symlink("../outside/new", workFolder() / "out" / "d");
    fs::create_hard_link(workFolder() / "outside" / "victim", workFolder() / "out" / "h");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterWorkFolder();
    static const bool outsideMade = (makeOutside(), true);
    (void)outsideMade;
    makeLinks();
    static LimitedFiles files;
    static torvinst::MemberStreamDecoder decoder;
    static torvinst::InstallState state;
    std::memset(&state, 0, sizeof state);
    std::memcpy(state.targetFolder, "out\\", 5);

    torvinst::PackageExtractor extractor(state, files, &decoder);
    torvinst::MemoryPackageSource source(data, static_cast<uint32_t>(size));
    fs::create_symlink("outside/victim", workFolder() / torvinst::kTempFileName);
    if (size <= UINT32_MAX && extractor.writePackageToTemp(source) != 0) {
        std::memcpy(state.tempFileName, torvinst::kTempFileName, sizeof torvinst::kTempFileName);
        extractor.extractAll(nullptr);
    }
    // An empty package is refused before the link is looked at.
    files.deleteFile(torvinst::kTempFileName);

    // Extraction stays in the install folder and in the current directory.
    if (fs::current_path() != workFolder()) std::abort();
    expectOutsideUnchanged();
    for (const fs::directory_entry& entry : fs::directory_iterator(workFolder())) {
        if (entry.path().filename() != "out" && entry.path().filename() != "outside") {
            std::fprintf(stderr, "written outside the install folder: %s\n", entry.path().string().c_str());
            std::abort();
        }
    }
    fs::remove_all(workFolder() / "out");
    return 0;
}
