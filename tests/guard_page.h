// SPDX-License-Identifier: Apache-2.0
// A buffer whose first byte past a chosen size sits on an inaccessible page,
// so that any read or write beyond the size faults the test at once.
//
//   GuardedBuffer in(bytes.size());      // in.data()[bytes.size()] faults
//   std::memcpy(in.data(), bytes.data(), bytes.size());
//
// The buffer is not cleared; fill() sets every byte. A size of 0 gives a
// pointer straight at the inaccessible page.
#ifndef VANTREL_TESTS_GUARD_PAGE_H
#define VANTREL_TESTS_GUARD_PAGE_H

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace vantrel_test {

class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t size) : size_(size) {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const std::size_t page = info.dwPageSize;
        const std::size_t data_pages = (size + page - 1) / page;
        mapped_size_ = (data_pages + 1) * page;
        void* base = VirtualAlloc(nullptr, mapped_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (base == nullptr) throw std::runtime_error("VirtualAlloc failed");
        base_ = static_cast<unsigned char*>(base);
        unsigned char* guard = base_ + data_pages * page;
        DWORD old_protection;
        if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old_protection)) {
            VirtualFree(base_, 0, MEM_RELEASE);
            throw std::runtime_error("VirtualProtect failed");
        }
        data_ = guard - size;
#else
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t data_pages = (size + page - 1) / page;
        mapped_size_ = (data_pages + 1) * page;
        void* base = mmap(nullptr, mapped_size_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<unsigned char*>(base);
        unsigned char* guard = base_ + data_pages * page;
        if (mprotect(guard, page, PROT_NONE) != 0) {
            munmap(base_, mapped_size_);
            throw std::runtime_error("mprotect failed");
        }
        data_ = guard - size;
#endif
    }
#if defined(_WIN32)
    ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
#else
    ~GuardedBuffer() { munmap(base_, mapped_size_); }
#endif
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    unsigned char* data() { return data_; }
    char* chars() { return reinterpret_cast<char*>(data_); }
    std::size_t size() const { return size_; }

    void fill(unsigned char value) { std::memset(data_, value, size_); }
    // Copies `n` bytes (at most size()) to the start of the buffer.
    void assign(const void* bytes, std::size_t n) {
        if (n != 0) std::memcpy(data_, bytes, n);
    }

private:
    std::size_t size_;
    std::size_t mapped_size_ = 0;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_GUARD_PAGE_H
