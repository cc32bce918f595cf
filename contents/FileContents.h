#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <string_view>

namespace nametables {

inline constexpr std::size_t NamesPerTable = 32;
inline constexpr std::size_t NameWidth = 8;
inline constexpr std::size_t TablesPerFile = 4;

// The characters of one table's text: 0x00 and every byte above 0x7F become a blank, so the
// text is plain 7-bit and one byte is always one character in its own place.
inline constexpr std::size_t TextCapacity = NamesPerTable * NameWidth;  // 256 characters

// The names of one table as views, in table order.
using NameViews = std::array<std::string_view, NamesPerTable>;

// The 32 names of one table, kept as the table's decoded text: name j is characters 8j to
// 8j + 8 of it. The names are not trimmed: blanks stay where they are, and the names past a
// short text's end are shorter or empty. Kept in place, without a string per name, so that
// a scan of thousands of files builds each table with one decoding pass.
class SystemNames {
public:
    // A table of 32 empty names.
    SystemNames() = default;
    // The table whose bytes in a data file are `bytes`, decoded a byte a character; only
    // the first TextCapacity bytes count.
    SystemNames(const std::uint8_t* bytes, std::size_t length);
    explicit SystemNames(std::string_view bytes)
        : SystemNames(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

    static constexpr std::size_t size() noexcept { return NamesPerTable; }

    // Const, so that assigning to a name does not compile: a name is changed only with the
    // text it is cut from.
    const std::string_view operator[](std::size_t j) const noexcept {
        // Without a branch: a listing cuts every name of every table it writes.
        const std::size_t from = j * NameWidth;
        const std::size_t left = from < length_ ? length_ - from : 0;
        return {Characters() + from, left < NameWidth ? left : NameWidth};
    }

    // The decoded text, all names one after the other.
    std::string_view Text() const noexcept { return {Characters(), length_}; }

    // Walks the 32 names as views.
    class Iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const SystemNames* names, std::size_t j) : names_(names), j_(j) {}
        const std::string_view operator*() const noexcept { return (*names_)[j_]; }
        Iterator& operator++() noexcept {
            ++j_;
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator before = *this;
            ++j_;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const SystemNames* names_ = nullptr;
        std::size_t j_ = 0;
    };
    Iterator begin() const noexcept { return {this, 0}; }
    Iterator end() const noexcept { return {this, NamesPerTable}; }

    friend bool operator==(const SystemNames& a, const SystemNames& b) noexcept {
        return a.Text() == b.Text();
    }

private:
    const char* Characters() const noexcept { return reinterpret_cast<const char*>(text_); }

    std::uint16_t length_ = 0;
    // Only the first length_ characters are set. Unsigned, so that copying a table copies
    // the bytes past them, never set, as plain bytes.
    unsigned char text_[TextCapacity];
};

// The tables of one file in file order, 0 to 4 of them: entry 0 is System A, 1 System B...
// Kept in place, as a file never has more than four, so that a scan allocates nothing.
class FileContents {
public:
    FileContents() = default;
    FileContents(std::initializer_list<SystemNames> tables);
    explicit FileContents(std::span<const SystemNames> tables);

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    const SystemNames& operator[](std::size_t k) const noexcept { return tables_[k]; }
    const SystemNames* begin() const noexcept { return tables_.data(); }
    const SystemNames* end() const noexcept { return tables_.data() + count_; }

    // Adds a table after the last, made of `args` as SystemNames makes one. Raises
    // std::length_error when the file already has four.
    template <typename... Args>
    const SystemNames& emplace_back(Args&&... args) {
        if (count_ == TablesPerFile) ThrowFull();
        // SystemNames is trivially destructible: the place is simply made anew.
        return *new (&tables_[count_++]) SystemNames(static_cast<Args&&>(args)...);
    }
    void push_back(const SystemNames& names) { emplace_back(names); }

    friend bool operator==(const FileContents& a, const FileContents& b) noexcept;

private:
    [[noreturn]] static void ThrowFull();

    std::size_t count_ = 0;
    std::array<SystemNames, TablesPerFile> tables_;
};

}  // namespace nametables
