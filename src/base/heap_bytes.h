#pragma once
// What values take from the heap, for those that count what they keep (the explorer's
// states and their snapshots): glibc's malloc, a header of 8 bytes and blocks of 16, at
// least 32; a string's characters only where they do not fit in the string itself.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace wr {

inline size_t heapBytes(size_t size) { return size ? std::max<size_t>(32, (size + 8 + 15) / 16 * 16) : 0; }

inline size_t heapBytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? heapBytes(text.capacity() + 1) : 0;
}

// A vector's own block, not what its elements hold elsewhere.
template <class T>
size_t heapBytes(const std::vector<T>& items) {
    return heapBytes(items.capacity() * sizeof(T));
}

}  // namespace wr
