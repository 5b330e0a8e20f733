// Text fields of a fixed size (the cells' values, the description's texts,
// the report's lines) read as text: up to the first NUL, and never beyond
// the field when a damaged file or a full field left none.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace korvanti {

inline std::string FieldText(const char* field, size_t size) {
    const void* end = std::memchr(field, '\0', size);
    return std::string(field, end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : size);
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

}  // namespace korvanti
