// korvanti-cli's copy worker for the tests: after each measurement it also
// tells the process it ran in and a digest of the state its kernel left in
// its globals, so that a test can compare the copies' state with a single
// run's.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "copies.h"
#include "dhrystone.h"
#include "eight_queens.h"
#include "floating_point_unit.h"
#include "number_crunching.h"
#include "run_driver.h"
#include "whetstone.h"

namespace korvanti {
namespace {

// FNV-1a over each value's bytes, value by value (no padding between them).
class Digest {
public:
    template <typename T>
    Digest& operator<<(const T& value) {
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (unsigned char b : bytes) {
            hash_ = (hash_ ^ b) * 1099511628211ull;
        }
        return *this;
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

Digest& operator<<(Digest& digest, const crunch::State& s) {
    return digest << s.W << s.V << s.a << s.k << s.p << s.d1 << s.d2 << s.d3 << s.d4;
}

uint64_t KernelDigest(char code) {
    Digest digest;
    switch (code) {
    case 'd': {
        using namespace dhrystone;
        const LoopLocals& l = lastLocals;
        digest << intGlob << boolGlob << ch1Glob << ch2Glob << arr1Glob << arr2Glob << l.int1 << l.int2 << l.int3
               << l.enumLoc << l.str1 << l.str2 << l.globDiscr << l.globEnumComp << l.globIntComp << l.nextDiscr
               << l.nextEnumComp << l.nextIntComp;
        break;
    }
    case 'w': {
        using namespace whetstone;
        digest << T << T1 << T2 << E1 << X1 << X2 << X3 << X4 << X << Y << Z << J << K << L << N1 << N2 << N3 << N4
               << N6 << N7 << N8 << N9 << N10 << N11;
        break;
    }
    case 'q':
        for (int k = 0; k < 9; ++k) {
            digest << bool{queens::rowFree[k]} << queens::queenRow[k];
        }
        for (int k = 0; k < 17; ++k) {
            digest << bool{queens::sumDiagonalFree[k]};
        }
        for (int k = 0; k < 15; ++k) {
            digest << bool{queens::differenceDiagonalFree[k]};
        }
        break;
    case 'n':
        digest << crunch::lastState;
        break;
    case 'f': {
        const fpu::State& s = fpu::lastState;
        digest << fpu::randomState << s.X << s.W << s.Z << s.Y << s.V;
        break;
    }
    default:  // Matrix and Memory keep nothing between calls
        break;
    }
    return digest.value();
}

// "PROCESS DIGEST"
std::string KernelState(char code) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld %016llx", ThisProcessId(),
                  static_cast<unsigned long long>(KernelDigest(code)));
    return text;
}

}  // namespace
}  // namespace korvanti

int main() {
    return korvanti::RunCopyWorker(std::cin, std::cout, korvanti::ProgramRunTable(), korvanti::KernelState);
}
