#pragma once
// Listing a folder's picture files into large pages and putting their names
// in natural order, without an allocation per name.
#include "platform/LargePages.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace thumbgrid {
// A folder's names as the file system spells them (bytes), put in natural order
// in two steps: the first few picked out in one pass, so that a screenful shows
// at once, and the rest sorted afterwards. The order is NaturalLess's. The
// sort keys are made straight from the bytes for plain ASCII names, only once
// the rest is sorted, into one buffer: listing a large folder costs no
// allocation per name.
class NameList {
public:
    // Room for names of about this many bytes in all (a hint: the list grows as needed).
    void Reserve(size_t bytes);
    // regular: the folder listing said the entry is a regular file.
    void Add(std::string_view bytes, bool regular = false);
    size_t Size() const { return m_order.size(); }
    // Brings the k first names into place, in order; the rest follow unordered.
    void OrderFirst(size_t k);
    // Orders the names from position first on (those before it are in place).
    void OrderRest(size_t first);
    // The name at position pos of the order.
    QString Name(size_t pos) const;
    // Whether the listing said the entry at position pos is a regular file.
    bool IsRegular(size_t pos) const { return m_regular[m_order[pos]] != 0; }

private:
    // Name i's sort key, appended to out.
    void AppendKey(std::uint32_t i, LargePageVector<char16_t>& out) const;
    void MakeKeys();
    // Names a and b with their keys: a before b?
    bool Less(std::u16string_view ka, std::uint32_t a, std::u16string_view kb, std::uint32_t b) const;
    std::u16string_view Key(std::uint32_t i) const;
    std::string_view Bytes(std::uint32_t i) const;

    // A folder of 100,000 names fills megabytes of these at once: large pages
    // come in a few steps where small ones would take hundreds.
    LargePageVector<char> m_bytes;
    LargePageVector<size_t> m_byteStart{0};
    LargePageVector<char16_t> m_keys;   // empty until MakeKeys
    LargePageVector<size_t> m_keyStart; // likewise
    LargePageVector<std::uint8_t> m_ascii;
    LargePageVector<std::uint8_t> m_regular;
    LargePageVector<std::uint32_t> m_order;
};
// True for the extensions the browser shows: BMP, JPG, JPEG, JPE, PNG, WMF
// and GIF in any case (the file's content decides how it is read).
bool IsAcceptedPath(const QString& path);
// True for the file names the browser lists (IsAcceptedPath), from their bytes.
bool IsAcceptedName(std::string_view bytes);
// Lists a folder's entries that are not folders and have a picture's extension,
// without asking the file system more than the directory holds (links and
// entries of unknown type are looked at). Stops early, returning false, once
// *stop is set.
bool ListPictureNames(const QString& folder, NameList& names, const std::atomic<bool>* stop = nullptr);
} // namespace thumbgrid
