#pragma once
// Splits one line of text into blank-separated tokens; a token that begins with a
// double quote runs to the next double quote (or the end of the line), so quoted
// names keep their blanks. Only the bytes blank (32), double quote (34) and the
// terminating NUL mean anything: UTF-8 passes through unchanged, tabs, CR and LF are
// ordinary characters.
//
// Made on the stack for one line; the fields are public and read directly. Every
// token is a NUL-terminated copy owned by the tokenizer and valid until it is
// destroyed; entries at and above m_nCount are undefined. Offsets count bytes of the
// line from 0; for every token end - start == length.
//
// Lengths and the count are 16-bit: tokenizing stops before a token that would not
// fit (32767 bytes or more, or a 32768th token), as it does when memory runs out, so
// callers see a short count and every token stored is whole. One thread per object.

#include <cstdint>

// The rule itself, without limits: the token at or after p (blanks skipped). False at
// the line's end. Otherwise [*start, *end) is the token's text (without quotes), *end
// the blank, closing quote or NUL that ended it, and p moves past that delimiter (or
// onto the NUL).
bool NextLineToken(const char*& p, const char** start, const char** end);

class ParseRegions {
public:
    explicit ParseRegions(const char* line);
    ~ParseRegions();

    ParseRegions(const ParseRegions&) = delete;
    ParseRegions& operator=(const ParseRegions&) = delete;

    int16_t m_nCount = 0;               // tokens stored
    char** m_ppcRegions = nullptr;      // token texts without quotes
    int16_t* m_psRegionLen = nullptr;   // token lengths in bytes
    int32_t* m_pnRegionStart = nullptr; // first byte (after an opening quote)
    int32_t* m_pnRegionEnd = nullptr;   // the blank, closing quote or NUL that ended it

private:
    bool grow();
    int m_nCapacity = 0;
};
