#pragma once
// Readable, stable names for the cases of parameterised tests: gtest allows only
// letters, digits and underscores, and without a name generator it numbers the
// cases, which says nothing when one fails.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Letters and digits of `text` kept, every run of anything else one underscore;
// "-" before a digit reads "m" (minus). Empty text reads "empty".
inline std::string TestName(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool minus = c == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += char(c);
        else if (minus)
            out += 'm';
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? std::string("empty") : out;
}

// The same, with the case's place in its table appended, for tables whose
// texts may repeat once reduced to letters and digits.
inline std::string TestName(std::string_view text, std::size_t index)
{
    return TestName(text) + "_" + std::to_string(index);
}

// A number as a name: 0.25 reads "0_25", -2 reads "m2".
inline std::string NumberName(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return TestName(buf);
}

// A name generator for tables whose cases carry a `name` member.
struct NameMember {
    template <class Info> std::string operator()(const Info& info) const { return TestName(info.param.name); }
};
