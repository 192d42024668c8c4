#pragma once

namespace report {

// How changed values are encoded: memo text and other strings may each be in the ANSI
// code page (when every character fits) or UTF-8. An object whose Font.Charset names a
// code page has its values in that one; CodePage is for the others.
struct Fr3Encoding {
    bool ansiStrings = false;
    bool ansiMemos = false;
    int codePage = 1250;
};

} // namespace report
