// Table-driven decoder of one compressed member. The bit input, the order in
// which block headers and codes are read, and the chunking of the output are
// those of the stream format; damaged streams are caught wherever an index
// could leave its array, and fail the member.
#include "member_decoder.h"

#include <cstring>

namespace torvinst {

namespace {

// zeroRunAfter value that is never reached: the distance code has no zero run.
constexpr uint32_t kNoZeroRun = 0xFFFFFFFFu;

// A length of the length code or the distance code is a 3-bit field; 7 is
// followed by one 1-bit for each length above 7 and a closing 0-bit.
constexpr uint32_t kAuxLengthBits = 3;
constexpr uint32_t kAuxLengthEscape = 7;

// Symbols of the length code: 0 to 2 are zero lengths (0 a single one, 1 and
// 2 runs), a higher symbol x is the length x - 2.
constexpr uint32_t kShortZeroRun = 1;  // 4-bit field + 3: 3..18 zero lengths
constexpr uint32_t kShortZeroRunBits = 4;
constexpr uint32_t kShortZeroRunMin = 3;
constexpr uint32_t kLongZeroRun = 2;   // 9-bit field + 20: 20..531 zero lengths
constexpr uint32_t kLongZeroRunBits = 9;
constexpr uint32_t kLongZeroRunMin = 20;
constexpr uint32_t kLengthSymbolBase = kLongZeroRun;

// The whole code space, 2^16: the codes of a complete code fill it exactly.
constexpr uint32_t kCodeSpace = 1u << MemberDecoder::kMaxCodeLength;

// The top `tableBits` look-ahead bits index a direct table; a longer code
// goes on through the tree links from the next bit down.
constexpr uint32_t tableShift(uint32_t tableBits) { return MemberDecoder::kLookAheadBits - tableBits; }
constexpr uint32_t firstTreeBit(uint32_t tableBits) { return 1u << (tableShift(tableBits) - 1); }

}  // namespace

// Member start: the bit input begins at the first input byte, and no block
// or match is pending. The window, the copy source and the codes stay.
void MemberDecoder::startMember(const uint8_t* input, uint32_t inputSize) {
    input_ = input;
    inputSize_ = input ? inputSize : 0;
    inputIndex_ = 0;
    lookAhead_ = 0;
    pendingByte_ = 0;
    bitsLeft_ = 0;
    shiftBits(kLookAheadBits);
    blockRemaining_ = 0;
    copyRemaining_ = 0;
    failed_ = false;
}

// Bit input: drops the top n bits of the look-ahead and refills n bits at the
// bottom, fetching input bytes as they are needed (zero bytes once input ran
// out).
void MemberDecoder::shiftBits(uint32_t n) {
    constexpr uint32_t kLookAheadMask = (1u << kLookAheadBits) - 1;
    uint32_t la = (static_cast<uint32_t>(lookAhead_) << n) & kLookAheadMask;
    while (n > bitsLeft_) {
        n -= bitsLeft_;
        la |= (static_cast<uint32_t>(pendingByte_) << n) & kLookAheadMask;
        pendingByte_ = inputIndex_ < inputSize_ ? input_[inputIndex_] : 0;
        if (inputIndex_ < inputSize_) ++inputIndex_;
        bitsLeft_ = 8;
    }
    bitsLeft_ -= n;
    la |= static_cast<uint32_t>(pendingByte_) >> bitsLeft_;
    lookAhead_ = static_cast<uint16_t>(la);
}

// Bit input: the next n bits of the stream as a number, first bit highest.
uint32_t MemberDecoder::readBits(uint32_t n) {
    uint32_t value = n == 0 ? 0 : static_cast<uint32_t>(lookAhead_) >> (kLookAheadBits - n);
    shiftBits(n);
    return value;
}

// Code table of a block header: a canonical Huffman decoder (codes of equal
// length in increasing symbol order, shorter before longer). Codes up to
// tableBits long resolve with one lookup; longer ones continue from their
// table slot through the tree links. Lengths are at most 16 (the readers
// reject longer ones). `nodesEnd` receives the end of the nodes this build
// made; a failed build keeps the previous table, its links and its end.
void MemberDecoder::buildTable(uint32_t count, const uint8_t* lengths, uint32_t tableBits, uint32_t* table,
                               uint32_t& nodesEnd) {
    // Indexed by code length 1..16; start[17] ends the code space.
    uint32_t tally[kMaxCodeLength + 1] = {};
    uint32_t start[kMaxCodeLength + 2] = {};
    uint32_t weight[kMaxCodeLength + 1] = {};
    for (uint32_t s = 0; s < count; ++s) {
        if (lengths[s] != 0) ++tally[lengths[s]];
    }
    start[1] = 0;
    for (uint32_t len = 1; len <= kMaxCodeLength; ++len)
        start[len + 1] = start[len] + (tally[len] << (kMaxCodeLength - len));
    if (start[kMaxCodeLength + 1] != kCodeSpace) {
        // The lengths do not fill the code space exactly: the previous table stays.
        failed_ = true;
        return;
    }
    const uint32_t shift = tableShift(tableBits);
    for (uint32_t len = 1; len <= tableBits; ++len) {
        start[len] >>= shift;
        weight[len] = 1u << (tableBits - len);
    }
    for (uint32_t len = tableBits + 1; len <= kMaxCodeLength; ++len) weight[len] = 1u << (kMaxCodeLength - len);

    const uint32_t tableSize = 1u << tableBits;
    for (uint32_t i = start[tableBits + 1] >> shift; i < tableSize; ++i) table[i] = 0;

    uint32_t nextNode = count;
    // The bit of k that picks the branch at each tree level below the table.
    const uint32_t mask = firstTreeBit(tableBits);
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t len = lengths[s];
        if (len == 0) continue;
        uint32_t k = start[len];
        const uint32_t end = k + weight[len];
        if (len <= tableBits) {
            for (uint32_t i = k; i < end; ++i) table[i] = s;
        } else {
            uint32_t* slot = &table[k >> shift];
            for (uint32_t step = len - tableBits; step != 0; --step) {
                if (*slot == 0) {
                    if (nextNode >= kNodeCount) {
                        failed_ = true;
                        nodesEnd = nextNode;
                        return;
                    }
                    left_[nextNode] = 0;
                    right_[nextNode] = 0;
                    *slot = nextNode++;
                }
                slot = (k & mask) ? &right_[*slot] : &left_[*slot];
                k <<= 1;
            }
            *slot = s;
        }
        start[len] = end;
    }
    nodesEnd = nextNode;
}

// Block header, second and fourth fields: the code lengths of the length code
// (19 symbols, a 5-bit count, a zero run after the third) or of the distance
// code (14 classes, a 4-bit count, no zero run), and the aux table that they
// share in turn. A count of 0 is followed by the one value every code of
// this kind decodes to.
void MemberDecoder::readAuxLengths(uint32_t count, uint32_t countBits, uint32_t zeroRunAfter) {
    const uint32_t n = readBits(countBits);
    if (n == 0) {
        // Every code decodes to v. A v outside the alphabet is a node that this
        // table never built: harmless until a code of this kind is decoded.
        const uint32_t v = readBits(countBits);
        for (uint32_t i = 0; i < count; ++i) auxLengths_[i] = 0;
        for (uint32_t& entry : auxTable_) entry = v;
        auxNodesEnd_ = 0;
        return;
    }
    if (n > count) {
        failed_ = true;
        return;
    }
    uint32_t i = 0;
    while (i < n) {
        uint32_t x = static_cast<uint32_t>(lookAhead_) >> (kLookAheadBits - kAuxLengthBits);
        if (x == kAuxLengthEscape) {
            for (uint32_t m = 1u << (kLookAheadBits - kAuxLengthBits - 1); (m & lookAhead_) != 0; m >>= 1) ++x;
        }
        if (x > kMaxCodeLength) {
            failed_ = true;
            return;
        }
        // The escape's 1-bits and its closing 0-bit: x - 7 + 1 bits after the field.
        shiftBits(x < kAuxLengthEscape ? kAuxLengthBits : kAuxLengthBits + (x - kAuxLengthEscape) + 1);
        auxLengths_[i++] = static_cast<uint8_t>(x);
        if (i == zeroRunAfter) {
            uint32_t z = readBits(kZeroRunBits);
            for (; z != 0 && i < count; --z) auxLengths_[i++] = 0;
        }
    }
    for (; i < count; ++i) auxLengths_[i] = 0;
    buildTable(count, auxLengths_, kAuxTableBits, auxTable_, auxNodesEnd_);
}

// Block header, third field: the code lengths of the literal/length symbols
// (a 9-bit count), each sent in the length code, and the symbol table. A
// count of 0 is followed by the one symbol every code decodes to.
void MemberDecoder::readSymbolLengths() {
    const uint32_t n = readBits(kSymbolCountBits);
    if (n == 0) {
        // As for the aux codes: a v of 510 or 511 fails only when decoded.
        const uint32_t v = readBits(kSymbolCountBits);
        for (uint8_t& len : symbolLengths_) len = 0;
        for (uint32_t& entry : symbolTable_) entry = v;
        symbolNodesEnd_ = 0;
        return;
    }
    if (n > kSymbolCount) {
        failed_ = true;
        return;
    }
    uint32_t i = 0;
    while (i < n) {
        uint32_t x = auxTable_[lookAhead_ >> tableShift(kAuxTableBits)];
        if (x >= kLengthCodeCount) x = walkTree(x, firstTreeBit(kAuxTableBits), kLengthCodeCount, auxNodesEnd_);
        shiftBits(auxLengths_[x]);
        if (x <= kLongZeroRun) {
            uint32_t run = 1;  // symbol 0: one zero length
            if (x == kShortZeroRun) run = readBits(kShortZeroRunBits) + kShortZeroRunMin;
            if (x == kLongZeroRun) run = readBits(kLongZeroRunBits) + kLongZeroRunMin;
            if (run > kSymbolCount - i) {
                failed_ = true;
                return;
            }
            for (; run != 0; --run) symbolLengths_[i++] = 0;
        } else {
            symbolLengths_[i++] = static_cast<uint8_t>(x - kLengthSymbolBase);
        }
    }
    for (; i < kSymbolCount; ++i) symbolLengths_[i] = 0;
    buildTable(kSymbolCount, symbolLengths_, kSymbolTableBits, symbolTable_, symbolNodesEnd_);
}

// Code lookup beyond the direct table: follows the tree links from `node`,
// one look-ahead bit per step starting at `mask`. A walk that runs out of look-ahead bits or reaches a node that the
// table's latest build did not make (only possible in a damaged stream)
// fails the member and yields symbol 0.
uint32_t MemberDecoder::walkTree(uint32_t node, uint32_t mask, uint32_t alphabet, uint32_t nodesEnd) {
    while (node >= alphabet) {
        if (mask == 0 || node >= nodesEnd) {
            failed_ = true;
            return 0;
        }
        node = (lookAhead_ & mask) ? right_[node] : left_[node];
        mask >>= 1;
    }
    return node;
}

// The next literal/length symbol. A block starts with its header, read in
// this order and at no other time: the block size, the length code, the
// literal/length code, the distance code.
uint32_t MemberDecoder::decodeSymbol() {
    if (blockRemaining_ == 0) {
        blockRemaining_ = static_cast<int32_t>(readBits(kBlockSizeBits));
        readAuxLengths(kLengthCodeCount, kLengthCodeCountBits, kLengthCodeZeroRunAfter);
        readSymbolLengths();
        readAuxLengths(kDistanceCount, kDistanceCountBits, kNoZeroRun);
    }
    // A block size of 0 leaves the count negative: its codes serve the rest
    // of the member. Counting down wraps instead of overflowing.
    blockRemaining_ = static_cast<int32_t>(static_cast<uint32_t>(blockRemaining_) - 1u);
    uint32_t j = symbolTable_[lookAhead_ >> tableShift(kSymbolTableBits)];
    if (j >= kSymbolCount) j = walkTree(j, firstTreeBit(kSymbolTableBits), kSymbolCount, symbolNodesEnd_);
    shiftBits(symbolLengths_[j]);
    return j;
}

// A match's distance: its class in the distance code, then for class c > 0
// the c - 1 low bits of a distance 2^(c-1)..2^c - 1. Class 0 is distance 0.
// The match starts distance + 1 bytes back.
uint32_t MemberDecoder::decodeDistance() {
    uint32_t j = auxTable_[lookAhead_ >> tableShift(kAuxTableBits)];
    if (j >= kDistanceCount) j = walkTree(j, firstTreeBit(kAuxTableBits), kDistanceCount, auxNodesEnd_);
    shiftBits(auxLengths_[j]);
    if (j != 0) j = (1u << (j - 1)) + readBits(j - 1);
    return j;
}

// One output chunk: fills window[0..count-1] with literals and matches, each
// match copied byte by byte from the window; a match cut by the end of the
// chunk goes on at the start of the next one.
void MemberDecoder::decodeChunk(uint32_t count) {
    uint32_t r = 0;
    for (;;) {
        while (copyRemaining_ > 0) {
            --copyRemaining_;
            window_[r] = window_[copySource_];
            copySource_ = (copySource_ + 1) & kWindowMask;
            if (++r == count) return;
        }
        const uint32_t x = decodeSymbol();
        if (x < kLiteralCount) {
            window_[r] = static_cast<uint8_t>(x);
            if (++r == count) return;
        } else {
            copyRemaining_ = static_cast<int32_t>(x - kLiteralCount + kMinMatch);
            copySource_ = (r - decodeDistance() - 1) & kWindowMask;
        }
    }
}

// One member: output in chunks of the window's size, each copied out of the
// window; a code table failure is looked at between chunks.
bool MemberDecoder::decodeMember(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize) {
    if (output == nullptr && outputSize != 0) return false;
    startMember(input, inputSize);
    uint32_t remaining = outputSize;
    uint32_t written = 0;
    while (remaining != 0 && !failed_) {
        const uint32_t n = remaining < kWindowSize ? remaining : kWindowSize;
        decodeChunk(n);
        std::memcpy(output + written, window_, n);
        written += n;
        remaining -= n;
    }
    return !failed_;
}

}  // namespace torvinst
