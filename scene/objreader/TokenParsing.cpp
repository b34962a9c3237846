#include "objreader/TokenParsing.hpp"

namespace objreader
{

std::istream& safeGetline(std::istream& is, std::string& line)
{
    line.clear();
    std::istream::sentry guard(is, true);
    if (!guard)
        return is;
    std::streambuf* buffer = is.rdbuf();
    for (;;)
    {
        const int c = buffer->sbumpc();
        if (c == '\n')
            return is;
        if (c == '\r')
        {
            if (buffer->sgetc() == '\n')
                buffer->sbumpc();
            return is;
        }
        if (c == std::streambuf::traits_type::eof())
        {
            if (line.empty())
                is.setstate(std::ios::eofbit);
            return is;
        }
        line += static_cast<char>(c);
    }
}

std::string parseString(const char*& token)
{
    skipBlanks(token);
    const char* end = findTokenEnd(token);
    std::string result(token, end);
    token = end;
    return result;
}

void SplitString(const std::string& s, char delim, char escape, std::vector<std::string>& elems)
{
    std::string piece;
    bool escaping = false;
    for (const char c : s)
    {
        if (escaping)
        {
            escaping = false;
            piece += c;
        }
        else if (c == escape)
        {
            escaping = true;
        }
        else if (c == delim)
        {
            if (!piece.empty())
                elems.push_back(piece);
            piece.clear();
        }
        else
        {
            piece += c;
        }
    }
    if (!piece.empty())
        elems.push_back(piece);
}

std::string toString(std::uint64_t n)
{
    return std::to_string(n);
}

} // namespace objreader
