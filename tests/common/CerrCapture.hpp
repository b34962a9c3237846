#pragma once

// What the code under test writes to std::cerr while the object lives, held in memory (not in a
// file, which a file size limit would cut).

#include <iostream>
#include <sstream>
#include <string>

namespace ZetorvinTest
{

class CerrCapture
{
public:
    CerrCapture() : previous(std::cerr.rdbuf(captured.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(previous); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string Text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

} // namespace ZetorvinTest
