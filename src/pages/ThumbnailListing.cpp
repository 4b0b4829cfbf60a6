#include "pages/ThumbnailListing.h"
#include "platform/NativePath.h"
#include "platform/NaturalSort.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace thumbgrid {

namespace {

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// NaturalSortKey of a plain ASCII name, made from its bytes: case folding is
// then just A-Z to a-z.
void AppendAsciiKey(std::string_view bytes, LargePageVector<char16_t>& out)
{
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const char c = bytes[i];
        if (c < '0' || c > '9') {
            out.push_back(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        size_t first = i;
        while (first < end && bytes[first] == '0')
            ++first;
        out.push_back(u'0');
        out.push_back(char16_t(std::min<size_t>(end - first, 0xFFFF)));
        for (size_t k = first; k < end; ++k)
            out.push_back(char16_t(bytes[k]));
        i = end;
    }
}

} // namespace

void NameList::Reserve(size_t bytes)
{
    // A folder's size in bytes is a fair bound for its names' bytes, and each
    // entry takes a dozen bytes or more of it; reserving spares the copies and
    // fresh pages of growing, and untouched room costs nothing.
    bytes = std::min<size_t>(bytes, 64u << 20);
    m_bytes.reserve(bytes);
    m_byteStart.reserve(bytes / 12 + 1);
    m_ascii.reserve(bytes / 12);
    m_order.reserve(bytes / 12);
}

void NameList::Add(std::string_view bytes, bool regular)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    m_byteStart.push_back(m_bytes.size());
    m_ascii.push_back(IsAscii(bytes) ? 1 : 0);
    m_regular.push_back(regular ? 1 : 0);
    m_order.push_back(std::uint32_t(m_order.size()));
    m_keys.clear(); // made again when needed
    m_keyStart.clear();
}

void NameList::AppendKey(std::uint32_t i, LargePageVector<char16_t>& out) const
{
    const std::string_view bytes = Bytes(i);
    if (m_ascii[i]) {
        AppendAsciiKey(bytes, out);
        return;
    }
    const QString key = NaturalSortKey(QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))));
    out.insert(out.end(), key.utf16(), key.utf16() + key.size());
}

void NameList::MakeKeys()
{
    if (!m_keyStart.empty())
        return;
    // A key is about as long as its name: one more unit per run of digits.
    m_keys.reserve(m_bytes.size() + m_bytes.size() / 4);
    m_keyStart.reserve(m_order.size() + 1);
    m_keyStart.push_back(0);
    for (std::uint32_t i = 0; i < std::uint32_t(m_order.size()); ++i) {
        AppendKey(i, m_keys);
        m_keyStart.push_back(m_keys.size());
    }
}

std::u16string_view NameList::Key(std::uint32_t i) const
{
    return std::u16string_view(m_keys.data() + m_keyStart[i], m_keyStart[i + 1] - m_keyStart[i]);
}

std::string_view NameList::Bytes(std::uint32_t i) const
{
    return std::string_view(m_bytes.data() + m_byteStart[i], m_byteStart[i + 1] - m_byteStart[i]);
}

bool NameList::Less(std::u16string_view ka, std::uint32_t a, std::u16string_view kb, std::uint32_t b) const
{
    const int byKey = ka.compare(kb);
    if (byKey != 0)
        return byKey < 0;
    // Names equal but for case or leading zeros: by their characters, as
    // NaturalLess does (for ASCII the bytes compare the same way).
    if (m_ascii[a] && m_ascii[b])
        return Bytes(a) < Bytes(b);
    const QString na = QFile::decodeName(QByteArray(Bytes(a).data(), qsizetype(Bytes(a).size())));
    const QString nb = QFile::decodeName(QByteArray(Bytes(b).data(), qsizetype(Bytes(b).size())));
    if (na != nb)
        return na < nb;
    return Bytes(a) < Bytes(b); // bytes that decode alike still get one order
}

void NameList::OrderFirst(size_t k)
{
    const size_t n = m_order.size();
    k = std::min(k, n);
    if (k == 0)
        return;
    // One pass keeping the k smallest seen so far (a max-heap on top of them),
    // each name's key made in a scratch buffer: no key is stored, and most
    // names lose against the heap's top within a few characters.
    struct Kept {
        LargePageVector<char16_t> key;
        std::uint32_t index;
    };
    std::vector<Kept> kept;
    kept.reserve(k);
    const auto less = [this](const Kept& x, const Kept& y) {
        return Less(std::u16string_view(x.key.data(), x.key.size()), x.index,
                    std::u16string_view(y.key.data(), y.key.size()), y.index);
    };
    Kept scratch;
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
        scratch.key.clear();
        AppendKey(i, scratch.key);
        scratch.index = i;
        if (kept.size() < k) {
            kept.push_back(scratch);
            std::push_heap(kept.begin(), kept.end(), less);
        } else if (less(scratch, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), less);
            std::swap(kept.back(), scratch);
            std::push_heap(kept.begin(), kept.end(), less);
        }
    }
    std::sort_heap(kept.begin(), kept.end(), less);
    std::vector<std::uint8_t> first(n, 0);
    size_t pos = 0;
    for (const Kept& x : kept) {
        m_order[pos++] = x.index;
        first[x.index] = 1;
    }
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i)
        if (!first[i])
            m_order[pos++] = i;
}

void NameList::OrderRest(size_t first)
{
    first = std::min(first, m_order.size());
    MakeKeys();
    std::sort(m_order.begin() + std::ptrdiff_t(first), m_order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return Less(Key(a), a, Key(b), b); });
}

QString NameList::Name(size_t pos) const
{
    // The file system's own bytes, kept as they are even where they are not UTF-8,
    // so that the reader opens the file that was listed.
    const std::string_view bytes = Bytes(m_order[pos]);
    return PathFromNative(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool IsAcceptedPath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView ext = QStringView(path).mid(dot + 1);
    for (const char* accepted : {"BMP", "JPG", "JPEG", "JPE", "PNG", "WMF", "GIF"}) {
        if (ext.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsAcceptedName(std::string_view bytes)
{
    const size_t dot = bytes.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view ext = bytes.substr(dot + 1);
    if (!IsAscii(ext)) // let Qt's case folding decide
        return IsAcceptedPath(QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))));
    for (const char* accepted : {"BMP", "JPG", "JPEG", "JPE", "PNG", "WMF", "GIF"}) {
        const std::string_view a(accepted);
        if (a.size() == ext.size() && std::equal(a.begin(), a.end(), ext.begin(), [](char x, char y) {
                return x == (y >= 'a' && y <= 'z' ? char(y - ('a' - 'A')) : y);
            }))
            return true;
    }
    return false;
}

bool ListPictureNames(const QString& folder, NameList& names, const std::atomic<bool>* stop)
{
    // readdir's entry types spare a stat per file, which on a large folder costs
    // far more than reading the directory itself.
    const QByteArray path = NativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return true; // missing or unreadable: no names
    struct stat folderStat { };
    if (::fstat(::dirfd(dir), &folderStat) == 0 && folderStat.st_size > 0)
        names.Reserve(size_t(folderStat.st_size));
    size_t seen = 0;
    bool stopped = false;
    while (const dirent* entry = ::readdir(dir)) {
        if ((++seen & 1023) == 0 && stop && stop->load(std::memory_order_acquire)) {
            stopped = true;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || entry->d_type == DT_DIR || !IsAcceptedName(name))
            continue;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link to a folder is a folder; a dangling link is listed (and fails to load).
            struct stat st { };
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        names.Add(name, entry->d_type == DT_REG);
    }
    ::closedir(dir);
    return !stopped;
}

} // namespace thumbgrid
